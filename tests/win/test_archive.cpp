// Archives on Windows files: load, save, empty and delete through the
// Win32 back-end, in a throwaway folder with Windows paths.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Archive.h"
#include "platform/os/OsFileSystem.h"

using winsupport::makeRecord;
using winsupport::readBytes;
using winsupport::TempFolder;
using winsupport::writeBytes;

namespace {

// Failed stands for an error, as the windows' routines report it.
archive::LoadResult resultOf(const Result<archive::LoadResult>& l) { return l ? *l : archive::LoadResult::Failed; }

// Expected contents come from archive::serialize, 163 bytes to a record, so the tests compare
// whole files without spelling out the layout. The records differ in the name alone, which is
// enough to tell which one landed where.
std::string records(std::initializer_list<const char*> names) {
  RecordTable t;
  for (const char* n : names) t.push_back(makeRecord(n));
  return archive::serialize(t);
}

// The result of readBytes is dropped, so a file that cannot be read looks like an empty one. Where
// the difference matters, as after a truncate, the tests call readBytes themselves and check its
// answer.
std::string fileBytes(const std::string& path) {
  std::string d;
  readBytes(path, d);
  return d;
}

}  // namespace

// A tail of 82 bytes or more, over half of a record's 163, counts as a record and a shorter one
// does not: the count is (length + 81) / 163, rounded down. For 163 * 3 + 81 = 570 bytes that is
// 651 / 163 = 3; one byte more gives 652 / 163 = 4.
TEST_CASE(countingRuleOnRealFiles) {
  struct {
    std::uint64_t length;
    archive::LoadResult result;
    std::int16_t count;
  } rows[] = {
      {0, archive::LoadResult::Empty, 0},
      {81, archive::LoadResult::Empty, 0},
      {82, archive::LoadResult::Loaded, 1},
      {163 * 3 + 81, archive::LoadResult::Loaded, 3},
      {163 * 3 + 82, archive::LoadResult::Loaded, 4},
  };
  TempFolder dir;
  OsFileSystem fs;
  for (const auto& r : rows) {
    ROW("length " + std::to_string(r.length));
    const std::string path = dir.file("Rubrica.dat");
    std::string bytes(r.length, 'A');
    REQUIRE(writeBytes(path, bytes));
    // The table starts with a record in it, so the rows with count 0 show that load clears what
    // was there.
    RecordTable t{makeRecord("STALE")};
    // A value that no row expects as a count: it must survive an empty archive, because load
    // leaves num alone when it finds no records.
    std::int16_t num = -7;
    const auto l = archive::load(fs, path, t, num);
    CHECK(resultOf(l) == r.result);
    CHECK_EQ(t.size(), static_cast<std::size_t>(r.count));
    CHECK_EQ(num, r.count == 0 ? std::int16_t{-7} : r.count);
    // A record cut short keeps zero bytes where the file has none.
    if (r.length % 163 >= 82) CHECK_EQ(t.back().bytes[162], '\0');
    // Loading must not pad or trim the file, even when its last record is cut short.
    CHECK_EQ(fileBytes(path), bytes);
  }
}

TEST_CASE(largestArchiveAndOneByteMore) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica3.dat");
  // 5,341,102 bytes, the greatest length that still counts as 32767 records, the largest
  // std::int16_t: the tail of 81 bytes is dropped. One byte more would count as record 32768,
  // which num cannot hold.
  const std::uint64_t full = 163ull * 32767 + 81;
  REQUIRE(writeBytes(path, std::string(full, 'B')));
  RecordTable t;
  std::int16_t num = 0;
  CHECK(resultOf(archive::load(fs, path, t, num)) == archive::LoadResult::Loaded);
  CHECK_EQ(num, std::int16_t{32767});

  REQUIRE(writeBytes(path, std::string(full + 1, 'B')));
  // The same table and count go in again, still holding the 32767 records, so the checks below
  // show what a failed load does to both: the table is emptied, the count stays.
  const auto l = archive::load(fs, path, t, num);
  CHECK(resultOf(l) == archive::LoadResult::Failed);
  // CHECK gives back its outcome, so the && reads the error only when there is one.
  CHECK(!l.ok()) && CHECK_EQ(l.error().number, 6);
  CHECK(t.empty());
  CHECK_EQ(num, std::int16_t{32767});
}

