#include "platform/os/OsFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// What a save names its temporary files: the file's own name, this mark,
// and the six letters or digits mkstemp puts in.
constexpr char TempMark[] = ".tmp-";
constexpr std::size_t TempRandom = 6;

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = name + TempMark;
  if (entry.size() != prefix.size() + TempRandom || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool sameFile(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The temporary files that saves of this file left when they were killed.
// A running save holds a lock on its own, so it is never taken for one; on
// a file system without locks nothing is removed.
void removeLeftovers(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string name = nameOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryOf(entry->d_name, name)) continue;
    const std::string leftover = folder + "/" + entry->d_name;
    // Only a plain file is opened: a device or a pipe of that name is none of ours.
    struct stat st {};
    if (::lstat(leftover.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Fd fd(::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (sameFile(fd.get(), leftover)) ::unlink(leftover.c_str());
  }
  ::closedir(dir);
}

// A new temporary file beside `path`, locked while it is open. -1 and errno
// when none can be made.
int makeTemporary(const std::string& path, std::string& tmp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    tmp = path + TempMark + std::string(TempRandom, 'X');
    const int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return fd;  // no locks here: go on without
    } else if (sameFile(fd, tmp)) {
      return fd;
    }
    // Another save's cleaner took it between its creation and the lock.
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// The new file takes the owner and permission bits of the one it replaces;
// a new one, what the process's umask gives.
void keepOwnerAndMode(int fd, const struct stat* old) {
  if (!old) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
    const int kept = ::fchown(fd, old->st_uid, old->st_gid);  // only root or a group member may
    (void)kept;
  }
  ::fchmod(fd, old->st_mode & 07777);
}

// Where a path leads once its symbolic links are followed (the path itself
// when it is none, and a link's target even when that is still missing).
std::optional<Error> followLinks(const std::string& named, std::string& path) {
  path = named;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), &target[0], target.size());
    if (n < 0) return fromErrno(errno, path);
    if (static_cast<std::size_t>(n) >= target.size()) return makeError(errs::BadFileName);
    target.resize(static_cast<std::size_t>(n));
    path = !target.empty() && target[0] == '/' ? target : folderOf(path) + "/" + target;
  }
  return makeError(errs::PathFileAccess);  // a loop of links
}

// A load opens for reading and writing, so a missing file is created; a
// file that may only be read (no write right, read-only share or medium) is
// opened for reading instead, so it can at least be shown. A missing file
// that cannot be created reports why it could not.
int openForLoad(const std::string& path) {
  // Without blocking: a pipe in the file's place must not hang the window.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  const int refused = errno;
  if (refused != EACCES && refused != EPERM && refused != EROFS && refused != ETXTBSY) return fd;
  const int readOnly = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (readOnly < 0) errno = refused;
  return readOnly;
}

}  // namespace

std::optional<Error> OsFileSystem::openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                            std::string& data, std::uint64_t& length) {
  data.clear();
  Fd fd(openForLoad(path));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  if (!S_ISREG(st.st_mode)) return notPlainFile();
  length = static_cast<std::uint64_t>(st.st_size);
  if (from >= length) return std::nullopt;
  const std::uint64_t want = std::min(max, length - from);
  return readFrom(fd.get(), from, want, data, path);
}

std::optional<Error> OsFileSystem::openReadInto(const std::string& path, const ReadTarget& target) {
  Fd fd(openForLoad(path));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  if (!S_ISREG(st.st_mode)) return notPlainFile();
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
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return makeError(errs::PathFileAccess);
  if (!S_ISREG(st.st_mode)) return notPlainFile();
  return readFrom(fd.get(), 0, static_cast<std::uint64_t>(st.st_size), data, path);
}

std::optional<Error> OsFileSystem::readInput(const std::string& path, std::uint64_t limit, std::string& data,
                                             Refusal& refusal) {
  data.clear();
  refusal = Refusal::None;
  // Without blocking: opening a FIFO for reading would wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return fromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) {
    refusal = Refusal::NotRegular;
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    refusal = Refusal::TooLarge;
    return std::nullopt;
  }
  return readFrom(fd.get(), 0, static_cast<std::uint64_t>(st.st_size), data, path);
}

