// The sync's files on Windows paths: the settings beside the archives, the
// state written in one step, and a whole run against an address book in
// memory that fails halfway and then resumes.
#include "../FakeContactStore.h"
#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/SyncRun.h"
#include "model/SyncSettings.h"
#include "platform/os/OsFileSystem.h"

using winsupport::TempFolder;
using winsupport::writeBytes;

namespace {

RecordRubrica record(const std::string& name, const std::string& phone) {
  RecordRubrica r;
  // Blanking has to come first: after the calls below, it would wipe whichever of their fields
  // TextFields lists.
  for (const Field& f : RecordRubrica::TextFields) r.set(f, "");
  r.set(RecordRubrica::Nominativo, name);
  r.set(RecordRubrica::Telefono, phone);
  r.set(RecordRubrica::Chiamata, "T");
  r.set(RecordRubrica::Tipo, "F");
  return r;
}

// Shared by the whole file and raised before use, so the ids run w1, w2, and so on without
// repeating between runs.
int serial = 0;
std::string uid() { return "urn:uuid:w" + std::to_string(++serial); }

}  // namespace

TEST_CASE(settingsFileRoundTripOnWindows) {
  TempFolder dir;
  OsFileSystem fs;
  syncsettings::Accounts a;
  // Only slot 2 is filled, so the checks below also show that an account comes back in its own
  // slot.
  a[2] = SyncAccount{"https://dav.example.com/", "mario", true, "/mario/ab/", {"ab12"}, ""};
  const std::string path = dir.path() + syncsettings::FileName;
  REQUIRE(!syncsettings::save(fs, path, a));
  const auto back = syncsettings::load(fs, path);
  REQUIRE(back.ok());
  CHECK_EQ((*back)[2].addressBook, std::string("/mario/ab/"));
  CHECK_EQ((*back)[2].fingerprints.size(), std::size_t(1));
}

TEST_CASE(anInterruptedRunResumesOnWindows) {
  TempFolder dir;
  OsFileSystem fs;
  FakeContactStore server;
  const std::string archive = dir.path() + "Rubrica.dat";
  const std::string bytes = archive::serialize({record("A", "1"), record("B", "2"), record("C", "3")});
  writeBytes(archive, bytes);
  // Both runs use the same options, and with them the same state file beside the archive; that is
  // how the second one can carry on.
  syncrun::Options o{archive, syncstate::pathFor(archive), "/ab/", {}, nullptr, nullptr, uid, nullptr, nullptr};
  // The first run ends in an error with two of the three cards stored.
  server.failAtWrite = 2;
  CHECK(syncrun::run(server, fs, o).error.has_value());
  CHECK_EQ(server.cards.size(), std::size_t(2));
  server.failAtWrite = -1;
  const auto r = syncrun::run(server, fs, o);
  CHECK(!r.error.has_value());
  // 3 - 2 = 1: cards that already arrived are not sent again.
  CHECK_EQ(r.sent, 1);
  CHECK_EQ(server.cards.size(), std::size_t(3));
  std::string after;
  REQUIRE(!fs.readAll(archive, after));
  // Neither the failed run nor the resumed one may change a byte of the archive.
  CHECK_EQ(after, bytes);
}
