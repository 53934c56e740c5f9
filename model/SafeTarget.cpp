#include "model/SafeTarget.h"

#include <cctype>

#include "model/TelAddress.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::optional<std::string> safeTarget(const std::string& target) {
  std::size_t start = target.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::string t = target.substr(start);
  const std::string l = lower(t);
  if (l.rfind("mailto:", 0) == 0) {
    // Some mail programs attach a local file named in the address; no
    // record may make them do so.
    if (l.find("attach") != std::string::npos) return std::nullopt;
    return target;
  }
  // A phone number for the phone application, in exactly that syntax.
  if (l.rfind("tel:", 0) == 0) return tel::isCleanAddress(t) ? std::optional<std::string>(t) : std::nullopt;
  if (l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0) return target;
  // A scheme is letters, digits, + - . before a colon; a drive letter or a
  // path is no web address either.
  const auto colon = t.find(':');
  if (colon != std::string::npos) {
    // host:port is no scheme
    const bool port = colon + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[colon + 1]));
    bool scheme = !port && colon > 0 && std::isalpha(static_cast<unsigned char>(t[0]));
    for (std::size_t i = 0; scheme && i < colon; ++i) {
      const char c = t[i];
      scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    if (scheme) return std::nullopt;
  }
  if (t[0] == '/' || t[0] == '\\' || t[0] == '.' || t[0] == '~') return std::nullopt;
  if (t.find('\\') != std::string::npos) return std::nullopt;
  return "http://" + t;
}
