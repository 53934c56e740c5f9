#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "platform/os/OsRegistry.h"

#include <windows.h>

namespace {

// The predefined roots are 32-bit codes that Windows widens with their sign
// into a handle (HKEY_LOCAL_MACHINE is 0xFFFFFFFF80000002 in a 64-bit
// program); a plain widening would name no key.
HKEY rootKey(std::uint32_t root) {
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<std::int32_t>(root)));
}

class WinRegistry : public Registry {
 public:
  long openKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, std::uintptr_t& key) override {
    // The program only reads. Asking for write rights too would fail for a
    // user who is not an administrator, under HKEY_LOCAL_MACHINE above all,
    // and lose the value for no gain: only the reading rights asked for are
    // requested.
    const REGSAM rights = (access & KEY_READ) | KEY_QUERY_VALUE;
    HKEY opened = nullptr;
    const LONG rc = RegOpenKeyExA(rootKey(root), subKey.c_str(), 0, rights, &opened);
    if (rc == ERROR_SUCCESS) key = reinterpret_cast<std::uintptr_t>(opened);
    return rc;
  }

  long queryValue(std::uintptr_t key, const std::string& name, std::uint32_t& type, unsigned char* data,
                  std::uint32_t& size) override {
    DWORD t = 0;
    DWORD n = size;
    const LONG rc = RegQueryValueExA(reinterpret_cast<HKEY>(key), name.c_str(), nullptr, &t, data, &n);
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      type = t;
      size = n;
    }
    return rc;
  }

  long closeKey(std::uintptr_t key) override { return RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

}  // namespace

std::unique_ptr<Registry> makeOsRegistry() { return std::make_unique<WinRegistry>(); }
