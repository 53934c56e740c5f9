// The record format, the codec, the search lines and the safe targets, as the
// Windows build computes them.
#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Ansi.h"
#include "model/Record.h"
#include "model/SafeTarget.h"
#include "model/Search.h"

using winsupport::makeRecord;

// Each offset must equal the sum of the widths before it, so a gap or an overlap between two
// fields fails at the field where it starts. The widths add up to 25 + 25 + 5 + 15 + 2 + 12 + 12 +
// 1 + 1 + 30 + 35 = 163.
TEST_CASE(fieldsAddUpTo163Bytes) {
  std::size_t next = 0;
  // Keep this list in storage order. A swapped or left-out field breaks the running sum even when
  // the record itself is right.
  const Field all[] = {RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap, RecordRubrica::Citta,
                       RecordRubrica::Prov,       RecordRubrica::Telefono,  RecordRubrica::Fax, RecordRubrica::Chiamata,
                       RecordRubrica::Tipo,       RecordRubrica::EMail,     RecordRubrica::Web};
  for (const Field& f : all) {
    CHECK_EQ(f.offset, next);
    next += f.width;
  }
  CHECK_EQ(next, RecordRubrica::Size);
  // The literal 163 holds the size in place: widths and Size changed together would still pass the
  // check above, but not this one.
  CHECK_EQ(sizeof(RecordRubrica().bytes), std::size_t{163});
}

TEST_CASE(writtenFieldIsCutOrBlankFilled) {
  struct {
    const char* label;
    std::string text;
    std::string stored;
  } rows[] = {
      {"30 characters keep the first 25", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"3 characters and 22 blanks", "ABC", "ABC" + std::string(22, ' ')},
      {"empty text: all blanks", "", std::string(25, ' ')},
      {"1252 bytes stay single bytes", "CITT\xC0 DELL'ACQUA", "CITT\xC0 DELL'ACQUA" + std::string(9, ' ')},
  };
  for (const auto& r : rows) {
    ROW(r.label);
    // A new record holds zero bytes, so even one blank written past the 25 bytes of Nominativo
    // shows up in Indirizzo.
    RecordRubrica rec;
    rec.set(RecordRubrica::Nominativo, r.text);
    // raw gives all 25 bytes with their padding; text would trim the blanks that this test is
    // about.
    CHECK_EQ(rec.raw(RecordRubrica::Nominativo), r.stored);
    // The neighbour is never touched.
    CHECK_EQ(rec.raw(RecordRubrica::Indirizzo), std::string(25, '\0'));
  }
}

TEST_CASE(readFieldIsTrimmedAndEndsAtZeroByte) {
  struct {
    const char* label;
    // The length matters: a longer string would spill into Indirizzo when it is copied in.
    std::string raw;  // 25 bytes
    std::string text;
  } rows[] = {
      {"blanks around", "  ROSSI MARIO" + std::string(12, ' '), "ROSSI MARIO"},
      {"never written", std::string(25, '\0'), ""},
      {"zero byte ends the text", "ROSSI" + std::string(1, '\0') + "XYZ" + std::string(16, ' '), "ROSSI"},
      {"tabs are no blanks", "\tROSSI\t" + std::string(18, ' '), "\tROSSI\t"},
  };
  for (const auto& r : rows) {
    ROW(r.label);
    RecordRubrica rec;
    // The bytes go in directly because set would fill the field with blanks, and a field that was
    // never written could not be shown.
    std::copy(r.raw.begin(), r.raw.end(), rec.bytes.begin());
    CHECK_EQ(rec.text(RecordRubrica::Nominativo), r.text);
  }
}

// Only the capitals 'T' and 'F' count. Any other byte here, small letters, blanks and zero
// included, reads as "no".
TEST_CASE(codesAsRead) {
  struct {
    char chiamata;
    char tipo;
    bool telephone;
    bool supplier;
  } rows[] = {{'T', 'F', true, true},
              {'F', 'C', false, false},
              {'t', 'f', false, false},
              {' ', ' ', false, false},
              {'\0', '\0', false, false}};
  for (const auto& r : rows) {
    // Built as std::string from single characters, so the zero codes of the last row stay in the
    // label instead of ending it.
    ROW(std::string("codes ") + minitest::quoted(std::string(1, r.chiamata) + r.tipo));
    RecordRubrica rec;
    rec.bytes[RecordRubrica::Chiamata.offset] = r.chiamata;
    rec.bytes[RecordRubrica::Tipo.offset] = r.tipo;
    CHECK_EQ(rec.dialsTelephone(), r.telephone);
    CHECK_EQ(rec.isSupplier(), r.supplier);
  }
}

