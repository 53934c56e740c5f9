#include "model/Contact.h"

#include <algorithm>
#include <cstring>

#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/Utf8.h"

namespace contact {
namespace {

// Puts the text into the field as pasted text goes: in the field's code page
// ("?" for what it lacks), one line (control characters become blanks),
// upper-cased where the typing filter upper-cases, trimmed, cut to the
// width and blank-filled. True when it had to be cut.
bool putField(RecordRubrica& r, Field f, std::string_view utf8Text, bool upper) {
  char* out = r.bytes.data() + f.offset;
  std::size_t n = 0, kept = 0;  // bytes written; up to the last non-blank
  bool cut = false;
  for (std::size_t i = 0; i < utf8Text.size();) {
    std::uint8_t byte = static_cast<std::uint8_t>(utf8Text[i]);
    if (byte < 0x80) {
      ++i;
      if (byte < 0x20)
        byte = ' ';
      else if (upper && byte >= 'a' && byte <= 'z')
        byte = static_cast<std::uint8_t>(byte - 32);
    } else {
      const char32_t c = utf8::next(utf8Text, i);
      const auto b = ansi::fromUnicode(c);
      byte = b ? *b : '?';
      if (upper) byte = ansi::upper(byte);
    }
    if (byte == ' ' && n == 0) continue;  // leading blanks
    if (n == f.width) {
      if (byte != ' ') cut = true;
      if (cut) break;
      continue;
    }
    out[n++] = static_cast<char>(byte);
    if (byte != ' ') kept = n;
  }
  std::memset(out + kept, ' ', f.width - kept);
  return cut;
}

// Name and telephone, the two texts that make a contact already present.
const std::string& key(const RecordRubrica& r, std::string& k) {
  k.assign(r.textView(RecordRubrica::Nominativo));
  k += '\0';
  k += r.textView(RecordRubrica::Telefono);
  return k;
}

}  // namespace

bool isMobileNumber(const std::string& number) {
  std::size_t i = number.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (number.compare(i, 3, "+39") == 0)
    i += 3;
  else if (number.compare(i, 4, "0039") == 0)
    i += 4;
  i = number.find_first_not_of(' ', i);
  return i != std::string::npos && number[i] == '3';
}

bool namesSupplier(const std::string& category) {
  std::string t = trimBlanks(category);
  for (char& ch : t)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return t == "fornitore" || t == "supplier";
}

RecordRubrica toRecord(const Contact& c, bool& wasCut) {
  RecordRubrica r;
  wasCut = false;
  auto put = [&](Field f, const std::string& text, bool upper) { wasCut = putField(r, f, text, upper) || wasCut; };
  put(RecordRubrica::Nominativo, c.name, true);
  put(RecordRubrica::Indirizzo, c.street, true);
  put(RecordRubrica::Cap, c.postalCode, false);
  put(RecordRubrica::Citta, c.city, true);
  put(RecordRubrica::Prov, c.region, true);
  put(RecordRubrica::Telefono, c.phone, false);
  put(RecordRubrica::Fax, c.mobile, false);
  put(RecordRubrica::EMail, c.email, false);
  put(RecordRubrica::Web, c.web, false);
  r.bytes[RecordRubrica::Chiamata.offset] = c.dialMobile ? 'F' : 'T';
  r.bytes[RecordRubrica::Tipo.offset] = c.supplier ? 'F' : 'C';
  return r;
}

Planner::Planner(const RecordTable& archive, ImportPlan& plan) : plan_(plan) {
  present_.reserve(archive.size());
  for (const RecordRubrica& r : archive) present_.insert(key(r, key_));
  room_ = archive.size() < static_cast<std::size_t>(archive::MaxRecords) ? archive::MaxRecords - archive.size() : 0;
}

void Planner::add(const Contact& c) {
  bool wasCut = false;
  const RecordRubrica r = toRecord(c, wasCut);
  if (r.textView(RecordRubrica::Nominativo).empty() && r.textView(RecordRubrica::Telefono).empty() &&
      r.textView(RecordRubrica::Fax).empty()) {
    ++plan_.withoutName;
  } else if (present_.count(key(r, key_))) {
    ++plan_.alreadyPresent;
  } else if (plan_.records.size() >= room_) {
    ++plan_.leftOut;
  } else {
    plan_.records.push_back(r);
    plan_.cut += wasCut ? 1 : 0;
  }
}

bool planImport(const RecordTable& archive, const std::vector<Contact>& contacts, ImportPlan& plan,
                const Progress& progress) {
  Planner planner(archive, plan);
  plan.records.reserve(std::min<std::size_t>(contacts.size(), archive::MaxRecords));
  const std::size_t step = std::max<std::size_t>(1, contacts.size() / 100);
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    if (progress && i % step == 0 && !progress(i, contacts.size())) return false;
    planner.add(contacts[i]);
  }
  if (progress) progress(contacts.size(), contacts.size());
  return true;
}

}  // namespace contact