TEST_CASE(reloadShorterKeepsNoOldBytes) {
  // The second load reuses the table's storage: the record cut short gets
  // zero bytes, not what the longer archive had there.
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica4.dat");
  // Five records without a single zero byte: whatever survived of them in the reused storage would
  // show up as 'x'.
  REQUIRE(writeBytes(path, std::string(5 * 163, 'x')));
  RecordTable t;
  std::int16_t num = 0;
  CHECK(resultOf(archive::load(fs, path, t, num)) == archive::LoadResult::Loaded);
  const std::string one = records({"ROSSI"});
  // 163 + 82 = 245 bytes, with the shortest tail that still counts, so load gives two records and
  // has 81 bytes of the second to fill.
  REQUIRE(writeBytes(path, one + one.substr(0, 82)));
  CHECK(resultOf(archive::load(fs, path, t, num)) == archive::LoadResult::Loaded);
  CHECK_EQ(archive::serialize(t), one + one.substr(0, 82) + std::string(81, '\0'));
  // The table's storage must start on a 64-byte boundary, after a reload too.
  CHECK_EQ(reinterpret_cast<std::uintptr_t>(t.data()) % 64, std::uintptr_t{0});
}

TEST_CASE(missingArchiveIsCreatedEmpty) {
  // A folder with a blank and an accented letter, as Italian users have.
  TempFolder dir("Societ\xE0 Rossi");
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica2.dat");
  RecordTable t;
  std::int16_t num = 12;
  // A missing file is no error for load: it creates the archive and reports it as Empty, with num
  // untouched as for an existing empty file.
  const auto l = archive::load(fs, path, t, num);
  CHECK(resultOf(l) == archive::LoadResult::Empty);
  CHECK_EQ(num, std::int16_t{12});
  CHECK(fs.exists(path));
  std::string d;
  CHECK(readBytes(path, d)) && CHECK_EQ(d.size(), std::size_t{0});
}

TEST_CASE(saveKeepsLaterRecordsAndLeavesNoTemporaryFile) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica.dat");
  // Eight records on disk against five in memory: save overwrites the first 5 * 163 = 815 bytes
  // and must keep the 489 bytes of R6, R7 and R8 behind them.
  const std::string old = records({"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"});
  REQUIRE(writeBytes(path, old));
  RecordTable t{makeRecord("N1"), makeRecord("N2"), makeRecord("N3"), makeRecord("N4"), makeRecord("N5")};
  // save and truncate give back an optional error, so the negation means success.
  CHECK(!archive::save(fs, path, t));
  CHECK_EQ(fileBytes(path), archive::serialize(t) + old.substr(5 * 163));
  CHECK_EQ(winsupport::listFolder(dir.path()), std::string("Rubrica.dat"));
}

TEST_CASE(deleteMovesLastRecordAndEmptyLeavesZeroBytes) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica.dat");
  REQUIRE(writeBytes(path, records({"R1", "R2", "R3", "R4", "R5"})));
  RecordTable t;
  std::int16_t num = 0;
  REQUIRE(resultOf(archive::load(fs, path, t, num)) == archive::LoadResult::Loaded);
  // Positions count from 1: removing 2 takes out R2, and the last record, R5, moves into its place
  // instead of the others shifting down.
  REQUIRE(archive::removeRecord(t, 2));
  // The truncate has to come before the save. Since save keeps the records beyond the table's end,
  // without it the file would still hold the old fifth record and R5 would be there twice.
  CHECK(!archive::truncate(fs, path));
  CHECK(!archive::save(fs, path, t));
  CHECK_EQ(fileBytes(path), records({"R1", "R5", "R3", "R4"}));

  // Emptying leaves the file in place with no bytes; it does not delete it.
  CHECK(!archive::truncate(fs, path));
  std::string d;
  CHECK(readBytes(path, d)) && CHECK_EQ(d.size(), std::size_t{0});
  // Four records are left, so position 5 is out of range and removeRecord answers false.
  CHECK(!archive::removeRecord(t, 5));
}

