#pragma once
#include <string>

// Whether an application is registered to open addresses of this scheme
// ("tel", say): on Windows a URL protocol key with an open command, elsewhere
// the desktop's default for x-scheme-handler/SCHEME. The scheme is letters
// only; anything else is refused.
bool schemeHandlerExists(const std::string& scheme);
