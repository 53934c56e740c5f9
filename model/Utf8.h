#pragma once
// The small text steps the exchange formats share: telling UTF-8 from
// Windows-1252, and bringing any text into the archive's code page.
#include <string>
#include <string_view>

namespace utf8 {

// Whether the bytes are well-formed UTF-8 (plain ASCII included).
bool isValid(std::string_view bytes);

// UTF-8 as it is, anything else read as Windows-1252.
std::string fromUnknown(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes; a character the code page lacks becomes "?".
std::string toAnsiLossy(std::string_view text);

// The character at `i`, moving `i` past it; a malformed byte gives U+FFFD.
char32_t next(std::string_view text, std::size_t& i);

// The byte where a cut at `limit` lands without splitting a character.
std::size_t safeCut(std::string_view text, std::size_t limit);

}  // namespace utf8
