// CSV files: the spreadsheet writer and the reader of the usual exports.
#include <QtTest>

#include "ExchangeSupport.h"
#include "model/Ansi.h"
#include "model/Csv.h"
#include "model/Utf8.h"

// Checks the CSV writer, the reader and the UTF-8 test on fixed bytes held in the source, so no
// file on disk is needed. Most tests are tables: a data slot lists inputs with their expected
// results, and the slot it belongs to runs once per row. Writing is checked on its own, reading at
// two levels (whole contacts, then the raw cells from the parser), and one test sends records out
// and back through the import plan. The class has no fields, so the tests can run in any order.
class TestCsv : public QObject {
  Q_OBJECT
 private slots:
  // Qt does not run a slot ending in "_data" as a test; it calls it first to fill the rows for the
  // slot named without the suffix.
  void quote_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "ROSSI"
                           << "ROSSI";
    // The separator written is the semicolon, so a comma is ordinary text and the cell stays bare.
    QTest::newRow("comma needs nothing") << "A, B"
                                         << "A, B";
    QTest::newRow("separator") << "A;B"
                               << "\"A;B\"";
    // The three quotes at the end are the inner closing quote, doubled, and then the one that
    // closes the cell.
    QTest::newRow("quote doubled") << "A \"B\""
                                   << "\"A \"\"B\"\"\"";
    QTest::newRow("line break") << "A\r\nB"
                                << "\"A\r\nB\"";
    QTest::newRow("empty") << ""
                           << "";
  }
  void quote() {
    // QFETCH finds a column by the variable's name, so name and type must match those given to
    // addColumn.
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QString::fromStdString(csv::quote(text.toStdString())), quoted);
  }

  void write() {
    // The two letters after the texts become words in the file: 'F', 'F' is written as Cellulare
    // and Fornitore, 'T', 'C' as Telefono and Cliente.
    const RecordTable t{
        fullRecord({"ROSSI; MARIO", "VIA \"ROMA\"", "73100", "CITTÀ", "LE", "0832", "333", "a@b.it", "w.it"}, 'F', 'F'),
        fullRecord({"B"}, 'T', 'C')};
    // Column order differs from field order: Chiama and Tipo come before E-mail and Web, so the
    // address given eighth lands in the tenth column. Empty fields keep their separators, and the
    // last row ends with a line break too.
    const std::string expected =
        "\xEF\xBB\xBFNominativo;Indirizzo;CAP;Città;Provincia;Telefono;Telefax/Cellulare;Chiama;Tipo;E-mail;Web\r\n"
        "\"ROSSI; MARIO\";\"VIA \"\"ROMA\"\"\";73100;CITTÀ;LE;0832;333;Cellulare;Fornitore;a@b.it;w.it\r\n"
        "B;;;;;;;Telefono;Cliente;;\r\n";
    QCOMPARE(QString::fromStdString(csv::write(t)), QString::fromStdString(expected));
  }

  void read_data();
  void read();
  void refused_data();
  void refused();
  void roundTrip();
  void cells_data();
  void cells();
  void utf8Check_data();
  void utf8Check();
};

