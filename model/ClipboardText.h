#pragma once
// The text card of a contact, as the clipboard gets it.
#include <array>
#include <string>

namespace clipboardtext {

// The nine field texts in the order of the main window's fields: name,
// street, postal code, city, province, telephone, fax, e-mail, web. Works on
// UTF-8 and on Windows-1252 text alike: only blanks (0x20) are trimmed.
std::string build(const std::array<std::string, 9>& fields);

}  // namespace clipboardtext
