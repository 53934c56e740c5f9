/*
 * Tries --pdf, --sync and --find in that order, the first match winning, and leaves the rest to
 * runCommandLine, whose empty result lets the window start.
 */
#include "app/Headless.h"

#include "app/CommandLine.h"
#include "app/LookupCommand.h"
#include "app/PdfCommand.h"
#include "app/SyncCommand.h"

std::optional<int> runHeadless(int argc, char** argv) {
  if (isPdfCommand(argc, argv)) return runPdfCommand(argc, argv);
  if (isSyncCommand(argc, argv)) return runSyncCommand(argc, argv);
  if (isFindCommand(argc, argv)) return runFindCommand(argc, argv);
  // --export, --import and --help need no display either.
  return runCommandLine(argc, argv);
}
