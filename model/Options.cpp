#include "model/Options.h"

#include <sstream>

#include "model/Record.h"

namespace options {

namespace {

constexpr const char* kPhoneApp = "ChiamaConApplicazioneTelefono";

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
  }
  return o;
}

std::string compose(const Options& o) {
  return std::string(kPhoneApp) + "=" + (o.callWithPhoneApp ? "1" : "0") + "\r\n";
}

}  // namespace options
