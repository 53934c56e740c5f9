#pragma once
// One sync of an archive with its address book: list, fetch, decide, write
// to the server, then to the archive and the state. A failure on the way
// leaves the archive as it was; what the server took is kept in the state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/CardServer.h"
#include "model/FileSystem.h"
#include "model/SyncPlan.h"

namespace syncrun {

struct Options {
  std::string archivePath, statePath;
  std::string collection;  // the address book's full address: a state of another one starts afresh
  syncplan::Choices choices;
  // Asked before a sync that deletes more than half of either side; false stops it.
  std::function<bool(std::size_t here, std::size_t there)> confirmDeletes;
  std::function<void(std::size_t done, std::size_t total)> progress;
  syncplan::NewUid newUid;  // a random one when empty
  // Before a sync that changes records of the archive, ahead of any write
  // here or on the server (the copies of the archive, say); an error stops it.
  std::function<std::optional<Error>()> beforeLocalChange = nullptr;
};

struct Report {
  int sent = 0, received = 0, deleted = 0, leftOnServer = 0;
  std::vector<syncplan::Conflict> conflicts;
  std::optional<Error> error;  // the sync stopped
  bool declined = false;       // the user did not confirm the deletions
};

Report run(CardServer& server, FileSystem& fs, const Options& options);

// "12 inviati, 3 ricevuti, 1 eliminato, 0 conflitti", plus the cards left on
// the server, when any.
std::string resultLine(const Report& r);

}  // namespace syncrun
