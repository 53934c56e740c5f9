#pragma once
#include <string>

// Hands a mail or web address to the user's default programs, with
// `workingFolder` as their working folder. Only what safeTarget() lets
// through is ever opened (a "mailto:" or an http/https address; an address
// without a scheme as http), so no record can make this run a local file;
// anything else is refused. False when refused or when the system could not
// take it.
bool shellOpen(const std::string& target, const std::string& workingFolder);
