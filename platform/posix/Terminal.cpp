/*
 * Checks standard input for a terminal; the console call does nothing.
 */
#include "platform/os/Terminal.h"

#include <unistd.h>

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void useParentConsole() {}
