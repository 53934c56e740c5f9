#pragma once
// Moved to the model, where the command line reads them too.
#include "model/ArchiveNames.h"
