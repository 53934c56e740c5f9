// The head of a content line: the property's name and its parameters in
// every version's spelling, read from one line as it stands.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/VCardSyntax.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace vcard::syntax {
namespace {

// The place of the first `c` from `from` on, or `size`: sixteen bytes at a
// time in the line, where a call would cost more than the short values.
std::size_t findByte(const char* s, std::size_t from, std::size_t size, char c) {
#if defined(__SSE2__) && defined(__GNUC__)
  const __m128i want = _mm_set1_epi8(c);
  for (; from + 16 <= size; from += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
    const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(b, want));
    if (m != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  const void* const found = from < size ? std::memchr(s + from, c, size - from) : nullptr;
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - s) : size;
}

// The first N bytes with the letters in small case, as one word: a name
// is told from a keyword in one comparison (every keyword is letters only,
// and a byte with the case bit set matches only its letter in either case).
template <std::size_t N>
std::uint64_t folded(const char* s) {
  static_assert(N <= 8, "one word");
  std::uint64_t w = 0;
  std::memcpy(&w, s, N);
  return w | 0x2020202020202020ULL;
}

template <std::size_t N>
bool isName(std::string_view name, const char (&keyword)[N]) {
  return folded<N - 1>(name.data()) == folded<N - 1>(keyword);
}

// One TYPE word, told by its length, then in one comparison (all are letters).
void addType(Property& p, std::string_view t) {
  switch (t.size()) {
    case 3:
      if (isName(t, "FAX")) p.types |= Fax;
      return;
    case 4: {
      const std::uint64_t w = folded<4>(t.data());
      if (w == folded<4>("PREF"))
        p.pref = std::min(p.pref, 1);
      else if (w == folded<4>("WORK"))
        p.types |= Work;
      else if (w == folded<4>("CELL"))
        p.types |= Cell;
      return;
    }
    case 5:
      if (isName(t, "PAGER")) p.types |= Pager;
      return;
    default:
      return;
  }
}

void addTypes(Property& p, std::string_view value) {
  // Values are short: a plain scan for each comma, no call.
  const char* const s = value.data();
  const std::size_t n = value.size();
  for (std::size_t from = 0; from < n;) {
    std::size_t comma = from;
    while (comma < n && s[comma] != ',') ++comma;
    addType(p, trimView(std::string_view(s + from, comma - from)));
    if (comma == n) break;
    from = comma + 1;
  }
}

void addParameter(Property& p, std::string_view param) {
  std::size_t eq = 0;
  while (eq < param.size() && param[eq] != '=') ++eq;
  if (eq == param.size()) eq = std::string_view::npos;
  const std::string_view name = trimView(param.substr(0, eq));
  std::string_view value = eq == std::string_view::npos ? name : trimView(param.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (eq != std::string_view::npos && name.size() == 4 && isName(name, "TYPE")) {
    addTypes(p, value);  // most parameters
    return;
  }
  const bool encoding = eq == std::string_view::npos
                            // Version 2.1 writes bare values: an encoding or a type.
                            ? sameText(name, "QUOTED-PRINTABLE") || sameText(name, "BASE64") ||
                                  sameText(name, "8BIT") || sameText(name, "7BIT")
                            : sameText(name, "ENCODING");
  if (encoding) {
    p.quotedPrintable = sameText(value, "QUOTED-PRINTABLE");
    p.base64 = sameText(value, "BASE64") || sameText(value, "B");
  } else if (eq == std::string_view::npos || sameText(name, "TYPE")) {
    addTypes(p, value);
  } else if (sameText(name, "PREF")) {
    const int rank = std::atoi(std::string(value).c_str());
    p.pref = std::min(p.pref, rank > 0 ? rank : 1);
  } else if (sameText(name, "CHARSET")) {
    p.charset = value;
  }
}

Kind kindOf(std::string_view name) {
  // By length first, then one comparison of words each.
  switch (name.size()) {
    case 1:
      return isName(name, "N") ? Kind::N : Kind::Other;
    case 2:
      return isName(name, "FN") ? Kind::FN : Kind::Other;
    case 3: {
      const std::uint64_t w = folded<3>(name.data());
      if (w == folded<3>("END")) return Kind::End;
      if (w == folded<3>("ORG")) return Kind::Org;
      if (w == folded<3>("ADR")) return Kind::Adr;
      if (w == folded<3>("TEL")) return Kind::Tel;
      return w == folded<3>("URL") ? Kind::Url : Kind::Other;
    }
    case 5: {
      const std::uint64_t w = folded<5>(name.data());
      if (w == folded<5>("BEGIN")) return Kind::Begin;
      return w == folded<5>("EMAIL") ? Kind::Email : Kind::Other;
    }
    case 7:
      return isName(name, "VERSION") ? Kind::Version : Kind::Other;
    case 10:
      return folded<8>(name.data()) == folded<8>("CATEGORI") && folded<2>(name.data() + 8) == folded<2>("ES")
                 ? Kind::Categories
                 : Kind::Other;
    default:
      return Kind::Other;
  }
}

// A keyword of up to eight letters as the word kindOfWord compares: each
// letter with the case bit set, zero bytes after it.
template <std::size_t N>
constexpr std::uint64_t keyword(const char (&k)[N]) {
  static_assert(N - 1 <= 8, "one word");
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < N - 1; ++i) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(k[i]) | 0x20) << (8 * i);
  return w;
}

