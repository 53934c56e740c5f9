#include "platform/os/SerialPort.h"

#include <cstdlib>

std::string serialDevicePath(const std::string& portName) {
  if (portName.size() != 5 || portName.compare(0, 3, "COM") != 0 || portName[4] != ':' ||
      portName[3] < '1' || portName[3] > '4')
    return std::string();
  const std::string var = std::string("RUBRICA_COM") + portName[3];
  if (const char* over = std::getenv(var.c_str()); over && *over) return over;
  return std::string("/dev/ttyS") + static_cast<char>(portName[3] - 1);
}

std::optional<Error> writeSerial(const std::string& portName, const std::string&) {
  if (serialDevicePath(portName).empty()) return makeError(errs::BadFileName);
  return makeError(errs::DeviceUnavailable);
}
