#pragma once
// The options that work without a window or a display: --export, --import
// and --help.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The exit status when the arguments ask for one of these options; nothing
// when they ask for none, and the window starts.
std::optional<int> runCommandLine(int argc, char** argv);

// The same with the arguments after the program's name, the program folder
// and the streams given; `terminal` tells whether a person can answer.
std::optional<int> runCommandLine(const std::vector<std::string>& args, const std::string& folder, bool terminal,
                                  std::istream& in, std::ostream& out, std::ostream& err);
