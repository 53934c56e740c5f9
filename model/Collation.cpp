#include "model/Collation.h"

#include <array>
#include <cstdint>

namespace collation {

namespace {

// How one byte sorts: up to two letters (æ is a then e), its accent, its case.
struct Weight {
  std::uint8_t primary[2] = {0, 0};  // 0: nothing at this level
  std::uint8_t accent = 1;           // 1: none
  std::uint8_t upper = 1;            // 1: lower case or no case, 2: upper case
};

constexpr std::uint8_t kBlank = 1;
constexpr std::uint8_t kFirstSymbol = 2;
constexpr std::uint8_t kFirstDigit = 0x80;
constexpr std::uint8_t kFirstLetter = 0x90;

// Accents, in the order an accented letter follows its plain letter.
enum Accent : std::uint8_t {
  None = 1,
  Acute,
  Grave,
  Circumflex,
  Caron,
  Ring,
  Diaeresis,
  Tilde,
  Cedilla,
  Stroke,
  Ligature,
  Raised,
};

std::uint8_t letter(char c) { return static_cast<std::uint8_t>(kFirstLetter + (c - 'a')); }

Weight letterWeight(const char* spelling, std::uint8_t accent, bool upper) {
  Weight w;
  w.primary[0] = letter(spelling[0]);
  if (spelling[1]) w.primary[1] = letter(spelling[1]);
  w.accent = accent;
  w.upper = upper ? 2 : 1;
  return w;
}

// The letters from 0xC0 on, upper case; 0xE0 on holds the same in lower case.
struct Accented {
  const char* spelling;
  std::uint8_t accent;
};
constexpr Accented kFromC0[32] = {
    {"a", Grave},     {"a", Acute},    {"a", Circumflex}, {"a", Tilde},      {"a", Diaeresis},  {"a", Ring},
    {"ae", Ligature}, {"c", Cedilla},  {"e", Grave},      {"e", Acute},      {"e", Circumflex}, {"e", Diaeresis},
    {"i", Grave},     {"i", Acute},    {"i", Circumflex}, {"i", Diaeresis},  {"d", Stroke},     {"n", Tilde},
    {"o", Grave},     {"o", Acute},    {"o", Circumflex}, {"o", Tilde},      {"o", Diaeresis},  {nullptr, None},
    {"o", Stroke},    {"u", Grave},    {"u", Acute},      {"u", Circumflex}, {"u", Diaeresis},  {"y", Acute},
    {"th", Ligature}, {nullptr, None},
};

bool ignorable(std::uint8_t b) {
  // Control codes, the unassigned codes, apostrophes, hyphens: D'ANGELO
  // sorts as DANGELO, as in a printed directory.
  return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || b == '\'' ||
         b == '-' || b == 0x92 || b == 0xAD;
}

std::array<Weight, 256> buildTable() {
  std::array<Weight, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) {
    const char s[2] = {static_cast<char>(c), 0};
    t[static_cast<std::size_t>(c)] = letterWeight(s, None, false);
    t[static_cast<std::size_t>(c - 'a' + 'A')] = letterWeight(s, None, true);
  }
  for (int d = 0; d < 10; ++d)
    t[static_cast<std::size_t>('0' + d)].primary[0] = static_cast<std::uint8_t>(kFirstDigit + d);
  for (int k = 0; k < 32; ++k) {
    if (!kFromC0[k].spelling) continue;
    t[static_cast<std::size_t>(0xC0 + k)] = letterWeight(kFromC0[k].spelling, kFromC0[k].accent, true);
    t[static_cast<std::size_t>(0xE0 + k)] = letterWeight(kFromC0[k].spelling, kFromC0[k].accent, false);
  }
  t[0xDF] = letterWeight("ss", Ligature, false);
  t[0xFF] = letterWeight("y", Diaeresis, false);
  t[0x9F] = letterWeight("y", Diaeresis, true);
  t[0x8A] = letterWeight("s", Caron, true);
  t[0x9A] = letterWeight("s", Caron, false);
  t[0x8E] = letterWeight("z", Caron, true);
  t[0x9E] = letterWeight("z", Caron, false);
  t[0x8C] = letterWeight("oe", Ligature, true);
  t[0x9C] = letterWeight("oe", Ligature, false);
  t[0x83] = letterWeight("f", Stroke, false);
  t[0xAA] = letterWeight("a", Raised, false);
  t[0xBA] = letterWeight("o", Raised, false);
  const std::pair<int, int> raisedDigits[] = {{0xB9, 1}, {0xB2, 2}, {0xB3, 3}};
  for (const auto& [b, d] : raisedDigits) {
    t[static_cast<std::size_t>(b)].primary[0] = static_cast<std::uint8_t>(kFirstDigit + d);
    t[static_cast<std::size_t>(b)].accent = Raised;
  }
  t[0x20].primary[0] = kBlank;
  t[0xA0].primary[0] = kBlank;
  // Every other printable byte is a symbol, before the digits, in byte order.
  std::uint8_t next = kFirstSymbol;
  for (int b = 0x21; b < 256; ++b) {
    Weight& w = t[static_cast<std::size_t>(b)];
    if (w.primary[0] == 0 && !ignorable(static_cast<std::uint8_t>(b))) w.primary[0] = next++;
  }
  return t;
}

const std::array<Weight, 256>& table() {
  static const std::array<Weight, 256> t = buildTable();
  return t;
}

}  // namespace

std::string sortKey(std::string_view name) {
  const auto& t = table();
  std::string primary, accents, cases;
  primary.reserve(name.size() + 2);
  accents.reserve(name.size() + 2);
  cases.reserve(name.size() + 2);
  for (const char ch : name) {
    const Weight& w = t[static_cast<std::uint8_t>(ch)];
    for (const std::uint8_t p : w.primary) {
      if (!p) continue;
      primary += static_cast<char>(p);
      accents += static_cast<char>(w.accent);
      cases += static_cast<char>(w.upper);
    }
  }
  // A zero between the levels: every weight is above it, so a shorter name
  // comes before a longer one that starts the same.
  std::string key;
  key.reserve(primary.size() * 3 + name.size() + 3);
  key.append(primary).append(1, '\0').append(accents).append(1, '\0').append(cases).append(1, '\0').append(name);
  return key;
}

bool less(std::string_view a, std::string_view b) { return sortKey(a) < sortKey(b); }

namespace {

// Each byte's folded spelling, made once from the weights: up to two letters,
// the byte itself when it is no letter, nothing when the collation ignores it.
std::array<std::string, 256> buildFolding() {
  const auto& t = table();
  std::array<std::string, 256> f{};
  for (int b = 0; b < 256; ++b) {
    const Weight& w = t[static_cast<std::size_t>(b)];
    for (const std::uint8_t p : w.primary)
      if (p >= kFirstLetter) f[static_cast<std::size_t>(b)] += static_cast<char>('a' + (p - kFirstLetter));
    if (f[static_cast<std::size_t>(b)].empty() && w.primary[0] != 0)
      f[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
  }
  f[0xA0] = " ";
  return f;
}

}  // namespace

std::string fold(std::string_view text) {
  static const std::array<std::string, 256> f = buildFolding();
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) out += f[static_cast<std::uint8_t>(ch)];
  return out;
}

}  // namespace collation
