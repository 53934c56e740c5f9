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

}  // namespace

std::optional<Error> OsFileSystem::openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                            std::string& data, std::uint64_t& length) {
  data.clear();
  if (isFolder(path)) return makeError(errs::PathFileAccess);
  Handle h(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return lastError();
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
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return lastError();
  return readFrom(h.get(), 0, static_cast<std::uint64_t>(size.QuadPart), data);
}

std::optional<Error> OsFileSystem::replace(const std::string& path, const std::string& data) {
  const DWORD old = GetFileAttributesA(path.c_str());
  if (old != INVALID_FILE_ATTRIBUTES) {
    if (old & FILE_ATTRIBUTE_DIRECTORY) return makeError(errs::PathFileAccess);
    // A read-only archive stays as it is, as an in-place write would.
    if (old & FILE_ATTRIBUTE_READONLY) return makeError(errs::PermissionDenied);
  }

  // The temporary file sits beside the archive, so the rename never crosses
  // a volume and either the old or the new file is there after a crash.
  std::string tmp;
  Handle h(INVALID_HANDLE_VALUE);
  for (unsigned n = 0; n < 100 && !h.valid(); ++n) {
    tmp = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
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
