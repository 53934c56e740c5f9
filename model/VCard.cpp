#include "model/VCard.h"

#include <cstdint>
#include <cstdio>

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

// A UUID drawn from the record's bytes: the same bytes give the same UID,
// so a card exported twice updates the same contact where it is read.
std::string uid(const RecordRubrica& r) {
  const std::uint64_t a = fnv1a(r.bytes.data(), r.bytes.size(), 0xcbf29ce484222325ULL);
  const std::uint64_t b = fnv1a(r.bytes.data(), r.bytes.size(), 0x84222325cbf29ce4ULL ^ a);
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

static void appendCard(std::string& out, const RecordRubrica& r) {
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
  w.raw("UID:").raw(uid(r)).end();
  out += "END:VCARD\r\n";
}

std::string writeCard(const RecordRubrica& r) {
  std::string out;
  appendCard(out, r);
  return out;
}

std::string write(const RecordTable& table) {
  std::string out;
  out.reserve(table.size() * 360);
  for (const RecordRubrica& r : table) appendCard(out, r);
  return out;
}

std::string uuidText(std::uint64_t a, std::uint64_t b, unsigned version) {
  char s[48];
  std::snprintf(s, sizeof s, "urn:uuid:%08x-%04x-%01x%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), version & 0xF, static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return s;
}

}  // namespace vcard
