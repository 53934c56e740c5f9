#pragma once
// The modem's caller-ID report, read line by line as it arrives: "RING",
// then "DATE = MMDD", "TIME = HHMM", "NMBR = number", "NAME = name" (any
// order, "MESG" lines skipped). A call is complete once its number is known
// and the report ends (a blank line, the next RING, any other line).
#include <optional>
#include <string>
#include <string_view>

namespace callerid {

constexpr const char* DefaultCommand = "AT+VCID=1";

struct Call {
  std::string number;  // as the modem sent it
  std::string date, time, name;
  bool withheld = false;  // "P" (private) or "O" (out of area) instead of a number
};

class Parser {
 public:
  // The bytes as read; the call whose report they complete, if any.
  std::optional<Call> feed(std::string_view bytes);
  // The report so far, once the line has been quiet for a while.
  std::optional<Call> flush();

 private:
  std::optional<Call> line(std::string_view text);
  std::optional<Call> finish();

  std::string partial_;  // a line not yet ended
  Call call_;
  bool haveNumber_ = false;
  bool lastWasCr_ = false;
  // Lines beyond this are no modem's: kept from growing without end.
  static constexpr std::size_t kMaxLine = 256;
};

// A number as a caller, a softphone or a modem gives it: at most 32
// characters, a digit among them, nothing but digits, blanks and + . - / ( ).
bool plausibleNumber(std::string_view number);

// The command line sent once when the port is opened: the command and CR.
std::string enableCommand(const std::string& command);

}  // namespace callerid
