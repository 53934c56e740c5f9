#pragma once
// The rules that let several instances, on one computer or on several
// sharing a folder, write one file without losing each other's changes:
// the fingerprint of a file as it was read, and the lock file beside it.
#include <cstdint>
#include <string>

#include "model/FileSystem.h"

namespace shared {

// What a file was when it was read or written: enough to tell any later
// change apart. The bytes themselves are kept rather than a hash of them:
// comparing 5 MB costs less than hashing them, no two files can pass for
// each other, and a save needs no second pass to know what it wrote.
struct Fingerprint {
  std::string path;   // empty: nothing known
  FileStat stat;      // exists, length, modification time
  std::string bytes;  // the file's leading bytes, as many as its readers take in

  bool known() const { return !path.empty(); }
};

Fingerprint fingerprintOf(const std::string& path, const FileStat& stat, const char* bytes, std::size_t size);

// Still the same file: same presence, length and modification time, and
// the same leading bytes (`bytes` holds what the file holds now).
bool sameFile(const Fingerprint& was, const FileStat& now, const char* bytes, std::size_t size);

// Whether the cheap part (presence, length, time) already tells a change.
bool statChanged(const Fingerprint& was, const FileStat& now);

// The lock file beside a file: its name and what it says.
std::string lockPathFor(const std::string& path);

struct LockInfo {
  bool valid = false;  // false: empty or unreadable (being written, or broken)
  std::string host;
  std::int64_t pid = 0;
  std::int64_t time = 0;  // seconds since 1970, by the clock of `host`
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

// Host names compare without regard to case, as the network does.
bool sameHost(const std::string& a, const std::string& b);

}  // namespace shared
