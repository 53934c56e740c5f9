#pragma once
// The sync decisions, on tables: which record belongs to which card, what
// goes up, what comes down, what is deleted where, what is a conflict.
//
// Records carry no identity, so a record is found again by, in turn:
//   1. the same content as the card was last synced with (texts as shown,
//      codes as read): an untouched record, wherever "Cancella" moved it;
//   2. the same name: a record edited in any field but the name;
//   3. the same telephone: a record renamed but for its number;
// among several candidates the one at the card's last position wins, then
// the first. A record found by none of them is new; a card whose record is
// not found was deleted here. A new record whose content equals a card the
// server has and no record claims is linked to it, never sent again: that
// is how an interrupted sync resumes without duplicates.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Record.h"
#include "model/SyncState.h"

namespace syncplan {

// For each entry, the index (from 0) of its record in the table, or -1.
std::vector<int> match(const RecordTable& table, const std::vector<SyncEntry>& entries);
// The key two records share when they hold the same contact.
std::string contentKeyOf(const RecordRubrica& r);

using Listing = std::map<std::string, std::string>;  // href -> etag, the whole address book

struct ServerCard {
  std::string etag, text;
  std::optional<RecordRubrica> record;  // nothing when the card cannot be read
};
using Fetched = std::map<std::string, ServerCard>;

enum class Choice { KeepLocal, KeepServer };
using Choices = std::map<std::string, Choice>;  // by href

enum class ConflictKind { BothChanged, DeletedHere, DeletedThere };
struct Conflict {
  std::string href;
  ConflictKind kind;
  std::optional<RecordRubrica> local, server;
};

struct Upload {
  int record;                            // table index
  int entry;                             // the entry it updates, -1 for a new card
  std::string href, ifMatch, card, uid;  // ifMatch empty: a new card
};
struct ServerDelete {
  int entry;
  std::string href, etag;
};
struct Download {
  int record;  // table index to replace, -1 to append
  int entry;   // -1 for a card new to this archive
  std::string href, etag, uid;
  RecordRubrica content;
};
struct LocalDelete {
  int record;  // table index
  int entry;
};
struct Keep {  // nothing to send or fetch: the entry as it goes on
  int record;  // table index, -1 for a card left on the server
  int entry;   // -1 for a card linked now
  std::string href, etag, uid;
};

struct Plan {
  std::vector<Upload> uploads;
  std::vector<ServerDelete> serverDeletes;
  std::vector<Download> downloads;
  std::vector<LocalDelete> localDeletes;
  std::vector<Keep> keeps;
  std::vector<int> unchangedEntries;  // conflicts and unreadable cards: the old entry stays
  std::vector<Conflict> conflicts;
  int leftOnServer = 0;  // cards the full archive has no room for
  std::size_t serverCount = 0;
};

// The cards to fetch before deciding.
std::vector<std::string> toFetch(const RecordTable& table, const SyncState& state, const std::vector<int>& matches,
                                 const Listing& listing);

using NewUid = std::function<std::string()>;
Plan decide(const RecordTable& table, const SyncState& state, const std::vector<int>& matches, const Listing& listing,
            const Fetched& fetched, const Choices& choices, const NewUid& newUid);

// Whether the plan deletes more than half of either side.
bool deletesMostOf(const Plan& plan, std::size_t records);

// The server's answers: the new etag per upload done, whether each delete was done.
struct Outcome {
  std::vector<std::optional<std::string>> uploaded;
  std::vector<bool> deleted;
  bool localApplied = false;  // downloads and local deletes written to the archive
};

// The records once downloads and deletes are applied (order kept, new ones
// at the end), and where each old index went (-1: deleted).
RecordTable applyLocal(const RecordTable& table, const Plan& plan, std::vector<int>& newIndex);

SyncState nextState(const SyncState& old, const RecordTable& before, const Plan& plan, const Outcome& outcome);

}  // namespace syncplan