// An expected contact is its fields joined by bars: name, address, postal code, city, province,
// phone, fax or mobile, e-mail, web, then the letters for which number to call and for the type.
void TestCsv::read_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("contacts");
  QTest::addColumn<QStringList>("ignored");
  QTest::newRow("this program's own, with a byte order mark")
      << QByteArray("\xEF\xBB\xBF" + QByteArray(csv::Header) +
                    "\r\nROSSI;\"VIA A; 1\";73100;LECCE;LE;0832;333;Cellulare;Fornitore;a@b.it;w.it\r\n")
      << QStringList{"ROSSI|VIA A; 1|73100|LECCE|LE|0832|333|a@b.it|w.it|F|F"} << QStringList{};
  // When several columns could fill one field, the business phone 0832 wins over the home 06, and
  // the mobile 333 over the fax 0832-9. The surname goes first in the name. Only "Notes" is
  // reported as ignored, although Company is not used either.
  QTest::newRow("mail program, English, commas")
      << QByteArray(
             "First Name,Middle Name,Last Name,Company,Business Street,Business City,Business State,"
             "Business Postal Code,Business Phone,Home Phone,Mobile Phone,Business Fax,E-mail Address,"
             "Web Page,Categories,Notes\r\nMario,,Rossi,ACME,\"Via Roma, 1\",Lecce,LE,73100,0832,06,333,"
             "0832-9,m@a.it,www.a.it,Supplier,\"two\r\nlines\"\r\n")
      << QStringList{"Rossi Mario|Via Roma, 1|73100|Lecce|LE|0832|333|m@a.it|www.a.it|T|F"} << QStringList{"Notes"};
  // The bytes E0 and EC, each followed by a plain character, are not valid UTF-8, so the file has
  // to be read as Windows-1252. With no mobile column, the fax number fills the shared field.
  QTest::newRow("mail program, Italian, semicolons, Windows-1252")
      << QByteArray(
             "Nome;Cognome;Via (uff.);Citt\xE0 (uff.);Provincia (uff.);CAP (uff.);Telefono (uff.);"
             "Fax (uff.);Indirizzo posta elettronica;Pagina Web;Categorie\r\nLuca;Bianchi;Via Po 2;"
             "Forl\xEC;FC;47121;0543;0543-1;l@b.it;b.it;Fornitore\r\n")
      << QStringList{QString::fromUtf8("Bianchi Luca|Via Po 2|47121|Forlì|FC|0543|0543-1|l@b.it|b.it|T|F")}
      << QStringList{};
  // The work phone and work address are empty here, so the home ones take their place.
  QTest::newRow("mail program with display names, English")
      << QByteArray(
             "First Name,Last Name,Display Name,Nickname,Primary Email,Work Phone,Home Phone,Fax Number,"
             "Mobile Number,Work Address,Work City,Work State,Work ZipCode,Home Address,Web Page 1\r\n"
             "Anna,Verdi,Anna Verdi,av,a@v.it,,06 1,,,,,,,Via Casa 1,\r\n")
      << QStringList{"Verdi Anna|Via Casa 1||||06 1||a@v.it||T|C"} << QStringList{"Nickname"};
  QTest::newRow("mail program with display names, Italian, tabs")
      << QByteArray(
             "Nome\tCognome\tNome visualizzato\tTelefono ufficio\tNumero cellulare\tIndirizzo ufficio\t"
             "Città ufficio\tCAP ufficio\tEmail principale\r\nA\tB\t\t1\t3\tVia X\tRoma\t00100\te@x.it\r\n")
      << QStringList{"B A|Via X|00100|Roma||1|3|e@x.it||T|C"} << QStringList{};
  // The kind in each Type cell decides where the number goes, not its position: the third phone,
  // marked Work, beats the first, marked Home.
  QTest::newRow("web contact service, numbered columns with their kinds")
      << QByteArray(
             "Name,Given Name,Family Name,Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,"
             "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,Phone 3 - Value,Address 1 - Street,"
             "Address 1 - City,Address 1 - Postal Code,Website 1 - Value\n"
             "Neri Gino,Gino,Neri,* Amici ::: Fornitore,* Work,n@g.it,Home,06,Mobile,333,Work,02,"
             "Via Dante,Milano,20100,g.it\n")
      << QStringList{"Neri Gino|Via Dante|20100|Milano||02|333|n@g.it|g.it|T|F"} << QStringList{};
  QTest::newRow("UTF-8 without a byte order mark; blank lines; short rows")
      << QByteArray("Nominativo,Città\n\nCITTÀ,Forlì\nSOLO\n")
      << QStringList{QString::fromUtf8("CITTÀ|||Forlì||||||T|C"), "SOLO|||||||||T|C"} << QStringList{};
  QTest::newRow("a quote inside an unquoted field stays")
      << QByteArray("Nominativo;Indirizzo\nO\"NEIL;VIA \"X\"\n") << QStringList{"O\"NEIL|VIA \"X\"||||||||T|C"}
      << QStringList{};
  // A file with no rows under its header is a valid empty result, not an error.
  QTest::newRow("a header only") << QByteArray("Nominativo;Telefono\r\n") << QStringList{} << QStringList{};
}

void TestCsv::read() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, contacts);
  QFETCH(QStringList, ignored);
  const csv::ReadResult r = csv::read(file.toStdString());
  // The message looks into the error only if there is one, since it may be evaluated even when the
  // check passes.
  QVERIFY2(!r.error, r.error ? r.error->what.c_str() : "");
  QStringList got, names;
  for (const Contact& c : r.contacts) got << describe(c);
  for (const std::string& n : r.ignoredColumns) names << QString::fromStdString(n);
  QCOMPARE(got, contacts);
  QCOMPARE(names, ignored);
}

