#pragma once
#include <memory>

#include "model/Registry.h"

// The system's registry (read-only use).
std::unique_ptr<Registry> makeOsRegistry();
