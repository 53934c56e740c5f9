#include "model/Contact.h"

#include <unordered_set>

#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/Utf8.h"

namespace contact {
namespace {

std::string shown(const RecordRubrica& r, Field f) { return ansi::decode(std::string(r.textView(f))); }

// A field holds one line: line breaks and other control characters become blanks.
std::string oneLine(std::string s) {
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  return s;
}

// The text in the field's code page and width, upper-cased where the
// field's typing filter upper-cases.
std::string fieldText(const std::string& utf8, std::size_t width, bool upper, bool& wasCut) {
  std::string t = trimBlanks(utf8::toAnsiLossy(oneLine(utf8)));
  if (upper) t = ansi::upperAll(t);
  if (t.size() > width) {
    wasCut = true;
    t = trimBlanks(t.substr(0, width));
  }
  return t;
}

std::string key(const RecordRubrica& r) {
  std::string k(r.textView(RecordRubrica::Nominativo));
  k += '\0';
  k += r.textView(RecordRubrica::Telefono);
  return k;
}

}  // namespace

Contact fromRecord(const RecordRubrica& r) {
  Contact c;
  c.name = shown(r, RecordRubrica::Nominativo);
  c.street = shown(r, RecordRubrica::Indirizzo);
  c.postalCode = shown(r, RecordRubrica::Cap);
  c.city = shown(r, RecordRubrica::Citta);
  c.region = shown(r, RecordRubrica::Prov);
  c.phone = shown(r, RecordRubrica::Telefono);
  c.mobile = shown(r, RecordRubrica::Fax);
  c.email = shown(r, RecordRubrica::EMail);
  c.web = shown(r, RecordRubrica::Web);
  c.dialMobile = !r.dialsTelephone();
  c.supplier = r.isSupplier();
  return c;
}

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
  auto put = [&](Field f, const std::string& text, bool upper) { r.set(f, fieldText(text, f.width, upper, wasCut)); };
  put(RecordRubrica::Nominativo, c.name, true);
  put(RecordRubrica::Indirizzo, c.street, true);
  put(RecordRubrica::Cap, c.postalCode, false);
  put(RecordRubrica::Citta, c.city, true);
  put(RecordRubrica::Prov, c.region, true);
  put(RecordRubrica::Telefono, c.phone, false);
  put(RecordRubrica::Fax, c.mobile, false);
  put(RecordRubrica::EMail, c.email, false);
  put(RecordRubrica::Web, c.web, false);
  r.set(RecordRubrica::Chiamata, c.dialMobile ? "F" : "T");
  r.set(RecordRubrica::Tipo, c.supplier ? "F" : "C");
  return r;
}

bool planImport(const RecordTable& archive, const std::vector<Contact>& contacts, ImportPlan& plan,
                const Progress& progress) {
  std::unordered_set<std::string> present;
  present.reserve(archive.size());
  for (const RecordRubrica& r : archive) present.insert(key(r));
  const std::size_t room =
      archive.size() < static_cast<std::size_t>(archive::MaxRecords) ? archive::MaxRecords - archive.size() : 0;
  plan.records.reserve(std::min(room, contacts.size()));
  const std::size_t step = std::max<std::size_t>(1, contacts.size() / 100);
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    if (progress && i % step == 0 && !progress(i, contacts.size())) return false;
    bool wasCut = false;
    const RecordRubrica r = toRecord(contacts[i], wasCut);
    if (r.textView(RecordRubrica::Nominativo).empty() && r.textView(RecordRubrica::Telefono).empty() &&
        r.textView(RecordRubrica::Fax).empty()) {
      ++plan.withoutName;
    } else if (present.count(key(r))) {
      ++plan.alreadyPresent;
    } else if (plan.records.size() >= room) {
      ++plan.leftOut;
    } else {
      plan.records.push_back(r);
      plan.cut += wasCut ? 1 : 0;
    }
  }
  if (progress) progress(contacts.size(), contacts.size());
  return true;
}

}  // namespace contact
