#pragma once
// Reading the registry values that locate the system information tool.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Registry.h"

namespace sysinfo {

// Query, set and enumerate values and subkeys, create subkeys and links,
// notify, read control.
constexpr std::uint32_t AccessMask = 0x2003F;
constexpr std::size_t BufferSize = 1024;

constexpr const char* KeySysInfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* ValSysInfo = "PATH";
constexpr const char* KeySysInfoLoc = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr const char* ValSysInfoLoc = "MSINFO";
constexpr const char* SysInfoFile = "\\MSINFO32.EXE";

// Reads value SubKeyRef of key KeyName under KeyRoot into KeyVal (ANSI bytes).
// True (-1) when the value was read, false (0) otherwise; on failure KeyVal
// is empty. A text value gives its bytes without the terminator, a 32-bit
// value its "&h" hex text; any other type leaves KeyVal as it was.
std::int16_t GetKeyValue(Registry& registry, std::uint32_t KeyRoot, const std::string& KeyName,
                         const std::string& SubKeyRef, std::string& KeyVal);

// "&h" and the hex digits of the bytes from the last to the first, each byte
// without a leading zero ("&h1A2B" for 2B 1A).
std::string dwordText(const std::string& bytes);

}  // namespace sysinfo
