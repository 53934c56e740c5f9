// The program folder, starting a program by its path and the shell's opener,
// each through a real process: copies of the recorder program.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "MiniTest.h"
#include "WinSupport.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramStarter.h"
#include "platform/os/ShellOpen.h"

using winsupport::TempFolder;

namespace {

std::string recorder() { return winsupport::thisProgramFolder() + "recorder.exe"; }

// Copies the recorder to `path` (its folder made first) and runs it there to
// its end; gives the line it recorded.
std::string runCopyAt(const std::string& path, const std::string& record) {
  CreateDirectoryA(path.substr(0, path.find_last_of('\\')).c_str(), nullptr);
  if (!CopyFileA(recorder().c_str(), path.c_str(), FALSE)) return "copy failed";
  SetEnvironmentVariableA("RUBRICA_RECORD", record.c_str());
  DeleteFileA(record.c_str());
  std::string cmd = "\"" + path + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(path.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return "start failed";
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string line;
  winsupport::readBytes(record, line);
  return line;
}

std::string field(const std::string& line, const std::string& name) {
  const auto at = line.find(name + "=");
  if (at == std::string::npos) return "(none)";
  const auto from = at + name.size() + 1;
  return line.substr(from, line.find_first_of("|\r", from) - from);
}

bool writableHere(const std::string& folder) {
  const std::string probe = folder + "prova.tmp";
  const HANDLE h =
      CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

TEST_CASE(folderOfAProgramFile) {
  struct {
    const char* program;
    const char* folder;
  } rows[] = {
      {"C:\\RUBRICA.EXE", "C:\\"},
      {"C:\\ARCHIVI\\RUBRICA.EXE", "C:\\ARCHIVI\\"},
      {"D:\\Programmi\\Rubrica Clienti\\rubrica.exe", "D:\\Programmi\\Rubrica Clienti\\"},
      {"\\\\server\\condivisa\\rubrica.exe", "\\\\server\\condivisa\\"},
      {"C:/Archivi/rubrica.exe", "C:/Archivi/"},
  };
  for (const auto& r : rows) {
    ROW(r.program);
    CHECK_EQ(folderForProgram(r.program), std::string(r.folder));
  }
}

TEST_CASE(installedLayoutIsAFolderNamedBin) {
  struct {
    const char* program;
    bool installed;
  } rows[] = {
      {"C:\\Programmi\\Rubrica\\bin\\rubrica.exe", true},
      {"C:\\Programmi\\Rubrica\\BIN\\rubrica.exe", true},
      {"C:/msys64/usr/bin/rubrica.exe", true},
      {"C:bin\\rubrica.exe", true},
      {"C:\\bin\\rubrica.exe", true},
      {"C:\\ARCHIVI\\rubrica.exe", false},
      {"C:\\robin\\rubrica.exe", false},
      {"C:\\bin\\archivi\\rubrica.exe", false},
      {"C:\\RUBRICA.EXE", false},
      {"rubrica.exe", false},
  };
  for (const auto& r : rows) {
    ROW(r.program);
    CHECK_EQ(installedProgram(r.program), r.installed);
  }
}

// A copy in a folder named bin keeps its files in the per-user folder even
// though its own folder can be written.
TEST_CASE(programInABinFolderUsesTheUserFolder) {
  TempFolder dir;
  const std::string record = dir.file("cartella.txt");
  CreateDirectoryA("C:\\ARCHIVI-BIN", nullptr);
  CHECK_EQ(field(runCopyAt("C:\\ARCHIVI-BIN\\bin\\recorder.exe", record), "folder"),
           winsupport::env("APPDATA") + "\\Rubrica\\");
  CHECK(writableHere("C:\\ARCHIVI-BIN\\bin\\"));
  DeleteFileA("C:\\ARCHIVI-BIN\\bin\\recorder.exe");
  RemoveDirectoryA("C:\\ARCHIVI-BIN\\bin");
  RemoveDirectoryA("C:\\ARCHIVI-BIN");
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}

// The folder comes from the running program's own path
// (GetModuleFileNameA): a copy in the root of the drive and one in
// C:\ARCHIVI each report their own. Where Wine differs: it has no access
// control, so C:\ can always be written here; on Windows a standard user
// may not create files in a drive's root, and the program then keeps its
// files in the per-user folder instead.
TEST_CASE(programFolderOfTheRunningProgram) {
  TempFolder dir;
  const std::string record = dir.file("cartella.txt");
  CHECK_EQ(field(runCopyAt("C:\\recorder-rubrica.exe", record), "folder"), std::string("C:\\"));
  CHECK_EQ(field(runCopyAt("C:\\ARCHIVI\\recorder.exe", record), "folder"), std::string("C:\\ARCHIVI\\"));
  DeleteFileA("C:\\recorder-rubrica.exe");
  DeleteFileA("C:\\ARCHIVI\\recorder.exe");
  RemoveDirectoryA("C:\\ARCHIVI");
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}

// scripts/test-windows.sh puts a recorder in C:\SOLALETTURA and takes the
// folder's write permission away on the Unix side.
TEST_CASE(unwritableFolderFallsBackToTheUserFolder) {
  const std::string copy = "C:\\SOLALETTURA\\recorder.exe";
  if (GetFileAttributesA(copy.c_str()) == INVALID_FILE_ATTRIBUTES) {
    minitest::fail(__FILE__, __LINE__, copy + " is missing: run this through scripts/test-windows.sh");
    return;
  }
  TempFolder dir;
  const std::string record = dir.file("cartella.txt");
  SetEnvironmentVariableA("RUBRICA_RECORD", record.c_str());
  std::string cmd = "\"" + copy + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  REQUIRE(CreateProcessA(copy.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string line;
  winsupport::readBytes(record, line);
  const std::string folder = field(line, "folder");
  if (writableHere("C:\\SOLALETTURA\\")) {
    // Running as root, Unix permissions do not stop the write.
    minitest::note("C:\\SOLALETTURA can be written by this user (root?): the fallback is not reached");
    CHECK_EQ(folder, std::string("C:\\SOLALETTURA\\"));
  } else {
    const std::string expected = winsupport::env("APPDATA") + "\\Rubrica\\";
    CHECK_EQ(folder, expected);
    CHECK(GetFileAttributesA(expected.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  }
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}

TEST_CASE(programStartedByItsPathWithNoArguments) {
  TempFolder dir("Programmi di prova");
  const std::string copy = dir.file("strumento.exe");
  REQUIRE(CopyFileA(recorder().c_str(), copy.c_str(), FALSE));
  const std::string record = dir.file("avvii.txt");
  SetEnvironmentVariableA("RUBRICA_RECORD", record.c_str());
  REQUIRE(startProgram(copy));
  const std::string line = winsupport::waitForBytes(record, 1, 20);
  CHECK_EQ(field(line, "folder"), dir.path());
  CHECK_EQ(field(line, "argc"), std::string("1"));

  CHECK(!startProgram(""));
  CHECK(!startProgram(dir.path()));
  CHECK(!startProgram(dir.file("manca.exe")));
  // No extension is guessed and no search is made.
  CHECK(!startProgram(dir.file("strumento")));
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}

// scripts/test-windows.sh makes the recorder the handler of mailto:, http:
// and https: in Wine's registry, so nothing reaches a real browser.
TEST_CASE(shellOpensOnlySafeTargets) {
  if (winsupport::env("RUBRICA_WINE_SETUP") != "1") {
    minitest::fail(__FILE__, __LINE__, "no handlers set up: run this through scripts/test-windows.sh");
    return;
  }
  TempFolder dir;
  const std::string record = dir.file("aperture.txt");
  SetEnvironmentVariableA("RUBRICA_RECORD", record.c_str());

  // Refused before the shell is asked: local programs, files, other schemes.
  CHECK(!shellOpen(recorder(), "C:\\"));
  CHECK(!shellOpen("file:///" + recorder(), "C:\\"));
  CHECK(!shellOpen("shell:startup", "C:\\"));
  CHECK(!shellOpen("mailto:a@b.it?%61ttach=C:\\boot.ini", "C:\\"));

  CHECK(shellOpen("mailto:rubrica@example.org", "C:\\"));
  std::string lines = winsupport::waitForBytes(record, 1, 20);
  CHECK_EQ(field(lines, "args"), std::string("mailto:rubrica@example.org"));
  CHECK_EQ(field(lines, "cwd"), std::string("C:\\"));

  // An address without a scheme is opened as a web address.
  const std::size_t before = lines.size();
  CHECK(shellOpen("www.example.org/rubrica", "C:\\"));
  lines = winsupport::waitForBytes(record, before + 1, 20);
  CHECK_EQ(field(lines.substr(before), "args"), std::string("http://www.example.org/rubrica"));
  // Leading blanks go, as for every kind of target; "attach" in the address
  // itself is no attachment.
  const std::size_t second = lines.size();
  CHECK(shellOpen("  mailto:info@attachsrl.it", "C:\\"));
  lines = winsupport::waitForBytes(record, second + 1, 20);
  CHECK_EQ(field(lines.substr(second), "args"), std::string("mailto:info@attachsrl.it"));
  // Only the three safe targets ran anything.
  CHECK_EQ(std::count(lines.begin(), lines.end(), '\n'), std::ptrdiff_t{3});
  SetEnvironmentVariableA("RUBRICA_RECORD", nullptr);
}
