#include "model/Options.h"

#include <sstream>

#include "model/Record.h"

namespace options {

namespace {

constexpr const char* kPhoneApp = "ChiamaConApplicazioneTelefono";
constexpr const char* kLastFolder = "UltimaCartella";

}  // namespace

Options parse(const std::string& text) {
  Options o;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trimBlanks(line.substr(0, eq));
    const std::string value = trimBlanks(line.substr(eq + 1));
    if (name == kPhoneApp) o.callWithPhoneApp = value == "1";
    if (name == kLastFolder) o.lastFolder = line.substr(eq + 1);  // a folder may end in a blank
  }
  return o;
}

std::string compose(const Options& o) {
  std::string text = std::string(kPhoneApp) + "=" + (o.callWithPhoneApp ? "1" : "0") + "\r\n";
  // A folder name that would break the line is not kept: the dialogs then start in the default one.
  if (!o.lastFolder.empty() && o.lastFolder.find_first_of("\r\n") == std::string::npos)
    text += std::string(kLastFolder) + "=" + o.lastFolder + "\r\n";
  return text;
}

}  // namespace options
