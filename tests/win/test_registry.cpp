// GetKeyValue against the real registry. scripts/test-windows.sh writes these
// values with `reg add` before the run:
//   HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO
//     PATH              REG_SZ         C:\Strumenti di Sistema\msinfo32.exe
//     ACCENTATO         REG_SZ         C:\Programmi\Utilità\msinfo32.exe
//     ESPANDIBILE       REG_EXPAND_SZ  %SystemRoot%\system32\msinfo32.exe
//     NUMERO            REG_DWORD      0x12AB3C4D
//     VUOTO             REG_SZ         (empty)
//     LIMITE            REG_SZ         1023 x (1024 bytes with the terminator)
//     LUNGO             REG_SZ         1100 x
//   HKLM\SOFTWARE\Microsoft\Shared Tools Location
//     MSINFO            REG_SZ         C:\Strumenti di Sistema
// and puts a copy of the recorder at C:\Strumenti di Sistema\msinfo32.exe.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "MiniTest.h"
#include "WinSupport.h"
#include "model/SysInfo.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/OsRegistry.h"
#include "platform/os/ProgramStarter.h"

namespace {

constexpr std::uint32_t Hklm = Registry::HkeyLocalMachine;

bool preparedByScript() {
  if (winsupport::env("RUBRICA_WINE_SETUP") == "1") return true;
  minitest::fail(__FILE__, __LINE__, "the registry values are missing: run this through scripts/test-windows.sh");
  return false;
}

}  // namespace

TEST_CASE(getKeyValueReadsAsTheAboutWindowDoes) {
  if (!preparedByScript()) return;
  const auto reg = makeOsRegistry();
  struct {
    const char* label;
    const char* key;
    const char* value;
    std::int16_t result;
    std::string text;  // what KeyVal holds afterwards; it starts as "prima"
  } rows[] = {
      {"REG_SZ path with blanks", sysinfo::KeySysInfo, sysinfo::ValSysInfo, -1,
       "C:\\Strumenti di Sistema\\msinfo32.exe"},
      {"REG_SZ read as 1252 text", sysinfo::KeySysInfo, "ACCENTATO", -1, "C:\\Programmi\\Utilit\xE0\\msinfo32.exe"},
      {"REG_EXPAND_SZ counts as read, text unchanged", sysinfo::KeySysInfo, "ESPANDIBILE", -1, "prima"},
      {"REG_DWORD as &h text", sysinfo::KeySysInfo, "NUMERO", -1, "&h12AB3C4D"},
      {"empty REG_SZ", sysinfo::KeySysInfo, "VUOTO", -1, ""},
      {"1024 bytes fill the buffer exactly", sysinfo::KeySysInfo, "LIMITE", -1, std::string(1023, 'x')},
      {"over 1024 bytes fails", sysinfo::KeySysInfo, "LUNGO", 0, ""},
      {"missing value", sysinfo::KeySysInfo, "MANCA", 0, ""},
      {"missing key", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\Assente", sysinfo::ValSysInfo, 0, ""},
      {"folder of the second lookup", sysinfo::KeySysInfoLoc, sysinfo::ValSysInfoLoc, -1, "C:\\Strumenti di Sistema"},
  };
  for (const auto& r : rows) {
    ROW(r.label);
    std::string val = "prima";
    CHECK_EQ(sysinfo::GetKeyValue(*reg, Hklm, r.key, r.value, val), r.result);
    CHECK_EQ(val, r.text);
  }
}

TEST_CASE(registryCallsKeepTheirWin32Meaning) {
  if (!preparedByScript()) return;
  const auto reg = makeOsRegistry();
  std::uintptr_t key = 0;
  CHECK_EQ(reg->openKey(Hklm, "SOFTWARE\\Microsoft\\Shared Tools\\Assente", sysinfo::AccessMask, key),
           long{ERROR_FILE_NOT_FOUND});
  REQUIRE(reg->openKey(Hklm, sysinfo::KeySysInfo, sysinfo::AccessMask, key) == ERROR_SUCCESS);

  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // No buffer: the call gives the type and the room needed. For a text
  // the ANSI call may name more room than the text takes (Windows can give
  // the length of the stored UTF-16 text; Wine gives the exact length), so
  // only "at least" holds on both.
  CHECK_EQ(reg->queryValue(key, "PATH", type, nullptr, size), long{ERROR_SUCCESS});
  CHECK_EQ(type, Registry::TypeSz);
  CHECK(size >= sizeof "C:\\Strumenti di Sistema\\msinfo32.exe");

  unsigned char small[8] = {};
  size = sizeof small;
  CHECK_EQ(reg->queryValue(key, "LUNGO", type, small, size), long{ERROR_MORE_DATA});
  CHECK(size >= 1101u);

  unsigned char buf[16] = {};
  size = sizeof buf;
  CHECK_EQ(reg->queryValue(key, "NUMERO", type, buf, size), long{ERROR_SUCCESS});
  CHECK_EQ(type, Registry::TypeDword);
  CHECK_EQ(size, std::uint32_t{4});
  CHECK_EQ(std::string(reinterpret_cast<char*>(buf), 4), std::string("\x4D\x3C\xAB\x12"));

  size = sizeof buf;
  CHECK_EQ(reg->queryValue(key, "ESPANDIBILE", type, nullptr, size), long{ERROR_SUCCESS});
  CHECK_EQ(type, Registry::TypeExpandSz);

  CHECK_EQ(reg->queryValue(key, "MANCA", type, buf, size), long{ERROR_FILE_NOT_FOUND});
  CHECK_EQ(reg->closeKey(key), long{ERROR_SUCCESS});
}

// StartSysInfo's two lookups, from the registry to a started program.
TEST_CASE(systemInformationToolFoundAndStarted) {
  if (!preparedByScript()) return;
  const auto reg = makeOsRegistry();
  winsupport::TempFolder dir;
  const std::string record = dir.file("avvii.txt");
  SetEnvironmentVariableA("RUBRICA_RECORD", record.c_str());

  std::string path;
  REQUIRE(sysinfo::GetKeyValue(*reg, Hklm, sysinfo::KeySysInfo, sysinfo::ValSysInfo, path) == -1);
  REQUIRE(startProgram(path));
  const std::string line = winsupport::waitForBytes(record, 1, 20);
  CHECK_EQ(line.substr(0, line.find("|cwd=")), std::string("folder=C:\\Strumenti di Sistema\\|argc=1"));

  std::string folder;
  REQUIRE(sysinfo::GetKeyValue(*reg, Hklm, sysinfo::KeySysInfoLoc, sysinfo::ValSysInfoLoc, folder) == -1);
  OsFileSystem fs;
  // The file is msinfo32.exe; Windows names ignore case.
  CHECK(fs.exists(folder + sysinfo::SysInfoFile));
  CHECK(!fs.exists(folder + "\\MANCA.EXE"));
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}
