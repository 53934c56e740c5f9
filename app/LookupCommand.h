#pragma once
// The options that look a contact up: "rubrica --find TEXT [--archive N]"
// prints the records matching the text in any field (exit 0 when some did,
// 1 when none, 2 for wrong options), and the arguments of "rubrica --caller
// NUMBER [--archive N]", which shows the caller's record in a window.
#include <iosfwd>
#include <string>
#include <vector>

bool isFindCommand(int argc, char** argv);
int runFindCommand(int argc, char** argv);
// The same with the arguments after the program's name and the program folder given.
int runFind(const std::vector<std::string>& args, const std::string& folder, std::ostream& out, std::ostream& err);

struct CallerArguments {
  std::string number;   // as given: digits, blanks and + . - / ( ) only
  int archive = 0;      // 1 to 3; 0: the window's current archive first, then the others
  std::string problem;  // why the arguments cannot be used; empty when they can
};
bool isCallerCommand(int argc, char** argv);
CallerArguments parseCaller(const std::vector<std::string>& args);
