/*
 * Tells whether standard input is a terminal, and ties the standard streams to the parent
 * process's console.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/Terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

bool inputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }

void useParentConsole() {
  // A windowed program starts without streams; redirected ones are kept.
  if (::GetStdHandle(STD_OUTPUT_HANDLE) != nullptr && ::GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE) return;
  // This fails if the parent has no console, and the streams stay as they were.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* f = nullptr;
  ::freopen_s(&f, "CONOUT$", "w", stdout);
  ::freopen_s(&f, "CONOUT$", "w", stderr);
  ::freopen_s(&f, "CONIN$", "r", stdin);
}
