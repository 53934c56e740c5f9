#include "platform/os/Terminal.h"

#include <io.h>

#include <cstdio>

bool inputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }
