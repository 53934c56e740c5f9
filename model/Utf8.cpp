#include "model/Utf8.h"

#include <cstdint>
#include <cstring>

#include "model/Ansi.h"

namespace utf8 {
namespace {

// Length of the sequence that starts with this byte; 0 when none can.
int sequenceLength(std::uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// ASCII bytes before the first other one, given the high bits (not all
// clear) of eight bytes loaded from memory.
std::size_t asciiBefore(std::uint64_t highBits) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return static_cast<std::size_t>(__builtin_ctzll(highBits)) / 8;
#else
  std::uint8_t bytes[8];
  std::memcpy(bytes, &highBits, 8);
  std::size_t n = 0;
  while (bytes[n] == 0) ++n;
  return n;
#endif
}

}  // namespace

char32_t next(std::string_view s, std::size_t& i) {
  const auto b = static_cast<std::uint8_t>(s[i]);
  const int n = sequenceLength(b);
  if (n == 1) {
    ++i;
    return b;
  }
  if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = b & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto cont = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
    if ((cont & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  i += static_cast<std::size_t>(n);
  return c;
}

bool isValid(std::string_view s) {
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  for (std::size_t i = 0; i < s.size();) {
    // Thirty-two, else eight bytes at a time, and past the ASCII ones of a
    // word that holds others in one step: a whole file is checked at once.
    if (i + 32 <= s.size()) {
      std::uint64_t w[4];
      std::memcpy(w, s.data() + i, 32);
      if (((w[0] | w[1] | w[2] | w[3]) & high) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & high) == 0) {
        i += 8;
        continue;
      }
      i += asciiBefore(word & high);
    }
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int n = sequenceLength(b);
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return false;
    const auto b1 = static_cast<std::uint8_t>(s[i + 1]);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F))
      return false;
    for (int k = 1; k < n; ++k)
      if ((static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string fromUnknown(std::string_view bytes) {
  if (isValid(bytes)) return std::string(bytes);
  return ansi::decode(std::string(bytes));
}

std::string toAnsiLossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next(text, i);
    const auto b = ansi::fromUnicode(c);
    out += b ? static_cast<char>(*b) : '?';
  }
  return out;
}

std::size_t safeCut(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace utf8
