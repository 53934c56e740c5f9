/*
 * Writes the state of a sync as lines of tab-separated text and reads it back. The text opens with
 * a fixed first line, then holds a line each for the collection and the token, one per card, and a
 * closing "end". quote and unquote are a pair: they keep tabs and line ends out of the values, so
 * parse can split into lines, then fields, and decode last. A change to a line's layout has to be
 * made in serialize and parse together.
 */
#include "model/SyncState.h"

#include <sstream>

namespace syncstate {
namespace {

constexpr const char* kMagic = "RUBRICA-SYNC 1";

const char kHex[] = "0123456789abcdef";

std::string hex(const RecordRubrica& r) {
  std::string out;
  out.reserve(RecordRubrica::Size * 2);
  for (const char c : r.bytes) {
    // Through unsigned char, since a byte from 0x80 up may be negative as plain char and would
    // index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unhex(const std::string& s, RecordRubrica& r) {
  // The exact length comes first, so the loop can't read past the text.
  if (s.size() != RecordRubrica::Size * 2) return false;
  for (std::size_t i = 0; i < RecordRubrica::Size; ++i) {
    const int hi = nibble(s[2 * i]), lo = nibble(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    r.bytes[i] = static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Tabs, line ends and the percent sign are written as %XX, so any text fits a field.
std::string quote(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string unquote(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A percent sign without two lower-case hex digits after it stays as it is; "%09" gives a tab.
    if (s[i] == '%' && i + 2 < s.size() + 0 && nibble(s[i + 1]) >= 0 && nibble(s[i + 2]) >= 0) {
      out += static_cast<char>(nibble(s[i + 1]) * 16 + nibble(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  // Starts with one empty field, so f[0] exists in parse even for an empty line.
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

Error damaged(int line) {
  return Error{errs::DamagedData, "Lo stato della sincronizzazione è danneggiato (riga " + std::to_string(line) + ")"};
}

}  // namespace

std::string pathFor(const std::string& archivePath) {
  const std::size_t slash = archivePath.find_last_of("/\\");
  const std::size_t dot = archivePath.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/Rubrica" gives "a.b/Rubrica.sync", not
  // "a.sync".
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                               ? archivePath
                               : archivePath.substr(0, dot);
  return stem + ".sync";
}

std::string serialize(const SyncState& s) {
  std::string out = std::string(kMagic) + "\n";
  out += "collection\t" + quote(s.collection) + "\n";
  out += "token\t" + quote(s.token) + "\n";
  out.reserve(out.size() + s.entries.size() * 480);
  for (const SyncEntry& e : s.entries) {
    out += "card\t" + quote(e.href) + "\t" + quote(e.etag) + "\t" + quote(e.uid) + "\t";
    // A card without a record still fills the last two fields, as parse wants six; position 0
    // marks it as not local, so a local entry needs a position from 1.
    out += e.local ? std::to_string(e.position) + "\t" + hex(e.record) : std::string("0\t-");
    out += "\n";
  }
  out += "end\n";
  return out;
}

Result<SyncState> parse(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string line;
  int number = 1;
  if (!std::getline(in, line) || line != kMagic) return damaged(number);
  SyncState s;
  bool ended = false;
  while (std::getline(in, line)) {
    ++number;
    // Nothing may follow "end"; the line break serialize puts after it yields no further line
    // here.
    if (ended) return damaged(number);
    const std::vector<std::string> f = fields(line);
    if (f[0] == "collection" && f.size() == 2) {
      s.collection = unquote(f[1]);
    } else if (f[0] == "token" && f.size() == 2) {
      s.token = unquote(f[1]);
    } else if (f[0] == "card" && f.size() == 6) {
      SyncEntry e;
      e.href = unquote(f[1]);
      e.etag = unquote(f[2]);
      e.uid = unquote(f[3]);
      e.position = std::atoi(f[4].c_str());
      e.local = e.position > 0;
      if (e.href.empty() || (e.local && !unhex(f[5], e.record))) return damaged(number);
      s.entries.push_back(std::move(e));
    } else if (f[0] == "end" && f.size() == 1) {
      ended = true;
    } else {
      return damaged(number);
    }
  }
  // A file cut short by a crash lacks its last line.
  if (!ended) return damaged(number);
  return s;
}

Result<SyncState> load(FileSystem& fs, const std::string& path) {
  if (!fs.exists(path)) return SyncState{};
  std::string bytes;
  if (auto e = fs.readAll(path, bytes)) return *e;
  return parse(bytes);
}

std::optional<Error> save(FileSystem& fs, const std::string& path, const SyncState& s) {
  return fs.replace(path, serialize(s));
}

}  // namespace syncstate
