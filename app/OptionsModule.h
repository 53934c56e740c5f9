#pragma once
// The entry of the separately loaded module with every command-line option,
// which the program hands its arguments to before it opens a window.
#include <QtGlobal>
#include <optional>

#include "app/LookupCommand.h"

extern "C" {
// The exit status when the arguments are done with (a running window took
// the number, an option without a window ran); -1 when the window is to
// open, `call` then holding the number it is to show, if any.
Q_DECL_EXPORT int rubrica_command_line(int argc, char** argv, std::optional<CallerArguments>* call);
}
