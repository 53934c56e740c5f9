#include "model/Contact.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/PhoneNumber.h"
#include "model/Provinces.h"
#include "model/Utf8.h"

namespace contact {
namespace {

// What an ASCII byte becomes in a field: control characters a blank, and
// with `Upper` the small letters capitals.
template <bool Upper>
struct AsciiMap {
  std::array<std::uint8_t, 128> to{};
  constexpr AsciiMap() {
    for (std::size_t b = 0; b < 128; ++b)
      to[b] = static_cast<std::uint8_t>(b < 0x20 ? ' ' : Upper && b >= 'a' && b <= 'z' ? b - 32 : b);
  }
};
constexpr AsciiMap<false> kAsIs;
constexpr AsciiMap<true> kUpper;

// The character from `i` on, not ASCII, as a byte of the field's code page.
std::uint8_t wideByte(std::string_view utf8Text, std::size_t& i, bool upper) {
  const auto b = ansi::fromUnicode(utf8::next(utf8Text, i));
  const std::uint8_t byte = b ? *b : '?';
  return upper ? ansi::upper(byte) : byte;
}

// Whether eight bytes of text go into a field as they are: ASCII from the
// blank on, and no small letter where the field upper-cases. Each byte is
// below 0x80 before the sums, so none carries into the next.
bool goesAsIs(std::uint64_t w, bool upper) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kEach = 0x0101010101010101ULL;
  if ((w & kHigh) != 0 || ((w + 0x60 * kEach) & kHigh) != kHigh) return false;  // not ASCII; a control
  return !upper || ((w + 0x1F * kEach) & ~(w + 0x05 * kEach) & kHigh) == 0;     // "a" to "z"
}

// Whether the text's bytes go into a field as they are (see goesAsIs).
// Up to a field's width, never past the text: short texts in two loads
// that overlap, the bytes past the end taken as blanks.
inline bool allAsIs(const char* s, std::size_t size, bool upper) {
  std::uint64_t w;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8)
      if (std::memcpy(&w, s + i, 8), !goesAsIs(w, upper)) return false;
    if (size % 8 == 0) return true;
    std::memcpy(&w, s + size - 8, 8);  // the last eight, some looked at again
  } else if (size >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + size - 4, 4);
    w = a | static_cast<std::uint64_t>(b) << 32;
  } else if (size >= 2) {
    std::uint16_t a, b;
    std::memcpy(&a, s, 2);
    std::memcpy(&b, s + size - 2, 2);
    w = a | static_cast<std::uint64_t>(b) << 16 | 0x2020202000000000ULL;
  } else if (size == 1) {
    w = static_cast<std::uint8_t>(s[0]) | 0x2020202020202000ULL;
  } else {
    return true;
  }
  return goesAsIs(w, upper);
}

// Exactly `n` bytes (at most a field's width), in a few loads and stores
// that overlap rather than a call.
inline void copyShort(char* out, const char* s, std::size_t n) {
  if (n >= 8) {
    std::uint64_t w;
    const char* const last = s + (n - 8);
    char* const lastOut = out + (n - 8);
    for (; s < last; s += 8, out += 8) std::memcpy(&w, s, 8), std::memcpy(out, &w, 8);
    std::memcpy(&w, last, 8), std::memcpy(lastOut, &w, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4), std::memcpy(&b, s + n - 4, 4);
    std::memcpy(out, &a, 4), std::memcpy(out + n - 4, &b, 4);
  } else if (n >= 2) {
    std::uint16_t a, b;
    std::memcpy(&a, s, 2), std::memcpy(&b, s + n - 2, 2);
    std::memcpy(out, &a, 2), std::memcpy(out + n - 2, &b, 2);
  } else if (n == 1) {
    out[0] = s[0];
  }
}

// Most texts: printable ASCII (no small letter where the field upper-cases)
// no longer than the field. Such a text goes in as it is, trimmed of its
// blanks: what the full fitting below makes of it, in a few word steps.
// False, with nothing written, for any other text. `blank`: the field
// holds blanks already, so only the text is written.
inline bool putPlainField(RecordRubrica& r, Field f, std::string_view text, bool upper, bool blank = false) {
  const std::size_t size = text.size(), width = f.width;
  if (size > width) return false;
  const char* s = text.data();
  if (!allAsIs(s, size, upper)) return false;
  std::size_t b = 0, e = size;
  if (e > 0 && s[0] == ' ')
    while (b < e && s[b] == ' ') ++b;
  if (e > b && s[e - 1] == ' ')
    while (e > b && s[e - 1] == ' ') --e;
  char* out = r.bytes.data() + f.offset;
  if (blank) {
    copyShort(out, s + b, e - b);
    return true;
  }
  if (e > b) std::memcpy(out, s + b, e - b);
  std::memset(out + (e - b), ' ', width - (e - b));
  return true;
}

