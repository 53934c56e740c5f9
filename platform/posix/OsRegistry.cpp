#include "platform/os/OsRegistry.h"

namespace {

// No registry here: every key is missing.
class NoRegistry : public Registry {
 public:
  long openKey(std::uint32_t, const std::string&, std::uint32_t, std::uintptr_t&) override { return 2; }
  long queryValue(std::uintptr_t, const std::string&, std::uint32_t&, unsigned char*, std::uint32_t&) override {
    return 2;
  }
  long closeKey(std::uintptr_t) override { return 0; }
};

}  // namespace

std::unique_ptr<Registry> makeOsRegistry() { return std::make_unique<NoRegistry>(); }