void TestCsv::refused_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("line");
  QTest::newRow("no name column") << QByteArray("Telefono;Città\r\n1;Roma\r\n") << 1;
  QTest::newRow("unbalanced quotes: the line where the field began")
      << QByteArray("Nominativo;Indirizzo\r\nA;B\r\n\"C;D\r\nE;F\r\n") << 3;
  QTest::newRow("not a text file") << QByteArray("Nominativo\r\nA\r\n\0\0", 17) << 3;
}

// A refused file gives no contacts at all, even when good rows such as A;B came before the fault.
void TestCsv::refused() {
  QFETCH(QByteArray, file);
  QFETCH(int, line);
  const csv::ReadResult r = csv::read(file.toStdString());
  QVERIFY(r.error);
  QCOMPARE(r.error->line, line);
  QVERIFY(r.contacts.empty());
}

void TestCsv::roundTrip() {
  const RecordTable table{
      fullRecord({"ROSSI \"MARIO\"", "VIA ROMA; 1", "73100", "LECCE", "LE", "0832", "3331", "a;b@c.it", "w"}, 'F', 'F'),
      fullRecord({"ÀÈÌÒÙ€", "", "", "CITTÀ", "", "", "0832 1"}, 'F', 'C'), fullRecord({"", "", "", "", "", "06"})};
  const csv::ReadResult r = csv::read(csv::write(table));
  QVERIFY(!r.error);
  QVERIFY(r.ignoredColumns.empty());
  contact::ImportPlan plan;
  // Planning against an empty table leaves nothing for a contact to match, so each one must come
  // out as a record, in the order written.
  QVERIFY(contact::planImport(RecordTable(), r.contacts, plan));
  QCOMPARE(plan.records.size(), table.size());
  // A record without a name comes back named after its number.
  RecordTable expected = table;
  expected[2].set(RecordRubrica::Nominativo, "06");
  for (std::size_t i = 0; i < table.size(); ++i) QVERIFY2(plan.records[i] == expected[i], std::to_string(i).c_str());
}

// The cells as the reader sees them, quotes taken out, with where each row
// starts and ends: each case puts a cell together in another way.
void TestCsv::cells_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("rows");  // "line@offset:[cell][cell]"
  QTest::addColumn<int>("openQuoteLine");  // 0 when the quotes are balanced
  // The offset counts the bytes up to and including the row's line end: ten for the quoted cell's
  // raw text and the rest of the row, plus the line break and separator, make 12.
  QTest::newRow("doubled quotes between plain runs") << QByteArray("\"a\"\"b\"\"c\";x\n")
                                                      << QStringList{"1@12:[a\"b\"c][x]"} << 0;
  QTest::newRow("two cells with doubled quotes in one row")
      << QByteArray("\"\"\"A\"\"\";1;\"B \"\"C\"\"\"\n") << QStringList{"1@20:[\"A\"][1][B \"C\"]"} << 0;
  QTest::newRow("text after the closing quote") << QByteArray("\"ab\"cd;\"e\" f\n") << QStringList{"1@13:[abcd][e f]"}
                                                 << 0;
  QTest::newRow("an empty quoted cell") << QByteArray("\"\";x\n") << QStringList{"1@5:[][x]"} << 0;
  QTest::newRow("a quoted line break counts its lines")
      << QByteArray("\"a\r\nb\rc\nd\";e\r\nf\n") << QStringList{"1@14:[a\r\nb\rc\nd][e]", "5@16:[f]"} << 0;
  QTest::newRow("a quote inside a plain cell") << QByteArray("O\"NEIL;a\"\"b\n") << QStringList{"1@12:[O\"NEIL][a\"\"b]"}
                                                << 0;
  QTest::newRow("blank and space-only lines hold nothing")
      << QByteArray("\n   \n \"\n;\n") << QStringList{"4@10:[][]"} << 0;
  QTest::newRow("a line of tabs is a row") << QByteArray("\t\n") << QStringList{"1@2:[\t]"} << 0;
  QTest::newRow("line ends: CR, LF, CRLF, none")
      << QByteArray("a\rb\nc\r\nd") << QStringList{"1@2:[a]", "2@4:[b]", "3@7:[c]", "4@8:[d]"} << 0;
  // Rows of 18, 2 and 1 cells follow each other, so a cell left over from a longer row would show
  // up in a shorter one.
  QTest::newRow("a longer row, then shorter ones")
      << QByteArray("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18\n\"x\"\"\";y\nz\n")
      << QStringList{"1@45:[1][2][3][4][5][6][7][8][9][10][11][12][13][14][15][16][17][18]", "2@53:[x\"][y]", "3@55:[z]"}
      << 0;
  // The space before the quote makes it plain text, so the semicolon after it still splits the
  // cell.
  QTest::newRow("a quote opens only at the start of a cell") << QByteArray(" \"a;b\" \n")
                                                              << QStringList{"1@8:[ \"a][b\" ]"} << 0;
  QTest::newRow("a quoted separator, a doubled quote last") << QByteArray("\"a;\"\"\"\n") << QStringList{"1@7:[a;\"]"}
                                                             << 0;
  QTest::newRow("quotes left open: the rows before are handed over")
      << QByteArray("a\n\"b\nc\n") << QStringList{"1@2:[a]"} << 2;
}

