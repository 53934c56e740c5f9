#pragma once
// "Sincronizza.ini" beside the archives: per archive the server, the user,
// whether sync is on, the chosen address book and the certificate
// fingerprints the user accepted. Never a password.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/FileSystem.h"

struct SyncAccount {
  std::string server;  // as the user typed it
  std::string user;
  bool enabled = false;
  std::string addressBook;                // the address book's href, empty until chosen
  std::vector<std::string> fingerprints;  // SHA-256, hex lower case
  std::string addressBookName;            // the address book's name on the server, as "Prova" found it
};

namespace syncsettings {

constexpr const char* FileName = "Sincronizza.ini";
using Accounts = std::array<SyncAccount, 3>;  // archive 1 is element 0

std::string serialize(const Accounts& a);
// Unknown lines are skipped, so a newer file still reads.
Accounts parse(const std::string& bytes);

Result<Accounts> load(FileSystem& fs, const std::string& path);
std::optional<Error> save(FileSystem& fs, const std::string& path, const Accounts& a);

// Why the address may not be used, or nothing: http(s) only, and plain http
// only to this machine, so no password crosses a network in the clear.
// Plain http is for this machine only: "localhost", an IPv4 address of
// 127.0.0.0/8 written as four decimal octets, "[::1]". Never a name the
// resolver would be asked about.
std::optional<std::string> addressProblem(const std::string& server);
bool isLoopbackHost(const std::string& host);  // the host as written in an address, without the port

}  // namespace syncsettings
