#include "model/SafeTarget.h"

#include <algorithm>
#include <cctype>

#include "model/Record.h"
#include "model/TelAddress.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One round of %XX decoding; a '%' not followed by two hex digits stays.
std::string percentDecoded(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Decoded until nothing changes: whichever program decodes the address, and
// however often, sees no more than this.
std::string fullyDecoded(std::string s) {
  for (std::string next = percentDecoded(s); next != s; next = percentDecoded(s)) s = next;
  return s;
}

// A mail address whose query names an "attach" or "attachment" header would
// let some mail programs attach a local file. The address itself (before
// the first '?') may hold those letters freely. Every '?', '&' and ';' of
// the decoded query counts as a separator, so no reading of it by a mail
// program finds a parameter that this one missed.
bool asksForAttachment(const std::string& mailto) {
  const std::string decoded = fullyDecoded(mailto);
  const auto query = decoded.find('?');
  if (query == std::string::npos) return false;
  std::size_t start = query + 1;
  while (start <= decoded.size()) {
    const auto end = std::min(decoded.find_first_of("?&;", start), decoded.size());
    const std::string param = decoded.substr(start, end - start);
    const std::string name = lower(std::string(trimSpace(param.substr(0, param.find('=')))));
    if (name == "attach" || name == "attachment") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> safeTarget(const std::string& target) {
  const std::size_t start = target.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::string t = target.substr(start);
  const std::string l = lower(t);
  if (l.rfind("mailto:", 0) == 0) {
    if (asksForAttachment(t)) return std::nullopt;
    return t;
  }
  // A phone number for the phone application, in exactly that syntax.
  if (l.rfind("tel:", 0) == 0) return tel::isCleanAddress(t) ? std::optional<std::string>(t) : std::nullopt;
  if (l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0) return t;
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
