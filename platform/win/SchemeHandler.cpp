#include "platform/os/SchemeHandler.h"

#include <windows.h>

#include <cctype>

bool schemeHandlerExists(const std::string& scheme) {
  if (scheme.empty()) return false;
  for (const char c : scheme)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  // A URL protocol is a class key with a "URL Protocol" value and an open
  // command.
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, scheme.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool protocol = RegQueryValueExA(key, "URL Protocol", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  HKEY command = nullptr;
  const bool opens = RegOpenKeyExA(key, "shell\\open\\command", 0, KEY_READ, &command) == ERROR_SUCCESS;
  if (command) RegCloseKey(command);
  RegCloseKey(key);
  return protocol && opens;
}
