#include "platform/os/ProgramFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

std::string folderForProgram(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(".") : programPath.substr(0, slash + 1);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool installedProgram(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  if (slash == std::string::npos) return false;
  const std::string folder = programPath.substr(0, slash);
  const auto start = folder.find_last_of('/');
  return folder.compare(start == std::string::npos ? 0 : start + 1, std::string::npos, "bin") == 0;
}

namespace {

// "/home/anna/" and "/home/anna" name one folder; the paths the program shows
// keep no doubled separator.
std::string withoutTrailingSlash(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string userDataBaseFrom(const char* xdgDataHome, const char* home, const std::string& accountHome) {
  // A relative XDG_DATA_HOME is to be ignored: it would move with the
  // current folder.
  if (xdgDataHome && xdgDataHome[0] == '/') return withoutTrailingSlash(xdgDataHome);
  if (home && *home) return withoutTrailingSlash(home) + "/.local/share";
  if (!accountHome.empty()) return withoutTrailingSlash(accountHome) + "/.local/share";
  return std::string();
}

namespace {

// The home folder the password database gives the effective user, who owns
// every file the program writes; empty when the user has no entry.
std::string accountHome() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
    return std::string();
  return found->pw_dir;
}

std::string programFile() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

// Checked for the effective user, the one who will write.
bool writable(const std::string& folder) { return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0; }

// The program's folder inside the data base, each missing level created
// (a new account may lack ~/.local/share). A level that cannot be made shows
// later, when the first write reports the path as not found.
std::string userDataFolder(const std::string& base) {
  const std::string path = base + "/rubrica";
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  return path + "/";
}

}  // namespace

std::string userDataBase() {
  return userDataBaseFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), accountHome());
}

std::string programFolder() {
  const std::string exe = programFile();
  const std::string folder = folderForProgram(exe.empty() ? std::string("./") : exe);
  if (!exe.empty() && !installedProgram(exe) && writable(folder)) return folder;
  const std::string base = userDataBase();
  return base.empty() ? folder : userDataFolder(base);
}

std::string runningProgramFolder() {
  const std::string exe = programFile();
  return exe.empty() ? std::string() : folderForProgram(exe);
}
