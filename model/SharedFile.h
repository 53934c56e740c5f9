#pragma once
// The rules that let several instances, on one computer or on several
// sharing a folder, write one file without losing each other's changes:
// the fingerprint of a file as it was read, and the lock file beside it.
#include <cstdint>
#include <string>

#include "model/FileSystem.h"

namespace shared {

// What a file was when it was read or written. Its presence, length and
// modification time are enough, because every write under the lock file
// leaves a modification time later than the one it replaced (see
// guardedReplace): no two versions of a file written by this program look
// alike. Hashing or keeping the bytes would cost more than the load itself.
struct Fingerprint {
  std::string path;  // empty: nothing known
  FileStat stat;     // exists, length, modification time

  bool known() const { return !path.empty(); }
};

// What a fingerprint holds when the file's state is not known (a failed
// load, a file replaced while it was read): it matches no file.
constexpr FileStat Unmatchable{true, UINT64_MAX, -1};

// Still the same file; never when either side is Unmatchable.
bool sameFile(const Fingerprint& was, const FileStat& now);

// The fingerprint of a file read between two stats of it: when they differ
// a write came in between (unless the read created the missing file
// empty), and the fingerprint matches no file, so the next check finds a
// change.
Fingerprint fingerprintOfRead(const std::string& path, const FileStat& before, const FileStat& after);

// The modification time a new version must have after one of `old`: later,
// by a step the file system can hold (1 µs, 10 ms, 2 s, tried in turn).
std::int64_t laterTime(std::int64_t old, int attempt);
constexpr int LaterTimeAttempts = 3;

// The lock file beside a file: its name and what it says.
std::string lockPathFor(const std::string& path);

struct LockInfo {
  bool valid = false;  // false: empty or unreadable (being written, or broken)
  std::string host;
  std::int64_t pid = 0;
  std::int64_t time = 0;  // seconds since 1970, by the clock of `host`
  // When the process started (milliseconds since 1970, by `host`'s clock);
  // 0 when not known, as in locks written by earlier versions.
  std::int64_t start = 0;
};

std::string lockText(const LockInfo& info);
LockInfo parseLock(const std::string& text);

// Ages after which a lock counts as left behind.
constexpr std::int64_t LocalStaleSeconds = 60;    // this computer, process gone
constexpr std::int64_t RemoteStaleSeconds = 600;  // another computer

enum class LockState { Held, Stale };

// A lock is taken over when it is older than a minute and its process is
// gone on this computer, or when it names another computer and is older
// than ten minutes. A lock that cannot be read, or that claims a time
// ahead of this clock, is judged by its file's modification time as if it
// came from another computer. `ownerAlive` matters only for this computer.
LockState judgeLock(const LockInfo& info, std::int64_t fileTime, std::int64_t now, const std::string& thisHost,
                    bool ownerAlive);

// Whether the process that wrote the lock is still the one running with its
// pid on this computer: a pid that a later process took after a crash is
// not the lock's owner. A start time unknown on either side leaves the pid
// alone to decide.
bool sameProcess(const LockInfo& info, bool pidRunning, std::int64_t runningStart);

// Host names compare without regard to case, as the network does.
bool sameHost(const std::string& a, const std::string& b);

}  // namespace shared
