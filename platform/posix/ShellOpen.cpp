#include "platform/os/ShellOpen.h"

// Here the Qt program opens addresses with QDesktopServices (QtPlatform);
// this back-end has no opener of its own and opens nothing.
bool shellOpen(const std::string&, const std::string&) { return false; }
