/*
 * Judges whether a file is still the one that was read and whether a lock beside it still counts.
 * Nothing here touches the disk or the clock: callers bring the file states, times and process
 * facts. A lock goes out through lockText and comes back through parseLock, and judgeLock then
 * weighs its age against its host and owner.
 */
#include "model/SharedFile.h"

#include <cctype>

namespace shared {

// Two Unmatchable values would compare equal, hence the second test. The path is not compared.
bool sameFile(const Fingerprint& was, const FileStat& now) { return was.stat == now && now != Unmatchable; }

Fingerprint fingerprintOfRead(const std::string& path, const FileStat& before, const FileStat& after) {
  Fingerprint f;
  f.path = path;
  // A missing file that the load itself created empty was read as it is.
  const bool createdEmpty = !before.exists && after.exists && after.length == 0;
  // The condition covers both cases before the '?': a quiet read or an empty file just created
  // keeps `after`.
  f.stat = before == after || createdEmpty ? after : Unmatchable;
  return f;
}

std::int64_t laterTime(std::int64_t old, int attempt) {
  static constexpr std::int64_t Steps[LaterTimeAttempts] = {1000, 10000000, 2000000000};
  return old + Steps[attempt < 0 ? 0 : attempt >= LaterTimeAttempts ? LaterTimeAttempts - 1 : attempt];
}

std::string lockPathFor(const std::string& path) { return path + ".lock"; }

// A fourth line for the start time: earlier versions read the first three
// and ignore the rest.
std::string lockText(const LockInfo& info) {
  std::string text = info.host + "\r\n" + std::to_string(info.pid) + "\r\n" + std::to_string(info.time) + "\r\n";
  if (info.start > 0) text += std::to_string(info.start) + "\r\n";
  return text;
}

namespace {

bool toNumber(const std::string& s, std::int64_t& out) {
  // Eighteen digits fit in 64 bits, so v cannot overflow. On failure `out` keeps its value.
  if (s.empty() || s.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

LockInfo parseLock(const std::string& text) {
  std::string lines[3];
  std::size_t at = 0;
  for (std::string& line : lines) {
    const std::size_t end = text.find("\r\n", at);
    // The third line needs its line end too, so a time cut short during writing is not read as a
    // smaller number.
    if (end == std::string::npos) return {};
    line = text.substr(at, end - at);
    at = end + 2;
  }
  LockInfo info;
  if (lines[0].empty() || !toNumber(lines[1], info.pid) || !toNumber(lines[2], info.time)) return {};
  info.host = lines[0];
  info.valid = true;
  const std::size_t end = text.find("\r\n", at);
  // A missing or unreadable fourth line leaves the lock valid with start 0, and sameProcess then
  // goes by the pid.
  if (end != std::string::npos && !toNumber(text.substr(at, end - at), info.start)) info.start = 0;
  return info;
}

bool sameProcess(const LockInfo& info, bool pidRunning, std::int64_t runningStart) {
  if (!pidRunning) return false;
  return info.start <= 0 || runningStart <= 0 || info.start == runningStart;
}

bool sameHost(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

LockState judgeLock(const LockInfo& info, std::int64_t fileTime, std::int64_t now, const std::string& thisHost,
                    bool ownerAlive) {
  if (!info.valid || info.time > now) return now - fileTime > RemoteStaleSeconds ? LockState::Stale : LockState::Held;
  const std::int64_t age = now - info.time;
  // A living owner on this computer holds its lock however old it is; with the owner gone, 60
  // seconds is still held and 61 is stale.
  if (sameHost(info.host, thisHost)) return age > LocalStaleSeconds && !ownerAlive ? LockState::Stale : LockState::Held;
  return age > RemoteStaleSeconds ? LockState::Stale : LockState::Held;
}

}  // namespace shared