// kindOf for a name of `size` bytes (at most eight) read as one word with
// eight readable bytes behind it: as kindOf tells them, in one load.
Kind kindOfWord(const char* name, std::size_t size) {
  std::uint64_t w;
  std::memcpy(&w, name, 8);
  w = (w | 0x2020202020202020ULL) & (~0ULL >> (64 - 8 * size));
  switch (size) {
    case 1:
      return w == keyword("N") ? Kind::N : Kind::Other;
    case 2:
      return w == keyword("FN") ? Kind::FN : Kind::Other;
    case 3:
      if (w == keyword("TEL")) return Kind::Tel;
      if (w == keyword("END")) return Kind::End;
      if (w == keyword("ADR")) return Kind::Adr;
      if (w == keyword("ORG")) return Kind::Org;
      return w == keyword("URL") ? Kind::Url : Kind::Other;
    case 5:
      if (w == keyword("EMAIL")) return Kind::Email;
      return w == keyword("BEGIN") ? Kind::Begin : Kind::Other;
    case 7:
      return w == keyword("VERSION") ? Kind::Version : Kind::Other;
    default:
      return Kind::Other;
  }
}

// What a byte is to a content line's head: the end of the name or of a
// parameter (";" or ":" outside quotes), a quote, the group's "." or none
// of these. One look per byte.
constexpr std::uint8_t kColon = 1, kSemicolon = 2, kQuote = 4, kDot = 8;
struct HeadBytes {
  std::array<std::uint8_t, 256> is{};
  constexpr HeadBytes() {
    is[static_cast<unsigned char>(':')] = kColon;
    is[static_cast<unsigned char>(';')] = kSemicolon;
    is[static_cast<unsigned char>('"')] = kQuote;
    is[static_cast<unsigned char>('.')] = kDot;
  }
};
constexpr HeadBytes kHead;

// The position of the first byte from `i` on whose class is among `stop`, or `n`.
std::size_t scanTo(const char* t, std::size_t i, std::size_t n, std::uint8_t stop) {
  while (i < n && (kHead.is[static_cast<unsigned char>(t[i])] & stop) == 0) ++i;
  return i;
}

// What a byte is to a plain head: its end, a parameter's start, or a byte
// that takes the line the full way (a group's ".", a quote, a blank, a line end).
constexpr std::uint8_t kPlainEnd = 1, kPlainParam = 2, kPlainNot = 3;
struct PlainHeadBytes {
  std::array<std::uint8_t, 256> is{};
  constexpr PlainHeadBytes() {
    is[static_cast<unsigned char>(':')] = kPlainEnd;
    is[static_cast<unsigned char>(';')] = kPlainParam;
    for (const char c : {'.', '"', ' ', '\t', '\r', '\n'}) is[static_cast<unsigned char>(c)] = kPlainNot;
  }
};
constexpr PlainHeadBytes kPlainHead;

