#pragma once
// The address book on the server as the sync needs it; the CardDAV client in
// platform/ is one, tests have one in memory.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"

namespace contactstore {

struct Listing {
  bool complete = true;                      // every card listed; else only the changes since the token
  std::map<std::string, std::string> cards;  // href -> etag
  std::vector<std::string> removed;          // when not complete
  std::string token;                         // for the next listing, empty when none
  std::vector<std::string> refused;          // hrefs outside the address book, as the server wrote them
};

struct Card {
  std::string href, etag, text;
};

enum class Written { Done, Changed /* 412: changed meanwhile */ };
struct WriteResult {
  Written outcome = Written::Done;
  std::string etag;  // the new one, empty when the server gave none
};

// A card to write (with `card`) or to delete (without), over `condition`:
// the etag it must still have; empty for a new card.
struct Write {
  std::string href;
  std::optional<std::string> card;
  std::string condition;
};

}  // namespace contactstore

class ContactStore {
 public:
  virtual ~ContactStore() = default;
  // With an empty token (or one the server no longer knows) the whole list.
  virtual Result<contactstore::Listing> list(const std::string& token) = 0;
  // Cards gone meanwhile are left out.
  virtual Result<std::vector<contactstore::Card>> fetch(const std::vector<std::string>& hrefs) = 0;
  // An empty ifMatch writes a new card, refused when one is there.
  virtual Result<contactstore::WriteResult> put(const std::string& href, const std::string& card,
                                              const std::string& ifMatch) = 0;
  virtual Result<contactstore::WriteResult> remove(const std::string& href, const std::string& etag) = 0;

  using WriteAt = std::function<contactstore::Write(std::size_t index)>;
  // Called as each answer comes, in the order they come; false writes no
  // more, while the writes already sent are still answered.
  using Written = std::function<bool(std::size_t index, const Result<contactstore::WriteResult>& result)>;
  // `count` writes, several at once where the server allows; one at a time
  // here. An error when the writes stopped before the end for a cause of
  // their own (not `written`'s false).
  virtual std::optional<Error> writeAll(std::size_t count, const WriteAt& write, const Written& written) {
    for (std::size_t i = 0; i < count; ++i) {
      const contactstore::Write w = write(i);
      if (!written(i, w.card ? put(w.href, *w.card, w.condition) : remove(w.href, w.condition))) break;
    }
    return std::nullopt;
  }
};