std::optional<Error> OsFileSystem::replace(const std::string& named, std::string_view data) {
  // A symbolic link stays a link: the file it leads to is the one replaced.
  std::string path;
  if (auto e = followLinks(named, path)) return e;
  struct stat old {};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return makeError(errs::PathFileAccess);
  // A FIFO or a device (a link to one included) is never replaced by a regular file.
  if (hadOld && !S_ISREG(old.st_mode))
    return Error{errs::PathFileAccess, "'" + named + "' non è un file normale (è una pipe o un dispositivo): " +
                                           "non viene sostituito, scegliere un altro file"};
  // An archive that may not be written stays as it is, as an in-place write would.
  if (hadOld && ::access(path.c_str(), W_OK) != 0) return fromErrno(errno, path);

  removeLeftovers(path);
  std::string tmp;
  Fd fd(makeTemporary(path, tmp));
  if (fd.get() < 0) return fromErrno(errno, path);
  // A second descriptor keeps the lock after the first is closed, until the
  // rename has put the file in place.
  Fd held(::dup(fd.get()));
  auto fail = [&](int err) {
    ::unlink(tmp.c_str());
    return fromErrno(err, path);
  };
  keepOwnerAndMode(fd.get(), hadOld ? &old : nullptr);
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
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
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

// The lock file's needs: stat, exclusive create, rename without replacing,
// and who and where this process is.

std::optional<Error> OsFileSystem::stat(const std::string& path, FileStat& st) {
  st = FileStat{};
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return fromErrno(errno, path);
  }
  st.exists = true;
  st.length = static_cast<std::uint64_t>(s.st_size);
  st.mtimeNs = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
  return std::nullopt;
}

std::optional<Error> OsFileSystem::createExclusive(const std::string& path, const std::string& data) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errno == EEXIST ? makeError(errs::FileExists) : fromErrno(errno, path);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::unlink(path.c_str());
      return fromErrno(err, path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd.release()) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    return fromErrno(err, path);
  }
  return std::nullopt;
}

std::optional<Error> OsFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  // A hard link fails when the new name exists; shares that have no hard
  // links fall back to a check and a rename.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return std::nullopt;
  }
  if (errno == EEXIST) return makeError(errs::FileExists);
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) return fromErrno(errno, from);
  struct stat s {};
  if (::lstat(to.c_str(), &s) == 0) return makeError(errs::FileExists);
  if (::rename(from.c_str(), to.c_str()) != 0) return fromErrno(errno, from);
  return std::nullopt;
}

std::string OsFileSystem::hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::int64_t OsFileSystem::processId() { return static_cast<std::int64_t>(::getpid()); }

bool OsFileSystem::processAlive(std::int64_t pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  // EPERM: it is there, only not ours to signal.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

// A small file of the kernel's (/proc), read whole; empty when it cannot be.
std::string procText(const std::string& path) {
  std::string text;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// The boot time in seconds since 1970, the line "btime" of /proc/stat.
std::int64_t bootTime() {
  const std::string stat = procText("/proc/stat");
  const auto at = stat.find("\nbtime ");
  return at == std::string::npos ? 0 : std::strtoll(stat.c_str() + at + 7, nullptr, 10);
}

}  // namespace

// Linux: field 22 of /proc/PID/stat, the start in clock ticks after boot.
// The name in field 2 may hold blanks and parentheses, so the count starts
// after its last ')'.
std::int64_t OsFileSystem::processStartTime(std::int64_t pid) {
  if (pid <= 0 || pid > INT32_MAX) return 0;
  const std::string stat = procText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (close == std::string::npos || ticks <= 0) return 0;
  const char* p = stat.c_str() + close + 1;
  for (int field = 3; field < 22 && *p; ++field) {  // skip fields 3 to 21
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  char* end = nullptr;
  const long long start = std::strtoll(p, &end, 10);
  static const std::int64_t boot = bootTime();
  if (end == p || boot <= 0) return 0;
  return boot * 1000 + static_cast<std::int64_t>(start) * 1000 / ticks;
}

std::optional<Error> OsFileSystem::setModifiedTime(const std::string& path, std::int64_t mtimeNs) {
  struct timespec times[2]{};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtimeNs / 1000000000);
  times[1].tv_nsec = static_cast<long>(mtimeNs % 1000000000);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return fromErrno(errno, path);
  return std::nullopt;
}

std::optional<Error> OsFileSystem::listFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return fromErrno(errno, folder);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (name == "." || name == ".." || ::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    names.push_back(name);
  }
  ::closedir(dir);
  return std::nullopt;
}

std::optional<Error> OsFileSystem::makeFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(makeError(errs::PathFileAccess));
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0)
    if (auto e = makeFolder(path.substr(0, slash))) return e;
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return fromErrno(errno, path);
  return std::nullopt;
}
