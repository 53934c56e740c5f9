#include "platform/os/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

std::string serialDevicePath(const std::string& portName) {
  if (portName.size() != 5 || portName.compare(0, 3, "COM") != 0 || portName[4] != ':' || portName[3] < '1' ||
      portName[3] > '4')
    return std::string();
  const std::string var = std::string("RUBRICA_COM") + portName[3];
  if (const char* over = std::getenv(var.c_str()); over && *over) return over;
  return std::string("/dev/ttyS") + static_cast<char>(portName[3] - 1);
}

namespace {

using Clock = std::chrono::steady_clock;

// A modem takes a command line in milliseconds; a line that has not gone in
// a second never will (flow control held, nobody reading the other end).
constexpr std::chrono::milliseconds kTempoMassimo{1000};

Error openError(int e) {
  switch (e) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return makeError(errs::DeviceUnavailable);
    case ENOTDIR:
      return makeError(errs::PathNotFound);
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EROFS:
      return makeError(errs::PermissionDenied);
    case ENAMETOOLONG:
      return makeError(errs::BadFileName);
    case EISDIR:  // a folder is no port either
      return makeError(errs::DeviceUnavailable);
    default:
      return makeError(errs::DeviceIo);
  }
}

Error writeError(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return makeError(errs::DiskFull);
    case ENXIO:
    case ENODEV:
      return makeError(errs::DeviceUnavailable);
    case EACCES:
    case EPERM:
      return makeError(errs::PermissionDenied);
    default:
      return makeError(errs::DeviceIo);
  }
}

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the descriptor takes more bytes; false when the deadline
// passed or the line is gone.
bool waitWritable(int fd, Clock::time_point deadline) {
  for (;;) {
    const int ms = msLeft(deadline);
    if (ms == 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && (p.revents & POLLOUT) != 0;
  }
}

std::optional<Error> writeAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return writeError(errno);
    if (!waitWritable(fd, deadline)) return makeError(errs::DeviceIo);
  }
  return std::nullopt;
}

// The terminal's own output queue must empty before the close, or the close
// itself would wait for it (up to half a minute on a serial line held by
// flow control). What has not gone by the deadline is thrown away.
std::optional<Error> drainWithin(int fd, Clock::time_point deadline) {
#ifdef TIOCOUTQ
  for (;;) {
    int pending = 0;
    if (::ioctl(fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return std::nullopt;
    const int ms = msLeft(deadline);
    if (ms == 0) break;
    ::poll(nullptr, 0, ms < 10 ? ms : 10);
  }
  ::tcflush(fd, TCOFLUSH);
  return makeError(errs::DeviceIo);
#else
  (void)fd;
  (void)deadline;
  return std::nullopt;
#endif
}

// Opens the port named `portName` (`flags`: O_WRONLY or O_RDWR): never as the
// controlling terminal, no wait for a carrier, and only when it is a
// character device, so a regular file, folder or pipe named by mistake is
// not even opened and nothing of it can change. The descriptor or -1.
int openPort(const std::string& portName, int flags, std::optional<Error>& error) {
  const std::string path = serialDevicePath(portName);
  if (path.empty()) return error = makeError(errs::BadFileName), -1;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) return error = makeError(errs::DeviceUnavailable), -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return error = openError(errno), -1;
  // The name may have changed since the look above.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return error = makeError(errs::DeviceUnavailable), -1;
  }
  return fd;
}

// A terminal may translate line ends on output (LF to CR LF): the modem
// must get the command's bytes as they are, so output processing is off
// for the write and put back afterwards. Speed, parity and stop bits stay
// as they were.
std::optional<Error> writeUntranslated(int fd, const std::string& bytes, Clock::time_point deadline) {
  termios saved{};
  const bool tty = ::isatty(fd) && ::tcgetattr(fd, &saved) == 0;
  std::optional<Error> result;
  if (tty && (saved.c_oflag & OPOST)) {
    termios raw = saved;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) result = makeError(errs::DeviceIo);
  }
  if (!result) result = writeAll(fd, bytes, deadline);
  if (tty) {
    const std::optional<Error> drained = drainWithin(fd, deadline);
    if (!result) result = drained;
    if (saved.c_oflag & OPOST) ::tcsetattr(fd, TCSANOW, &saved);
  }
  return result;
}

}  // namespace

std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes) {
  const Clock::time_point deadline = Clock::now() + kTempoMassimo;
  std::optional<Error> result;
  const int fd = openPort(portName, O_WRONLY, result);
  if (fd < 0) return result;
  result = writeUntranslated(fd, bytes, deadline);
  if (::close(fd) != 0 && errno != EINTR && !result) result = makeError(errs::DeviceIo);
  return result;
}

std::optional<Error> SerialLine::open(const std::string& portName) {
  close();
  std::optional<Error> error;
  const int fd = openPort(portName, O_RDWR, error);
  if (fd < 0) return error;
  handle_ = fd;
  return std::nullopt;
}

void SerialLine::close() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

std::optional<Error> SerialLine::write(const std::string& bytes) {
  if (handle_ == kNone) return makeError(errs::DeviceUnavailable);
  return writeUntranslated(static_cast<int>(handle_), bytes, Clock::now() + kTempoMassimo);
}

Result<std::string> SerialLine::readAvailable() {
  if (handle_ == kNone) return makeError(errs::DeviceUnavailable);
  const int fd = static_cast<int>(handle_);
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return makeError(errs::DeviceIo);
    if (r == 0) return got;
    // The other end gone (the modem unplugged, the line hung up).
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN))
      return makeError(errs::DeviceUnavailable);
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      if (got.size() > 64 * 1024) return got;  // the rest at the next read
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return got;
    return makeError(n == 0 ? errs::DeviceUnavailable : errs::DeviceIo);
  }
}
