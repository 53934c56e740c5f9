#include "platform/os/OsRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/SysInfo.h"

namespace {

constexpr long ErrorSuccess = 0;
constexpr long ErrorFileNotFound = 2;
constexpr long ErrorInvalidHandle = 6;
constexpr long ErrorMoreData = 234;

constexpr std::uintptr_t KeySysInfo = 1;

// The system-information programs looked for, the most thorough first.
const char* const kProgrammi[] = {
    "hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor", "plasma-systemmonitor", "ksysguard"};

bool sameText(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool executable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first of the known programs found in the folders of PATH. Relative
// folders are skipped: a file in whatever folder is current must never run.
std::string programmaInstallato() {
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> cartelle;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') cartelle.push_back(dir);
    start = end + 1;
  }
  for (const char* programma : kProgrammi)
    for (const std::string& dir : cartelle) {
      const std::string candidato = dir + (dir.back() == '/' ? "" : "/") + programma;
      if (executable(candidato)) return candidato;
    }
  return std::string();
}

// A read-only view with one key: the system-information lookup names an
// installed system-information program, and is missing when there is none.
// Every other key is missing.
class PosixRegistry : public Registry {
 public:
  long openKey(std::uint32_t root, const std::string& subKey, std::uint32_t, std::uintptr_t& key) override {
    if (root != HkeyLocalMachine || !sameText(subKey, sysinfo::KeySysInfo)) return ErrorFileNotFound;
    programma_ = programmaInstallato();
    if (programma_.empty()) return ErrorFileNotFound;
    key = KeySysInfo;
    return ErrorSuccess;
  }

  long queryValue(std::uintptr_t key, const std::string& name, std::uint32_t& type, unsigned char* data,
                  std::uint32_t& size) override {
    if (key != KeySysInfo) return ErrorInvalidHandle;
    if (!sameText(name, sysinfo::ValSysInfo)) return ErrorFileNotFound;
    // A text value as the registry stores it: the bytes and their terminator.
    const auto length = static_cast<std::uint32_t>(programma_.size() + 1);
    type = TypeSz;
    if (data == nullptr || length > size) {
      size = length;
      return data == nullptr ? ErrorSuccess : ErrorMoreData;
    }
    std::memcpy(data, programma_.c_str(), length);
    size = length;
    return ErrorSuccess;
  }

  long closeKey(std::uintptr_t key) override { return key == KeySysInfo ? ErrorSuccess : ErrorInvalidHandle; }

 private:
  std::string programma_;
};

}  // namespace

std::unique_ptr<Registry> makeOsRegistry() { return std::make_unique<PosixRegistry>(); }