// Puts the text into the field as pasted text goes: in the field's code page
// ("?" for what it lacks), one line (control characters become blanks),
// upper-cased where the typing filter upper-cases, trimmed, cut to the
// width and blank-filled. True when it had to be cut.
// The code-page byte of the character at `i`, moving `i` past it. The
// counters stay in registers: only a copy of `i` is handed to the routine for
// other characters, whatever the stores to the record alias.
inline std::uint8_t nextByte(std::string_view utf8Text, std::size_t& i, const std::uint8_t* ascii, bool upper) {
  const auto byte = static_cast<std::uint8_t>(utf8Text[i]);
  if (byte < 0x80) {
    ++i;
    return ascii[byte];
  }
  // U+00A0 to U+00FF, the accented letters most texts have: the same byte
  // in the code page, read here.
  if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8Text.size()) {
    const auto follow = static_cast<std::uint8_t>(utf8Text[i + 1]);
    const auto latin = static_cast<std::uint8_t>((byte & 0x1F) << 6 | (follow & 0x3F));
    if ((follow & 0xC0) == 0x80 && latin >= 0xA0) {
      i += 2;
      return upper ? ansi::upper(latin) : latin;
    }
  }
  std::size_t at = i;
  const std::uint8_t wide = wideByte(utf8Text, at, upper);
  i = at;
  return wide;
}

bool putFitted(RecordRubrica& r, Field f, std::string_view utf8Text, bool upper) {
  const std::uint8_t* ascii = upper ? kUpper.to.data() : kAsIs.to.data();
  const auto next = [&](std::size_t& i) { return nextByte(utf8Text, i, ascii, upper); };
  char* out = r.bytes.data() + f.offset;
  const std::size_t size = utf8Text.size(), width = f.width;
  std::size_t n = 0, kept = 0, i = 0;  // bytes written; up to the last non-blank; bytes read
  for (std::size_t at = i; i < size && next(at) == ' '; at = i) i = at;  // leading blanks
  while (i < size && n < width) {
    auto byte = static_cast<std::uint8_t>(utf8Text[i]);
    if (byte >= 0x80) {
      byte = next(i);
      out[n++] = static_cast<char>(byte);
      kept = byte != ' ' ? n : kept;
      continue;
    }
    std::uint64_t w;
    if (size - i >= 8 && width - n >= 8 && (std::memcpy(&w, utf8Text.data() + i, 8), goesAsIs(w, upper))) {
      std::memcpy(out + n, &w, 8);
      for (std::size_t k = 8; k > 0; --k)
        if (out[n + k - 1] != ' ') {
          kept = n + k;
          break;
        }
      n += 8;
      i += 8;
      continue;
    }
    // A run of ASCII, as far as the room left.
    const std::size_t stop = i + std::min(size - i, width - n);
    do {
      byte = ascii[static_cast<std::uint8_t>(utf8Text[i++])];
      out[n++] = static_cast<char>(byte);
      kept = byte != ' ' ? n : kept;
    } while (i < stop && static_cast<std::uint8_t>(utf8Text[i]) < 0x80);
  }
  // Past the width only blanks may follow.
  bool cut = false;
  while (i < size && !cut) cut = next(i) != ' ';
  std::memset(out + kept, ' ', width - kept);
  return cut;
}

bool putField(RecordRubrica& r, Field f, std::string_view utf8Text, bool upper) {
  return !putPlainField(r, f, utf8Text, upper) && putFitted(r, f, utf8Text, upper);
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

// The text, trimmed, is one of the words (given in small letters) in any case.
bool oneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string_view t = trimSpace(text);
  for (const std::string_view w : words) {
    if (w.size() != t.size()) continue;
    std::size_t i = 0;
    while (i < t.size() && (t[i] >= 'A' && t[i] <= 'Z' ? t[i] - 'A' + 'a' : t[i]) == w[i]) ++i;
    if (i == t.size()) return true;
  }
  return false;
}

bool upperCased(Field f) {
  return f.offset == RecordRubrica::Nominativo.offset || f.offset == RecordRubrica::Indirizzo.offset ||
         f.offset == RecordRubrica::Citta.offset || f.offset == RecordRubrica::Prov.offset;
}

// What the field is given for a text from another program: the text itself
// but for numbers and provinces, which are made in `room`.
std::string_view fitted(Field f, std::string_view text, std::string& room) {
  if (f.offset == RecordRubrica::Telefono.offset || f.offset == RecordRubrica::Fax.offset) {
    // A number that is no tel: URI and fits is fitted as it stands, trimmed:
    // no copy made.
    const std::string_view t = trimSpace(text);
    const bool uri = t.size() >= 4 && (t[0] == 't' || t[0] == 'T') && (t[1] == 'e' || t[1] == 'E') &&
                     (t[2] == 'l' || t[2] == 'L') && t[3] == ':';
    if (!uri && t.size() <= f.width) return t;
    return room = phone::fit(text, f.width);
  }
  if (f.offset == RecordRubrica::Prov.offset) return room = provinces::codeOf(text);
  return text;
}

}  // namespace

