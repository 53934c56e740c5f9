#include "app/OptionsModule.h"

#include "app/CallerCommand.h"
#include "app/Headless.h"

int rubrica_command_line(int argc, char** argv, std::optional<CallerArguments>* call) {
  // "rubrica --caller NUMBER" hands the number to a window already running.
  if (const auto status = handCallToRunningWindow(argc, argv, *call)) return *status;
  // --export, --import, --pdf, --sync, --find and --help need no window and no display.
  if (!*call)
    if (const auto status = runHeadless(argc, argv)) return *status;
  return -1;
}
