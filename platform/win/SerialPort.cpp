#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/SerialPort.h"

#include <windows.h>

#include "platform/win/WinError.h"

std::string serialDevicePath(const std::string& portName) {
  if (portName.size() != 5 || portName.compare(0, 3, "COM") != 0 || portName[4] != ':' || portName[3] < '1' ||
      portName[3] > '4')
    return std::string();
  // The device namespace form is the one CreateFile documents for ports.
  return std::string("\\\\.\\COM") + portName[3];
}

namespace {

Error openError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return makeError(errs::DeviceUnavailable);
    case ERROR_ACCESS_DENIED:  // another program holds the port
    case ERROR_SHARING_VIOLATION:
      return makeError(errs::PermissionDenied);
    default:
      return errorFromWin32(code);
  }
}

}  // namespace

std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes) {
  const std::string path = serialDevicePath(portName);
  if (path.empty()) return makeError(errs::BadFileName);

  const HANDLE port = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return openError(GetLastError());
  // Only a character device is a port: a disk file that the name was made
  // to lead to must not get the command's bytes written over it.
  if (GetFileType(port) != FILE_TYPE_CHAR) {
    CloseHandle(port);
    return makeError(errs::DeviceUnavailable);
  }

  // Only the timeouts are set: the line's speed, parity and stop bits stay
  // as the system has them. A command that has not gone in a second never
  // will (flow control held, no modem); without a timeout the write could
  // wait for ever, so a port that takes none is not written to.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = 1000;
  std::optional<Error> result;
  if (!SetCommTimeouts(port, &timeouts)) {
    // A name that opens something other than a serial port (or a port
    // whose hardware is gone) cannot be used as one.
    const DWORD code = GetLastError();
    const bool noPort = code == ERROR_INVALID_FUNCTION || code == ERROR_INVALID_HANDLE || code == ERROR_NOT_SUPPORTED ||
                        code == ERROR_BAD_COMMAND;
    result = makeError(noPort ? errs::DeviceUnavailable : errs::DeviceIo);
  } else if (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      result = errorFromWin32(GetLastError());
    else if (written != bytes.size())  // the timeout ended the write
      result = makeError(errs::DeviceIo);
  }
  CloseHandle(port);
  return result;
}

std::optional<Error> SerialLine::open(const std::string& portName) {
  close();
  const std::string path = serialDevicePath(portName);
  if (path.empty()) return makeError(errs::BadFileName);
  const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return openError(GetLastError());
  COMMTIMEOUTS saved{};
  if (GetFileType(port) != FILE_TYPE_CHAR || !GetCommTimeouts(port, &saved)) {
    CloseHandle(port);
    return makeError(errs::DeviceUnavailable);
  }
  // Reads return at once with what has arrived; writes give up after a
  // second. Only the timeouts change, and they are put back on close.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(port, &timeouts)) {
    CloseHandle(port);
    return makeError(errs::DeviceUnavailable);
  }
  savedTimeouts_[0] = saved.ReadIntervalTimeout;
  savedTimeouts_[1] = saved.ReadTotalTimeoutMultiplier;
  savedTimeouts_[2] = saved.ReadTotalTimeoutConstant;
  savedTimeouts_[3] = saved.WriteTotalTimeoutMultiplier;
  savedTimeouts_[4] = saved.WriteTotalTimeoutConstant;
  handle_ = reinterpret_cast<long long>(port);
  return std::nullopt;
}

void SerialLine::close() {
  if (handle_ == kNone) return;
  const HANDLE port = reinterpret_cast<HANDLE>(handle_);
  COMMTIMEOUTS saved{};
  saved.ReadIntervalTimeout = savedTimeouts_[0];
  saved.ReadTotalTimeoutMultiplier = savedTimeouts_[1];
  saved.ReadTotalTimeoutConstant = savedTimeouts_[2];
  saved.WriteTotalTimeoutMultiplier = savedTimeouts_[3];
  saved.WriteTotalTimeoutConstant = savedTimeouts_[4];
  SetCommTimeouts(port, &saved);
  CloseHandle(port);
  handle_ = kNone;
}

std::optional<Error> SerialLine::write(const std::string& bytes) {
  if (handle_ == kNone) return makeError(errs::DeviceUnavailable);
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    return errorFromWin32(GetLastError());
  if (written != bytes.size()) return makeError(errs::DeviceIo);
  return std::nullopt;
}

Result<std::string> SerialLine::readAvailable() {
  if (handle_ == kNone) return makeError(errs::DeviceUnavailable);
  std::string got;
  char buf[512];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buf, sizeof buf, &n, nullptr))
      return makeError(errs::DeviceUnavailable);  // the port is gone (a USB modem pulled out)
    if (n == 0 || got.size() > 64 * 1024) return got;
    got.append(buf, n);
  }
}
