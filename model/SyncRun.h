#pragma once
// One sync of an archive with its address book: list, fetch, decide, write
// to the server, then to the archive and the state. A failure on the way
// leaves the archive as it was; what the server took is kept in the state.
// The whole run holds the lock beside the state file, so two syncs of one
// archive (two computers, the window and a scheduled one) never interleave.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ContactStore.h"
#include "model/FileSystem.h"
#include "model/SyncPlan.h"
#include "model/SyncTexts.h"

namespace syncrun {

// What to do when one side came back empty although the last sync saw cards
// there: fill it again from the other side (the safe choice), empty the other
// side too, or stop with nothing changed.
enum class EmptyAnswer { Restore, Mirror, Stop };

struct Options {
  std::string archivePath, statePath;
  std::string collection;  // the address book's full address: a state of another one starts afresh
  syncplan::Choices choices;
  // Asked before a sync that deletes more than half of either side; false stops it.
  std::function<bool(std::size_t here, std::size_t there)> confirmDeletes;
  std::function<void(std::size_t done, std::size_t total)> progress;
  syncplan::NewUid newUid;  // a random one when empty
  // Asked instead of confirmDeletes where set, with the question's text.
  std::function<bool(const std::string& question)> askDeletes;
  // Asked when one side is empty; when not set the sync stops.
  std::function<EmptyAnswer(const synctext::EmptySide&)> emptySide;
  // How long a sync of the same archive elsewhere is waited for before giving up.
  int lockWaitMs = 5000;
  // Before a sync that changes records of the archive, ahead of any write
  // here or on the server (the copies of the archive, say); an error stops it.
  std::function<std::optional<Error>()> beforeLocalChange = nullptr;
};

struct Report {
  int sent = 0, received = 0, deleted = 0, leftOnServer = 0;
  int notSent = 0;  // changes the server refused as changed meanwhile (412) in every round
  std::vector<syncplan::Conflict> conflicts;
  std::vector<std::string> cutNumbers;  // "NAME (number)" for numbers received too long for their field
  std::optional<Error> error;  // the sync stopped
  bool declined = false;       // the user did not confirm the deletions
  std::vector<std::string> refused;  // hrefs the server listed outside the address book, left alone
};

Report run(ContactStore& server, FileSystem& fs, const Options& options);

// "12 inviati, 3 ricevuti, 1 eliminato, 0 conflitti", plus what was not
// sent, the cards left on the server, the addresses refused and the numbers
// cut, when any.
std::string resultLine(const Report& r);

}  // namespace syncrun
