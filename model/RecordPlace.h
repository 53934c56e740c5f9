#pragma once
// Where the record an edit started from lies in the archive as another
// instance has left it since: an edit or a deletion goes ahead on its own
// only when that very record is still there, byte for byte.
#include <cstddef>

#include "model/Record.h"

struct RecordPlace {
  enum class Kind {
    Same,     // still at its position
    Moved,    // found once elsewhere (a deletion moved the last record into a gap)
    Changed,  // another instance changed it: `posizione` holds their version
    Deleted,  // another instance deleted it
  };
  Kind kind = Kind::Deleted;
  int posizione = 0;  // from 1; 0 when there is none

  bool found() const { return kind == Kind::Same || kind == Kind::Moved; }
};

// `asRead` was record `posizione` (from 1) of a table of `countRead`
// records; `now` is the archive as it is now. A record found more than
// once elsewhere cannot be told apart from its copies: it counts as changed
// (or deleted when the table has shrunk), so the user decides.
RecordPlace locateRecord(const RecordTable& now, const RecordRubrica& asRead, int posizione, std::size_t countRead);
