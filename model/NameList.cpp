/*
 * Builds one list row from three stored fields, copied byte by byte at full width: 25 + 1 + 25 + 1
 * + 12 = 64.
 */
#include "model/NameList.h"

namespace {

char shown(char c) {
  // Without the cast, where char is signed, 0xE0 would be negative, so below 0x20, and shown as a
  // blank.
  const auto b = static_cast<unsigned char>(c);
  const bool noGlyph = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
  return noGlyph ? ' ' : c;
}

void append(std::string& out, const RecordRubrica& r, Field f) {
  for (std::size_t i = 0; i < f.width; ++i) out += shown(r.bytes[f.offset + i]);
}

}  // namespace

namespace namelist {

std::string line(const RecordRubrica& r) {
  std::string out;
  out.reserve(LineWidth);
  append(out, r, RecordRubrica::Nominativo);
  out += ' ';
  append(out, r, RecordRubrica::Indirizzo);
  out += ' ';
  append(out, r, RecordRubrica::Telefono);
  return out;
}

std::string chosenName(const RecordRubrica& r) { return r.text(RecordRubrica::Nominativo); }

}  // namespace namelist
