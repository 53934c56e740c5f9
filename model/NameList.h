#pragma once
// The line of the name list window: name, address and telephone number as
// stored, in fixed columns.
#include <cstddef>
#include <string>

#include "model/Record.h"

namespace namelist {

constexpr std::size_t LineWidth = 64;

// Nominativo, a blank, Indirizzo, a blank, Telefono: 64 bytes, the fields at
// their full width with their blanks. Bytes without a glyph (zero bytes of
// fields never written, other control codes, the unassigned 1252 codes) show
// as blanks, so the columns stay aligned.
std::string line(const RecordRubrica& r);

// The name handed back to the main window: the name as every other reader
// reads it (a zero byte ends it), without leading and trailing blanks, so the
// search finds the record it came from.
std::string chosenName(const RecordRubrica& r);

}  // namespace namelist
