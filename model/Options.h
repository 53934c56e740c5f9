#pragma once
// The program's own options, kept in a small file of their own beside the
// settings file (whose eleven lines stay as they are): one "name=value"
// line each.
#include <string>

namespace options {

constexpr const char* FileName = "Opzioni.ini";

struct Options {
  bool callWithPhoneApp = false;  // "Chiama" through the system's phone application
  std::string lastFolder;         // where the last file of an export or import was; empty: none yet
};

// Unknown lines and values are ignored, a missing file gives the defaults.
Options parse(const std::string& text);
std::string compose(const Options& o);

}  // namespace options
