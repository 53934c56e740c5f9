#pragma once
// "rubrica --caller NUMBER [--archive N]": the number to the window already
// running for this user and data folder, or else to the window this program
// opens itself.
#include <optional>
#include <string>

#include "app/LookupCommand.h"

// The exit status when this run is over (a running window took the number,
// or the arguments are wrong); nothing when this program opens the window,
// `call` then holding what it is to show.
std::optional<int> handCallToRunningWindow(int argc, char** argv, std::optional<CallerArguments>& call);
