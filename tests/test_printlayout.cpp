// The printed list as data: the order of names, the filter, the letterhead,
// the pages and the cut of long texts.
#include <QtTest>

#include "TestSupport.h"
#include "model/Ansi.h"
#include "model/Collation.h"
#include "model/PrintLayout.h"

using printlayout::Align;
using printlayout::Filter;
using printlayout::Style;

// Filter and Align travel through QtTest's columns, which hold them in a QVariant; that needs
// these declarations, and Qt wants them outside any namespace.
Q_DECLARE_METATYPE(printlayout::Filter)
Q_DECLARE_METATYPE(printlayout::Align)

namespace {

// Turns the UTF-8 of this source into the single-byte text the model works on. The result is
// dereferenced at once, so only text that ansi::encode can represent may be passed.
std::string b(const char* utf8) { return *ansi::encode(utf8); }

// A record where only name and kind matter; address and telephone are left empty.
RecordRubrica record(const char* utf8Name, char tipo) { return makeRecord(b(utf8Name), "", "", 'T', tipo); }

// "Title|Subtitle|Normal" per line: "T:text" "S:text" "N:text", joined by '|'.
QString describe(const printlayout::Letterhead& h) {
  // Makes the letterhead one string, so that a failed row shows all lines at once with their
  // styles. No lines give an empty string, which is what the row without letterhead expects.
  QStringList out;
  for (const auto& l : h.lines) {
    const char* s = l.style == Style::Title ? "T:" : l.style == Style::Subtitle ? "S:" : "N:";
    out << QString::fromLatin1(s) + QString::fromStdString(ansi::decode(l.text));
  }
  return out.join(QLatin1Char('|'));
}

// Builds the settings from the first few lines only. The others keep "0", which the letterhead
// reads as not filled in: {"DITTA"} becomes "DITTA" followed by ten "0". Entries after the
// eleventh are dropped.
settings::Lines lines(const QStringList& l) {
  settings::Lines out;
  out.fill("0");
  for (int i = 0; i < l.size() && i < 11; ++i) out[static_cast<std::size_t>(i)] = b(l[i].toUtf8().constData());
  return out;
}

}  // namespace

