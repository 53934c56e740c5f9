#pragma once
// The keystroke filters, on the typed character's Windows-1252 code.
#include <cstdint>

namespace keyfilter {
// The code of the upper-case form; codes without one pass unchanged.
std::int16_t upperCase(std::int16_t code);
// Digits, backspace (8) and the point (46) pass.
bool digitPasses(std::int16_t code);
}  // namespace keyfilter
