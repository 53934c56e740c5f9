#pragma once
// The entry of the separately loaded module with the features the windows
// load on first use (the printing, the sync, the caller channel).
#include <QtGlobal>

#include "forms/ExtraFeatures.h"

extern "C" {
Q_DECL_EXPORT const ExtraFeatures* rubrica_extra_features();
}
