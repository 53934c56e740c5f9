#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/OsFileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/WinError.h"

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h) {
    close();
    h_ = h;
  }
  bool close() {
    if (!valid()) return true;
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

Error lastError() { return errorFromWin32(GetLastError()); }

bool isFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// ReadFile takes at most a DWORD at a time; stay well below that.
constexpr std::uint64_t Chunk = 1u << 30;

// Up to `want` bytes from `from` on into `dest`; `got` says how many came.
std::optional<Error> readInto(HANDLE h, std::uint64_t from, char* dest, std::uint64_t want, std::uint64_t& got) {
  got = 0;
  while (got < want) {
    OVERLAPPED at{};
    const std::uint64_t pos = from + got;
    at.Offset = static_cast<DWORD>(pos & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    const DWORD ask = static_cast<DWORD>(std::min<std::uint64_t>(Chunk, want - got));
    DWORD n = 0;
    if (!ReadFile(h, dest + got, ask, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return lastError();
    }
    if (n == 0) break;
    got += n;
  }
  return std::nullopt;
}

std::optional<Error> readFrom(HANDLE h, std::uint64_t from, std::uint64_t want, std::string& data) {
  data.resize(static_cast<std::size_t>(want));
  std::uint64_t got = 0;
  const auto e = readInto(h, from, &data[0], want, got);
  data.resize(e ? 0 : static_cast<std::size_t>(got));
  return e;
}

bool hasWildcard(const std::string& path) {
  // "\\?\" opens a path with no parsing; its question mark is no wildcard.
  const std::size_t start = path.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  // * and ?, and the search's own < > " forms of them: none can be part of
  // a file's name.
  return path.find_first_of("*?<>\"", start) != std::string::npos;
}

// A load opens for reading and writing, creating a missing file; a file
// that may only be read (read-only attribute, read-only share or medium) is
// opened for reading instead, so it can at least be shown. A missing file
// that cannot be created reports why it could not.
HANDLE openForLoad(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) return h;
  const DWORD refused = GetLastError();
  if (refused != ERROR_ACCESS_DENIED && refused != ERROR_WRITE_PROTECT && refused != ERROR_NETWORK_ACCESS_DENIED)
    return h;
  const HANDLE readOnly = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (readOnly == INVALID_HANDLE_VALUE) SetLastError(refused);
  return readOnly;
}

// What a save names its temporary files: the file's own name, this mark,
// the process number, '-' and a counter.
constexpr char TempMark[] = ".tmp-";

std::size_t nameStart(const std::string& path) {
  const auto sep = path.find_last_of("\\/");
  return sep == std::string::npos ? 0 : sep + 1;
}

bool digitsUpTo(const std::string& s, std::size_t& at, char end) {
  const std::size_t from = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at > from && (end == '\0' ? at == s.size() : at < s.size() && s[at++] == end);
}

bool isTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = name + TempMark;
  if (entry.size() <= prefix.size() ||
      CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                     static_cast<int>(prefix.size())) != CSTR_EQUAL)
    return false;
  std::size_t at = prefix.size();
  return digitsUpTo(entry, at, '-') && digitsUpTo(entry, at, '\0');
}

