#pragma once
// The registry calls the about window needs, shaped like the platform's:
// results are 0 on success, a non-zero code otherwise.
#include <cstdint>
#include <string>

class Registry {
 public:
  static constexpr std::uint32_t HkeyLocalMachine = 0x80000002u;
  static constexpr std::uint32_t TypeSz = 1;
  static constexpr std::uint32_t TypeExpandSz = 2;
  static constexpr std::uint32_t TypeDword = 4;

  virtual ~Registry() = default;
  virtual long openKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, std::uintptr_t& key) = 0;
  // `size` in: room in `data`; out: the value's length in bytes. Fails when
  // the value does not fit.
  virtual long queryValue(std::uintptr_t key, const std::string& name, std::uint32_t& type, unsigned char* data,
                          std::uint32_t& size) = 0;
  virtual long closeKey(std::uintptr_t key) = 0;
};
