#pragma once
#include <optional>
#include <string>

#include "model/Error.h"

// The device behind "COM1:" to "COM4:"; empty for any other name.
std::string serialDevicePath(const std::string& portName);

// Opens the port, writes exactly these bytes, closes it. Never changes the
// line's speed, parity or stop bits; gives up within about a second.
std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes);

// A port kept open while the program watches what the modem sends (the
// caller ID). Opened like the calls open it: never the controlling terminal,
// never waiting, the line's speed, parity and stop bits left as they are.
class SerialLine {
 public:
  SerialLine() = default;
  ~SerialLine() { close(); }
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  std::optional<Error> open(const std::string& portName);
  void close();
  bool isOpen() const { return handle_ != kNone; }
  // Exactly these bytes to the line, within about a second.
  std::optional<Error> write(const std::string& bytes);
  // What has arrived since the last read, without waiting (empty when
  // nothing has); an error once the line is gone.
  Result<std::string> readAvailable();

 private:
  static constexpr long long kNone = -1;
  long long handle_ = kNone;             // the descriptor or the handle
  unsigned long savedTimeouts_[5] = {};  // Windows: the port's timeouts, put back on close
};
