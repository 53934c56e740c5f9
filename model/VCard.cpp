#include "model/VCard.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "model/Ansi.h"

namespace vcard {
namespace {

constexpr std::size_t kLineOctets = 75;

std::uint64_t fnv1a(const char* data, std::size_t n, std::uint64_t hash) {
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// A UUID drawn from the record's name and how many records of that name
// came before it in the file: an edit of any other field keeps the UID, so
// a card exported again updates the same contact where it is read, and two
// records of one file never share one.
std::string uid(const RecordRubrica& r, unsigned occurrence) {
  const std::string_view name = r.textView(RecordRubrica::Nominativo);
  std::string key(name);
  key += '\0';
  key += std::to_string(occurrence);
  const std::uint64_t a = fnv1a(key.data(), key.size(), 0xcbf29ce484222325ULL);
  const std::uint64_t b = fnv1a(key.data(), key.size(), 0x84222325cbf29ce4ULL ^ a);
  return uuidText(a, b, 5);
}

// Appends content lines to the output, folding as it goes: a line never
// passes 75 octets and a fold never splits a character.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}

  // Plain ASCII: the property name, parameters, separators.
  LineWriter& raw(std::string_view s) {
    putRun(s.data(), s.size());
    return *this;
  }
  // Text in UTF-8, escaped.
  LineWriter& text(std::string_view s) {
    std::size_t run = 0;  // start of the bytes that need no escape
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c != '\\' && c != ',' && c != ';' && c != '\r' && c != '\n') continue;
      putRun(s.data() + run, i - run);
      if (c == '\r' || c == '\n') {
        put("\\n", 2);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      } else {
        const char e[2] = {'\\', c};
        put(e, 2);
      }
      run = i + 1;
    }
    putRun(s.data() + run, s.size() - run);
    return *this;
  }
  // Text in Windows-1252 as the record holds it (at most a field's width), escaped.
  LineWriter& ansiText(std::string_view s) {
    char u[3 * RecordRubrica::Size];
    std::size_t n = 0;
    for (char c : s.substr(0, RecordRubrica::Size)) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        u[n++] = c;
        continue;
      }
      const char32_t cp = ansi::toUnicode(b);
      if (cp < 0x800) {
        u[n++] = static_cast<char>(0xC0 | (cp >> 6));
      } else {
        u[n++] = static_cast<char>(0xE0 | (cp >> 12));
        u[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      }
      u[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return text(std::string_view(u, n));
  }
  void end() {
    out_ += "\r\n";
    octets_ = 0;
  }
  // One whole character's bytes.
  void bytes(const char* p, std::size_t n) { put(p, n); }

  // Bytes of the character that starts with `lead`, at most what is left.
  static std::size_t sequence(unsigned char lead, std::size_t left) {
    const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return n < left ? n : left;
  }

 private:
  // Bytes of whole characters, folded where the line is full but never
  // inside a character.
  void putRun(const char* p, std::size_t n) {
    while (octets_ + n > kLineOctets) {
      std::size_t cut = kLineOctets - octets_;
      while (cut > 0 && (static_cast<unsigned char>(p[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0 && octets_ <= 1) cut = kLineOctets - octets_;  // not UTF-8: cut anyway
      out_.append(p, cut);
      out_ += "\r\n ";
      octets_ = 1;
      p += cut;
      n -= cut;
    }
    out_.append(p, n);
    octets_ += n;
  }
  void put(const char* p, std::size_t n) {
    if (octets_ + n > kLineOctets) {
      out_ += "\r\n ";
      octets_ = 1;
    }
    out_.append(p, n);
    octets_ += n;
  }

  std::string& out_;
  std::size_t octets_ = 0;
};

// Whether the record's fax/mobile bytes hold an Italian mobile number (ASCII tests only).
bool mobile(std::string_view number) { return contact::isMobileNumber(std::string(number)); }

}  // namespace

std::string fold(const std::string& text) {
  std::string out;
  LineWriter(out).raw(text).end();
  return out;
}

static void appendCard(std::string& out, const RecordRubrica& r, const std::string& uidText) {
  using R = RecordRubrica;
  const std::string_view name = r.textView(R::Nominativo), street = r.textView(R::Indirizzo), cap = r.textView(R::Cap),
                         city = r.textView(R::Citta), prov = r.textView(R::Prov), phone = r.textView(R::Telefono),
                         fax = r.textView(R::Fax), email = r.textView(R::EMail), web = r.textView(R::Web);
  const bool dialMobile = !r.dialsTelephone();
  LineWriter w(out);
  out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  // FN and N are required; the field holds surname and name in one, so the
  // whole text is the family name.
  w.raw("FN:").ansiText(name).end();
  w.raw("N:").ansiText(name).raw(";;;;").end();
  if (!(street.empty() && city.empty() && prov.empty() && cap.empty())) {
    w.raw("ADR;TYPE=WORK:;;").ansiText(street).raw(";").ansiText(city).raw(";").ansiText(prov).raw(";");
    w.ansiText(cap).raw(";").end();
  }
  if (!phone.empty()) w.raw(dialMobile ? "TEL;TYPE=WORK,VOICE:" : "TEL;TYPE=WORK,VOICE,PREF:").ansiText(phone).end();
  if (!fax.empty()) {
    w.raw(mobile(fax) ? "TEL;TYPE=CELL" : "TEL;TYPE=FAX").raw(dialMobile ? ",PREF:" : ":").ansiText(fax).end();
  }
  if (!email.empty()) w.raw("EMAIL;TYPE=INTERNET:").ansiText(email).end();
  // Readers take the URL's value as text too: escaped like the rest.
  if (!web.empty()) w.raw("URL:").ansiText(web).end();
  w.raw(r.isSupplier() ? "CATEGORIES:Fornitore" : "CATEGORIES:Cliente").end();
  w.raw("UID:").raw(uidText).end();
  out += "END:VCARD\r\n";
}

// Room for the whole file at once: the fixed text of a card, its fields
// twice over (a name is written twice; escapes and UTF-8 take more bytes),
// so the text is never moved while it grows. Pages never written cost nothing.
static std::size_t sizeFor(const RecordTable& table) {
  std::size_t n = 0;
  for (const RecordRubrica& r : table) {
    n += 320;
    for (const Field f :
         {RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap, RecordRubrica::Citta,
          RecordRubrica::Prov, RecordRubrica::Telefono, RecordRubrica::Fax, RecordRubrica::EMail, RecordRubrica::Web})
      n += 2 * r.textView(f).size();
  }
  return n;
}

std::string writeCard(const RecordRubrica& r) {
  std::string out;
  appendCard(out, r, uid(r, 0));
  return out;
}

std::string write(const RecordTable& table, const std::vector<std::string>& uids) {
  std::string out;
  out.reserve(sizeFor(table));
  std::unordered_set<std::string> used;
  std::unordered_map<std::string_view, unsigned> seen;  // records of each name so far
  // Without UIDs of the last sync each (name, occurrence) is drawn once, so
  // the UIDs differ as their 122 bits do: only given ones need the check.
  const bool check = !uids.empty();
  if (check) used.reserve(table.size());
  seen.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RecordRubrica& r = table[i];
    std::string id = i < uids.size() ? uids[i] : std::string();
    unsigned& n = seen[r.textView(RecordRubrica::Nominativo)];
    while (id.empty() || (check && used.count(id))) id = uid(r, n++);
    if (check) used.insert(id);
    appendCard(out, r, id);
  }
  return out;
}

std::string uuidText(std::uint64_t a, std::uint64_t b, unsigned version) {
  // urn:uuid:8-4-4-4-12 hex digits, written by hand: this runs once per card.
  static const char kHex[] = "0123456789abcdef";
  std::string s = "urn:uuid:xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  const auto put = [&](std::size_t at, std::uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[at + static_cast<std::size_t>(i)] = kHex[v & 0xF];
  };
  put(9, a >> 32, 8);
  put(18, (a >> 16) & 0xFFFF, 4);
  put(23, ((version & 0xF) << 12) | (a & 0xFFF), 4);
  put(28, 0x8000 | ((b >> 48) & 0x3FFF), 4);
  put(33, b & 0xFFFFFFFFFFFFULL, 12);
  return s;
}

}  // namespace vcard
