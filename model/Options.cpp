#include "model/Options.h"

#include <sstream>

#include "model/Record.h"

namespace options {

namespace {

constexpr const char* kPhoneApp = "ChiamaConApplicazioneTelefono";
constexpr const char* kCopies = "CopieDiSicurezza";
constexpr const char* kCopiesFolder = "CartellaCopie";
constexpr const char* kShowCaller = "MostraChiChiama";
constexpr const char* kCallerIdCommand = "ComandoIdChiamante";

// A command line for the modem: printable ASCII only, so that no line end or
// control code of the file reaches the port.
bool usableCommand(const std::string& c) {
  if (c.empty() || c.size() > 40) return false;
  for (const char ch : c)
    if (ch < 0x20 || ch > 0x7E) return false;
  return true;
}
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
    if (name == kCopies) o.makeCopies = value != "0";
    if (name == kCopiesFolder) o.copiesFolder = value;
    if (name == kShowCaller) o.showCaller = value == "1";
    if (name == kCallerIdCommand && usableCommand(value)) o.callerIdCommand = value;
    if (name == kLastFolder) o.lastFolder = line.substr(eq + 1);  // a folder may end in a blank
  }
  return o;
}

std::string compose(const Options& o) {
  std::string text = std::string(kPhoneApp) + "=" + (o.callWithPhoneApp ? "1" : "0") + "\r\n";
  // The copies' lines only when they differ from what a missing line means.
  if (!o.makeCopies) text += std::string(kCopies) + "=0\r\n";
  if (!o.copiesFolder.empty()) text += std::string(kCopiesFolder) + "=" + o.copiesFolder + "\r\n";
  if (o.showCaller) text += std::string(kShowCaller) + "=1\r\n";
  if (o.callerIdCommand != Options().callerIdCommand)
    text += std::string(kCallerIdCommand) + "=" + o.callerIdCommand + "\r\n";
  // A folder name that would break the line is not kept: the dialogs then start in the default one.
  if (!o.lastFolder.empty() && o.lastFolder.find_first_of("\r\n") == std::string::npos)
    text += std::string(kLastFolder) + "=" + o.lastFolder + "\r\n";
  return text;
}

}  // namespace options