bool namesSupplier(std::string_view category) {
  return oneOf(category, {"fornitore", "fornitori", "supplier", "suppliers", "vendor", "vendors"});
}

bool namesCustomer(std::string_view category) {
  return oneOf(category, {"cliente", "clienti", "customer", "customers"});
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

ContactView viewOf(const Contact& c) {
  return ContactView{c.name,  c.organisation, c.street, c.postalCode, c.city,       c.region,
                     c.phone, c.mobile,       c.email,  c.web,        c.dialMobile, c.supplier};
}

void assign(Contact& c, const ContactView& v) {
  for (auto [to, from] : {std::pair{&c.name, v.name}, {&c.organisation, v.organisation}, {&c.street, v.street},
                          {&c.postalCode, v.postalCode}, {&c.city, v.city}, {&c.region, v.region},
                          {&c.phone, v.phone}, {&c.mobile, v.mobile}, {&c.email, v.email}, {&c.web, v.web}})
    to->assign(from.data(), from.size());
  c.dialMobile = v.dialMobile;
  c.supplier = v.supplier;
}

RecordRubrica toRecord(const Contact& c, Fitting& fitting) { return toRecord(viewOf(c), fitting); }

RecordRubrica toRecord(const ContactView& c, Fitting& fitting) {
  using R = RecordRubrica;
  RecordRubrica r;
  // Every field ends blank-filled whatever its text, so the record starts
  // so and a plain text writes only its own bytes.
  std::memset(r.bytes.data(), ' ', R::Size);
  fitting = Fitting{};
  std::string room;
  const auto put = [&](Field f, std::string_view text, bool upper) {
    if (putPlainField(r, f, text, upper, true)) return false;
    const bool cut = putFitted(r, f, text, upper);
    fitting.cut = fitting.cut || cut;
    return cut;
  };
  const auto putNumber = [&](Field f, std::string_view text) {
    // A number that is no tel: URI and fits is fitted as it stands, trimmed.
    const std::string_view t = trimSpace(text);
    const bool uri = t.size() >= 4 && (t[0] == 't' || t[0] == 'T') && (t[1] == 'e' || t[1] == 'E') &&
                     (t[2] == 'l' || t[2] == 'L') && t[3] == ':';
    return put(f, !uri && t.size() <= f.width ? t : std::string_view(room = phone::fit(text, f.width)), false);
  };
  // A contact is never left without a name while anything could name it.
  std::string_view name = trimSpace(c.name);
  for (const std::string_view* other : {&c.organisation, &c.email, &c.phone, &c.mobile}) {
    if (!name.empty()) break;
    name = trimSpace(*other);
    fitting.nameBorrowed = !name.empty();
  }
  std::string number;  // a number standing for the name is written as the number field holds it
  if (fitting.nameBorrowed && (name == trimSpace(c.phone) || name == trimSpace(c.mobile)))
    name = number = phone::fit(name, R::Telefono.width);
  put(R::Nominativo, name, true);
  put(R::Indirizzo, c.street, true);
  put(R::Cap, c.postalCode, false);
  put(R::Citta, c.city, true);
  const std::string_view region = c.region;
  const auto letter = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z'); };
  if (region.size() == 2 && letter(region[0]) && letter(region[1])) {
    // Two plain letters, as most files give it: the code itself, in capitals.
    r.bytes[R::Prov.offset] = static_cast<char>(region[0] & ~0x20);
    r.bytes[R::Prov.offset + 1] = static_cast<char>(region[1] & ~0x20);
  } else {
    put(R::Prov, room = provinces::codeOf(region), true);
    fitting.provinceUnknown = !trimSpace(region).empty() && r.textView(R::Prov).empty();
  }
  fitting.numberCut = putNumber(R::Telefono, c.phone);
  fitting.numberCut = putNumber(R::Fax, c.mobile) || fitting.numberCut;
  put(R::EMail, c.email, false);
  put(R::Web, c.web, false);
  r.bytes[R::Chiamata.offset] = c.dialMobile ? 'F' : 'T';
  r.bytes[R::Tipo.offset] = c.supplier ? 'F' : 'C';
  return r;
}

void noteCutNumbers(const Contact& c, const RecordRubrica& r, std::vector<std::string>& out) {
  noteCutNumbers(viewOf(c), r, out);
}

void noteCutNumbers(const ContactView& c, const RecordRubrica& r, std::vector<std::string>& out) {
  const std::string shown = ansi::decode(std::string(r.textView(RecordRubrica::Nominativo)));
  for (const std::string_view* n : {&c.phone, &c.mobile})
    if (phone::fit(*n, RecordRubrica::Telefono.width).size() > RecordRubrica::Telefono.width)
      out.push_back(shown + " (" + std::string(trimSpace(*n)) + ")");
}

}  // namespace contact
