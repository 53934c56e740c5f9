#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/ProgramFolder.h"

#include <windows.h>
// after windows.h, which it needs
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

std::string folderForProgram(const std::string& programPath) {
  const auto sep = programPath.find_last_of("\\/");
  std::string folder = sep == std::string::npos ? std::string(".") : programPath.substr(0, sep + 1);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

namespace {

// A path that the ANSI calls can use: characters outside the code page come
// back from them as '?', which names no file.
bool usable(const std::string& folder) { return !folder.empty() && folder.find('?') == std::string::npos; }

bool writable(const std::string& folder) {
  const std::string probe = folder + "rubrica-prova-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  const HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string withSeparator(std::string folder) {
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

std::string userDataFolder() {
  char buf[MAX_PATH] = {};
  std::string base;
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf)) &&
      buf[0]) {
    base = buf;
  } else if (const char* env = std::getenv("APPDATA"); env && *env) {
    base = env;
  } else {
    const DWORD n = GetTempPathA(MAX_PATH, buf);
    base = n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string("C:\\");
  }
  const std::string folder = withSeparator(base) + "Rubrica";
  CreateDirectoryA(folder.c_str(), nullptr);  // already there: fine
  return folder + "\\";
}

std::string moduleFileName() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) return std::string(buf.data(), n);
    if (buf.size() >= 32768) return std::string();
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string programFolder() {
  const std::string exe = moduleFileName();
  if (!usable(exe)) return userDataFolder();
  const std::string folder = folderForProgram(exe);
  if (!writable(folder)) return userDataFolder();
  return folder;
}
