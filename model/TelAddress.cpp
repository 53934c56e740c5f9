/*
 * Reduces a typed phone number to digits with an optional plus, makes a "tel:" address of it and
 * checks such addresses.
 */
#include "model/TelAddress.h"

namespace tel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string cleanNumber(const std::string& numero) {
  std::string out;
  bool plus = false;
  for (const char c : numero) {
    if (isDigit(c))
      out += c;
    else if (c == '+' && out.empty() && !plus)
      plus = true;
  }
  // Tested once separators are gone, so "00 39-06" gives "+3906"; after a plus, leading zeros
  // stay.
  if (!plus && out.compare(0, 2, "00") == 0) {
    out.erase(0, 2);
    plus = true;
  }
  if (out.empty()) return std::string();
  return plus ? "+" + out : out;
}

std::optional<std::string> address(const std::string& numero) {
  const std::string n = cleanNumber(numero);
  if (n.empty()) return std::nullopt;
  return "tel:" + n;
}

bool isCleanAddress(const std::string& target) {
  if (target.compare(0, 4, "tel:") != 0) return false;
  std::size_t i = 4;
  if (i < target.size() && target[i] == '+') ++i;
  // Refuses "tel:" and "tel:+", which have no digit.
  if (i == target.size()) return false;
  for (; i < target.size(); ++i)
    if (!isDigit(target[i])) return false;
  return true;
}

}  // namespace tel
