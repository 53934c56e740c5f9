/*
 * Splits the settings file into lines, joins lines into text again, and interprets two of them,
 * the alignment and the modem configuration. readLines strips the CR LF pairs, joinLines puts them
 * back between lines and fileBytes adds the final one. decodeModem and composeModem share one
 * layout: index 0 is the dial letter, index 4 the port digit, and the last four characters the
 * extra commands.
 */
#include "model/Settings.h"

#include "model/Ansi.h"
#include "model/Record.h"

namespace settings {

std::string defaultFile() {
  std::string out;
  for (std::size_t i = 0; i < LineCount; ++i) out += "0\r\n";
  return out;
}

std::optional<Error> readLines(const std::string& bytes, Lines& lines) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < LineCount; ++n) {
    if (pos >= bytes.size()) return makeError(errs::InputPastEnd);
    const std::size_t cr = bytes.find('\r', pos);
    const std::size_t end = cr == std::string::npos ? bytes.size() : cr;
    lines[n] = bytes.substr(pos, end - pos);
    // Without a CR this lands one past the size, which the >= test at the top of the loop takes as
    // the end of the bytes.
    pos = end + 1;
    if (cr != std::string::npos && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  if (trimBlanks(lines[LineCount - 1]).empty()) lines[LineCount - 1] = NoModem;
  return std::nullopt;
}

std::string fileBytes(const std::string& text) { return text + "\r\n"; }

std::string joinLines(const Lines& pieces) {
  std::string out;
  for (std::size_t i = 0; i < LineCount; ++i) {
    if (i > 0) out += "\r\n";
    out += pieces[i];
  }
  return out;
}

std::optional<std::uint8_t> alignmentOf(const std::string& line9) {
  const std::string s = trimBlanks(line9);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  // The whole part, kept exact however long: leading zeros drop, and more
  // than three digits cannot fit.
  std::string whole;
  const std::size_t wholeStart = i;
  for (; isDigit(i); ++i)
    if (!whole.empty() || s[i] != '0') whole += s[i];
  bool anyDigit = i > wholeStart;
  // The fraction decides the rounding: above, below or exactly one half.
  int half = -1;  // -1 below one half, 0 exactly, 1 above
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (isDigit(i)) {
      anyDigit = true;
      const char first = s[i++];
      bool restNonZero = false;
      for (; isDigit(i); ++i) restNonZero = restNonZero || s[i] != '0';
      if (first > '5' || (first == '5' && restNonZero))
        half = 1;
      else if (first == '5')
        half = 0;
    }
  }
  if (!anyDigit) return std::uint8_t{0};
  // Besides being out of range, a longer number could make std::stol throw.
  if (whole.size() > 3) return std::nullopt;
  long value = whole.empty() ? 0 : std::stol(whole);
  // "2.5" stays 2, "3.5" becomes 4, and "2.51" is above one half and becomes 3.
  if (half == 1 || (half == 0 && value % 2 == 1)) ++value;
  if (negative) value = -value;
  // Checked after rounding and sign: "255.5" becomes 256 and gives nothing, while "-0.5" becomes 0
  // and is accepted.
  if (value < 0 || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

ModemSettings decodeModem(const std::string& config) {
  ModemSettings m;
  m.enabled = config != NoModem;
  if (!m.enabled) return m;
  m.tone = !config.empty() && config[0] == 'T';
  m.port = modemPortDigit(config).value_or(2);
  m.extra = modemExtra(config);
  return m;
}

std::optional<int> modemPortDigit(const std::string& config) {
  if (config.size() >= 5 && config[4] >= '1' && config[4] <= '4') return config[4] - '0';
  return std::nullopt;
}

std::string modemExtra(const std::string& config) {
  return trimBlanks(config.size() > 4 ? config.substr(config.size() - 4) : config);
}

std::string composeModem(bool enabled, bool tone, int port, const std::string& extra) {
  if (!enabled) return NoModem;
  if (port < 1 || port > 4) port = 2;
  std::string adds = ansi::upperAll(trimBlanks(extra)).substr(0, 4);
  // The cut to four characters has to come first, or 4 - adds.size() would wrap around. Port 2
  // with tone dialling and "m1" gives "TCOM2:  M1".
  adds.insert(0, 4 - adds.size(), ' ');
  return std::string(tone ? "T" : "P") + "COM" + static_cast<char>('0' + port) + ":" + adds;
}

}  // namespace settings
