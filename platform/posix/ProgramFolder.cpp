#include "platform/os/ProgramFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

std::string folderForProgram(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(".") : programPath.substr(0, slash + 1);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

namespace {

std::string userDataFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  // Create each level: the data folder itself may be missing on a new account.
  std::string path;
  for (const std::string& part : {base, std::string("/rubrica")}) {
    path += part;
    for (std::size_t i = 1; i <= path.size(); ++i)
      if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
  return path + "/";
}

}  // namespace

std::string programFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return userDataFolder();
  const std::string folder = folderForProgram(std::string(buf, static_cast<std::size_t>(n)));
  if (::access(folder.c_str(), W_OK) != 0) return userDataFolder();
  return folder;
}