TEST_CASE(codecRoundTripAndUpperCase) {
  std::string all;
  // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const auto again = ansi::encode(ansi::decode(all));
  REQUIRE(again.has_value());
  CHECK_EQ(*again, all);
  CHECK_EQ(ansi::decode("\xE0\x80"), std::string("\xC3\xA0\xE2\x82\xAC"));  // à €
  CHECK(!ansi::encode("\xE2\x82\xB9").has_value());                         // ₹ has no 1252 byte
  // Capitals are not simply 0x20 lower: E0 becomes C0, but FF becomes 9F and 9A becomes 8A.
  CHECK_EQ(ansi::upperAll("citt\xE0 \xFF \x9A 1-"), std::string("CITT\xC0 \x9F \x8A 1-"));
}

TEST_CASE(searchLinesAndMatches) {
  RecordTable t{makeRecord("ROSSI MARIO", "VIA ROMA 1"), makeRecord("ROSSINI", "  PIAZZA DANTE  "),
                makeRecord("BIANCHI")};
  // Hits are record numbers counted from 1, so hit 1 is t[0]. ROSSINI is found too, since the text
  // need not fill the name.
  const Result<std::vector<int>> h = search::find(t, "ROSSI");
  REQUIRE(h.ok());
  REQUIRE(*h == (std::vector<int>{1, 2}));
  CHECK_EQ(*search::resultLine(1, t[0]), std::string("0001 ROSSI MARIO VIA ROMA 1"));
  const std::string line2 = *search::resultLine(2, t[1]);
  CHECK_EQ(line2, std::string("0002 ROSSINI PIAZZA DANTE"));
  CHECK_EQ(search::positionOf(line2), 2);
  // Comparison is exact: no case folding.
  CHECK(search::find(t, "rossi")->empty());

  // An empty table is error 9, while a filled table without a match gives an empty list, as above.
  const Result<std::vector<int>> none = search::find(RecordTable{}, "ROSSI");
  REQUIRE(!none.ok());
  CHECK_EQ(none.error().number, 9);

  CHECK_EQ(search::resultLine(0, t[0]).error().number, 5);
  CHECK_EQ(*search::resultLine(9999, t[2]), std::string("9999 BIANCHI VIA ROMA 1"));
  // Four digits are a minimum width, not a limit: 10000 takes five, so positionOf cannot rely on a
  // fixed four characters.
  CHECK_EQ(*search::resultLine(10000, t[2]), std::string("10000 BIANCHI VIA ROMA 1"));
  CHECK_EQ(search::positionOf("10000 BIANCHI"), 10000);
}

TEST_CASE(safeTargetsOnly) {
  struct {
    const char* target;
    const char* opened;  // nullptr: refused
  } rows[] = {
      {"mailto:rossi@example.org", "mailto:rossi@example.org"},
      {"mailto:info@attachsrl.it", "mailto:info@attachsrl.it"},
      {"mailto:a@b.it?%61ttach=C:\\boot.ini", nullptr},
      {"mailto:a@b.it?subject=x&ATTACHMENT=C:\\boot.ini", nullptr},
      {"   mailto:rossi@example.org", "mailto:rossi@example.org"},
      {"   https://www.example.org", "https://www.example.org"},
      {"www.example.org", "http://www.example.org"},
      {"https://www.example.org/a?b=1", "https://www.example.org/a?b=1"},
      {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
      {"example.org:8080/x", "http://example.org:8080/x"},
      {"C:\\Windows\\System32\\calc.exe", nullptr},
      {"C:/Windows/System32/calc.exe", nullptr},
      {"\\\\server\\share\\run.bat", nullptr},
      {"..\\run.bat", nullptr},
      {"calc.exe\\x", nullptr},
      {"file:///C:/Windows/System32/calc.exe", nullptr},
      {"javascript:alert(1)", nullptr},
      {"shell:startup", nullptr},
      {"", nullptr},
      {"     ", nullptr},
  };
  for (const auto& r : rows) {
    ROW(r.target);
    const auto got = safeTarget(r.target);
    if (r.opened) {
      // The && keeps *got from being read when nothing was returned.
      CHECK(got.has_value()) && CHECK_EQ(*got, std::string(r.opened));
    } else {
      CHECK(!got.has_value());
    }
  }
}