// The size of the property's name at `h` when it is one the mapping reads,
// in capitals as most files write it, and a ":" or ";" follows; 0 for any
// other (at least sixteen bytes are readable at `h`). The kind is what
// kindOf makes of that name.
std::size_t knownName(const char* h, Kind& kind) {
  const auto is = [&](const char* name, std::size_t size, Kind k) {
    if (std::memcmp(h, name, size) != 0 || (h[size] != ':' && h[size] != ';')) return false;
    kind = k;
    return true;
  };
  switch (h[0]) {
    case 'F':
      return is("FN", 2, Kind::FN) ? 2 : 0;
    case 'N':
      return is("N", 1, Kind::N) ? 1 : 0;
    case 'T':
      return is("TEL", 3, Kind::Tel) ? 3 : 0;
    case 'A':
      return is("ADR", 3, Kind::Adr) ? 3 : 0;
    case 'E':
      return is("END", 3, Kind::End) ? 3 : is("EMAIL", 5, Kind::Email) ? 5 : 0;
    case 'B':
      return is("BEGIN", 5, Kind::Begin) ? 5 : 0;
    case 'V':
      return is("VERSION", 7, Kind::Version) ? 7 : 0;
    case 'U':
      return is("URL", 3, Kind::Url) ? 3 : is("UID", 3, Kind::Other) ? 3 : 0;
    case 'O':
      return is("ORG", 3, Kind::Org) ? 3 : 0;
    case 'C':
      return is("CATEGORIES", 10, Kind::Categories) ? 10 : 0;
    default:
      return 0;
  }
}

// A parameter without blanks or quotes: "TYPE=" words split on commas as
// they stand; any other goes the full way.
// `readable`: where the bytes that may be read past the parameter end.
void addPlainParameter(Property& p, std::string_view param, const char* readable) {
  if (param.size() < 5 || !isName(param, "TYPE") || param[4] != '=') return addParameter(p, param);
  const char* const s = param.data();
  const std::size_t n = param.size();
#if defined(__SSE2__) && defined(__GNUC__)
  // Most lists of types fit in sixteen bytes: their commas in one look.
  if (n - 5 <= 16 && s + 5 + 16 <= readable) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 5));
    auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(','))));
    commas &= (1u << (n - 5)) - 1;
    for (std::size_t from = 5; from < n; commas &= commas - 1) {
      const std::size_t comma = commas ? 5 + static_cast<std::size_t>(__builtin_ctz(commas)) : n;
      addType(p, std::string_view(s + from, comma - from));
      from = comma + 1;
    }
    return;
  }
#endif
  for (std::size_t from = 5; from < n;) {
    std::size_t comma = from;
    while (comma < n && s[comma] != ',') ++comma;
    addType(p, std::string_view(s + from, comma - from));
    if (comma == n) break;
    from = comma + 1;
  }
}

// The position of the first byte from `i` on that a plain head stops at
// (any class but none), or `size`. Sixteen bytes at a time where they are
// readable: a head's parameters run to a dozen bytes and more. Every byte
// that stops the scan is ".", ":", ";" or at most a quote; the few others
// this first look lets through are told by the table.
std::size_t nextHeadStop(const char* s, std::size_t i, std::size_t size) {
  // A known name's end is looked at first: most heads stop there.
  if (i < size && kPlainHead.is[static_cast<unsigned char>(s[i])] != 0) return i;
#if defined(__SSE2__) && defined(__GNUC__)
  const __m128i quote = _mm_set1_epi8('"'), dot = _mm_set1_epi8('.'), colon = _mm_set1_epi8(':'),
                semicolon = _mm_set1_epi8(';');
  for (; i + 16 <= size; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(b, quote), b);  // up to the quote
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(b, dot), _mm_or_si128(_mm_cmpeq_epi8(b, colon),
                                                                             _mm_cmpeq_epi8(b, semicolon)));
    for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, marks))); m != 0; m &= m - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(m));
      if (kPlainHead.is[static_cast<unsigned char>(s[at])] != 0) return at;
    }
  }
