// The lock file and the check of a file as read, on Windows files: exclusive
// create, rename without replacing, the process test, a busy lock, a lock
// left by an ended process, a write refused after another one's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <ctime>

#include "MiniTest.h"
#include "WinSupport.h"
#include "model/GuardedWrite.h"
#include "platform/os/OsFileSystem.h"

using winsupport::fileExists;
using winsupport::readBytes;
using winsupport::TempFolder;
using winsupport::writeBytes;

namespace {

// Gives an empty string for a file that cannot be read, since the result of readBytes is dropped.
std::string fileBytes(const std::string& path) {
  std::string d;
  readBytes(path, d);
  return d;
}

// The id of a process that has ended: the recorder, run and waited for.
DWORD endedProcess() {
  // The quotes keep a folder with blanks in its name from splitting the command. A failed start
  // gives 0, which the tests check for before they use the id.
  std::string cmd = "\"" + winsupport::thisProgramFolder() + "recorder.exe\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);  // the id is free once no handle holds it
  return pi.dwProcessId;
}

// Makes the callback that guardedReplace asks for the new contents. The data is captured by copy
// because the callback outlives the argument, and std::nullopt reports success.
shared::Compose bytesOf(const std::string& data) {
  return [data](std::string& out) -> std::optional<Error> {
    out = data;
    return std::nullopt;
  };
}

}  // namespace

// Neither call may overwrite: a second create and a rename onto a taken name both give FileExists
// and leave the existing contents alone. A rename to a free name moves the file.
TEST_CASE(exclusiveCreateAndRename) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string a = dir.file("Rubrica.dat.lock"), b = dir.file("altro");
  CHECK(!fs.createExclusive(a, "uno"));
  auto again = fs.createExclusive(a, "due");
  REQUIRE(again.has_value());
  CHECK_EQ(again->number, errs::FileExists);
  CHECK_EQ(fileBytes(a), std::string("uno"));
  REQUIRE(writeBytes(b, "B"));
  auto taken = fs.renameNoReplace(a, b);
  REQUIRE(taken.has_value());
  CHECK_EQ(taken->number, errs::FileExists);
  CHECK_EQ(fileBytes(b), std::string("B"));
  CHECK(!fs.renameNoReplace(a, dir.file("libero")));
  CHECK(!fileExists(a));
  CHECK_EQ(fileBytes(dir.file("libero")), std::string("uno"));
}

TEST_CASE(statAndProcesses) {
  TempFolder dir;
  OsFileSystem fs;
  FileStat st;
  // A missing file is an answer, not an error: stat succeeds and sets exists to false.
  CHECK(!fs.stat(dir.file("manca"), st));
  CHECK(!st.exists);
  REQUIRE(writeBytes(dir.file("f"), "12345"));
  CHECK(!fs.stat(dir.file("f"), st));
  CHECK(st.exists);
  CHECK_EQ(st.length, std::uint64_t{5});
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // Times are in nanoseconds, so they are divided down to seconds; an hour either way leaves room
  // for clocks that differ.
  CHECK(st.mtimeNs / 1000000000 > now - 3600 && st.mtimeNs / 1000000000 < now + 3600);
  // A time set is the time read back, to the file system's 100 ns.
  const std::int64_t later = st.mtimeNs + 1234567800;
  CHECK(!fs.setModifiedTime(dir.file("f"), later));
  CHECK(!fs.stat(dir.file("f"), st));
  CHECK_EQ(st.mtimeNs, later);
  CHECK(!fs.hostName().empty());
  CHECK(fs.processAlive(fs.processId()));
  // This process started a moment ago, by the same clock as the files'.
  const std::int64_t started = fs.processStartTime(fs.processId());
  // The start time is in milliseconds, unlike the file times above.
  CHECK(started / 1000 > now - 3600 && started / 1000 <= now + 1);
  const DWORD ended = endedProcess();
  REQUIRE(ended != 0);
  CHECK(!fs.processAlive(ended));
}

TEST_CASE(busyLockAndRelease) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string archive = dir.file("Rubrica.dat");
  shared::LockOptions quick;
  // A short retry time, so that the attempts bound to fail on a held lock give up soon.
  quick.retryMs = 200;
  {
    // The inner block ends the lock's life: its destructor releases the lock and removes the lock
    // file, which is checked after the brace.
    shared::FileLock first(fs, archive, quick);
    REQUIRE(first.result() == shared::FileLock::Result::Taken);
    const shared::LockInfo info = shared::parseLock(fileBytes(shared::lockPathFor(archive)));
    CHECK(info.valid);
    CHECK_EQ(info.pid, fs.processId());
    // The lock belongs to the object, not to the process: a second one in this same process finds
    // it busy and reads the holder's name from the lock file.
    shared::FileLock second(fs, archive, quick);
    CHECK(second.result() == shared::FileLock::Result::Busy);
    CHECK_EQ(second.holder(), fs.hostName());
    shared::Fingerprint none;
    const auto r = shared::guardedReplace(fs, archive, none, bytesOf("x"), quick);
    CHECK(r.kind == shared::WriteOutcome::Kind::Busy);
  }
  CHECK(!fileExists(shared::lockPathFor(archive)));
  // The refused write must not have created the archive either.
  CHECK(!fileExists(archive));
}

TEST_CASE(lockOfEndedProcessTakenOver) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string archive = dir.file("Rubrica.dat");
  // A lock as a dead program would leave it: this computer's name, the id of an ended process and
  // a time 61 seconds ago.
  shared::LockInfo old;
  old.valid = true;
  old.host = fs.hostName();
  old.pid = endedProcess();
  old.time = static_cast<std::int64_t>(std::time(nullptr)) - 61;
  REQUIRE(old.pid != 0);
  REQUIRE(writeBytes(shared::lockPathFor(archive), shared::lockText(old)));
  shared::LockOptions quick;
  quick.retryMs = 200;
  shared::Fingerprint none;
  const auto r = shared::guardedReplace(fs, archive, none, bytesOf("nuovo"), quick);
  CHECK(r.kind == shared::WriteOutcome::Kind::Done);
  CHECK_EQ(fileBytes(archive), std::string("nuovo"));
  // The old lock file is gone, and so is the one the write took for itself.
  CHECK_EQ(winsupport::listFolder(dir.path()), std::string("Rubrica.dat"));
}

TEST_CASE(writeRefusedAfterAnotherOne) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string archive = dir.file("Rubrica.dat");
  REQUIRE(writeBytes(archive, "prima"));
  // Stands for what this instance read; the writes below are judged against it.
  const shared::Fingerprint read = shared::currentFingerprint(fs, archive);
  CHECK(read.known());
  CHECK(!shared::changedSince(fs, read));
  // Another instance writes in between, with as many bytes.
  shared::Fingerprint other = read;
  // "prima" and "altro" are both five bytes long, so the length alone cannot give the change away.
  // guardedReplace brings the fingerprint it is handed up to date, which is why other still
  // matches afterwards while read does not.
  REQUIRE(shared::guardedReplace(fs, archive, other, bytesOf("altro")).kind == shared::WriteOutcome::Kind::Done);
  CHECK(shared::changedSince(fs, read));
  CHECK(!shared::changedSince(fs, other));
  // A copy goes in, as guardedReplace may change the fingerprint it is given.
  shared::Fingerprint mine = read;
  CHECK(shared::guardedReplace(fs, archive, mine, bytesOf("mio!!")).kind == shared::WriteOutcome::Kind::Changed);
  CHECK_EQ(fileBytes(archive), std::string("altro"));
  CHECK_EQ(winsupport::listFolder(dir.path()), std::string("Rubrica.dat"));
}
