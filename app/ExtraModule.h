#pragma once
// The entries of the separately loaded module: the features the windows
// load on first use, and every command-line option, which the program hands
// over before it opens a window.
#include <QtGlobal>
#include <optional>

#include "app/LookupCommand.h"
#include "forms/ExtraFeatures.h"

extern "C" {
Q_DECL_EXPORT const ExtraFeatures* rubrica_extra_features();
// The exit status when the arguments are done with (a running window took
// the number, an option without a window ran); -1 when the window is to
// open, `call` then holding the number it is to show, if any.
Q_DECL_EXPORT int rubrica_command_line(int argc, char** argv, std::optional<CallerArguments>* call);
}
