// The directory listing reader and the conversion of one entry, byte for byte.
#include <QtTest>

#include "TestSupport.h"
#include "model/Listing.h"

namespace {

using Fields = QList<QByteArray>;  // one entry's four values, as read (before cutting)

// Checks the way of a directory listing from text to archive records, comparing exact bytes.
// Listing text is parsed into a ListingTable of blank-filled entries, an entry is converted into a
// 163-byte RecordRubrica, and a table of such records is saved; reading from a file also recodes
// UTF-8 to 1252 on the way. Most tests are tables of rows working on strings in memory, while
// those for reading and saving use a TestFolder of their own. Failures come back as an error with
// a number, and an empty result means success.
QByteArray raw(const RecordRubrica& r, Field f) { return QByteArray::fromStdString(r.raw(f)); }
// Fills with blanks and also cuts: "Lecce" at width 14 gets nine blanks, and a value longer than
// the width loses its end. An empty value becomes blanks alone.
QByteArray blankFilled(const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); }

// The line must read as exactly one entry. Anything else stops the whole test program through
// qFatal, since QVERIFY returns without a value and cannot be used in a function that returns one.
RecordRubrica convertOne(const QByteArray& line, const std::string& cap = "73100") {
  ListingTable t;
  const auto e = listing::parse(line.toStdString(), t);
  if (e || t.size() != 1) qFatal("the line did not read as one entry: %s", line.constData());
  RecordRubrica r;
  listing::convertEntry(t[0], cap, r);
  return r;
}

// "Nome 0001,Via Roma 1,Lecce,0832-1" and so on, CR LF after each.
std::string listingOf(int n) {
  std::string s;
  // The first arg fills %1, padded with zeros to four digits, and the second fills both places of
  // %2: 3 gives "Nome 0003,Via Roma 3,Lecce,0832-3". With n at 0 the listing is empty.
  for (int i = 1; i <= n; ++i)
    s += QStringLiteral("Nome %1,Via Roma %2,Lecce,0832-%2\r\n").arg(i, 4, 10, QLatin1Char('0')).arg(i).toStdString();
  return s;
}

}  // namespace

class TestListing : public QObject {
  Q_OBJECT

