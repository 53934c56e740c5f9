#pragma once
// The Italian provinces and metropolitan cities by their official
// two-letter codes, so that a province written out in full ("Roma",
// "Reggio di Calabria", "Monza e della Brianza") finds its code instead of
// being cut to its first two letters.
#include <string>
#include <string_view>

namespace provinces {

// The official code for a name (any case, with or without accents, the
// official names and the common short forms), a two-letter text upper-cased
// as it stands; empty for anything else (and for an empty text).
std::string codeOf(std::string_view utf8Text);

// Whether the text is empty or becomes a code.
inline bool known(std::string_view utf8Text) { return !codeOf(utf8Text).empty(); }

}  // namespace provinces
