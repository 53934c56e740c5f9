// A stand-in program for the tests: started by path, by the shell or as the
// system information tool, it appends one line to the file named by
// RUBRICA_RECORD saying where it runs and what it was given:
//   folder=<its program folder>|argc=<n>|cwd=<working folder>|args=<arg 1> <arg 2>...
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/os/ProgramFolder.h"

int main(int argc, char** argv) {
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  std::string line = "folder=" + programFolder() + "|argc=" + std::to_string(argc) + "|cwd=" + cwd + "|args=";
  for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
  line += "\r\n";

  char out[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("RUBRICA_RECORD", out, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  const HANDLE h = CreateFileA(out, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
  return 0;
}
