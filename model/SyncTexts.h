#pragma once
// What the sync says to the user, written once for the dialog and the
// command line: the conflicts, the field-by-field difference of a conflict
// and the questions before a sync deletes.
#include <cstddef>
#include <string>
#include <vector>

#include "model/SyncPlan.h"

namespace synctext {

// "modificato qui e sul server", ...
std::string kindOf(syncplan::ConflictKind kind);
// The record's name (either side's), else the card's address.
std::string nameOf(const syncplan::Conflict& c);
// "ROSSI MARIO: modificato qui e sul server".
std::string lineOf(const syncplan::Conflict& c);

// One field that differs between the two sides of a conflict; a side that
// deleted the card reads "(eliminato)".
struct Difference {
  std::string field, here, server;
};
std::vector<Difference> differences(const syncplan::Conflict& c);

// The "more than half" question: which side lost the cards and what "No" keeps.
std::string deletesQuestion(std::size_t here, std::size_t records, std::size_t there, std::size_t serverCards);

// One side came back empty although the last sync saw `before` cards there.
struct EmptySide {
  bool serverEmpty = true;  // else the archive is the empty side
  std::size_t before = 0;   // cards the last sync left on the emptied side
  std::size_t other = 0;    // what the other side holds now
};
// The first question: restore the emptied side (the safe choice, "Sì").
std::string restoreQuestion(const EmptySide& e, const std::string& where);
// The second one, only after "No" to the first: empty the other side too.
std::string mirrorQuestion(const EmptySide& e);

}  // namespace synctext
