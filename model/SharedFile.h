#pragma once
// The rules that let several instances, on one computer or on several
// sharing a folder, write one file without losing each other's changes:
// the fingerprint of a file as it was read, and the lock file beside it.
#include <cstdint>
#include <string>

#include "model/FileSystem.h"

namespace shared {

// A fast 64-bit hash of the bytes; only ever compared within one process.
std::uint64_t hashBytes(const char* data, std::size_t size);

// What a file was when it was read: enough to tell a later change apart.
struct Fingerprint {
  std::string path;           // empty: nothing known
  FileStat stat;              // exists, length, modification time
  std::uint64_t covered = 0;  // bytes hashed, from the start
  std::uint64_t hash = 0;

  bool known() const { return !path.empty(); }
};

// The fingerprint of `path` as it stands, given the bytes read from it
// (the first `covered` of them are hashed).
Fingerprint fingerprintOf(const std::string& path, const FileStat& stat, const char* bytes, std::uint64_t covered);

// Still the same file: same presence, length and modification time, and the
// same bytes where the fingerprint hashed them (`bytes` holds at least
// that many when the rest matches).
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
