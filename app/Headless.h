#pragma once
// The options that need no window (--export, --import, --pdf, --sync,
// --help), in front of the window: this part of the program links no
// widget code.
#include <optional>

// The exit status when the arguments ask for one of them; nothing when the
// window is to start.
std::optional<int> runHeadless(int argc, char** argv);
