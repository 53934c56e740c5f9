#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/ProgramStarter.h"

#include <windows.h>

bool startProgram(const std::string& path) {
  // A quote cannot be part of a Windows path, and would end the quoted
  // program name early.
  if (path.empty() || path.find('"') != std::string::npos) return false;
  const DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;

  // The path is the program itself: no search along PATH, no shell, no
  // extension guessed. The command line holds just its quoted name, so the
  // program sees no arguments even when the path has blanks.
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}
