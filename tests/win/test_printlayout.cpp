// The printed list's order, filter, letterhead and pages, as the Windows
// build computes them.
#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Collation.h"
#include "model/PrintLayout.h"

using winsupport::makeRecord;

// Case and accents decide only between names otherwise equal: CAFE, CAF\xC8, CAFFE. \xC6 sorts as
// AE, between ADA and \xC0LVARO, and \xDF as ss, before STRAT. A blank comes before letters, so DE
// LUCA precedes DEANGELIS. Two literals are split because a \x escape would swallow the B or E
// after it as hex digits.
TEST_CASE(italianOrderOfNames) {
  // 1252 bytes: \xC0 À, \xC8 È, \xE0 à, \xC6 Æ, \xDF ß.
  const char* const sorted[] = {"&CO",
                                "3M",
                                "ABATE",
                                "ADA",
                                "\xC6"
                                "BLE",
                                "\xC0LVARO",
                                "bianchi",
                                "CAFE",
                                "CAF\xC8",
                                "CAFFE",
                                "citt\xE0",
                                "CITTADINI",
                                "D'ANGELO",
                                "DANGELO",
                                "DE LUCA",
                                "DEANGELIS",
                                "rossi",
                                "ROSSI",
                                "ROSSI MARIO",
                                "STRA\xDF"
                                "E",
                                "STRAT"};
  // Neighbours are compared both ways, so two names that the order takes for equal fail as well.
  for (std::size_t i = 0; i + 1 < sizeof sorted / sizeof *sorted; ++i) {
    minitest::Row row(std::string(sorted[i]) + " < " + sorted[i + 1]);
    CHECK(collation::less(sorted[i], sorted[i + 1]));
    CHECK(!collation::less(sorted[i + 1], sorted[i]));
  }
}

TEST_CASE(filterKeepsArchiveOrderForEqualNames) {
  const RecordTable t = {makeRecord("ROSSI", "", 'T', 'C'), makeRecord("\xC0LVARO", "", 'T', 'F'),
                         makeRecord("ROSSI", "", 'T', 'F'), makeRecord("ABATE", "", 'T', 'C')};
  // The result holds positions in the table, not records: ABATE is 3, \xC0LVARO is 1, and the two
  // ROSSI stay as 0 and then 2.
  const auto all = printlayout::selectRecords(t, printlayout::Filter::All);
  CHECK_EQ(all.size(), std::size_t{4});
  CHECK_EQ(all[0], std::size_t{3});
  CHECK_EQ(all[1], std::size_t{1});
  CHECK_EQ(all[2], std::size_t{0});
  CHECK_EQ(all[3], std::size_t{2});
  CHECK_EQ(printlayout::selectRecords(t, printlayout::Filter::Suppliers).size(), std::size_t{2});
}

TEST_CASE(letterheadAndAlignment) {
  // Lines that are "0" or empty are left out, and postcode, town and province share one line, so
  // three lines remain. The "2" gives the alignment to the right.
  settings::Lines l = {"DITTA", "0", "", "73100", "Lecce", "LE", "0832 1", "0", "2", "0", "0"};
  const auto h = printlayout::letterhead(l);
  CHECK(h.align == printlayout::Align::Right);
  CHECK_EQ(h.lines.size(), std::size_t{3});
  CHECK_EQ(h.lines[1].text, std::string("73100 Lecce (LE)"));
  CHECK_EQ(h.lines[2].text, std::string("Tel. 0832 1"));
  CHECK(printlayout::alignmentOf("1") == printlayout::Align::Centre);
  // A value outside the known ones falls back to the left.
  CHECK(printlayout::alignmentOf("9") == printlayout::Align::Left);
}

TEST_CASE(pagesNeverSplitARow) {
  // 39 / 13 = 3 rows fit on a page, so 7 rows make pages of 3, 3 and 1, the last starting at row 6
  // counted from 0.
  const auto p = printlayout::paginate(7, 39, 13);
  CHECK_EQ(p.pages.size(), std::size_t{3});
  CHECK_EQ(p.pages[2].first, std::size_t{6});
  CHECK_EQ(p.pages[2].count, std::size_t{1});
  // A row of 13 cannot fit a height of 5, which is reported as an error.
  CHECK(printlayout::paginate(1, 5, 13).error.has_value());
}
