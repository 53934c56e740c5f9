/*
 * Reads one registry value as text, with a 32-bit number turned into hex. The value goes through a
 * fixed buffer, and its type then decides between plain bytes and dwordText. The caller's string
 * is cleared when the key can't be opened or the value can't be read.
 */
#include "model/SysInfo.h"

#include <array>

namespace sysinfo {

std::string dwordText(const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string out = "&h";
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    const auto b = static_cast<unsigned char>(*it);
    if (b >= 0x10) out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

std::int16_t GetKeyValue(Registry& registry, std::uint32_t KeyRoot, const std::string& KeyName,
                         const std::string& SubKeyRef, std::string& KeyVal) {
  std::uintptr_t hKey = 0;
  if (registry.openKey(KeyRoot, KeyName, AccessMask, hKey) != 0) {
    KeyVal.clear();
    return 0;
  }
  std::array<unsigned char, BufferSize> tmpVal{};
  std::uint32_t KeyValType = 0;
  std::uint32_t KeyValSize = static_cast<std::uint32_t>(tmpVal.size());
  // KeyValSize goes in as the buffer's room and comes back as the value's length. The key is open
  // by now, so both ways out close it.
  if (registry.queryValue(hKey, SubKeyRef, KeyValType, tmpVal.data(), KeyValSize) != 0) {
    KeyVal.clear();
    registry.closeKey(hKey);
    return 0;
  }
  // A length past the buffer cannot come from a successful read; never read beyond it.
  std::size_t length = KeyValSize < tmpVal.size() ? KeyValSize : tmpVal.size();
  if (length > 0 && tmpVal[length - 1] == 0) --length;  // the text's terminator
  const std::string value(reinterpret_cast<const char*>(tmpVal.data()), length);
  if (KeyValType == Registry::TypeSz)
    KeyVal = value;
  else if (KeyValType == Registry::TypeDword)
    KeyVal = dwordText(value);
  registry.closeKey(hKey);
  return -1;
}

}  // namespace sysinfo
