/*
 * Shortens a phone number in steps. fit first lets fromUri strip a tel: URI or trim the text, and
 * returns the result if it fits; otherwise it splits the digits into groups at the separators. A
 * leading + or 00 decides the branch: country code 39 is dropped and national writes the rest,
 * while another country's digits are joined behind 00. The result can still be longer than the
 * width.
 */
#include "model/PhoneNumber.h"

#include <vector>

#include "model/Record.h"

namespace phone {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "tel:" and what follows ";" go; visual separators become blanks, runs of blanks one.
std::string fromTelUri(std::string_view t) {
  t = t.substr(4);
  t = t.substr(0, t.find(';'));
  std::string out;
  for (const char c : t) {
    const char k = c == '-' || c == '.' || c == '(' || c == ')' ? ' ' : c;
    if (k != ' ' || (!out.empty() && out.back() != ' ')) out += k;
  }
  return std::string(trimSpace(out));
}

bool isTelUri(std::string_view t) {
  if (t.size() < 4) return false;
  const std::string head(t.substr(0, 4));
  return (head[0] == 't' || head[0] == 'T') && (head[1] == 'e' || head[1] == 'E') &&
         (head[2] == 'l' || head[2] == 'L') && head[3] == ':';
}

std::string joined(const std::vector<std::string>& groups, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < groups.size(); ++i) s += groups[i];
  return s;
}

// "prefix rest" when it fits, else the digits alone.
std::string national(const std::vector<std::string>& groups, std::size_t width) {
  if (groups.size() >= 2) {
    std::string spaced = groups[0] + " " + joined(groups, 1);
    if (spaced.size() <= width) return spaced;
  }
  return joined(groups, 0);
}

}  // namespace

std::string fromUri(std::string_view text) {
  const std::string_view t = trimSpace(text);
  return isTelUri(t) ? fromTelUri(t) : std::string(t);
}

std::string fit(std::string_view utf8Text, std::size_t width) {
  std::string t = fromUri(utf8Text);
  if (t.size() <= width) return t;
  // Only a text of digits, separators and a leading "+" is a number to rewrite.
  std::vector<std::string> groups;
  bool plus = false, digitSeen = false;
  for (const char c : t) {
    if (isDigit(c)) {
      // A separator clears digitSeen, so the next digit opens a new group: "+39 0832 123456" gives
      // 39, 0832 and 123456.
      if (!digitSeen || groups.empty()) groups.emplace_back();
      groups.back() += c;
      digitSeen = true;
    } else if (c == '+' && groups.empty() && !plus) {
      plus = true;
    } else if (isSeparator(c)) {
      digitSeen = false;
    } else {
      return t;
    }
  }
  if (groups.empty()) return t;
  std::string& first = groups.front();
  const bool doubleZero = !plus && first.rfind("00", 0) == 0;
  if (doubleZero) first.erase(0, 2);
  if (!plus && !doubleZero) return national(groups, width);
  if (first.rfind("39", 0) == 0) {
    first.erase(0, 2);
    // When 39 stood alone its group is now empty and must go, or national would take it as the
    // prefix; "+39 0832 123456", 15 characters, becomes "0832 123456", 11.
    if (first.empty()) groups.erase(groups.begin());
    return groups.empty() ? t : national(groups, width);
  }
  // "+41 91 123 45 67" becomes 0041911234567, 13 characters, so a width of 12 is still exceeded.
  return "00" + joined(groups, 0);
}

}  // namespace phone
