// vCard and CSV export and import as the Windows build computes them, through
// the Windows file back-end: the same bytes out, the same records back.
#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/Exchange.h"
#include "platform/os/OsFileSystem.h"

namespace {

RecordTable table() {
  RecordTable t;
  RecordRubrica a = winsupport::makeRecord("ROSSI, MARIO", "VIA ROMA; 1");
  a.set(RecordRubrica::Citta, "CITT\xC0");
  a.set(RecordRubrica::Telefono, "0832 1");
  a.set(RecordRubrica::Fax, "+39 333");
  a.set(RecordRubrica::EMail, "a\\b@example.org");
  a.set(RecordRubrica::Chiamata, "F");
  t.push_back(a);
  // 25 euro signs: three octets each in UTF-8, a fold between two of them.
  t.push_back(winsupport::makeRecord(std::string(25, '\x80'), "\"QUOTED\""));
  return t;
}

}  // namespace

TEST_CASE(roundTripThroughWindowsFiles) {
  winsupport::TempFolder folder("rubrica-exchange");
  OsFileSystem fs;
  const RecordTable original = table();
  for (const exchange::Format f : {exchange::Format::VCard, exchange::Format::Csv}) {
    ROW(f == exchange::Format::VCard ? "vCard" : "CSV");
    const std::string path = folder.file(f == exchange::Format::VCard ? "contatti.vcf" : "contatti.csv");
    const std::string text = exchange::exportText(original, f);
    REQUIRE(!fs.replace(path, text));
    std::string back;
    REQUIRE(!fs.readAll(path, back));
    CHECK_EQ(back, text);  // no line-end translation on the way
    contact::ImportPlan plan;
    const exchange::Planned p = exchange::planFromFile(RecordTable(), back, exchange::formatToRead(path, back), plan);
    REQUIRE(!p.damaged);
    CHECK_EQ(plan.records.size(), original.size());
    for (std::size_t i = 0; i < original.size() && i < plan.records.size(); ++i) CHECK(plan.records[i] == original[i]);
    const std::string archive = folder.file("Rubrica.dat");
    RecordTable t;
    shared::Fingerprint known;
    REQUIRE(exchange::appendAndSave(fs, archive, known, t, plan).kind == shared::WriteOutcome::Kind::Done);
    std::string bytes;
    REQUIRE(winsupport::readBytes(archive, bytes));
    CHECK_EQ(bytes, archive::serialize(original));
  }
}

TEST_CASE(euroFoldsBetweenCharacters) {
  const std::string card =
      exchange::exportText({winsupport::makeRecord(std::string(25, '\x80'))}, exchange::Format::VCard);
  // "FN:" and 24 euro signs fill 75 octets; the 25th goes on the next line.
  std::string euros;
  for (int i = 0; i < 24; ++i) euros += "\xE2\x82\xAC";
  CHECK(card.find("FN:" + euros + "\r\n \xE2\x82\xAC\r\n") != std::string::npos);
  std::size_t start = 0;
  while (start < card.size()) {
    const std::size_t end = card.find("\r\n", start);
    REQUIRE(end != std::string::npos);
    CHECK(end - start <= 75);
    // A continuation never starts inside a character.
    if (card[start] == ' ' && end > start + 1) CHECK((static_cast<unsigned char>(card[start + 1]) & 0xC0) != 0x80);
    start = end + 2;
  }
}
