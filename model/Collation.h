#pragma once
// The order of names in a printed list: the Italian alphabet over
// Windows-1252, an accented letter beside its plain letter, upper and lower
// case together, blanks before digits before letters.
#include <string>
#include <string_view>

namespace collation {

// A key that sorts as the name should: compare two keys with <. Levels, each
// deciding only when the ones before are equal: the letters themselves
// (accents, case, apostrophes and hyphens set aside; æ, œ and ß spelt out),
// then the accents, then the case (lower first), then the bytes as stored.
std::string sortKey(std::string_view name1252);

// sortKey(a) < sortKey(b).
bool less(std::string_view a, std::string_view b);

// The letters only, as the first level of the key sees them: lower case, no
// accents (à and À give a, æ gives ae), apostrophes and hyphens left out;
// digits, blanks and other symbols as they are. For matching typed text.
std::string fold(std::string_view text1252);

}  // namespace collation
