#include "platform/os/OsFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Error fromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      struct stat st {};
      const bool folderThere = ::stat(folderOf(path).c_str(), &st) == 0;
      return makeError(folderThere ? errs::FileNotFound : errs::PathNotFound);
    }
    case ENOTDIR:
      return makeError(errs::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return makeError(errs::PermissionDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return makeError(errs::DiskFull);
    case ENAMETOOLONG:
      return makeError(errs::BadFileName);
    case EIO:
      return makeError(errs::DeviceIo);
    default:
      return makeError(errs::PathFileAccess);
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

std::optional<Error> readFrom(int fd, std::uint64_t from, std::uint64_t want, std::string& data,
                              const std::string& path) {
  data.resize(static_cast<std::size_t>(want));
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::pread(fd, &data[got], data.size() - got, static_cast<off_t>(from + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return std::nullopt;
}

}  // namespace

std::optional<Error> OsFileSystem::openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                            std::string& data, std::uint64_t& length) {
  data.clear();
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  length = static_cast<std::uint64_t>(st.st_size);
  if (from >= length) return std::nullopt;
  const std::uint64_t want = std::min(max, length - from);
  return readFrom(fd.get(), from, want, data, path);
}

std::optional<Error> OsFileSystem::openReadInto(const std::string& path, const ReadTarget& target) {
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  const auto length = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t count = length;
  char* dest = target(length, count);
  if (!dest) return std::nullopt;
  std::uint64_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd.get(), dest + got, static_cast<std::size_t>(count - got), static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno, path);
    }
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  // A file cut short meanwhile leaves no stale bytes in its place.
  std::memset(dest + got, 0, static_cast<std::size_t>(count - got));
  return std::nullopt;
}

std::optional<Error> OsFileSystem::readAll(const std::string& path, std::string& data) {
  data.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  return readFrom(fd.get(), 0, static_cast<std::uint64_t>(st.st_size), data, path);
}

std::optional<Error> OsFileSystem::replace(const std::string& path, const std::string& data) {
  struct stat old {};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return makeError(errs::PathFileAccess);
  // An archive that may not be written stays as it is, as an in-place write would.
  if (hadOld && ::access(path.c_str(), W_OK) != 0) return fromErrno(errno, path);

  std::string tmpl = path + ".tmp-XXXXXX";
  Fd fd(::mkstemp(&tmpl[0]));
  if (fd.get() < 0) return fromErrno(errno, path);
  auto fail = [&](int err) {
    ::unlink(tmpl.c_str());
    return fromErrno(err, path);
  };
  ::fchmod(
      fd.get(), hadOld ? (old.st_mode & 07777) : 0666 & ~[] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
      }());
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(tmpl.c_str(), path.c_str()) != 0) return fail(errno);
  // Make the rename itself durable.
  Fd dir(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return std::nullopt;
}

bool OsFileSystem::exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::optional<Error> OsFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return fromErrno(errno, path);
  return std::nullopt;
}
