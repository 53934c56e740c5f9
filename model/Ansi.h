#pragma once
// Windows-1252, the code page of the files: one byte per character.
#include <cstdint>
#include <optional>
#include <string>

namespace ansi {

// The Unicode character of a 1252 byte. The five unassigned bytes map to
// the C1 control with the same value, so every byte survives a round trip.
char32_t toUnicode(std::uint8_t byte);

// The 1252 byte of a Unicode character, or nothing when 1252 cannot hold it.
std::optional<std::uint8_t> fromUnicode(char32_t c);

// UTF-8 text to 1252 bytes; nothing when some character does not fit.
std::optional<std::string> encode(const std::string& utf8);

// 1252 bytes to UTF-8 text.
std::string decode(const std::string& bytes);

// Upper case by the 1252 rules: a -> A, à -> À, ÿ -> Ÿ, š -> Š.
std::uint8_t upper(std::uint8_t byte);
std::string upperAll(const std::string& bytes);

}  // namespace ansi
