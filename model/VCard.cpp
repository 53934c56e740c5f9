#include "model/VCard.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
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

// "urn:uuid:" and the UUID's 36 characters, into `s`.
constexpr std::size_t kUuidText = 45;
void uuidInto(char* s, std::uint64_t a, std::uint64_t b, unsigned version) {
  static const char kHex[] = "0123456789abcdef";
  std::memcpy(s, "urn:uuid:xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", kUuidText);
  const auto put = [&](std::size_t at, std::uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[at + static_cast<std::size_t>(i)] = kHex[v & 0xF];
  };
  put(9, a >> 32, 8);
  put(18, (a >> 16) & 0xFFFF, 4);
  put(23, ((version & 0xF) << 12) | (a & 0xFFF), 4);
  put(28, 0x8000 | ((b >> 48) & 0x3FFF), 4);
  put(33, b & 0xFFFFFFFFFFFFULL, 12);
}

// A UUID drawn from the record's name and how many records of that name
// came before it in the file: an edit of any other field keeps the UID, so
// a card exported again updates the same contact where it is read, and two
// records of one file never share one. Into `out`, whose room is kept.
void uid(const RecordRubrica& r, unsigned occurrence, std::string& out) {
  const std::string_view name = r.textView(RecordRubrica::Nominativo);
  char key[RecordRubrica::Size + 16];  // the name, a zero byte, the occurrence in decimal
  std::memcpy(key, name.data(), name.size());
  key[name.size()] = '\0';
  const std::size_t size =
      static_cast<std::size_t>(std::to_chars(key + name.size() + 1, key + sizeof key, occurrence).ptr - key);
  const std::uint64_t a = fnv1a(key, size, 0xcbf29ce484222325ULL);
  const std::uint64_t b = fnv1a(key, size, 0x84222325cbf29ce4ULL ^ a);
  out.resize(kUuidText);
  uuidInto(&out[0], a, b, 5);
}

std::string uid(const RecordRubrica& r, unsigned occurrence) {
  std::string s;
  uid(r, occurrence, s);
  return s;
}

// How many records of each name came before: a flat table over the names
// as the records hold them, so no name is copied or allocated.
class NameCounts {
 public:
  explicit NameCounts(const RecordTable& table) : table_(table) {
    std::size_t n = 16;
    while (n < 2 * table.size()) n *= 2;
    slots_.resize(n);
  }
  // The count kept for the name of the record at `place`; the records are
  // asked for in table order.
  unsigned& of(std::size_t place) {
    const std::size_t mask = slots_.size() - 1;
    // The names a few records on are hashed now and their slots asked
    // for, so that they are at hand when their turn comes.
    if (place >= hashed_ || place + ahead_.size() <= hashed_) hashed_ = place;  // out of order: afresh
    for (; hashed_ < table_.size() && hashed_ <= place + kAhead; ++hashed_) {
      const std::size_t h = std::hash<std::string_view>()(table_[hashed_].textView(RecordRubrica::Nominativo));
      ahead_[hashed_ % ahead_.size()] = h;
#if defined(__GNUC__)
      __builtin_prefetch(&slots_[h & mask]);
#endif
    }
    const std::string_view name = table_[place].textView(RecordRubrica::Nominativo);
    const std::size_t hash = ahead_[place % ahead_.size()];
    const auto check = static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> (sizeof hash > 4 ? 32 : 0));
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.place == 0) {
        s = Slot{check, static_cast<std::uint32_t>(place + 1), 0};
        return s.count;
      }
      if (s.check == check && table_[s.place - 1].textView(RecordRubrica::Nominativo) == name) return s.count;
    }
  }

 private:
  struct Slot {
    std::uint32_t check = 0;  // more bits of the hash
    std::uint32_t place = 0;  // the first record of the name, plus one; 0 for a free slot
    unsigned count = 0;
  };
  static constexpr std::size_t kAhead = 8;
  const RecordTable& table_;
  std::vector<Slot> slots_;
  std::array<std::size_t, 16> ahead_{};  // the hashes of the names from `place` on
  std::size_t hashed_ = 0;               // the first record not hashed yet
};

// The bytes ansiText passes as they are: ASCII that needs no escape.
struct PlainBytes {
  std::array<bool, 256> is{};
  constexpr PlainBytes() {
    for (std::size_t b = 0; b < 0x80; ++b) is[b] = b != '\\' && b != ',' && b != ';' && b != '\r' && b != '\n';
  }
};
constexpr PlainBytes kPlain;

// Appends content lines to the output, folding as it goes: a line never
// passes 75 octets and a fold never splits a character.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}
  ~LineWriter() { flush(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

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
    s = s.substr(0, RecordRubrica::Size);
    bool plain = true;
    for (const char c : s) plain &= kPlain.is[static_cast<unsigned char>(c)];
    if (plain) {
      putRun(s.data(), s.size());  // what text() makes of it
      return *this;
    }
    char u[3 * RecordRubrica::Size];
    std::size_t n = 0;
    for (char c : s) {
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
    emit("\r\n", 2);
    octets_ = 0;
  }
  // A whole line of its own, as it is (short, ASCII).
  void line(std::string_view s) {
    emit(s.data(), s.size());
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
      emit(p, cut);
      emit("\r\n ", 3);
      octets_ = 1;
      p += cut;
      n -= cut;
    }
    emit(p, n);
    octets_ += n;
  }
  void put(const char* p, std::size_t n) {
    if (octets_ + n > kLineOctets) {
      emit("\r\n ", 3);
      octets_ = 1;
    }
    emit(p, n);
    octets_ += n;
  }
  // The bytes go out a card at a time: one append to the text for many small pieces.
  void emit(const char* p, std::size_t n) {
    if (used_ + n > sizeof buffer_) {
      flush();
      if (n > sizeof buffer_) {
        out_.append(p, n);
        return;
      }
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
  }
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  std::size_t octets_ = 0;
  char buffer_[2048];
  std::size_t used_ = 0;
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
  w.line("BEGIN:VCARD\r\nVERSION:3.0\r\n");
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
  w.line("END:VCARD\r\n");
}

// Room for the whole file at once: the fixed text of a card, its fields
// twice over (a name is written twice; escapes and UTF-8 take more bytes),
// so the text is never moved while it grows. Taken at the fields' widths,
// without a pass over the table: pages never written cost nothing.
static std::size_t sizeFor(const RecordTable& table) {
  std::size_t widths = 0;
  for (const Field f :
       {RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap, RecordRubrica::Citta,
        RecordRubrica::Prov, RecordRubrica::Telefono, RecordRubrica::Fax, RecordRubrica::EMail, RecordRubrica::Web})
    widths += f.width;
  return table.size() * (320 + 2 * widths);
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
  NameCounts seen(table);  // records of each name so far
  // Without UIDs of the last sync each (name, occurrence) is drawn once, so
  // the UIDs differ as their 122 bits do: only given ones need the check.
  const bool check = !uids.empty();
  if (check) used.reserve(table.size());
  std::string id;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RecordRubrica& r = table[i];
    if (i < uids.size())
      id = uids[i];
    else
      id.clear();
    unsigned& n = seen.of(i);
    while (id.empty() || (check && used.count(id))) uid(r, n++, id);
    if (check) used.insert(id);
    appendCard(out, r, id);
  }
  return out;
}

std::string uuidText(std::uint64_t a, std::uint64_t b, unsigned version) {
  // Written by hand: this runs once per card.
  std::string s(kUuidText, ' ');
  uuidInto(&s[0], a, b, version);
  return s;
}

}  // namespace vcard
