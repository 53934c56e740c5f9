// The settings file, the listing reader with its conversion rules and the
// modem command bytes, with the files on Windows paths.
#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Listing.h"
#include "model/Modem.h"
#include "model/Settings.h"
#include "platform/os/OsFileSystem.h"

using winsupport::TempFolder;
using winsupport::writeBytes;

TEST_CASE(defaultSettingsFileWrittenAndReadBack) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.path() + settings::FileName;
  CHECK(!fs.exists(path));
  // replace, readAll and readLines return an error or nothing, so "!" means success. This call
  // also shows that replace creates a file that was not there.
  CHECK(!fs.replace(path, settings::defaultFile()));
  CHECK(fs.exists(path));
  std::string bytes;
  REQUIRE(!fs.readAll(path, bytes));
  // Eleven lines of "0", the last one also closed by CR LF, which makes 33 bytes.
  CHECK_EQ(bytes, std::string("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
  settings::Lines lines;
  CHECK(!settings::readLines(bytes, lines));
  for (const std::string& l : lines) CHECK_EQ(l, std::string("0"));
}

TEST_CASE(settingsLinesRoundTrip) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.path() + settings::FileName;
  // The comma and the quotes in the second line are there on purpose: a reader that split fields
  // or stripped quotes would change it.
  const settings::Lines in{"DITTA ROSSI S.R.L.",
                           "Forniture, \"ufficio\"",
                           "VIA ROMA 1",
                           "73100",
                           "LECCE",
                           "LE",
                           "0832 123456",
                           "0832 654321",
                           "1",
                           "0",
                           settings::composeModem(true, true, 2, "m0")};
  // "T" stands for tone, 2 is the port digit, and the extra command "m0" is stored in capitals.
  // That is why decodeModem gives back "M0" further down.
  CHECK_EQ(in[10], std::string("TCOM2:  M0"));
  CHECK(!fs.replace(path, settings::fileBytes(settings::joinLines(in))));
  std::string bytes;
  REQUIRE(!fs.readAll(path, bytes));
  settings::Lines out;
  CHECK(!settings::readLines(bytes, out));
  CHECK(out == in);
  const settings::ModemSettings m = settings::decodeModem(out[10]);
  CHECK(m.enabled && m.tone);
  CHECK_EQ(m.port, 2);
  CHECK_EQ(m.extra, std::string("M0"));
}

