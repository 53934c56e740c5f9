#include "model/CallerId.h"

#include "model/Record.h"

namespace callerid {

std::optional<Call> Parser::feed(std::string_view bytes) {
  std::optional<Call> done;
  for (const char c : bytes) {
    // CR LF is one line end; a CR or LF alone is one too.
    const bool secondHalf = c == '\n' && lastWasCr_;
    lastWasCr_ = c == '\r';
    if (secondHalf) continue;
    if (c == '\r' || c == '\n') {
      if (auto call = line(partial_)) done = std::move(call);
      partial_.clear();
    } else if (partial_.size() < kMaxLine) {
      partial_ += c;
    }
  }
  return done;
}

std::optional<Call> Parser::flush() {
  if (!partial_.empty()) {
    auto call = line(partial_);
    partial_.clear();
    if (call) return call;
  }
  return finish();
}

std::optional<Call> Parser::finish() {
  if (!haveNumber_) return std::nullopt;
  Call c = std::move(call_);
  call_ = Call();
  haveNumber_ = false;
  return c;
}

std::optional<Call> Parser::line(std::string_view raw) {
  const std::string text(trimSpace(raw));
  const auto eq = text.find('=');
  const std::string key = eq == std::string::npos ? text : trimBlanks(text.substr(0, eq));
  const std::string value = eq == std::string::npos ? std::string() : trimBlanks(text.substr(eq + 1));
  if (eq != std::string::npos && (key == "DATE" || key == "TIME" || key == "NAME" || key == "NMBR")) {
    // A second report without an end between them: the first is complete.
    std::optional<Call> before = (key == "NMBR" && haveNumber_) ? finish() : std::nullopt;
    if (key == "DATE") call_.date = value;
    if (key == "TIME") call_.time = value;
    if (key == "NAME") call_.name = value;
    if (key == "NMBR") {
      call_.number = value;
      call_.withheld = value == "P" || value == "O";
      haveNumber_ = true;
    }
    return before;
  }
  if (eq != std::string::npos && key == "MESG") return std::nullopt;
  // The end of a report, or the next ring: a call whose number came is complete.
  if (text.empty() || haveNumber_) return finish();
  // A ring, the command's OK, any other line before a number: a new report starts.
  call_ = Call();
  return std::nullopt;
}

bool plausibleNumber(std::string_view n) {
  if (n.empty() || n.size() > 32) return false;
  bool digit = false;
  for (const char c : n) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ' ' && c != '+' && c != '.' && c != '-' && c != '/' && c != '(' && c != ')')
      return false;
  }
  return digit;
}

std::string enableCommand(const std::string& command) { return command + "\r"; }

}  // namespace callerid