#endif
  while (i < size && kPlainHead.is[static_cast<unsigned char>(s[i])] == 0) ++i;
  return i;
}

}  // namespace

bool Unfolder::nextPlain(Line& line, Property& p, std::string_view& raw) {
  const char* const s = s_.data();
  const std::size_t size = s_.size(), start = at_;
  // The parameters' starts, as the scan meets them; a head with more takes the full way.
  std::array<std::size_t, 8> semis;
  std::size_t i = start, params = 0;
  if (start >= size) return false;
  // A name as most files write it is told at once; the scan starts at its end.
  Kind known = Kind::Other;
  const std::size_t knownSize = start + 16 <= size ? knownName(s + start, known) : 0;
  i += knownSize;
  for (;; ++i) {
    i = nextHeadStop(s, i, size);
    if (i >= size) return false;
    const std::uint8_t k = kPlainHead.is[static_cast<unsigned char>(s[i])];
    if (k == kPlainEnd) break;
    if (k == kPlainNot || params == semis.size()) return false;
    semis[params++] = i;
  }
  const std::size_t colon = i;
  // Each line end its own call: the byte looked for is then a constant.
  const std::size_t e = crOnly_ ? findByte(s, colon + 1, size, '\r') : findByte(s, colon + 1, size, '\n');
  std::size_t end = e;  // of the text, without its CR
  if (!crOnly_ && s[end - 1] == '\r') --end;
  // A soft break may follow a final "=", and a blank starts a folded part.
  if (s[end - 1] == '=') return false;
  if (e + 1 < size && (s[e + 1] == ' ' || s[e + 1] == '\t')) return false;
  // Past the line's end as physical() goes: a file that ends in a CR ends there.
  at_ = end < e && e == size ? size : e + 1;
  line = {std::string_view(s + start, end - start), ++number_};
  const std::size_t nameEnd = params ? semis[0] : colon;
  const std::size_t nameSize = nameEnd - start;
  p.kind = knownSize != 0                                          ? known
           : nameSize >= 1 && nameSize <= 8 && start + 8 <= size ? kindOfWord(s + start, nameSize)
                                                                  : kindOf(std::string_view(s + start, nameSize));
  for (std::size_t k = 0; k < params; ++k) {
    const std::size_t from = semis[k] + 1, to = k + 1 < params ? semis[k + 1] : colon;
    addPlainParameter(p, std::string_view(s + from, to - from), s + size);
  }
  p.line = number_;
  raw = std::string_view(s + colon + 1, end - colon - 1);
  return true;
}

bool parseLine(const Line& l, Property& p, std::string_view& raw) {
  // One pass: the name up to ";" or ":", then each parameter up to the next
  // ";" or ":" outside double quotes.
  const char* const t = l.text.data();
  const std::size_t n = l.text.size();
  std::size_t from = 0;  // the name starts after the group's last "."
  std::size_t i = scanTo(t, 0, n, kColon | kSemicolon | kDot);
  while (i < n && t[i] == '.') {
    from = i + 1;
    i = scanTo(t, from, n, kColon | kSemicolon | kDot);
  }
  if (i == n) return false;
  p.kind = kindOf(trimView(std::string_view(t + from, i - from)));
  while (t[i] == ';') {
    const std::size_t start = ++i;
    bool quoted = false;
    for (;;) {
      i = scanTo(t, i, n, kColon | kSemicolon | kQuote);
      if (i == n) return false;
      if (t[i] == '"')
        quoted = !quoted;
      else if (!quoted)
        break;
      ++i;
    }
    addParameter(p, std::string_view(t + start, i - start));
  }
  p.line = l.number;
  raw = std::string_view(t + i + 1, n - i - 1);
  return true;
}

}  // namespace vcard::syntax
