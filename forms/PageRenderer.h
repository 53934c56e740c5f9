#pragma once
// The page rendering has a target of its own (render/), without widgets.
#include "render/PageRenderer.h"