TEST_CASE(failuresLeaveTheFileAsItWas) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica.dat");
  const std::string old = records({"R1", "R2"});
  RecordTable t{makeRecord("N1")};
  std::int16_t num = 0;
  {
    ROW("read-only file");
    REQUIRE(writeBytes(path, old));
    REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto e = archive::save(fs, path, t);
    CHECK(e.has_value()) && CHECK_EQ(e->number, 70);
    CHECK(archive::truncate(fs, path).has_value());
    CHECK_EQ(fileBytes(path), old);
    // The next block opens this same file for writing, which the read-only attribute would refuse.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  {
    ROW("file held open by another program without sharing");
    // Share mode 0 makes Windows refuse every other open for reading or writing while this handle
    // lives.
    const HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(other != INVALID_HANDLE_VALUE);
    const auto l = archive::load(fs, path, t, num);
    CHECK(resultOf(l) == archive::LoadResult::Failed);
    CHECK(!l.ok()) && CHECK_EQ(l.error().number, 70);
    CHECK(archive::save(fs, path, RecordTable{makeRecord("N1")}).has_value());
    // Closed before the contents are compared, because the handle would keep fileBytes out as
    // well.
    CloseHandle(other);
    CHECK_EQ(fileBytes(path), old);
    CHECK_EQ(winsupport::listFolder(dir.path()), std::string("Rubrica.dat"));
  }
  {
    ROW("missing folder and folder as archive");
    // Three kinds of bad path have their own numbers: 76 when the folder on the way is missing, 75
    // when the path is itself a folder, 53 when only the file is missing. The last is tried with
    // readAll, since load would create the file.
    const auto l = archive::load(fs, dir.file("Manca\\Rubrica.dat"), t, num);
    CHECK(!l.ok()) && CHECK_EQ(l.error().number, 76);
    CreateDirectoryA(dir.file("Cartella").c_str(), nullptr);
    const auto f = archive::load(fs, dir.file("Cartella"), t, num);
    CHECK(!f.ok()) && CHECK_EQ(f.error().number, 75);
    std::string d;
    const auto e = fs.readAll(dir.file("Manca.txt"), d);
    CHECK(e.has_value()) && CHECK_EQ(e->number, 53);
  }
}

TEST_CASE(readOnlyArchiveIsLoaded) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica.dat");
  const std::string old = records({"R1", "R2", "R3"});
  REQUIRE(writeBytes(path, old));
  REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  RecordTable t;
  std::int16_t num = 0;
  const auto l = archive::load(fs, path, t, num);
  CHECK(resultOf(l) == archive::LoadResult::Loaded);
  CHECK_EQ(num, std::int16_t{3});
  CHECK_EQ(archive::serialize(t), old);
  // The table now differs from the file, so a save that got through would show in the bytes
  // compared below.
  t.push_back(makeRecord("R4"));
  const auto e = archive::save(fs, path, t);
  CHECK(e.has_value()) && CHECK_EQ(e->number, 70);
  CHECK_EQ(fileBytes(path), old);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  CHECK_EQ(winsupport::listFolder(dir.path()), std::string("Rubrica.dat"));
}

// Killed saves leave their temporary files; the next save removes those of
// its own file, and nothing else: not other names, not another file's, not
// one that a running save still holds.
TEST_CASE(leftoverTemporariesAreRemoved) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("Rubrica.dat");
  REQUIRE(writeBytes(path, records({"R1"})));
  // Names ending in .tmp-, digits, a dash and digits are the temporaries of Rubrica.dat. The one
  // with letters, the one lacking its second number, the one of Rubrica2.dat and the .bak file
  // must stay.
  for (const char* n : {"Rubrica.dat.tmp-123-0", "Rubrica.dat.tmp-4567-12", "Rubrica.dat.tmp-abc", "Rubrica.dat.tmp-1-",
                        "Rubrica2.dat.tmp-1-0", "Rubrica.dat.bak", "Rubrica.dat.tmp-99-1"})
    REQUIRE(writeBytes(dir.file(n), "x"));
  // Opened without sharing, this file cannot be deleted, just like the temporary of a save still
  // at work.
  const HANDLE held = CreateFileA(dir.file("Rubrica.dat.tmp-99-1").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  REQUIRE(held != INVALID_HANDLE_VALUE);
  // The leftover that cannot be deleted must not make the save itself fail.
  CHECK(!fs.replace(path, records({"N1"})));
  CHECK_EQ(winsupport::listFolder(dir.path()),
           std::string("Rubrica.dat Rubrica.dat.bak Rubrica.dat.tmp-1- Rubrica.dat.tmp-99-1 Rubrica.dat.tmp-abc "
                       "Rubrica2.dat.tmp-1-0"));
  // With the handle gone, the same file is an ordinary leftover and the next replace removes it.
  CloseHandle(held);
  CHECK(!fs.replace(path, records({"N2"})));
  CHECK_EQ(winsupport::listFolder(dir.path()),
           std::string("Rubrica.dat Rubrica.dat.bak Rubrica.dat.tmp-1- Rubrica.dat.tmp-abc Rubrica2.dat.tmp-1-0"));
  CHECK_EQ(fileBytes(path), records({"N2"}));
}

