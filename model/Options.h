#pragma once
// The program's own options, kept in a small file of their own beside the
// settings file (whose eleven lines stay as they are): one "name=value"
// line each.
#include <string>

namespace options {

constexpr const char* FileName = "Opzioni.ini";

struct Options {
  bool callWithPhoneApp = false;  // "Chiama" through the system's phone application
  bool makeCopies = true;         // dated copies of the archives before they are written
  std::string copiesFolder;       // where they go; empty: "Copie" in the program's folder

  bool showCaller = false;                    // the modem's caller ID watched while idle
  std::string callerIdCommand = "AT+VCID=1";  // sent once to turn the modem's caller ID on
  std::string lastFolder;         // where the last file of an export or import was; empty: none yet
};

// Unknown lines and values are ignored, a missing file gives the defaults.
// The options added after the first are written only when they differ from
// their defaults, so a file of the first option alone stays as it was.
Options parse(const std::string& text);
std::string compose(const Options& o);

}  // namespace options
