#pragma once
// Telephone numbers from other programs made to fit the record's 12
// characters without becoming other numbers: the modem dials what is
// stored, so what is stored must be dialable from Italy.
#include <cstddef>
#include <string>
#include <string_view>

namespace phone {

// The number as the field is to hold it. A number that fits stays as it is
// (a `tel:` URI loses its scheme, its parameters and its visual separators
// first). One that does not fit: an Italian one ("+39", "0039") loses its
// country code and is written "prefix rest" when that fits, else its digits
// alone; a foreign one becomes "00", its country code and its digits; any
// other loses its separators the same way. What still does not fit is
// given back as it is, for the field to cut.
std::string fit(std::string_view utf8Text, std::size_t width);

// A `tel:` URI as a number: without its scheme and parameters (";ext=",
// ";phone-context="), its visual separators as blanks; other texts trimmed.
std::string fromUri(std::string_view text);

}  // namespace phone
