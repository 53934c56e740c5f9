#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/ShellOpen.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "model/SafeTarget.h"

bool shellOpen(const std::string& target, const std::string& workingFolder) {
  const std::optional<std::string> safe = safeTarget(target);
  if (!safe) return false;
  // No verb: the default action of the target's handler.
  const HINSTANCE r = ShellExecuteA(nullptr, nullptr, safe->c_str(), nullptr,
                                    workingFolder.empty() ? nullptr : workingFolder.c_str(), SW_SHOWNORMAL);
  // Above 32 is success; the value is an old-style code, not a handle.
  return reinterpret_cast<INT_PTR>(r) > 32;
}
