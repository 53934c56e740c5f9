#pragma once
// The few file operations the data routines need; the operating system's
// version lives in platform/, tests may pass one that fails on purpose.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Error.h"

// What a file's directory entry says; a missing file is not an error.
struct FileStat {
  bool exists = false;
  std::uint64_t length = 0;
  std::int64_t mtimeNs = 0;  // last modification, nanoseconds since 1970

  bool operator==(const FileStat& o) const { return exists == o.exists && length == o.length && mtimeNs == o.mtimeNs; }
  bool operator!=(const FileStat& o) const { return !(*this == o); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the file for reading and writing, creating it empty when missing,
  // and gives its length; the data from `from` on (at most `max` bytes)
  // goes into `data`.
  virtual std::optional<Error> openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                        std::string& data, std::uint64_t& length) = 0;

  // Where openReadInto puts the bytes: given the file's length and the count
  // of bytes it holds, the place for them; the count may be lowered. Nothing
  // is read when it gives no place.
  using ReadTarget = std::function<char*(std::uint64_t length, std::uint64_t& count)>;

  // openRead from the start of the file, the bytes going straight to their
  // place instead of through a copy. Of the count asked for, whatever the
  // file no longer holds is zero bytes.
  virtual std::optional<Error> openReadInto(const std::string& path, const ReadTarget& target) {
    std::string data;
    std::uint64_t length = 0;
    if (auto e = openRead(path, 0, UINT64_MAX, data, length)) return e;
    std::uint64_t count = data.size();
    char* dest = target(length, count);
    if (!dest) return std::nullopt;
    const std::uint64_t got = std::min<std::uint64_t>(count, data.size());
    if (got > 0) std::memcpy(dest, data.data(), static_cast<std::size_t>(got));
    std::memset(dest + got, 0, static_cast<std::size_t>(count - got));
    return std::nullopt;
  }

  // Reads an existing file whole (no creation).
  virtual std::optional<Error> readAll(const std::string& path, std::string& data) = 0;

  // Why outside input was not read although it could be opened.
  enum class Refusal { None, NotRegular, TooLarge };
  // Reads outside input whole, only when it is a regular file of at most
  // `limit` bytes; opened without blocking, so a FIFO or a device never
  // hangs the reading, and refused before anything is read.
  virtual std::optional<Error> readInput(const std::string& path, std::uint64_t limit, std::string& data,
                                         Refusal& refusal) {
    refusal = Refusal::None;
    FileStat st;
    if (auto e = stat(path, st)) return e;
    if (st.exists && st.length > limit) {
      refusal = Refusal::TooLarge;
      return std::nullopt;
    }
    return readAll(path, data);
  }

  // Replaces the file in one step: a temporary file in the same folder,
  // flushed to disk, renamed over the old one. On failure the old file is
  // left exactly as it was. The bytes are written from where they lie (a
  // record table as it is kept), with no copy first.
  virtual std::optional<Error> replace(const std::string& path, std::string_view data) = 0;

  // The path taken literally (no wildcards); a folder counts as existing.
  virtual bool exists(const std::string& path) = 0;

  virtual std::optional<Error> remove(const std::string& path) = 0;

  // What the lock file beside a shared file needs. Only exclusive create,
  // rename and plain reads: network shares do not honour advisory locks
  // reliably.
  virtual std::optional<Error> stat(const std::string& path, FileStat& st) = 0;
  // Creates the file with these bytes; error 58 when it is already there.
  virtual std::optional<Error> createExclusive(const std::string& path, const std::string& data) = 0;
  // Renames; error 58 when the new name is taken, which is left untouched.
  virtual std::optional<Error> renameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual std::string hostName() = 0;
  virtual std::int64_t processId() = 0;
  // Whether a process of this computer with that id is running.
  virtual bool processAlive(std::int64_t pid) = 0;
  // When that process started (milliseconds since 1970); 0 when not known.
  virtual std::int64_t processStartTime(std::int64_t pid) {
    (void)pid;
    return 0;
  }
  // Sets the file's modification time (nanoseconds since 1970; the file
  // system may round it).
  virtual std::optional<Error> setModifiedTime(const std::string& path, std::int64_t mtimeNs) = 0;

  // What the copies folder needs. The names of the plain files in a folder
  // (no "." or ".."); a missing folder is an error.
  virtual std::optional<Error> listFolder(const std::string& folder, std::vector<std::string>& names) {
    (void)folder;
    names.clear();
    return makeError(errs::PathFileAccess);
  }
  // Makes the folder (and the folders above it that are missing); one that
  // is already there is fine.
  virtual std::optional<Error> makeFolder(const std::string& folder) {
    (void)folder;
    return makeError(errs::PathFileAccess);
  }
};