// The temporary files that saves of this file left when they were killed.
// A running save holds its own open without sharing, so the delete fails
// for it and it stays.
void removeLeftovers(const std::string& path) {
  const std::string folder = path.substr(0, nameStart(path));
  const std::string name = path.substr(nameStart(path));
  if (hasWildcard(name)) return;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((path + TempMark + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (isTemporaryOf(found.cFileName, name)) DeleteFileA((folder + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Where a path leads once symbolic links are followed: the path itself
// unless it is a link.
std::optional<Error> followLinks(const std::string& named, std::string& path) {
  path = named;
  const DWORD a = GetFileAttributesA(named.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return std::nullopt;
  Handle h(CreateFileA(named.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return lastError();
  std::string target(MAX_PATH, '\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD n = GetFinalPathNameByHandleA(h.get(), &target[0], static_cast<DWORD>(target.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return lastError();
    if (n < target.size()) {
      target.resize(n);
      path = target;
      return std::nullopt;
    }
    target.assign(n + 1, '\0');
  }
  return makeError(errs::BadFileName);
}

}  // namespace

std::optional<Error> OsFileSystem::openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                            std::string& data, std::uint64_t& length) {
  data.clear();
  if (isFolder(path)) return makeError(errs::PathFileAccess);
  Handle h(openForLoad(path));
  if (!h.valid()) return lastError();
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return notPlainFile();  // a device name such as NUL or COM1
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return lastError();
  length = static_cast<std::uint64_t>(size.QuadPart);
  if (from >= length) return std::nullopt;
  return readFrom(h.get(), from, std::min(max, length - from), data);
}

std::optional<Error> OsFileSystem::openReadInto(const std::string& path, const ReadTarget& target) {
  if (isFolder(path)) return makeError(errs::PathFileAccess);
  Handle h(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return lastError();
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return notPlainFile();  // a device name such as NUL or COM1
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return lastError();
  const auto length = static_cast<std::uint64_t>(size.QuadPart);
  std::uint64_t count = length;
  char* dest = target(length, count);
  if (!dest) return std::nullopt;
  std::uint64_t got = 0;
  if (auto e = readInto(h.get(), 0, dest, count, got)) return e;
  // A file cut short meanwhile leaves no stale bytes in its place.
  std::memset(dest + got, 0, static_cast<std::size_t>(count - got));
  return std::nullopt;
}

std::optional<Error> OsFileSystem::readAll(const std::string& path, std::string& data) {
  data.clear();
  if (isFolder(path)) return makeError(errs::PathFileAccess);
  Handle h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return lastError();
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return notPlainFile();  // a device name such as NUL or COM1
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return lastError();
  return readFrom(h.get(), 0, static_cast<std::uint64_t>(size.QuadPart), data);
}

std::optional<Error> OsFileSystem::readInput(const std::string& path, std::uint64_t limit, std::string& data,
                                             Refusal& refusal) {
  data.clear();
  refusal = Refusal::None;
  if (isFolder(path)) return makeError(errs::PathFileAccess);
  Handle h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return lastError();
  // A pipe or a console is no file to import.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) {
    refusal = Refusal::NotRegular;
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return lastError();
  if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
    refusal = Refusal::TooLarge;
    return std::nullopt;
  }
  return readFrom(h.get(), 0, static_cast<std::uint64_t>(size.QuadPart), data);
}

std::optional<Error> OsFileSystem::replace(const std::string& named, std::string_view data) {
  // A symbolic link stays a link: the file it leads to is the one replaced.
  std::string path;
  if (auto e = followLinks(named, path)) return e;
  const DWORD old = GetFileAttributesA(path.c_str());
  if (old != INVALID_FILE_ATTRIBUTES) {
    if (old & FILE_ATTRIBUTE_DIRECTORY) return makeError(errs::PathFileAccess);
    // A read-only archive stays as it is, as an in-place write would.
    if (old & FILE_ATTRIBUTE_READONLY) return makeError(errs::PermissionDenied);
  }

  // The temporary file sits beside the archive, so the rename never crosses
  // a volume and either the old or the new file is there after a crash.
  removeLeftovers(path);
  std::string tmp;
  Handle h(INVALID_HANDLE_VALUE);
  for (unsigned n = 0; n < 100 && !h.valid(); ++n) {
    tmp = path + TempMark + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    h.reset(CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid() && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return lastError();
  }
  if (!h.valid()) return lastError();
  auto fail = [&](Error e) {
    h.close();
    DeleteFileA(tmp.c_str());
    return e;
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD ask = static_cast<DWORD>(std::min<std::uint64_t>(Chunk, data.size() - done));
    DWORD n = 0;
    if (!WriteFile(h.get(), data.data() + done, ask, &n, nullptr)) return fail(lastError());
    if (n == 0) return fail(makeError(errs::DiskFull));
    done += n;
  }
  if (!FlushFileBuffers(h.get())) return fail(lastError());
  if (!h.close()) return fail(lastError());
  if (!MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(lastError());
  return std::nullopt;
}

bool OsFileSystem::exists(const std::string& path) {
  // A name with wildcards would match other files; no file has such a name.
  if (path.empty() || hasWildcard(path)) return false;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return true;
  }
  // The search finds no entry for a drive's root or for a folder written
  // with its final backslash; they are there all the same.
  return isFolder(path);
}

std::optional<Error> OsFileSystem::remove(const std::string& path) {
  if (!DeleteFileA(path.c_str())) return lastError();
  return std::nullopt;
}

// The lock file's needs: stat, exclusive create, rename without replacing,
// and who and where this process is.

std::optional<Error> OsFileSystem::stat(const std::string& path, FileStat& st) {
  st = FileStat{};
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return errorFromWin32(code);
  }
  st.exists = true;
  st.length = (static_cast<std::uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  // FILETIME counts 100 ns steps from 1601.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
  st.mtimeNs = (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
  return std::nullopt;
}

std::optional<Error> OsFileSystem::createExclusive(const std::string& path, const std::string& data) {
  Handle h(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return makeError(errs::FileExists);
    return errorFromWin32(code);
  }
  DWORD n = 0;
  const bool ok = WriteFile(h.get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr) && n == data.size();
  const Error e = ok ? Error{} : lastError();
  if (!h.close() || !ok) {
    DeleteFileA(path.c_str());
    return ok ? lastError() : e;
  }
  return std::nullopt;
}

std::optional<Error> OsFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return std::nullopt;
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return makeError(errs::FileExists);
  return errorFromWin32(code);
}

std::string OsFileSystem::hostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return "localhost";
  return std::string(name, size);
}

std::int64_t OsFileSystem::processId() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

bool OsFileSystem::processAlive(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Denied: it is there, only not ours to look into.
  if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

std::int64_t OsFileSystem::processStartTime(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return 0;
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return 0;
  FILETIME created, exited, kernel, user;
  const bool ok = GetProcessTimes(h, &created, &exited, &kernel, &user) != 0;
  CloseHandle(h);
  if (!ok) return 0;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - 116444736000000000ULL) / 10000);  // 100 ns since 1601 to ms since 1970
}

std::optional<Error> OsFileSystem::setModifiedTime(const std::string& path, std::int64_t mtimeNs) {
  Handle h(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return lastError();
  const std::uint64_t ticks = static_cast<std::uint64_t>(mtimeNs / 100 + 116444736000000000LL);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (!SetFileTime(h.get(), nullptr, nullptr, &ft)) return lastError();
  return std::nullopt;
}

std::optional<Error> OsFileSystem::listFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (!isFolder(folder)) return makeError(errs::PathNotFound);
  std::string pattern = folder;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    return lastError();
  }
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return std::nullopt;
}

std::optional<Error> OsFileSystem::makeFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (isFolder(path)) return std::nullopt;
  const auto slash = path.find_last_of("\\/");
  if (slash != std::string::npos && slash > 2)
    if (auto e = makeFolder(path.substr(0, slash))) return e;
  if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return lastError();
  return std::nullopt;
}
