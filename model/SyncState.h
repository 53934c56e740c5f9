#pragma once
// What the last sync of one archive left behind, kept beside the archive:
// for every card its address on the server, its version tag, its UID and
// the record as it was last synced (or none, for a card that stayed on the
// server because the archive was full).
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/Record.h"

struct SyncEntry {
  std::string href, etag, uid;
  bool local = false;    // the card has a record in the archive
  RecordRubrica record;  // as last synced, when local
  int position = 0;      // its place in the archive then (from 1), when local
};

struct SyncState {
  std::string collection;  // the address book the entries belong to
  std::string token;       // the server's sync token, empty when none
  std::vector<SyncEntry> entries;
};

namespace syncstate {

// "Rubrica.dat" -> "Rubrica.sync", in the same folder.
std::string pathFor(const std::string& archivePath);

std::string serialize(const SyncState& s);
// A damaged file is an error, never an empty state: that would look like a first sync.
Result<SyncState> parse(const std::string& bytes);

// A missing file is an empty state.
Result<SyncState> load(FileSystem& fs, const std::string& path);
// In one step, through a temporary file.
std::optional<Error> save(FileSystem& fs, const std::string& path, const SyncState& s);

}  // namespace syncstate
