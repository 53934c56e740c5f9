/*
 * Converts between Windows-1252 bytes and UTF-8, and raises bytes to upper case, one byte at a
 * time. Bytes outside 0x80..0x9F equal their Unicode value, so one table, kAlti, serves that range
 * in both directions. encode parses UTF-8 and hands each character to fromUnicode; decode passes
 * each byte through toUnicode and appends the result.
 */
#include "model/Ansi.h"

namespace ansi {
namespace {

// 0x80..0x9F; 0 where the code page leaves the byte unassigned.
constexpr char32_t kAlti[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form needed, since toUnicode yields nothing above 0x2122. So 0x20AC
// becomes E2 82 AC.
void aggiungiUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t toUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F && kAlti[byte - 0x80] != 0) return kAlti[byte - 0x80];
  return byte;
}

std::optional<std::uint8_t> fromUnicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (int i = 0; i < 32; ++i) {
    if (kAlti[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    // An unassigned byte stands for the control of its own value: 0x81 gives 0x81, while U+0080 is
    // refused because byte 0x80 already holds 0x20AC.
    if (kAlti[i] == 0 && c == static_cast<char32_t>(0x80 + i)) return static_cast<std::uint8_t>(c);
  }
  return std::nullopt;
}

std::optional<std::string> encode(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    char32_t c = 0;
    int extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read: E2
    // 82 alone has i = 0, extra = 2 and size 2.
    if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cont & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    const auto byte = fromUnicode(c);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string decode(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) aggiungiUtf8(out, toUnicode(static_cast<std::uint8_t>(ch)));
  return out;
}

std::uint8_t upper(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 32);
  // The capitals lie 32 below, but 0xF7 is the division sign and would become the multiplication
  // sign 0xD7; 0xFF has its capital at 0x9F instead.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<std::uint8_t>(b - 32);
  switch (b) {
    case 0x9A:
      return 0x8A;  // š
    case 0x9C:
      return 0x8C;  // œ
    case 0x9E:
      return 0x8E;  // ž
    case 0xFF:
      return 0x9F;  // ÿ
    default:
      return b;
  }
}

std::string upperAll(const std::string& bytes) {
  std::string out = bytes;
  for (char& ch : out) ch = static_cast<char>(upper(static_cast<std::uint8_t>(ch)));
  return out;
}

}  // namespace ansi
