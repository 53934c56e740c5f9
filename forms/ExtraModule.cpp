/*
 * Hands out the feature table linked into this module.
 */
#include "forms/ExtraModule.h"

#include "forms/LinkedExtraFeatures.h"

// extraFeatures resolves this exact name; the header's extern "C" keeps it unmangled.
const ExtraFeatures* rubrica_extra_features() { return linkedExtraFeatures(); }
