#include "model/RecordPlace.h"

RecordPlace locateRecord(const RecordTable& now, const RecordRubrica& asRead, int posizione, std::size_t countRead) {
  const bool inTable = posizione >= 1 && static_cast<std::size_t>(posizione) <= now.size();
  if (inTable && now[static_cast<std::size_t>(posizione) - 1].bytes == asRead.bytes)
    return {RecordPlace::Kind::Same, posizione};
  int found = 0;
  int at = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].bytes != asRead.bytes) continue;
    ++found;
    at = static_cast<int>(i) + 1;
  }
  if (found == 1) return {RecordPlace::Kind::Moved, at};
  // Its place holds another record: a change when the table kept its size
  // (or grew), a deletion that moved the last record there when it shrank.
  if (inTable && now.size() >= countRead) return {RecordPlace::Kind::Changed, posizione};
  return {RecordPlace::Kind::Deleted, 0};
}