void TestCsv::cells() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, rows);
  QFETCH(int, openQuoteLine);
  QStringList got;
  // The text passed in is a temporary that ends with the call, so the callback copies the cells
  // into its own string. It reads only the first r.count fields.
  const auto e = csv::parse(text.toStdString(), ';', [&](const csv::Row& r) {
    std::string s = std::to_string(r.line) + "@" + std::to_string(r.offset) + ":";
    for (std::size_t i = 0; i < r.count; ++i) s += "[" + std::string(r.fields[i]) + "]";
    got << QString::fromStdString(s);
  });
  QCOMPARE(got, rows);
  QCOMPARE(e ? e->line : 0, openQuoteLine);
}

// Whether a file is read as UTF-8 or as Windows-1252 rests on this check,
// which skips plain bytes a word at a time: each sequence is tried at every
// place in and around a word, after and before plain text.
void TestCsv::utf8Check_data() {
  QTest::addColumn<QByteArray>("sequence");
  QTest::addColumn<bool>("valid");
  const std::pair<const char*, QByteArray> valid[] = {{"two bytes", "\xC3\xA8"},
                                                      {"three bytes", "\xE2\x82\xAC"},
                                                      {"four bytes", "\xF0\x9F\x93\x9E"},
                                                      {"highest", "\xF4\x8F\xBF\xBF"},
                                                      {"two in a row", "\xC3\xA0\xC3\xB9"}};
  // C0 AF and E0 80 AF are long spellings of "/", ED A0 80 is U+D800, and F4 90 80 80 is U+110000,
  // one past the highest valid sequence above. The literal before "A" is split because A would
  // otherwise be read as part of the hex escape.
  const std::pair<const char*, QByteArray> invalid[] = {{"lone continuation", "\x80"},
                                                        {"Windows-1252 letter", "\xE8"},
                                                        {"overlong two", "\xC0\xAF"},
                                                        {"overlong three", "\xE0\x80\xAF"},
                                                        {"surrogate", "\xED\xA0\x80"},
                                                        {"past U+10FFFF", "\xF4\x90\x80\x80"},
                                                        {"cut short", "\xE2\x82"},
                                                        {"continuation missing",
                                                         "\xC3"
                                                         "A"},
                                                        {"byte never used", "\xFF"}};
  for (const auto& [name, bytes] : valid) QTest::newRow(name) << bytes << true;
  for (const auto& [name, bytes] : invalid) QTest::newRow(name) << bytes << false;
}

void TestCsv::utf8Check() {
  QFETCH(QByteArray, sequence);
  QFETCH(bool, valid);
  // Starts from 0 to 40 put the sequence at each position of an eight-byte word, several words
  // deep. An "after" of 0 leaves it at the very end of the text.
  for (int before = 0; before <= 40; ++before)
    for (const int after : {0, 1, 7, 8, 33}) {
      // Plain letters can neither complete nor break a valid sequence, so the whole text is valid
      // exactly when the sequence is.
      const QByteArray text = QByteArray(before, 'a') + sequence + QByteArray(after, 'z');
      QVERIFY2(utf8::isValid(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))) == valid,
               qPrintable(QStringLiteral("%1 plain bytes before, %2 after").arg(before).arg(after)));
    }
}

// No test here opens a window, so a core application without the GUI is enough.
QTEST_GUILESS_MAIN(TestCsv)
#include "test_csv.moc"
