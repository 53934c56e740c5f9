#pragma once
// The features of the separately loaded module, as linked into it (and into
// the tests, which hand them over with useLinkedExtraFeatures).
#include "forms/ExtraFeatures.h"

const ExtraFeatures* linkedExtraFeatures();