// A save through a symbolic link replaces the file it leads to; the link stays.
TEST_CASE(saveThroughSymbolicLink) {
  TempFolder dir;
  OsFileSystem fs;
  REQUIRE(CreateDirectoryA(dir.file("Dati").c_str(), nullptr));
  const std::string real = dir.file("Dati\\Vera.dat");
  const std::string link = dir.file("Rubrica.dat");
  const std::string old = records({"R1", "R2", "R3"});
  REQUIRE(writeBytes(real, old));
  // Wine's CreateSymbolicLinkA says yes and makes nothing.
  if (!CreateSymbolicLinkA(link.c_str(), real.c_str(), 0) ||
      GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Making a link can need a privilege the user lacks, so this leaves a note instead of a
    // failure.
    minitest::note("no symbolic link can be made here: the save through one is not tried");
    return;
  }
  RecordTable t{makeRecord("N1")};
  CHECK(!archive::save(fs, link, t));
  // Renaming the new file over the link's own name would have turned the link into a plain file.
  CHECK(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  CHECK_EQ(fileBytes(real), archive::serialize(t) + old.substr(163));
  // The folder of the real file is the one listed, to show that no temporary is left beside it.
  CHECK_EQ(winsupport::listFolder(dir.file("Dati\\")), std::string("Vera.dat"));
}

TEST_CASE(existsTakesThePathLiterally) {
  TempFolder dir;
  OsFileSystem fs;
  REQUIRE(writeBytes(dir.file("Rubrica.dat"), "x"));
  CreateDirectoryA(dir.file("Archivi").c_str(), nullptr);
  // TempFolder's path ends in a backslash; the folder must be found with and without it.
  std::string folderNoSlash = dir.path();
  folderNoSlash.pop_back();
  char drive[] = "C:\\";
  // The drive letter comes from the temporary folder, so the root being tested is one that exists.
  drive[0] = dir.path()[0];
  struct {
    std::string path;
    bool exists;
  } rows[] = {
      {dir.file("Rubrica.dat"), true},
      {dir.file("rubrica.DAT"), true},  // Windows names ignore case
      {dir.file("Archivi"), true},
      {dir.file("Archivi\\"), true},
      {folderNoSlash, true},
      {dir.path(), true},
      {drive, true},
      {dir.file("Rubrica2.dat"), false},
      {dir.file("Manca\\Rubrica.dat"), false},
      // Wildcards would find Rubrica.dat; no file is called that.
      {dir.file("Rub*.dat"), false},
      {dir.file("Rubric?.dat"), false},
      {dir.file("*"), false},
      {dir.file("Rubrica<"), false},
      {"", false},
  };
  for (const auto& r : rows) {
    ROW(r.path);
    CHECK_EQ(fs.exists(r.path), r.exists);
  }
}

TEST_CASE(removeDeletesTheFile) {
  TempFolder dir;
  OsFileSystem fs;
  REQUIRE(writeBytes(dir.file("Vecchio.dat"), "x"));
  CHECK(!fs.remove(dir.file("Vecchio.dat")));
  CHECK(!fs.exists(dir.file("Vecchio.dat")));
  // Deleting a file that is already gone is reported as error 53, not taken as done.
  const auto e = fs.remove(dir.file("Vecchio.dat"));
  CHECK(e.has_value()) && CHECK_EQ(e->number, 53);
}
