/*
 * Maps and tests single character codes, keeping no state.
 */
#include "model/KeyFilters.h"

#include "model/Ansi.h"

namespace keyfilter {

std::int16_t upperCase(std::int16_t code) {
  // Without this check the byte cast would wrap 321 to 65.
  if (code < 0 || code > 255) return code;
  return static_cast<std::int16_t>(ansi::upper(static_cast<std::uint8_t>(code)));
}

bool digitPasses(std::int16_t code) { return (code >= 48 && code <= 57) || code == 8 || code == 46; }

}  // namespace keyfilter
