/*
 * Picks a folder the program can write in, as a path ending in a separator. The executable's own
 * folder wins if it is not named bin and a trial file can be created there. Otherwise the choice
 * is a Rubrica folder under the user's application data, created on demand. Paths pass through
 * ANSI calls, so one holding '?' counts as unknown and the next choice is tried.
 */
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
  // The separator is kept: "C:\App\r.exe" gives "C:\App\", and a bare "r.exe" gives ".\".
  const auto sep = programPath.find_last_of("\\/");
  std::string folder = sep == std::string::npos ? std::string(".") : programPath.substr(0, sep + 1);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

bool installedProgram(const std::string& programPath) {
  const auto sep = programPath.find_last_of("\\/");
  if (sep == std::string::npos) return false;
  const std::string folder = programPath.substr(0, sep);
  // The colon also ends a drive prefix, so "C:bin\r.exe" yields "bin".
  const auto start = folder.find_last_of("\\/:");
  const std::string name = folder.substr(start == std::string::npos ? 0 : start + 1);
  // Folder names are compared without regard to case here.
  return name.size() == 3 && (name[0] | 0x20) == 'b' && (name[1] | 0x20) == 'i' && (name[2] | 0x20) == 'n';
}

namespace {

// A path that the ANSI calls can use: characters outside the code page come
// back from them as '?', which names no file.
bool usable(const std::string& folder) { return !folder.empty() && folder.find('?') == std::string::npos; }

bool writable(const std::string& folder) {
  const std::string probe = folder + "rubrica-prova-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  // CREATE_NEW never overwrites an existing file, and closing the handle deletes the probe.
  const HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string withSeparator(std::string folder) {
  // The folder must not be empty, since back() needs a character.
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

std::string moduleFileName() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    // A result that fills the buffer was cut short, so the loop doubles it, from 260 up to 33280.
    if (n < buf.size()) return std::string(buf.data(), n);
    if (buf.size() >= 32768) return std::string();
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string userDataBase() {
  char buf[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf)) &&
      usable(buf))
    return buf;
  if (const char* env = std::getenv("APPDATA"); env && usable(env)) return env;
  return std::string();
}

std::string programFolder() {
  const std::string exe = moduleFileName();
  const std::string folder = usable(exe) ? folderForProgram(exe) : std::string();
  // The write test comes last because it touches the disk.
  if (!folder.empty() && !installedProgram(exe) && writable(folder)) return folder;
  const std::string base = userDataBase();
  if (base.empty()) return folder.empty() ? std::string(".\\") : folder;
  const std::string own = withSeparator(base) + "Rubrica";
  CreateDirectoryA(own.c_str(), nullptr);  // already there: fine
  return own + "\\";
}

std::string runningProgramFolder() {
  const std::string exe = moduleFileName();
  return usable(exe) ? folderForProgram(exe) : std::string();
}
