#pragma once
// A record's number as a "tel:" address for the system's phone application.
#include <optional>
#include <string>

namespace tel {

// Digits only, with a leading "+" kept and a leading "00" written as "+";
// every other character (blanks, dots, slashes, dashes, letters) dropped.
std::string cleanNumber(const std::string& numero);

// "tel:" and the clean number; nothing when no digit is left.
std::optional<std::string> address(const std::string& numero);

// Whether the text is exactly "tel:" followed by an optional "+" and one or
// more digits: no parameters, nothing else.
bool isCleanAddress(const std::string& target);

}  // namespace tel
