#pragma once
// Writing a file that other instances may write too: under the lock file,
// and only while the file is still the one the caller last read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/FileSystem.h"
#include "model/SharedFile.h"

namespace shared {

// Beside the lock while one instance takes a stale lock over; a takeover
// lasts milliseconds, so one older than this was cut short.
constexpr char TakeoverSuffix[] = ".takeover";
constexpr std::int64_t TakeoverStaleSeconds = 30;

struct LockOptions {
  int retryMs = 3000;  // how long a fresh lock of another instance is waited for
  int pollMs = 40;     // pause between two tries
  // Runs under the lock after the checks, right before the write (`old`:
  // the file's stat then): the copies kept of the file, say. An error
  // stops the write, which then fails with it.
  std::function<std::optional<Error>(const std::string& path, const FileStat& old)> beforeWrite;
};

// The lock file of one write; removed when the object ends, if it is still
// the one this instance made.
class FileLock {
 public:
  enum class Result { Taken, Busy, Failed };

  FileLock(FileSystem& fs, const std::string& path, const LockOptions& options = {});
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Result result() const { return result_; }
  const std::string& holder() const { return holder_; }  // who holds it when Busy; may be empty
  const std::optional<Error>& error() const { return error_; }
  // The lock file still says what this instance wrote: nobody took it over.
  bool stillOurs();
  void release();

 private:
  bool tryCreate();
  bool takeOverIfStale(const std::string& seen);
  bool takeBreaker(const std::string& breaker);
  bool moveAsideIfSame(const std::string& path, const std::string& judgedText, const FileStat& judged);

  FileSystem& fs_;
  std::string lockPath_;
  std::string text_;
  Result result_ = Result::Failed;
  std::string holder_;
  std::optional<Error> error_;
};

struct WriteOutcome {
  enum class Kind { Done, Changed, Busy, Failed };
  Kind kind = Kind::Failed;
  std::optional<Error> error;  // Failed
  std::string holder;          // Busy: the computer named in the lock
};

// The bytes to write; an error stops the write.
using Compose = std::function<std::optional<Error>(std::string& out)>;

// Whether a file that is no longer the one expected may be written all the
// same (it holds nothing the write could lose, say).
using StillFine = bool (*)(const FileStat& now);

// Takes the lock; when `known` is a fingerprint of `path`, goes on only
// while the file is still that one or `stillFine` accepts it (Changed
// otherwise); replaces the file with what `compose` gives, with a
// modification time later than the old file's; removes the lock. Nothing
// is written unless the result is Done, and then `known` becomes the file
// as written.
WriteOutcome guardedReplace(FileSystem& fs, const std::string& path, Fingerprint& known, const Compose& compose,
                            const LockOptions& options = {}, StillFine stillFine = nullptr);

// The same for a write that replaces the file itself (from bytes where they
// lie, say): `write` runs under the lock, after the check.
using Write = std::function<std::optional<Error>()>;
WriteOutcome guardedWrite(FileSystem& fs, const std::string& path, Fingerprint& known, const Write& write,
                          const LockOptions& options = {}, StillFine stillFine = nullptr);

// The fingerprint of the file as it stands now (unknown when it cannot be read).
Fingerprint currentFingerprint(FileSystem& fs, const std::string& path);

// The fingerprint of what `read` reads from the file: its stat taken before
// and after, matching nothing when the two differ or `read` fails.
Fingerprint fingerprintOfReading(FileSystem& fs, const std::string& path, const std::function<bool()>& read);

// Whether the file has changed since `was` was taken; false when `was` is unknown.
bool changedSince(FileSystem& fs, const Fingerprint& was);

}  // namespace shared
