#include "model/Contact.h"

#include <algorithm>
#include <cstring>

#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/PhoneNumber.h"
#include "model/Provinces.h"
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
std::size_t keyHash(const RecordRubrica& r) {
  const std::size_t a = std::hash<std::string_view>()(r.textView(RecordRubrica::Nominativo));
  const std::size_t b = std::hash<std::string_view>()(r.textView(RecordRubrica::Telefono));
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

bool sameKey(const RecordRubrica& a, const RecordRubrica& b) {
  return a.textView(RecordRubrica::Nominativo) == b.textView(RecordRubrica::Nominativo) &&
         a.textView(RecordRubrica::Telefono) == b.textView(RecordRubrica::Telefono);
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

namespace {

std::string lowerTrimmed(const std::string& text) {
  std::string t(trimSpace(text));
  for (char& ch : t)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return t;
}

bool oneOf(const std::string& t, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (t == w) return true;
  return false;
}

bool upperCased(Field f) {
  return f.offset == RecordRubrica::Nominativo.offset || f.offset == RecordRubrica::Indirizzo.offset ||
         f.offset == RecordRubrica::Citta.offset || f.offset == RecordRubrica::Prov.offset;
}

// What the field is given for a text from another program: the text itself
// but for numbers and provinces, which are made in `room`.
std::string_view fitted(Field f, std::string_view text, std::string& room) {
  if (f.offset == RecordRubrica::Telefono.offset || f.offset == RecordRubrica::Fax.offset)
    return room = phone::fit(text, f.width);
  if (f.offset == RecordRubrica::Prov.offset) return room = provinces::codeOf(text);
  return text;
}

}  // namespace

bool namesSupplier(const std::string& category) {
  return oneOf(lowerTrimmed(category), {"fornitore", "fornitori", "supplier", "suppliers", "vendor", "vendors"});
}

bool namesCustomer(const std::string& category) {
  return oneOf(lowerTrimmed(category), {"cliente", "clienti", "customer", "customers"});
}

std::string fieldBytes(Field f, std::string_view utf8Text) {
  RecordRubrica r;
  std::string room;
  putField(r, f, fitted(f, utf8Text, room), upperCased(f));
  return std::string(r.bytes.data() + f.offset, f.width);
}

RecordRubrica toRecord(const Contact& c, bool& wasCut) {
  Fitting fitting;
  RecordRubrica r = toRecord(c, fitting);
  wasCut = fitting.cut;
  return r;
}

RecordRubrica toRecord(const Contact& c, Fitting& fitting) {
  using R = RecordRubrica;
  RecordRubrica r;
  fitting = Fitting{};
  std::string room;
  auto put = [&](Field f, std::string_view text) {
    const bool cut = putField(r, f, fitted(f, text, room), upperCased(f));
    fitting.cut = fitting.cut || cut;
    return cut;
  };
  // A contact is never left without a name while anything could name it.
  std::string_view name = trimSpace(c.name);
  for (const std::string* other : {&c.organisation, &c.email, &c.phone, &c.mobile}) {
    if (!name.empty()) break;
    name = trimSpace(*other);
    fitting.nameBorrowed = !name.empty();
  }
  std::string number;  // a number standing for the name is written as the number field holds it
  if (fitting.nameBorrowed && (name == trimSpace(c.phone) || name == trimSpace(c.mobile)))
    name = number = phone::fit(name, R::Telefono.width);
  put(R::Nominativo, name);
  put(R::Indirizzo, c.street);
  put(R::Cap, c.postalCode);
  put(R::Citta, c.city);
  put(R::Prov, c.region);
  fitting.provinceUnknown = !trimSpace(c.region).empty() && r.textView(R::Prov).empty();
  fitting.numberCut = put(R::Telefono, c.phone);
  fitting.numberCut = put(R::Fax, c.mobile) || fitting.numberCut;
  put(R::EMail, c.email);
  put(R::Web, c.web);
  r.bytes[R::Chiamata.offset] = c.dialMobile ? 'F' : 'T';
  r.bytes[R::Tipo.offset] = c.supplier ? 'F' : 'C';
  return r;
}

void noteCutNumbers(const Contact& c, const RecordRubrica& r, std::vector<std::string>& out) {
  const std::string shown = ansi::decode(std::string(r.textView(RecordRubrica::Nominativo)));
  for (const std::string* n : {&c.phone, &c.mobile})
    if (phone::fit(*n, RecordRubrica::Telefono.width).size() > RecordRubrica::Telefono.width)
      out.push_back(shown + " (" + std::string(trimSpace(*n)) + ")");
}

bool Planner::holds(const Index& index, std::size_t hash, const RecordTable& table, const RecordRubrica& r) {
  for (auto [at, end] = index.equal_range(hash); at != end; ++at)
    if (sameKey(table[at->second], r)) return true;
  return false;
}

Planner::Planner(const RecordTable& archive, ImportPlan& plan) : archive_(archive), plan_(plan) {
  present_.reserve(archive.size());
  for (std::size_t i = 0; i < archive.size(); ++i) present_.emplace(keyHash(archive[i]), i);
  room_ = archive.size() < static_cast<std::size_t>(archive::MaxRecords) ? archive::MaxRecords - archive.size() : 0;
  added_.reserve(room_);  // never rehashed while the file is read
}

void Planner::add(const Contact& c) {
  Fitting fitting;
  const RecordRubrica r = toRecord(c, fitting);
  const bool named = !r.textView(RecordRubrica::Nominativo).empty();
  const std::size_t hash = named ? keyHash(r) : 0;
  if (!named) {
    ++plan_.withoutName;
  } else if (holds(present_, hash, archive_, r)) {
    ++plan_.alreadyPresent;
  } else if (holds(added_, hash, plan_.records, r)) {
    ++plan_.duplicates;
  } else if (plan_.records.size() >= room_) {
    ++plan_.leftOut;
  } else {
    added_.emplace(hash, plan_.records.size());
    plan_.records.push_back(r);
    plan_.cut += fitting.cut ? 1 : 0;
    plan_.namedAfterOther += fitting.nameBorrowed ? 1 : 0;
    if (fitting.numberCut) noteCutNumbers(c, r, plan_.cutNumbers);
    if (fitting.provinceUnknown)
      plan_.unknownProvinces.push_back(ansi::decode(std::string(r.textView(RecordRubrica::Nominativo))) + " (" +
                                       std::string(trimSpace(c.region)) + ")");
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
