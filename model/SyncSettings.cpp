/*
 * Turns the per-archive sync accounts into an INI-like text and back, and judges whether a server
 * address may be used. save writes what serialize builds, and load hands the file's bytes to
 * parse, so the section and key names in those two must stay in step. addressProblem stands apart
 * from the file handling: it asks for https and lets plain http through only when isLoopbackHost
 * recognises the host. Nothing is shared between calls.
 */
#include "model/SyncSettings.h"

#include <algorithm>
#include <sstream>

#include "model/Record.h"

namespace syncsettings {
namespace {

// Only ASCII letters change, whatever the locale, so the bytes of UTF-8 text pass through intact.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trim(const std::string& s) { return std::string(trimSpace(s)); }

// Line ends would start a new key: a value keeps to its line.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

std::string serialize(const Accounts& a) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const SyncAccount& s = a[i];
    // Numbered from 1 by position: a[0] becomes [Archivio1], and parse subtracts the 1 again.
    out += "[Archivio" + std::to_string(i + 1) + "]\r\n";
    out += "Server=" + oneLine(s.server) + "\r\n";
    out += "Utente=" + oneLine(s.user) + "\r\n";
    out += std::string("Attiva=") + (s.enabled ? "1" : "0") + "\r\n";
    out += "Rubrica=" + oneLine(s.addressBook) + "\r\n";
    if (!s.addressBookName.empty()) out += "NomeRubrica=" + oneLine(s.addressBookName) + "\r\n";
    std::string prints;
    for (const std::string& f : s.fingerprints) prints += (prints.empty() ? "" : ",") + oneLine(f);
    out += "Certificati=" + prints + "\r\n\r\n";
  }
  return out;
}

Accounts parse(const std::string& bytes) {
  Accounts a;
  std::istringstream in(bytes);
  std::string line;
  SyncAccount* current = nullptr;
  while (std::getline(in, line)) {
    // getline stops at \n and leaves the \r that serialize wrote; the length test below needs it
    // gone.
    line = trim(line);
    if (line.size() == 11 && line.rfind("[Archivio", 0) == 0 && line[10] == ']') {
      // A digit outside 1 to 3 clears current, so the keys under [Archivio7] are skipped instead
      // of landing in the account before it.
      const int n = line[9] - '0';
      current = n >= 1 && n <= 3 ? &a[static_cast<std::size_t>(n - 1)] : nullptr;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    // Split at the first '=' only, so a value may itself contain '='.
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "Server")
      current->server = value;
    else if (key == "Utente")
      current->user = value;
    else if (key == "Attiva")
      current->enabled = value == "1";
    else if (key == "Rubrica")
      current->addressBook = value;
    else if (key == "NomeRubrica")
      current->addressBookName = value;
    else if (key == "Certificati") {
      std::size_t from = 0;
      while (from < value.size()) {
        // Without a further comma the end of the value stands in for it, and from then passes the
        // end and stops the loop. "AB, ,cd" gives "ab" and "cd".
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string f = lower(trim(value.substr(from, comma - from)));
        if (!f.empty()) current->fingerprints.push_back(f);
        from = comma + 1;
      }
    }
  }
  return a;
}

Result<Accounts> load(FileSystem& fs, const std::string& path) {
  // A missing file gives default accounts, while a failed read is returned as an error and not
  // taken for empty settings.
  if (!fs.exists(path)) return Accounts{};
  std::string bytes;
  if (auto e = fs.readAll(path, bytes)) return *e;
  return parse(bytes);
}

std::optional<Error> save(FileSystem& fs, const std::string& path, const Accounts& a) {
  // The whole file is rewritten from the accounts, so lines that parse skipped do not survive a
  // save.
  return fs.replace(path, serialize(a));
}

bool isLoopbackHost(const std::string& hostText) {
  const std::string host = lower(hostText);
  if (host == "localhost" || host == "localhost." || host == "[::1]") return true;
  // Four decimal octets, nothing else: any other spelling (a fifth part, a
  // trailing dot, octal or hex) would go to the resolver, which may answer
  // with any address at all.
  int parts = 0, first = -1;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = host.find('.', from);
    const std::string part = host.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    // The length and digit tests come before stoi, which would throw on an empty or non-numeric
    // part.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
        (part.size() > 1 && part[0] == '0') || std::stoi(part) > 255)
      return false;
    if (++parts == 1) first = std::stoi(part);
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  return parts == 4 && first == 127;
}

// Returns the message to show, or nothing when the address is acceptable.
std::optional<std::string> addressProblem(const std::string& server) {
  const std::string s = lower(trim(server));
  if (s.empty()) return std::string("Manca l'indirizzo del server");
  std::string rest;
  if (s.rfind("https://", 0) == 0)
    rest = s.substr(8);
  else if (s.rfind("http://", 0) == 0)
    rest = s.substr(7);
  else
    return std::string("L'indirizzo del server deve iniziare con https://");
  // Cut at the path, query or fragment first, so an '@' in the path is not taken for a user name.
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  const std::size_t at = host.rfind('@');
  if (at != std::string::npos) return std::string("Il nome utente va nel suo campo, non nell'indirizzo");
  if (host.empty()) return std::string("Manca il nome del server nell'indirizzo");
  // Index 4 is the 's' of "https" or the ':' of "http:"; the checks below concern plain http only.
  if (s[4] == 's') return std::nullopt;
  // The port, if any, follows the host (after the bracket of an IPv6 literal).
  const std::size_t colon = host.find(':', host[0] == '[' ? std::min(host.find(']'), host.size()) : 0);
  const std::string port = colon == std::string::npos ? std::string() : host.substr(colon + 1);
  host = host.substr(0, colon);
  if (port.find_first_not_of("0123456789") != std::string::npos)
    return std::string("Indirizzo del server non valido: la porta va scritta in cifre");
  if (isLoopbackHost(host)) return std::nullopt;
  return std::string("Senza https la password viaggerebbe in chiaro: http è ammesso solo verso questo computer");
}

}  // namespace syncsettings
