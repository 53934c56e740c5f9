// The dated copies on Windows files: the copies folder made, listed and
// kept, a copy put back byte for byte, through the Win32 back-end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Archive.h"
#include "model/Backups.h"
#include "platform/os/OsFileSystem.h"

using winsupport::makeRecord;
using winsupport::readBytes;
using winsupport::TempFolder;
using winsupport::writeBytes;

namespace {

// Each count gives a file of another length, so the tests can tell by its bytes which state of the
// archive a copy holds.
std::string records(int n) {
  RecordTable t;
  for (int i = 0; i < n; ++i) t.push_back(makeRecord(("NOME " + std::to_string(i)).c_str()));
  return archive::serialize(t);
}

std::string fileBytes(const std::string& path) {
  std::string d;
  readBytes(path, d);
  return d;
}

// The time is fixed and only the day varies, so the names of the copies can be foretold. Neither
// Copie nor nuove exists at first: keepCopies has to make both levels.
backups::Plan planAt(const TempFolder& f, backups::Cause cause, int day) {
  backups::Plan p;
  p.enabled = true;
  p.folder = f.file("Copie\\nuove\\");
  p.now = backups::LocalTime{2026, 12, day, 9, 30, 0};
  p.cause = cause;
  return p;
}

}  // namespace

TEST_CASE(copiesFolderMadeListedAndKept) {
  TempFolder f;
  OsFileSystem fs;
  const std::string archive = f.file("Rubrica.dat");
  writeBytes(archive, records(3));
  // Sixteen days: the folders are made on the first, the two oldest go.
  for (int day = 1; day <= 16; ++day) {
    // keepCopies is given the archive's state as it stands, so the stat comes before it each day.
    FileStat old;
    REQUIRE(!fs.stat(archive, old));
    REQUIRE(!backups::keepCopies(fs, archive, old, planAt(f, backups::Cause::Giorno, day)));
  }
  std::vector<std::string> names;
  REQUIRE(!fs.listFolder(f.file("Copie\\nuove"), names));
  // Sorting makes the check independent of the order the folder is listed in; with year, month and
  // day in the name, it also puts the oldest first.
  std::sort(names.begin(), names.end());
  // Of sixteen copies fourteen stay: days 1 and 2 are gone and day 3 is the oldest.
  CHECK_EQ(names.size(), std::size_t(14));
  CHECK_EQ(names.front(), std::string("Rubrica-2026-12-03.dat"));
  const auto listed = backups::list(fs, f.file("Copie\\nuove\\"), archive);
  REQUIRE(listed.ok());
  // backups::list gives the newest copy first.
  CHECK_EQ(listed->front().name, std::string("Rubrica-2026-12-16.dat"));
  CHECK_EQ(listed->front().records, std::uint64_t(3));
  CHECK_EQ(fileBytes(f.file("Copie\\nuove\\Rubrica-2026-12-16.dat")), records(3));
}

TEST_CASE(restoreByteForByte) {
  TempFolder f;
  OsFileSystem fs;
  const std::string archive = f.file("Rubrica.dat");
  // Four bytes after the last record are too few to count as one, yet the copy and the restore
  // must carry them along.
  const std::string kept = records(2) + "tail";
  writeBytes(archive, kept);
  FileStat old;
  REQUIRE(!fs.stat(archive, old));
  REQUIRE(!backups::keepCopies(fs, archive, old, planAt(f, backups::Cause::Giorno, 20)));
  writeBytes(archive, records(5));
  shared::Fingerprint known;
  const auto w =
      backups::restore(fs, archive, "Rubrica-2026-12-20.dat", planAt(f, backups::Cause::Ripristino, 21), known);
  CHECK(w.kind == shared::WriteOutcome::Kind::Done);
  CHECK_EQ(fileBytes(archive), kept);
  // Before it is overwritten, the archive is itself copied, under a name with the time and the
  // cause, so a restore can be undone.
  CHECK_EQ(fileBytes(f.file("Copie\\nuove\\Rubrica-2026-12-21-093000-ripristino.dat")), records(5));
}