 private slots:
  // The conversion rules: the name, the "v." street, the address, the city and the telephone.
  void mapping_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("nominativo");
    QTest::addColumn<QByteArray>("indirizzo");
    QTest::addColumn<QByteArray>("citta");
    QTest::addColumn<QByteArray>("telefono");
    // The name is split at "v.": what stands before it is the name, what follows becomes the
    // street after "VIA ", and the address column is ignored. The telephone loses its hyphens and
    // keeps its blanks.
    QTest::newRow("street after v. in the name")
        << QByteArray("Bianchi Luca v.Roma 5,Piazza Dante 1,Lecce,08-1 23") << QByteArray("BIANCHI LUCA")
        << QByteArray("VIA ROMA 5") << QByteArray("LECCE") << QByteArray("081 23");
    QTest::newRow("plain name and address")
        << QByteArray("Bianchi Luca,via Roma 5,Lecce,083 123 45") << QByteArray("BIANCHI LUCA")
        << QByteArray("VIA ROMA 5") << QByteArray("LECCE") << QByteArray("083 123 45");
    // With nothing before "v." a fixed text takes the place of the name, and the street after it
    // is not used; the empty address column gives N.D.
    QTest::newRow("name begins with v.") << QByteArray("v.Roma 5,,Lecce,") << QByteArray("NON INDICATO !!!")
                                         << QByteArray("N.D.") << QByteArray("LECCE") << QByteArray();
    // The star marks a name borrowed from the address; the address field itself gets none.
    QTest::newRow("no name: the address with a star")
        << QByteArray(",via Roma 5,Lecce,0-8-3") << QByteArray("VIA ROMA 5*") << QByteArray("VIA ROMA 5")
        << QByteArray("LECCE") << QByteArray("083");
    // The star is added to the address as read, which is empty, and not to the N.D. that is stored
    // for it.
    QTest::newRow("all empty") << QByteArray(",,,") << QByteArray("*") << QByteArray("N.D.") << QByteArray()
                               << QByteArray();
    QTest::newRow("upper-case V. is not a street")
        << QByteArray("Bianchi V.Roma,,Lecce,--") << QByteArray("BIANCHI V.ROMA") << QByteArray("N.D.")
        << QByteArray("LECCE") << QByteArray();
    // The character just before "v." is dropped along with it, normally a blank. In "Bianchi Luca
    // v.Roma" the "v." is at position 14 and 12 characters remain; at position 2 none remain, so
    // the X is lost. Removing the hyphen from "083 - 12" leaves two blanks side by side.
    QTest::newRow("v. at position 2") << QByteArray("Xv.Roma,Piazza Dante 1,Lecce,083 - 12") << QByteArray()
                                      << QByteArray("VIA ROMA") << QByteArray("LECCE") << QByteArray("083  12");
    // The 14 letters lose the N when read into 13 places and the M when converted to 12.
    QTest::newRow("v. at the end; telephone cut at 13 then 12")
        << QByteArray("Bianchi Luca v.,Piazza Dante 1,Lecce,ABCDEFGHIJKLMN") << QByteArray("BIANCHI LUCA")
        << QByteArray("VIA") << QByteArray("LECCE") << QByteArray("ABCDEFGHIJKL");
    QTest::newRow("quoted name keeps its comma")
        << QByteArray("\"Bianchi, Luca\",via Roma 5,Lecce,0832") << QByteArray("BIANCHI, LUCA")
        << QByteArray("VIA ROMA 5") << QByteArray("LECCE") << QByteArray("0832");
    QTest::newRow("long name keeps 25") << QByteArray("Bianchi Luca Alessandro Maria,Via Po,Lecce,1")
                                        << QByteArray("BIANCHI LUCA ALESSANDRO M") << QByteArray("VIA PO")
                                        << QByteArray("LECCE") << QByteArray("1");
    // Capitals follow the 1252 table: byte F2 becomes D2 and E0 becomes C0. Raising ASCII letters
    // alone would leave the accented ones small.
    QTest::newRow("accents by the 1252 rules")
        << QByteArray("Nicol\xf2 v.Libert\xe0,,Galatin\xe0,") << QByteArray("NICOL\xd2") << QByteArray("VIA LIBERT\xc0")
        << QByteArray("GALATIN\xc0") << QByteArray();
    // Quotes protect leading blanks, which an unquoted field would lose in the reader.
    QTest::newRow("quoted address keeps its leading blanks")
        << QByteArray("Rossi,\"  via Po\",Lecce,1") << QByteArray("ROSSI") << QByteArray("  VIA PO")
        << QByteArray("LECCE") << QByteArray("1");
    // The address has 26 characters, so the cut at 25 takes the final 3, and the star that would
    // follow it never fits.
    QTest::newRow("long address loses the star")
        << QByteArray(",Via Giuseppe Garibaldi 123,Lecce,1") << QByteArray("VIA GIUSEPPE GARIBALDI 12")
        << QByteArray("VIA GIUSEPPE GARIBALDI 12") << QByteArray("LECCE") << QByteArray("1");
    // "VIA " and the 22 characters of the street make 26, one too many, so the cut comes after the
    // prefix is added.
    QTest::newRow("long street after v. cut with its VIA")
        << QByteArray("Rossi v.Giuseppe Garibaldi 123,,Lecce,1") << QByteArray("ROSSI")
        << QByteArray("VIA GIUSEPPE GARIBALDI 12") << QByteArray("LECCE") << QByteArray("1");
  }
  void mapping() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, nominativo);
    QFETCH(QByteArray, indirizzo);
    QFETCH(QByteArray, citta);
    QFETCH(QByteArray, telefono);
    const RecordRubrica r = convertOne(line);
    QCOMPARE(raw(r, RecordRubrica::Nominativo), blankFilled(nominativo, 25));
    QCOMPARE(raw(r, RecordRubrica::Indirizzo), blankFilled(indirizzo, 25));
    QCOMPARE(raw(r, RecordRubrica::Citta), blankFilled(citta, 15));
    QCOMPARE(raw(r, RecordRubrica::Telefono), blankFilled(telefono, 12));
    // The postal code is the argument of the conversion, not part of the listing; the next three
    // values are the same whatever the line holds.
    QCOMPARE(raw(r, RecordRubrica::Cap), QByteArray("73100"));
    QCOMPARE(raw(r, RecordRubrica::Prov), QByteArray("LE"));
    QCOMPARE(raw(r, RecordRubrica::Chiamata), QByteArray("T"));
    QCOMPARE(raw(r, RecordRubrica::Tipo), QByteArray("C"));
    // Fields the listing has no value for hold zero bytes, unlike an empty city or telephone,
    // which holds blanks.
    QCOMPARE(raw(r, RecordRubrica::Fax), QByteArray(12, '\0'));
    QCOMPARE(raw(r, RecordRubrica::EMail), QByteArray(30, '\0'));
    QCOMPARE(raw(r, RecordRubrica::Web), QByteArray(35, '\0'));
  }

  void wholeRecordBytes() {
    const RecordRubrica r = convertOne("Bianchi Luca v.Roma 5,Piazza Dante 1,Lecce,08-1 23");
    // Fixes the order of the fields as well as their contents. The widths add up as
    // 25+25+5+15+2+12+12+2+65 = 163, the last 65 being the e-mail's 30 and the web address's 35.
    const QByteArray expected = blankFilled("BIANCHI LUCA", 25) + blankFilled("VIA ROMA 5", 25) + "73100" +
                                blankFilled("LECCE", 15) + "LE" + blankFilled("081 23", 12) + QByteArray(12, '\0') +
                                "TC" + QByteArray(65, '\0');
    QCOMPARE(expected.size(), 163);
    QCOMPARE(QByteArray(r.bytes.data(), 163), expected);
  }

  void postalCodeAsTyped_data() {
    QTest::addColumn<QByteArray>("cap");
    QTest::addColumn<QByteArray>("stored");
    // The code is only fitted to five places, never checked for digits, so an empty one gives five
    // blanks and a point stays.
    QTest::newRow("empty gives blanks") << QByteArray() << QByteArray("     ");
    QTest::newRow("short is filled") << QByteArray("731") << QByteArray("731  ");
    QTest::newRow("point kept") << QByteArray("73.10") << QByteArray("73.10");
  }
  void postalCodeAsTyped() {
    QFETCH(QByteArray, cap);
    QFETCH(QByteArray, stored);
    QCOMPARE(raw(convertOne("Rossi,Via Po,Lecce,1", cap.toStdString()), RecordRubrica::Cap), stored);
  }

  // The field syntax and what the reader does around it.
  void reader_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QList<Fields>>("entries");
    QTest::addColumn<int>("error");  // 0: read whole
    const Fields ab{"a", "b", "c", "d"};
    const Fields ef{"e", "f", "g", "h"};
    QTest::newRow("LF") << QByteArray("a,b,c,d\ne,f,g,h\n") << QList<Fields>{ab, ef} << 0;
    QTest::newRow("CR LF") << QByteArray("a,b,c,d\r\ne,f,g,h\r\n") << QList<Fields>{ab, ef} << 0;
    QTest::newRow("CR alone") << QByteArray("a,b,c,d\re,f,g,h\r") << QList<Fields>{ab, ef} << 0;
    QTest::newRow("no final line end") << QByteArray("a,b,c,d\r\ne,f,g,h") << QList<Fields>{ab, ef} << 0;
    QTest::newRow("blank lines between and after")
        << QByteArray("\r\n\r\na,b,c,d\r\n\r\n   \r\ne,f,g,h\r\n\r\n  \r\n") << QList<Fields>{ab, ef} << 0;
    // A line end separates fields just as a comma does, and each four fields in a row make an
    // entry, however they are spread over lines.
    QTest::newRow("fields counted, not lines")
        << QByteArray("a,b\r\nc,d\r\ne,f,g\r\nh\r\n") << QList<Fields>{ab, ef} << 0;
    QTest::newRow("blank line inside an entry is no field")
        << QByteArray("a,b\r\n\r\n  \r\nc,d\r\n") << QList<Fields>{ab} << 0;
    // The comma promises a field, so the line end after it closes an empty one. Otherwise "e"
    // would become the fourth field and shift everything that follows.
    QTest::newRow("comma before the line end is an empty field")
        << QByteArray("a,b,c,\r\ne,f,g,h") << QList<Fields>{{"a", "b", "c", ""}, ef} << 0;
    // Only blanks before a field are skipped; the tab before c and the one after d belong to their
    // fields.
    QTest::newRow("leading blanks skipped, tabs kept")
        << QByteArray("  a,   b,\tc,d\t\n") << QList<Fields>{{"a", "b", "\tc", "d\t"}} << 0;
    // A pair of quotes with nothing between them counts as an empty field, unlike a blank line.
    QTest::newRow("quoted: commas and line ends kept") << QByteArray("\"Rossi, Mario\",\"Via Po\r\n2\",\"\",d\r\n")
                                                       << QList<Fields>{{"Rossi, Mario", "Via Po\r\n2", "", "d"}} << 0;
    // After the closing quote the reader skips to the next comma or line end, so neither the junk
    // nor the trailing blank starts a field.
    QTest::newRow("text after the closing quote dropped")
        << QByteArray("\"Rossi\" junk,b,\"c\"x\r\n\"d\" \r\n") << QList<Fields>{{"Rossi", "b", "c", "d"}} << 0;
    // A quote opens a quoted field only at the field's start; further on it is an ordinary
    // character.
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("O\"Brien,b\"x\",c,d\n") << QList<Fields>{{"O\"Brien", "b\"x\"", "c", "d"}} << 0;
    QTest::newRow("empty fields") << QByteArray(",,,\r\n") << QList<Fields>{{"", "", "", ""}} << 0;
    QTest::newRow("telephone empty at the end") << QByteArray("a,b,c,") << QList<Fields>{{"a", "b", "c", ""}} << 0;
    QTest::newRow("empty listing") << QByteArray() << QList<Fields>{} << 0;
    // The 1A byte ends the data and is not taken as the first field of another entry.
    QTest::newRow("DOS end-of-file mark") << QByteArray("a,b,c,d\r\n\x1A") << QList<Fields>{ab} << 0;
    QTest::newRow("only blank lines") << QByteArray("\r\n  \r\n\n") << QList<Fields>{} << 0;
    // The data ends before the fourth field, so error 62 comes back and the unfinished entry is
    // not stored.
    QTest::newRow("three fields") << QByteArray("a,b,c\r\n") << QList<Fields>{} << 62;
    QTest::newRow("three fields and a blank line") << QByteArray("a,b,c\r\n\r\n") << QList<Fields>{} << 62;
    // Entries completed before the error stay in the table, so a caller must look at the error and
    // not just at the table's size.
    QTest::newRow("six fields keep the first entry") << QByteArray("a,b,c,d\r\ne,f\r\n") << QList<Fields>{ab} << 62;
    // The comma after d opens a fifth field, which begins a second entry that is never finished.
    QTest::newRow("comma after the last entry") << QByteArray("a,b,c,d,\r\n") << QList<Fields>{ab} << 62;
    QTest::newRow("text after the last entry") << QByteArray("a,b,c,d\r\nx") << QList<Fields>{ab} << 62;
    // The open quote takes in the rest of the data, commas included, as a single field, and three
    // are then missing.
    QTest::newRow("quote never closed") << QByteArray("a,b,c,d\r\n\"Rossi,b,c,d\r\n") << QList<Fields>{ab} << 62;
  }
  void reader() {
    QFETCH(QByteArray, listing);
    QFETCH(QList<Fields>, entries);
    QFETCH(int, error);
    // The table starts with an old entry to show that parse replaces the contents, even for an
    // empty listing or one that fails.
    ListingTable t{listing::makeEntry("old", "", "", "")};
    const auto e = listing::parse(listing.toStdString(), t);
    QCOMPARE(e ? e->number : 0, error);
    QCOMPARE(static_cast<int>(t.size()), static_cast<int>(entries.size()));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      const RecordElenco& r = t[static_cast<std::size_t>(i)];
      const Fields& f = entries[i];
      // Entries are stored at fixed widths of 80, 80, 14 and 13, filled with blanks.
      QCOMPARE(QByteArray::fromStdString(r.Nome), blankFilled(f[0], 80));
      QCOMPARE(QByteArray::fromStdString(r.Indirizzo), blankFilled(f[1], 80));
      QCOMPARE(QByteArray::fromStdString(r.Citta), blankFilled(f[2], 14));
      QCOMPARE(QByteArray::fromStdString(r.Telefono), blankFilled(f[3], 13));
    }
  }

  void fieldsCutToWidth() {
    ListingTable t;
    // All four fields are too long. The city keeps 14 characters and ends inside "Lecce"; the
    // telephone keeps 13, the last of them a blank.
    const QByteArray line = QByteArray(100, 'N') + "," + QByteArray(90, 'A') + ",Casarano di Lecce,0832 123 456 78";
    QVERIFY(!listing::parse(line.toStdString(), t));
    QCOMPARE(t.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(t[0].Nome), QByteArray(80, 'N'));
    QCOMPARE(QByteArray::fromStdString(t[0].Indirizzo), QByteArray(80, 'A'));
    QCOMPARE(QByteArray::fromStdString(t[0].Citta), QByteArray("Casarano di Le"));
    QCOMPARE(QByteArray::fromStdString(t[0].Telefono), QByteArray("0832 123 456 "));
  }

  // A field far longer than its width costs no more than its width.
  void hugeFieldCutWhileRead() {
    ListingTable t;
    // One overlong field is unquoted and the other quoted. The city must still be read as the
    // third field, so the part cut off is skipped and not taken for further fields.
    const std::string line = std::string(3'000'000, 'N') + ",\"" + std::string(1'000'000, 'A') + "\",Lecce,1\r\n";
    QVERIFY(!listing::parse(line, t));
    QCOMPARE(t.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(t[0].Nome), QByteArray(80, 'N'));
    QCOMPARE(QByteArray::fromStdString(t[0].Indirizzo), QByteArray(80, 'A'));
    QCOMPARE(QByteArray::fromStdString(t[0].Citta), blankFilled("Lecce", 14));
  }

  // UTF-8 is recognised by its byte order mark, or by being valid UTF-8 with
  // at least one character beyond ASCII; then it is stored in 1252.
  void utf8Listing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("stored");  // 1252
    QTest::addColumn<bool>("converted");
    QTest::newRow("accents") << QByteArray("Nicol\xc3\xb2 Carit\xc3\xa0,b,c,d")
                             << QByteArray("Nicol\xf2 Carit\xe0,b,c,d") << true;
    // These characters lie in the 80 to 9F range of 1252, where the byte differs from the Unicode
    // number: U+20AC becomes 80. They need a table, while an accent such as U+00F2 is simply F2.
    QTest::newRow("euro and curly quotes")
        << QByteArray("\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d") << QByteArray("\x80 \x93x\x94") << true;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // would become part of \xbf.
    QTest::newRow("byte order mark, plain ASCII") << QByteArray(
                                                         "\xef\xbb\xbf"
                                                         "a,b,c,d")
                                                  << QByteArray("a,b,c,d") << true;
    QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf") << QByteArray() << true;
    // One question mark for each character, not for each byte: sequences of two, three and four
    // bytes give three marks.
    QTest::newRow("not in 1252: Polish l, CJK, emoji")
        << QByteArray("\xc5\x82\xe6\x9d\xb1\xf0\x9f\x98\x80.") << QByteArray("???.") << true;
    // The mark has already settled that this is UTF-8, so a stray byte becomes a question mark and
    // the rest is still converted.
    QTest::newRow("byte order mark, a stray byte")
        << QByteArray("\xef\xbb\xbf\xe0 \xc3\xa8") << QByteArray("? \xe8") << true;
    QTest::newRow("ASCII alone is left") << QByteArray("a,b,c,d\r\n") << QByteArray("a,b,c,d\r\n") << false;
    QTest::newRow("1252 accents are left")
        << QByteArray("Nicol\xf2,Citt\xe0") << QByteArray("Nicol\xf2,Citt\xe0") << false;
    // A single invalid sequence decides for the whole text. The last E8 has no bytes to follow it,
    // so the valid pair at the start is left alone too.
    QTest::newRow("1252 that looks half like UTF-8 is left")
        << QByteArray("\xc3\xa8 e \xe8") << QByteArray("\xc3\xa8 e \xe8") << false;
    // C0 AF spells a slash in two bytes where one is enough, which UTF-8 forbids.
    QTest::newRow("overlong form is no UTF-8")
        << QByteArray("\xc0\xaf\xc3\xa8") << QByteArray("\xc0\xaf\xc3\xa8") << false;
    // ED A0 80 would be U+D800, half of a surrogate pair and no character of its own.
    QTest::newRow("surrogate is no UTF-8")
        << QByteArray("\xed\xa0\x80\xc3\xa8") << QByteArray("\xed\xa0\x80\xc3\xa8") << false;
    QTest::newRow("cut short at the end") << QByteArray("\xc3\xa8\xc3") << QByteArray("\xc3\xa8\xc3") << false;
  }
  void utf8Listing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, stored);
    QFETCH(bool, converted);
    std::string b = bytes.toStdString();
    // The conversion works on the string in place, and when it returns false the bytes must be
    // unchanged.
    QCOMPARE(listing::utf8ToAnsi(b), converted);
    QCOMPARE(QByteArray::fromStdString(b), stored);
  }

  void utf8ListingReadFromTheFile() {
    TestFolder tf;
    OsFileSystem fs;
    ListingTable t;
    writeBytes(tf.file("elenco.txt"), "\xef\xbb\xbf\"Nicol\xc3\xb2, Carit\xc3\xa0\",Via Libert\xc3\xa0,Galatina,1\r\n");
    QVERIFY(!listing::read(fs, tf.file("elenco.txt"), t));
    QCOMPARE(t.size(), std::size_t(1));
    // The 80 places count 1252 bytes, so recoding has to come before the fields are cut and
    // filled; done afterwards, each accent would leave the field a byte short.
    QCOMPARE(QByteArray::fromStdString(t[0].Nome), blankFilled("Nicol\xf2, Carit\xe0", 80));
    QCOMPARE(QByteArray::fromStdString(t[0].Indirizzo), blankFilled("Via Libert\xe0", 80));
  }

  void crLfAndLfReadTheSame() {
    const std::string lf = "\"Rossi, Mario\",Via Po 1,Lecce,0832-1\n\nBianchi v.Roma 2,,Nard\xf2,333\n";
    std::string crlf;
    // None of the line ends in the sample is inside quotes. There it would be part of the field,
    // and the two tables would differ.
    for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ListingTable a, b;
    QVERIFY(!listing::parse(lf, a));
    QVERIFY(!listing::parse(crlf, b));
    QCOMPARE(a.size(), std::size_t(2));
    QCOMPARE(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      QCOMPARE(b[i].Nome, a[i].Nome);
      QCOMPARE(b[i].Indirizzo, a[i].Indirizzo);
      QCOMPARE(b[i].Citta, a[i].Citta);
      QCOMPARE(b[i].Telefono, a[i].Telefono);
    }
  }

  void entryCountLimit() {
    ListingTable t;
    std::string s = listingOf(32767);
    QVERIFY(!listing::parse(s, t));
    QCOMPARE(t.size(), std::size_t(32767));
    // One entry beyond 32767, the largest signed 16-bit number, gives error 6, and the entries up
    // to the limit stay in the table.
    s += "Ultimo,Via Po,Lecce,1\r\n";
    const auto e = listing::parse(s, t);
    QVERIFY(e);
    QCOMPARE(e->number, 6);
    QCOMPARE(t.size(), std::size_t(32767));
  }

  void whichEntries_data() {
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("tutti");
    QTest::addColumn<int>("converted");
    QTest::newRow("150, first 100") << 150 << false << 100;
    QTest::newRow("150, all") << 150 << true << 150;
    // Without tutti at most 100 entries are converted, but never more than were read: 150 gives
    // 100 and 40 gives 40.
    QTest::newRow("40, first 100") << 40 << false << 40;
    QTest::newRow("40, all") << 40 << true << 40;
    QTest::newRow("100, first 100") << 100 << false << 100;
    QTest::newRow("none") << 0 << false << 0;
  }
  void whichEntries() {
    QFETCH(int, read);
    QFETCH(bool, tutti);
    QFETCH(int, converted);
    ListingTable t;
    QVERIFY(!listing::parse(listingOf(read), t));
    QCOMPARE(static_cast<int>(t.size()), read);
    QCOMPARE(listing::countToConvert(t.size(), tutti), converted);
  }

  void readingTheFile() {
    TestFolder tf;
    OsFileSystem fs;
    ListingTable t;
    auto e = listing::read(fs, tf.file("manca.txt"), t);
    QVERIFY(e);
    QCOMPARE(e->number, 53);
    QVERIFY(!fs.exists(tf.file("manca.txt")));  // reading never creates it
    writeBytes(tf.file("elenco.txt"), listingOf(3));
    // The table used in the failed read is used again and must end with just the three entries of
    // this file.
    QVERIFY(!listing::read(fs, tf.file("elenco.txt"), t));
    QCOMPARE(t.size(), std::size_t(3));
    QCOMPARE(t[2].Nome, fitWidth("Nome 0003", 80));
  }

  void plainNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << QByteArray("elenco.txt") << true;
    QTest::newRow("blanks are a name") << QByteArray("  ") << true;
    QTest::newRow("dots inside one") << QByteArray("a.b.c") << true;
    QTest::newRow("slash") << QByteArray("sub/elenco.txt") << false;
    QTest::newRow("backslash") << QByteArray("C:\\elenco.txt") << false;
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << false;
    QTest::newRow("parent") << QByteArray("..") << false;
    // Two dots in a row are refused anywhere in the name, not only as the parent folder, while
    // single dots pass.
    QTest::newRow("dot dot inside") << QByteArray("a..b") << false;
    QTest::newRow("the folder itself") << QByteArray(".") << false;
    // Without any slash this still names a place on another drive, so the colon alone is enough to
    // refuse it.
    QTest::newRow("drive") << QByteArray("C:elenco.txt") << false;
    // Windows reserves device names whatever extension follows and in either case, so "COM1.DAT"
    // and "nul.dat" mean the devices and not files.
    QTest::newRow("modem device") << QByteArray("COM1.DAT") << false;
    QTest::newRow("null device") << QByteArray("nul.dat") << false;
    QTest::newRow("console") << QByteArray("CON") << false;
    // B9 and B3 are the superscript 1 and 3 in 1252, and Windows takes them as digits in the names
    // of ports.
    QTest::newRow("modem with a superscript digit") << QByteArray("COM\xb9.dat") << false;
    QTest::newRow("printer with a superscript digit") << QByteArray("lpt\xb3") << false;
    // Only the whole name before the dot counts: COMX has no port digit, and "console" merely
    // begins with CON.
    QTest::newRow("like a device") << QByteArray("COMX.DAT") << true;
    QTest::newRow("longer name") << QByteArray("console.txt") << true;
  }
  void plainNames() {
    QFETCH(QByteArray, name);
    QFETCH(bool, plain);
    QCOMPARE(listing::isPlainFileName(name.toStdString()), plain);
  }

  void saveWritesTheTableAlone() {
    TestFolder tf;
    OsFileSystem fs;
    const std::string out = tf.file("Rubrica3.dat");
    // The old file has 815 bytes and the new table needs 326, so anything left of the old one
    // would show in the comparison.
    writeBytes(out, std::string(163 * 5, 'x'));
    const RecordTable t{convertOne("Rossi,Via Po,Lecce,1"), convertOne("Bianchi,Via Roma,Lecce,2")};
    QVERIFY(!listing::save(fs, out, t));
    QCOMPARE(readBytes(out), recordsBytes(t));  // nothing of the old, longer file stays
    QVERIFY(!listing::save(fs, out, RecordTable{}));
    QCOMPARE(readBytes(out), std::string());
  }

  void failedSaveKeepsTheOldFile() {
    TestFolder tf;
    FailingFileSystem fs;
    // The failure is set at the step that puts the new file in place of the old. The save must
    // pass its number on and leave the old bytes as they were.
    fs.failReplace = makeError(61);
    const std::string out = tf.file("Rubrica3.dat");
    writeBytes(out, "old");
    const auto e = listing::save(fs, out, RecordTable{convertOne("Rossi,Via Po,Lecce,1")});
    QVERIFY(e);
    QCOMPARE(e->number, 61);
    QCOMPARE(readBytes(out), std::string("old"));
  }
};

// Nothing here needs widgets or an event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestListing)
#include "test_listing.moc"
