#pragma once
// One CardDAV address book (RFC 6352) over an HTTP transport: listing by
// sync-collection (RFC 6578) where offered, else by PROPFIND of the etags;
// reading by addressbook-multiget; writing only over the version last seen.
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "model/ContactStore.h"
#include "platform/HttpTransport.h"

struct AddressBook {
  QString href, name;
};

class CardDavClient : public ContactStore {
 public:
  // `collection` is the address book's full address.
  CardDavClient(HttpTransport& http, const QUrl& collection);

  Result<contactstore::Listing> list(const std::string& token) override;
  Result<std::vector<contactstore::Card>> fetch(const std::vector<std::string>& hrefs) override;
  Result<contactstore::WriteResult> put(const std::string& href, const std::string& card,
                                      const std::string& ifMatch) override;
  Result<contactstore::WriteResult> remove(const std::string& href, const std::string& etag) override;
  // Up to kWritesInFlight at once, each with its own condition.
  std::optional<Error> writeAll(std::size_t count, const WriteAt& write, const Written& written) override;

  // Few enough for any server, enough to hide most of the wait for each answer.
  static constexpr int kWritesInFlight = 4;

  // The address books of the user, found from the server's address as RFC
  // 6764 and 6352 describe: the well-known address, the principal, its
  // address book home, the collections there.
  static Result<std::vector<AddressBook>> discover(HttpTransport& http, const QUrl& start);

  // What the user reads for a failed exchange.
  static Error failure(const HttpResponse& r);

 private:
  Result<contactstore::Listing> bySyncCollection(const std::string& token, bool& unsupported);
  Result<contactstore::Listing> byPropfind();
  // A card's href from the server as its path, when it lies in the collection.
  std::optional<std::string> inside(const QString& href) const;
  std::optional<QUrl> at(const std::string& href) const;
  HttpRequest writeRequest(const contactstore::Write& w) const;
  Result<contactstore::WriteResult> written(const contactstore::Write& w, const HttpResponse& r) const;

  HttpTransport& http_;
  QUrl collection_;
};
