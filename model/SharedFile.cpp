#include "model/SharedFile.h"

#include <cctype>
#include <cstring>

namespace shared {

namespace {

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t mix(std::uint64_t acc, std::uint64_t w) { return rotl(acc + w * P2, 31) * P1; }

}  // namespace

std::uint64_t hashBytes(const char* data, std::size_t size) {
  // Four independent lanes over 32-byte stripes keep the multiplier busy:
  // a 5 MB archive hashes in well under a millisecond.
  std::uint64_t lane[4] = {P1 + P2, P2, 0, 0 - P1};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32)
    for (int k = 0; k < 4; ++k) lane[k] = mix(lane[k], word(data + i + 8 * k));
  std::uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
  h ^= static_cast<std::uint64_t>(size) * P3;
  for (; i + 8 <= size; i += 8) h = rotl(h ^ mix(0, word(data + i)), 27) * P1 + P3;
  for (; i < size; ++i) h = rotl(h ^ (static_cast<unsigned char>(data[i]) * P3), 11) * P1;
  h ^= h >> 33;
  h *= P2;
  h ^= h >> 29;
  h *= P3;
  h ^= h >> 32;
  return h;
}

Fingerprint fingerprintOf(const std::string& path, const FileStat& stat, const char* bytes, std::uint64_t covered) {
  Fingerprint f;
  f.path = path;
  f.stat = stat;
  f.covered = covered;
  f.hash = hashBytes(bytes, static_cast<std::size_t>(covered));
  return f;
}

bool statChanged(const Fingerprint& was, const FileStat& now) { return was.stat != now; }

bool sameFile(const Fingerprint& was, const FileStat& now, const char* bytes, std::size_t size) {
  if (statChanged(was, now) || size < was.covered) return false;
  return hashBytes(bytes, static_cast<std::size_t>(was.covered)) == was.hash;
}

std::string lockPathFor(const std::string& path) { return path + ".lock"; }

std::string lockText(const LockInfo& info) {
  return info.host + "\r\n" + std::to_string(info.pid) + "\r\n" + std::to_string(info.time) + "\r\n";
}

namespace {

bool toNumber(const std::string& s, std::int64_t& out) {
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
    if (end == std::string::npos) return {};
    line = text.substr(at, end - at);
    at = end + 2;
  }
  LockInfo info;
  if (lines[0].empty() || !toNumber(lines[1], info.pid) || !toNumber(lines[2], info.time)) return {};
  info.host = lines[0];
  info.valid = true;
  return info;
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
  if (sameHost(info.host, thisHost)) return age > LocalStaleSeconds && !ownerAlive ? LockState::Stale : LockState::Held;
  return age > RemoteStaleSeconds ? LockState::Stale : LockState::Held;
}

}  // namespace shared