TEST_CASE(settingsLineEndsAndShortFiles) {
  struct {
    const char* label;
    std::string bytes;
    std::optional<int> error;
    std::string line1;
    std::string line11;
  } rows[] = {
      {"CR alone ends a line", "A\rB\rC\rD\rE\rF\rG\rH\r1\r0\rPCOM1:    ", {}, "A", "PCOM1:    "},
      {"lone LF belongs to the line", "A\nB\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n1\r\n0\r\nX\r\n", {}, "A\nB", "X"},
      {"blank line 11 means no modem", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n1\r\n0\r\n   \r\n", {}, "A", "0"},
      {"ten lines: input past end", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n1\r\n0\r\n", 62, "A", "prima"},
      {"empty file", "", 62, "prima", "prima"},
  };
  for (const auto& r : rows) {
    ROW(r.label);
    settings::Lines lines;
    // The filler shows which lines the reader reached: with ten lines in the file, lines[0]
    // becomes "A" but lines[10] is still "prima". Lines read before the error are kept.
    lines.fill("prima");
    const auto e = settings::readLines(r.bytes, lines);
    // Whether there is an error is compared first, so an unexpected error or a missing one fails
    // here, and the next line can skip rows without a number to compare.
    CHECK_EQ(e.has_value(), r.error.has_value());
    if (e && r.error) CHECK_EQ(e->number, *r.error);
    CHECK_EQ(lines[0], r.line1);
    CHECK_EQ(lines[10], r.line11);
  }
}

TEST_CASE(listingReadFromWindowsPathAndConverted) {
  TempFolder dir;
  OsFileSystem fs;
  const std::string path = dir.file("ELENCO.TXT");
  // Each entry has four fields: name, address, town and telephone. In the first, "v.Roma 5" inside
  // the name becomes the address "VIA ROMA 5" and wins over "Piazza Dante 1". In the fourth, the
  // empty name is filled with the address and an asterisk.
  REQUIRE(writeBytes(path,
                     "Bianchi Luca v.Roma 5,Piazza Dante 1,Lecce,08-1 23\r\n"
                     "  \"Bianchi, Luca\",via Roma 5,Lecce,083 123 45\r\n"
                     "v.Roma 5,,Lecce,\r\n"
                     ",via Roma 5,Lecce,0-8-3\r\n"
                     "Xv.Roma,Piazza Dante 1,Lecce,083 - 12\r\n"));
  ListingTable righe;
  REQUIRE(!listing::read(fs, path, righe));
  // The loop below indexes expected by the same i, so a sixth entry would read past its end.
  REQUIRE(righe.size() == 5u);
  // Nome has a fixed width of 80: 13 characters and 67 blanks. The blanks before the opening quote
  // and the quotes themselves are gone, while the comma inside them stays.
  CHECK_EQ(std::string(righe[1].Nome), "Bianchi, Luca" + std::string(67, ' '));
  struct {
    const char* nominativo;
    const char* indirizzo;
    const char* telefono;
  } expected[] = {
      {"BIANCHI LUCA", "VIA ROMA 5", "081 23"},
      {"BIANCHI, LUCA", "VIA ROMA 5", "083 123 45"},
      {"NON INDICATO !!!", "N.D.", ""},
      {"VIA ROMA 5*", "VIA ROMA 5", "083"},
      {"", "VIA ROMA", "083  12"},
  };
  for (std::size_t i = 0; i < righe.size(); ++i) {
    ROW("entry " + std::to_string(i + 1));
    RecordRubrica r;
    // The listing has no postal code, so the caller supplies one for every entry.
    listing::convertEntry(righe[i], "73100", r);
    CHECK_EQ(r.text(RecordRubrica::Nominativo), std::string(expected[i].nominativo));
    CHECK_EQ(r.text(RecordRubrica::Indirizzo), std::string(expected[i].indirizzo));
    // Hyphens are removed but blanks stay: "08-1 23" gives "081 23", and "083 - 12" keeps both
    // blanks around the lost hyphen.
    CHECK_EQ(r.text(RecordRubrica::Telefono), std::string(expected[i].telefono));
    CHECK_EQ(r.raw(RecordRubrica::Cap), std::string("73100"));
    CHECK_EQ(r.raw(RecordRubrica::Citta), "LECCE" + std::string(10, ' '));
    // Prov, Chiamata and Tipo in one string: "LE", then "T" and "C", the same for every entry.
    CHECK_EQ(r.raw(RecordRubrica::Prov) + r.raw(RecordRubrica::Chiamata) + r.raw(RecordRubrica::Tipo),
             std::string("LETC"));
    // The conversion leaves these fields as zero bytes, not blanks. text would return "" for both,
    // so only raw can tell them apart.
    CHECK_EQ(r.raw(RecordRubrica::Fax) + r.raw(RecordRubrica::EMail) + r.raw(RecordRubrica::Web),
             std::string(12 + 30 + 35, '\0'));
  }

  // The second record stays unfilled but is still saved at full width: 2 x 163 = 326 bytes, with
  // no header or separator.
  RecordTable t(2);
  listing::convertEntry(righe[0], "73100", t[0]);
  const std::string out = dir.file("Rubrica.dat");
  CHECK(!listing::save(fs, out, t));
  std::string bytes;
  CHECK(winsupport::readBytes(out, bytes)) && CHECK_EQ(bytes.size(), std::size_t{2 * 163});
}

TEST_CASE(listingFailures) {
  TempFolder dir;
  OsFileSystem fs;
  ListingTable righe;
  auto e = listing::read(fs, dir.file("MANCA.TXT"), righe);
  CHECK(e.has_value()) && CHECK_EQ(e->number, 53);

  // The second line lacks its fourth field, so the file ends while one is still wanted: error 62.
  // The complete first entry stays in the table and the broken one is not added.
  REQUIRE(writeBytes(dir.file("CORTO.TXT"), "A,B,C,D\r\nE,F,G\r\n"));
  e = listing::read(fs, dir.file("CORTO.TXT"), righe);
  CHECK(e.has_value()) && CHECK_EQ(e->number, 62);
  CHECK_EQ(righe.size(), std::size_t{1});
}

// Blanks in a name are fine; a drive or a slash of either kind is not. ".." contains no slash, so
// looking for separators alone would let it through.
TEST_CASE(outputNamesStayInTheProgramFolder) {
  struct {
    const char* name;
    bool plain;
  } rows[] = {
      {"Rubrica.dat", true},     {"ELENCO NUOVO.DAT", true}, {"C:\\Rubrica.dat", false},   {"..\\Rubrica.dat", false},
      {"Archivi\\R.dat", false}, {"Archivi/R.dat", false},   {"\\\\server\\r.dat", false}, {"..", false}};
  for (const auto& r : rows) {
    ROW(r.name);
    CHECK_EQ(listing::isPlainFileName(r.name), r.plain);
  }
}

// The dial command is AT, the extra command, DT or DP, the number and ";", and hanging up is AT,
// the extra command and H0. An empty number still gives a complete "ATDP;".
TEST_CASE(modemCommandBytes) {
  struct {
    const char* config;
    const char* numero;
    const char* porta;
    std::string dial;
    std::string hangUp;
  } rows[] = {
      {"TCOM1:    ", "0123", "COM1:", "ATDT0123;\r\r\n", "ATH0\r\r\n"},
      {"TCOM2:  M0", "0123", "COM2:", "ATM0DT0123;\r\r\n", "ATM0H0\r\r\n"},
      {"PCOM4:    ", "", "COM4:", "ATDP;\r\r\n", "ATH0\r\r\n"},
  };
  for (const auto& r : rows) {
    ROW(r.config);
    // Declared per row, so a port left by the row before cannot hide a failed readConfig.
    modem::Settings s;
    modem::readConfig(r.config, s);
    CHECK_EQ(s.Porta, std::string(r.porta));
    CHECK_EQ(modem::dialCommand(s, r.numero), r.dial);
    CHECK_EQ(modem::hangUpCommand(s), r.hangUp);
  }
  // No port digit: the port of the previous call stays.
  modem::Settings s;
  modem::readConfig("TCOM3:    ", s);
  modem::readConfig("TCOMX:    ", s);
  CHECK_EQ(s.Porta, std::string("COM3:"));
}
