/*
 * Reads and writes fields at fixed places in the record's byte array. set passes its text through
 * fitWidth, so it fills the field exactly and leaves the neighbouring ones alone. text and
 * textView stop at a zero byte and trim blanks, while raw does neither.
 */
#include "model/Record.h"

#include <algorithm>
#include <cstring>

const std::array<Field, 9> RecordRubrica::TextFields = {
    RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap,
    RecordRubrica::Citta,      RecordRubrica::Prov,      RecordRubrica::Telefono,
    RecordRubrica::Fax,        RecordRubrica::EMail,     RecordRubrica::Web};

std::string RecordRubrica::raw(Field c) const { return std::string(bytes.data() + c.offset, c.width); }

void RecordRubrica::set(Field c, const std::string& testo) {
  const std::string f = fitWidth(testo, c.width);
  // Copying c.width bytes stays inside f only because fitWidth returns exactly that many.
  std::memcpy(bytes.data() + c.offset, f.data(), c.width);
}

std::string_view RecordRubrica::textView(Field c) const {
  const char* inizio = bytes.data() + c.offset;
  const void* zero = std::memchr(inizio, '\0', c.width);
  const char* fine = zero ? static_cast<const char*>(zero) : inizio + c.width;
  while (inizio < fine && *inizio == ' ') ++inizio;
  while (fine > inizio && fine[-1] == ' ') --fine;
  // The view points into bytes, so it must not outlive the record or be kept across a set of the
  // same field.
  return std::string_view(inizio, static_cast<std::size_t>(fine - inizio));
}

std::string RecordRubrica::text(Field c) const {
  const char* inizio = bytes.data() + c.offset;
  const char* fine = std::find(inizio, inizio + c.width, '\0');
  return trimBlanks(std::string(inizio, fine));
}

std::string_view trimSpace(std::string_view s) {
  // Blank, and tab to carriage return: tab, LF, VT, FF, CR.
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t first = 0, end = s.size();
  while (first < end && space(s[first])) ++first;
  // Must come before the next loop, which has no lower bound and relies on a character other than
  // white space being left.
  if (first == end) return std::string_view();
  while (space(s[end - 1])) --end;
  return s.substr(first, end - first);
}

std::string trimBlanks(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  const auto b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

std::string fitWidth(const std::string& s, std::size_t width) {
  std::string r = s.substr(0, width);
  // "Lecce" at width 15 gains ten blanks; a text already cut to the width stays as it is.
  r.resize(width, ' ');
  return r;
}