// Checks the layout without a window, a printer or a font: the functions take records, settings
// and numbers and return positions, lines, page ranges or cut texts. Where a width is needed, the
// test passes its own measure. A function ending in _data supplies the rows, and the one with the
// same name runs once for each.
class TestPrintLayout : public QObject {
  Q_OBJECT
 private slots:
  // Each row is a pair that must come out strictly in this order. Several would fail if bytes were
  // compared: È has a higher code than F, and the lower case b a higher one than C.
  void nameOrder_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("accent set aside at first") << "ABATE" << QString::fromUtf8("ÀLVARO");
    QTest::newRow("plain letter before accented") << "CAFE" << QString::fromUtf8("CAFÈ");
    // È counts as E at first, and E comes before F. The accent has no say, since the letters
    // already differ.
    QTest::newRow("accented before the next letter") << QString::fromUtf8("CAFÈ") << "CAFFE";
    QTest::newRow("acute before grave") << QString::fromUtf8("PERCHÉ") << QString::fromUtf8("PERCHÈ");
    QTest::newRow("case set aside: b before C") << "bianchi"
                                                << "CARLO";
    // All letters are equal here, so the case decides, as the last resort.
    QTest::newRow("same letters: lower case first") << "rossi"
                                                    << "ROSSI";
    QTest::newRow("accented lower case beside upper") << QString::fromUtf8("città") << "CITTADINI";
    QTest::newRow("blank before letters") << "DE LUCA"
                                          << "DEANGELIS";
    // Without its apostrophe the name reads DANGELO, and A against E in second place decides.
    QTest::newRow("apostrophe set aside") << "D'ANGELO"
                                          << "DE LUCA";
    // The letters are the same once the apostrophe is set aside; only then does it count, and the
    // name that has it comes first.
    QTest::newRow("apostrophe only decides last") << "D'ANGELO"
                                                  << "DANGELO";
    QTest::newRow("shorter first") << "ROSSI"
                                   << "ROSSI MARIO";
    QTest::newRow("symbols before digits") << "&CO"
                                           << "1 SRL";
    QTest::newRow("digits before letters") << "3M"
                                           << "ACME";
    // Æ is read as the two letters A and E: AEBLE follows ADA because E follows D, and precedes AF
    // because E precedes F.
    QTest::newRow("ae spelt out, after ad") << "ADA" << QString::fromUtf8("ÆBLE");
    QTest::newRow("ae spelt out, before af") << QString::fromUtf8("ÆBLE") << "AF";
    // ß is read as SS, so STRASSE and STRAT differ at the fifth letter, S before T.
    QTest::newRow("sharp s as ss") << QString::fromUtf8("STRAßE") << "STRAT";
    QTest::newRow("s caron beside s") << QString::fromUtf8("ŠA") << "SB";
    QTest::newRow("y diaeresis beside y") << QString::fromUtf8("ÿA") << "YB";
    QTest::newRow("y diaeresis before z") << QString::fromUtf8("Ÿ") << "Z";
    QTest::newRow("n tilde beside n") << QString::fromUtf8("NUÑEZ") << "NUNO";
  }
  void nameOrder() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const std::string a = b(before.toUtf8().constData()), c = b(after.toUtf8().constData());
    // Both directions are asked: a comparison that says yes both ways, or no both ways, is no
    // strict order, and sorting with it would go wrong.
    QVERIFY(collation::less(a, c));
    QVERIFY(!collation::less(c, a));
  }

  // The positions point into the archive, not into the result: 5 first means that the record at
  // index 5, ABATE, is printed first.
  void selectRecords_data() {
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QList<int>>("positions");
    // The table below: 0 ROSSI (C), 1 ÀLVARO (F), 2 bianchi (C), 3 ROSSI (F), 4 D'ANGELO (C), 5 ABATE (F).
    QTest::newRow("all, sorted; the two ROSSI in archive order") << Filter::All << QList<int>{5, 1, 2, 4, 0, 3};
    // The filter only leaves records out: 5, 1, 2, 4, 0, 3 without the suppliers 5, 1 and 3 is 2,
    // 4, 0.
    QTest::newRow("customers") << Filter::Customers << QList<int>{2, 4, 0};
    QTest::newRow("suppliers") << Filter::Suppliers << QList<int>{5, 1, 3};
  }
  void selectRecords() {
    QFETCH(Filter, filter);
    QFETCH(QList<int>, positions);
    const RecordTable t = {record("ROSSI", 'C'), record("ÀLVARO", 'F'),   record("bianchi", 'C'),
                           record("ROSSI", 'F'), record("D'ANGELO", 'C'), record("ABATE", 'F')};
    QList<int> got;
    // selectRecords returns places in the table and no copies, so a caller has to keep the table
    // unchanged while it uses them.
    for (const std::size_t p : printlayout::selectRecords(t, filter)) got << static_cast<int>(p);
    QCOMPARE(got, positions);
  }

  void kindOfRecordAsRead() {
    // Anything but "F" is a customer, zero bytes included.
    RecordRubrica zeros;
    // The lower case f is not the letter of a supplier, so this record counts as a customer
    // together with the one of zero bytes.
    RecordRubrica lower = record("A", 'f');
    const RecordTable t = {zeros, lower, record("B", 'F')};
    QCOMPARE(printlayout::selectRecords(t, Filter::Customers).size(), std::size_t(2));
    // The kind is the last cell. A zero byte is shown as "C", so what is printed agrees with what
    // the filter selected.
    QCOMPARE(printlayout::cells(zeros).back(), std::string("C"));
    QCOMPARE(printlayout::cells(t[2]).back(), std::string("F"));
  }

  void cellsShowGlyphsOnly() {
    // 0x01 and 0x81 have no glyph, and each must become one blank. A \x escape swallows every
    // hexadecimal digit after it, so the letter that follows must not be one of A to F; M and R
    // are fine.
    RecordRubrica r = makeRecord("ROSSI\x01MARIO", "VIA\x81ROMA", "0832", 'T', 'C');
    const auto c = printlayout::cells(r);
    // Cells and columns are matched by index, so a column added to one needs its counterpart in
    // the other.
    QCOMPARE(c.size(), printlayout::columns().size());
    QCOMPARE(c[0], std::string("ROSSI MARIO"));
    QCOMPARE(c[1], std::string("VIA ROMA"));
    QCOMPARE(c[5], std::string("0832"));
    // A record of the conversion: fax never written, zero bytes.
    QCOMPARE(printlayout::cells(RecordRubrica())[6], std::string());
  }

  // The place in the list decides the meaning: name, second line, street, postal code, town,
  // province, telephone, fax. Postal code, town and province share one printed line, telephone and
  // fax another.
  void letterhead_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("lines");
    QTest::newRow("default file: no letterhead") << QStringList() << QString();
    QTest::newRow("all lines")
        << QStringList{"DITTA SRL", "Ingrosso", "Via Roma 1", "73100", "Lecce", "LE", "0832 1", "0832 2"}
        << QString::fromUtf8("T:DITTA SRL|S:Ingrosso|N:Via Roma 1|N:73100 Lecce (LE)|N:Tel. 0832 1 - Fax 0832 2");
    // "  0 " is trimmed before it is compared, so it counts as not filled in. The joined lines
    // drop their separators with the missing parts: no brackets without a province, no " - "
    // without a telephone.
    QTest::newRow("zeros and blanks left out") << QStringList{"DITTA", "  0 ", "", "0", "Lecce", "0", "0", "0832 2"}
                                               << QString::fromUtf8("T:DITTA|N:Lecce|N:Fax 0832 2");
    // The style goes with the setting and not with the place on the page: the second line stays a
    // subtitle even when it is printed first.
    QTest::newRow("only the second line: still the large one")
        << QStringList{"0", QString::fromUtf8("Città & C."), "0", "0", "0", "0", "0", "0"}
        << QString::fromUtf8("S:Città & C.");
    QTest::newRow("postal code and province only") << QStringList{"0", "0", "0", "73100", "", "LE", "0832 1", ""}
                                                   << QString::fromUtf8("N:73100 (LE)|N:Tel. 0832 1");
    QTest::newRow("blanks around a line trimmed") << QStringList{"  DITTA  "} << QString::fromUtf8("T:DITTA");
  }
  void letterhead() {
    QFETCH(QStringList, settings);
    // QTEST fetches the column "lines" by itself. A QFETCH of it would declare a variable that
    // hides the helper lines() called here.
    QTEST(describe(printlayout::letterhead(lines(settings))), "lines");
  }

  void alignment_data() {
    QTest::addColumn<QString>("line9");
    QTest::addColumn<Align>("align");
    QTest::newRow("0 left") << "0" << Align::Left;
    QTest::newRow("1 centred") << "1" << Align::Centre;
    QTest::newRow("2 right") << "2" << Align::Right;
    QTest::newRow("blanks around 2") << " 2 " << Align::Right;
    // The number is rounded before it is compared with 0, 1 and 2: 1.5 gives 2 and so right, 0.6
    // gives 1 and so centred.
    QTest::newRow("1.5 rounds to even 2") << "1.5" << Align::Right;
    QTest::newRow("0.6 rounds to 1") << "0.6" << Align::Centre;
    // From here on the value is outside 0 to 2 or no number at all, and left is the fallback.
    QTest::newRow("3: left") << "3" << Align::Left;
    QTest::newRow("255: left") << "255" << Align::Left;
    QTest::newRow("256: left") << "256" << Align::Left;
    QTest::newRow("-1: left") << "-1" << Align::Left;
    QTest::newRow("no number: left") << "destra" << Align::Left;
    QTest::newRow("empty: left") << "" << Align::Left;
  }
  void alignment() {
    QFETCH(QString, line9);
    QTEST(printlayout::alignmentOf(line9.toStdString()), "align");
    // Eight entries fill the lines before it, so line9 lands at index 8. The second check sees to
    // it that letterhead() reads the alignment from that place.
    QStringList s(8, QStringLiteral("X"));
    s << line9;
    QTEST(printlayout::letterhead(lines(s)).align, "align");
  }

  void paginate_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("room");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<QString>("pages");  // rows on each page
    QTest::newRow("no rows, no pages") << 0 << 100.0 << 10.0 << "";
    QTest::newRow("exactly one page") << 10 << 100.0 << 10.0 << "10";
    QTest::newRow("one row more") << 11 << 100.0 << 10.0 << "10,1";
    // 39 / 13 gives 3 rows a page, and 7 rows make 3 + 3 + 1.
    QTest::newRow("a row never split: 3 fit in 39") << 7 << 39.0 << 13.0 << "3,3,1";
    // In floating point 0.3 / 0.1 comes out just under 3; rounded down without a tolerance it
    // would give 2 rows a page instead of 3.
    QTest::newRow("room of exactly 3 in floating point") << 6 << 0.3 << 0.1 << "3,3";
    QTest::newRow("one row a page") << 3 << 12.0 << 12.0 << "1,1,1";
    // The list of counts would be too long to write out, so it stays empty and only the number of
    // pages is checked.
    QTest::newRow("32767 rows") << 32767 << 560.0 << 10.0 << "";
  }
  void paginate() {
    QFETCH(int, rows);
    QFETCH(double, room);
    QFETCH(double, rowHeight);
    QFETCH(QString, pages);
    const auto p = printlayout::paginate(static_cast<std::size_t>(rows), room, rowHeight);
    QVERIFY(!p.error);
    // Every row once, in order, no page fuller than the room.
    std::size_t next = 0;
    QStringList counts;
    for (const auto& page : p.pages) {
      // The first row of each page must be the one after the last row of the page before, which
      // rules out gaps and repeats.
      QCOMPARE(page.first, next);
      QVERIFY(page.count > 0);
      // The small allowance is needed for the same row of 0.3 and 0.1: three times 0.1 comes out
      // slightly above 0.3.
      QVERIFY(static_cast<double>(page.count) * rowHeight <= room + 1e-6);
      next += page.count;
      counts << QString::number(page.count);
    }
    QCOMPARE(next, static_cast<std::size_t>(rows));
    // 560 / 10 gives 56 rows a page. 585 full pages hold 32760 rows, and the 7 left over need page
    // 586.
    if (rows == 32767)
      QCOMPARE(p.pages.size(), std::size_t(586));  // 56 a page
    else
      QCOMPARE(counts.join(QLatin1Char(',')), pages);
  }

  void paginateNoRoom_data() {
    QTest::addColumn<double>("room");
    QTest::addColumn<double>("rowHeight");
    QTest::newRow("room under one row") << 9.9 << 10.0;
    QTest::newRow("no room") << -5.0 << 10.0;
    // The height is the divisor when rows are counted per page, so zero has to be refused and not
    // computed with.
    QTest::newRow("row of no height") << 100.0 << 0.0;
  }
  void paginateNoRoom() {
    QFETCH(double, room);
    QFETCH(double, rowHeight);
    // Four rows are asked for, so the empty list of pages comes from the error and not from having
    // nothing to print.
    const auto p = printlayout::paginate(4, room, rowHeight);
    QVERIFY(p.error);
    QCOMPARE(p.error->number, 5);
    QVERIFY(p.pages.empty());
  }

  void pageLabel() { QCOMPARE(printlayout::pageLabel(1, 3), std::string("Pagina 1 di 3")); }

  void elide_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("shown");
    // One unit a character, three for W; the ellipsis is one.
    QTest::newRow("fits whole") << "ROSSI" << 5.0 << "ROSSI";
    QTest::newRow("one short") << "ROSSI" << 4.0 << QString::fromUtf8("ROS…");
    // Four characters and the ellipsis fill the 5 units, but the fourth is the blank after VIA. It
    // goes, and the result is one unit narrower than allowed.
    QTest::newRow("blank before the cut dropped") << "VIA ROMA" << 5.0 << QString::fromUtf8("VIA…");
    // Three W take 9 units; two and the ellipsis take 3 + 3 + 1 = 7, exactly the width, which
    // still counts as fitting.
    QTest::newRow("wide letters") << "WWW" << 7.0 << QString::fromUtf8("WW…");
    QTest::newRow("only the ellipsis") << "ROSSI" << 1.0 << QString::fromUtf8("…");
    QTest::newRow("not even the ellipsis") << "ROSSI" << 0.5 << "";
    QTest::newRow("empty stays empty") << "" << 0.0 << "";
    // Five letters and the ellipsis make 6. Measured as UTF-8, À would count twice and the cut
    // would fall one letter earlier.
    QTest::newRow("accented letters are one byte")
        << QString::fromUtf8("CITTÀ NUOVA") << 6.0 << QString::fromUtf8("CITTÀ…");
  }
  void elide() {
    QFETCH(QString, text);
    QFETCH(double, width);
    int calls = 0;
    // Stands in for the font. It counts every call, to show how many widths are asked for, since
    // measuring is the costly part with a real font.
    const printlayout::Measure measure = [&calls](const std::string& s) {
      ++calls;
      double w = 0;
      for (const char c : s) w += c == 'W' ? 3 : 1;
      return w;
    };
    const std::string shown = printlayout::elide(b(text.toUtf8().constData()), width, measure);
    QTEST(QString::fromStdString(ansi::decode(shown)), "shown");
    // This call is counted too, so the limit of 8 below leaves elide itself 7.
    QVERIFY(measure(shown) <= width);
    QVERIFY(calls <= 8);  // a halving search, not one try a character
  }

  void columnsFillTheWidth() {
    const auto w = printlayout::columnWidths(510);
    QCOMPARE(w.size(), printlayout::columns().size());
    double sum = 0;
    for (const double x : w) {
      QVERIFY(x > 10);
      sum += x;
    }
    // QCOMPARE allows doubles a tiny relative difference, so the rounding of the single widths
    // does no harm.
    QCOMPARE(sum, 510.0);
    QCOMPARE(QString::fromStdString(ansi::decode(printlayout::columns()[3].title)), QString::fromUtf8("Città"));
  }

  // The kind's column says what it holds, and its letters are spelt out.
  void kindColumnIsExplained() {
    QCOMPARE(printlayout::columns().back().title, std::string("Tipo"));
    // The letters explained here must be the ones cells() writes in the last column, and the title
    // the one that stands over it.
    QCOMPARE(printlayout::kindLegend(), std::string("Tipo: C = cliente, F = fornitore"));
  }
};

// The moc output is included below the class because the generated code needs its full definition.
QTEST_MAIN(TestPrintLayout)
#include "test_printlayout.moc"
