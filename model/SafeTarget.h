#pragma once
#include <optional>
#include <string>

// What may be handed to the system's opener for a mail or web address taken
// from a record: "mailto:" targets that ask for no attachment, http and
// https addresses, an address without a scheme as http, and "tel:" with a
// clean number (tel::address). Anything else (a local path, file:, another
// scheme) gives nothing, so no record can run a program or send a local
// file. Leading blanks are dropped from every kind.
std::optional<std::string> safeTarget(const std::string& target);
