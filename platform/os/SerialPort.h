#pragma once
#include <optional>
#include <string>

#include "model/Error.h"

// The device behind "COM1:" to "COM4:"; empty for any other name.
std::string serialDevicePath(const std::string& portName);

// Opens the port, writes exactly these bytes, closes it. Never changes the
// line's speed, parity or stop bits; gives up within about a second.
std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes);
