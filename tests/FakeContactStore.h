#pragma once
// An address book in memory behind the sync's server interface: cards by
// href, a fresh etag at every write, failures and meddling on request.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "model/ContactStore.h"

class FakeContactStore : public ContactStore {
 public:
  struct Stored {
    std::string etag, text;
  };
  std::map<std::string, Stored> cards;
  int writes = 0;
  int failAtWrite = -1;  // the write with this number (from 0) fails as a dropped connection
  bool down = false;     // every call fails
  std::function<void(const std::string& href)> beforeWrite;  // another client's change, just in time
  // A slow server: every call waits this long. Calls may come from a worker
  // thread; `calls` may be read meanwhile.
  std::atomic<int> delayMs{0};
  std::atomic<int> calls{0};

  std::string store(const std::string& href, const std::string& text) {
    cards[href] = {"\"e" + std::to_string(++serial_) + "\"", text};
    return cards[href].etag;
  }

  Result<contactstore::Listing> list(const std::string&) override {
    answerSlowly();
    if (down) return unreachable();
    contactstore::Listing l;
    for (const auto& [href, c] : cards) l.cards[href] = c.etag;
    l.token = "t" + std::to_string(serial_);
    return l;
  }
  Result<std::vector<contactstore::Card>> fetch(const std::vector<std::string>& hrefs) override {
    answerSlowly();
    if (down) return unreachable();
    std::vector<contactstore::Card> out;
    for (const std::string& h : hrefs)
      if (cards.count(h)) out.push_back({h, cards[h].etag, cards[h].text});
    return out;
  }
  Result<contactstore::WriteResult> put(const std::string& href, const std::string& card,
                                      const std::string& ifMatch) override {
    if (auto e = failing()) return *e;
    if (beforeWrite) beforeWrite(href);
    const bool there = cards.count(href) > 0;
    if ((ifMatch.empty() && there) || (!ifMatch.empty() && (!there || cards[href].etag != ifMatch)))
      return contactstore::WriteResult{contactstore::Written::Changed, {}};
    return contactstore::WriteResult{contactstore::Written::Done, store(href, card)};
  }
  Result<contactstore::WriteResult> remove(const std::string& href, const std::string& etag) override {
    if (auto e = failing()) return *e;
    if (beforeWrite) beforeWrite(href);
    if (cards.count(href) && cards[href].etag != etag) return contactstore::WriteResult{contactstore::Written::Changed, {}};
    cards.erase(href);
    return contactstore::WriteResult{};
  }

 private:
  static Error unreachable() { return Error{errs::DeviceUnavailable, "Il server non risponde: connessione rifiutata"}; }
  void answerSlowly() {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    ++calls;
  }
  std::optional<Error> failing() {
    answerSlowly();
    if (down || writes++ == failAtWrite) return unreachable();
    return std::nullopt;
  }
  int serial_ = 0;
};
