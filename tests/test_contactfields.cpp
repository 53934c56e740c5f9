// What a text from another program becomes in a record's field: numbers
// fitted to 12 characters, provinces as their codes, group names, the CSV
// formula mark; and outside input that is no regular file.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <set>
#include <utility>

#include "ExchangeSupport.h"
#include "TestSupport.h"
#include "model/Csv.h"
#include "model/Exchange.h"
#include "model/PhoneNumber.h"
#include "model/Provinces.h"

// Checks how outside text is fitted to a record, first function by function and then through
// planImport, whose records and report must agree on what was cut or dropped. The CSV cases go
// both ways, so that a text survives writing and reading. The last tests use real files, FIFOs and
// links in a temporary folder, because the rules there depend on the kind of file and its size.
class TestContactFields : public QObject {
  Q_OBJECT

 private slots:
  // The rows follow the steps of the fitting: a number that fits is kept, then the Italian country
  // code goes, then separators, and a foreign number becomes digits with 00 in front.
  void numbers_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // Exactly 12 characters, so the country code stays: it is given up only for want of room.
    QTest::newRow("fits: as it stands") << "+39 06 12345"
                                        << "+39 06 12345";
    // 15 characters with the prefix, 11 without it.
    QTest::newRow("Italian landline, country code gone") << "+39 0832 765432"
                                                         << "0832 765432";
    QTest::newRow("Italian mobile, 0039") << "0039 347 1234567"
                                          << "347 1234567";
    // Brackets, dash and dot disappear, but the blank after the area code is kept since the result
    // still fits.
    QTest::newRow("Italian, separators of every kind") << "+39 (0832) 76-54.32"
                                                       << "0832 765432";
    QTest::newRow("Italian, glued to its country code") << "+390832765432"
                                                        << "0832765432";
    // Without +39 there are still 13 characters, so the blank goes too and exactly 12 digits
    // remain.
    QTest::newRow("Italian, prefix and blank do not fit: digits") << "+39 08321 7654321"
                                                                  << "083217654321";
    QTest::newRow("tel: URI with separators") << "tel:+39-0832-123456"
                                              << "0832 123456";
    // Scheme and extension go first. What is left, +39-06-1234, has 11 characters and keeps its
    // country code, with the dashes turned into blanks.
    QTest::newRow("tel: URI with an extension") << "tel:+39-06-1234;ext=22"
                                                << "+39 06 1234";
    QTest::newRow("tel: URI too long") << "tel:+39-0832-765432;ext=22"
                                       << "0832 765432";
    // The scheme is recognised in capitals too, and the context is dropped, not put in front of
    // the number.
    QTest::newRow("tel: URI with a context") << "TEL:0832-404040;phone-context=+39"
                                             << "0832 404040";
    // Only the first blank is kept: four digits, a blank and seven digits make exactly 12.
    QTest::newRow("national, too long with its blanks") << "0832 76 54 32 1"
                                                        << "0832 7654321";
    // The result has 13 digits, one more than the limit: fit does not cut, the record's field does
    // that later, as cutNumbersAreNamed shows.
    QTest::newRow("foreign: 00, country code, digits") << "+41 44 668 18 00"
                                                       << "0041446681800";
    // Letters make it no number, so it comes back unchanged although it has 16 characters.
    QTest::newRow("not a number: left for the field to cut") << "0832 123 int. 45"
                                                             << "0832 123 int. 45";
  }
  void numbers() {
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QCOMPARE(QString::fromStdString(phone::fit(given.toStdString(), 12)), stored);
  }

  // Every length up to past the widest field, for the word-at-a-time fitting:
  // each field holds the text trimmed, cut to its width and blank-filled.
  void textsOfEveryLength_data() {
    QTest::addColumn<QString>("unit");  // repeated to each length
    QTest::addColumn<QString>("lead");  // before it
    QTest::newRow("capitals and digits") << "AB1C.-9XY" << "";
    QTest::newRow("small letters") << "abcxyz0" << "";
    // Outer blanks must go and inner ones stay. As the length grows, the cut falls in turn on a
    // letter, an inner blank and a trailing one.
    QTest::newRow("blanks around and inside") << " A  b " << "  ";
    QTest::newRow("a tab inside") << "a\tB" << "";
  }
  void textsOfEveryLength() {
    QFETCH(QString, unit);
    QFETCH(QString, lead);
    using R = RecordRubrica;
    // Starts at 0, so the empty text is covered as well.
    for (int length = 0; length <= 40; ++length) {
      std::string text = lead.toStdString();
      while (text.size() < static_cast<std::size_t>(length)) text += unit.toStdString();
      // The loop adds whole units and may overshoot; this cuts to the exact length. It also
      // shortens a lead that is longer than the length, as with two blanks at length 1.
      text.resize(static_cast<std::size_t>(length));
      Contact c;
      c.name = c.street = c.postalCode = c.city = c.email = c.web = text;
      bool cut = false;
      const RecordRubrica r = contact::toRecord(c, cut);
      // The flag tells whether the field is stored in capitals; postal code, e-mail and web keep
      // their case.
      for (const auto& [f, upper] : {std::pair{R::Nominativo, true}, {R::Indirizzo, true}, {R::Cap, false},
                                     {R::Citta, true}, {R::EMail, false}, {R::Web, false}}) {
        std::string want;
        // A plain version, one character at a time, to compare the real one against. A tab becomes
        // a blank, and only a to z are raised, by 32: b is 98 and becomes 66, B.
        for (const char ch : text) want += ch == '\t' ? ' ' : upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
        const std::size_t b = want.find_first_not_of(' ');
        // Text of blanks alone needs its own case, as substr throws when it starts at npos. For
        // three blanks, "A  b" and a blank, the first letter is at 3 and the last at 6, so 6 + 1 -
        // 3 = 4 characters are kept.
        want = b == std::string::npos ? std::string() : want.substr(b, want.find_last_not_of(' ') + 1 - b);
        // Cut and filled after trimming, so that leading blanks take no room from the text.
        want = fitWidth(want, f.width);
        // Compares the raw bytes at the field's offset, so the blank filling is checked too, which
        // a trimmed reading could hide.
        QCOMPARE(std::string(r.bytes.data() + f.offset, f.width), want);
        // fieldBytes must give the same bytes for a single field as toRecord does for the whole
        // record.
        QCOMPARE(contact::fieldBytes(f, text), want);
      }
    }
  }

  void cutNumbersAreNamed() {
    contact::ImportPlan plan;
    Contact c;
    c.name = "Studio Svizzero";
    c.phone = "+41 44 668 18 00";
    QVERIFY(contact::planImport(RecordTable(), {c}, plan));
    // The fitted number 0041446681800 has 13 digits and loses its last one in the field.
    QCOMPARE(plan.records.front().text(RecordRubrica::Telefono), std::string("004144668180"));
    // The report names the contact as stored, in capitals, but gives the number as it came in, so
    // the user can restore what was cut.
    QVERIFY(QString::fromStdString(exchange::report(plan, "Rubrica"))
                .endsWith(QStringLiteral("numeri troppo lunghi, tagliati: STUDIO SVIZZERO (+41 44 668 18 00)")));
  }

  void provinces_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("code");
    QTest::newRow("a code") << "LE"
                            << "LE";
    QTest::newRow("a code in lower case") << "rm"
                                          << "RM";
    QTest::newRow("a name") << "Roma"
                            << "RM";
    // Roma is RM and Rovigo is RO, so taking the first two letters would give the wrong province.
    QTest::newRow("not its first letters") << "Rovigo"
                                           << "RO";
    QTest::newRow("Reggio Calabria") << "Reggio Calabria"
                                     << "RC";
    QTest::newRow("Reggio di Calabria") << "Reggio di Calabria"
                                        << "RC";
    // The two Reggio provinces differ only in what follows, so the linking words may be skipped
    // but not the second name.
    QTest::newRow("Reggio Emilia") << "reggio nell'emilia"
                                   << "RE";
    QTest::newRow("Monza e Brianza") << "Monza e Brianza"
                                     << "MB";
    QTest::newRow("Monza e della Brianza") << "MONZA E DELLA BRIANZA"
                                           << "MB";
    QTest::newRow("accented") << QString::fromUtf8("Forlì-Cesena") << "FC";
    QTest::newRow("without the accent") << "Forli Cesena"
                                        << "FC";
    QTest::newRow("apostrophe") << "L'Aquila"
                                << "AQ";
    // The Italian half of a double name is enough to find the code.
    QTest::newRow("bilingual") << "Bolzano/Bozen"
                               << "BZ";
    QTest::newRow("with its kind") << QString::fromUtf8("Città metropolitana di Napoli") << "NA";
    QTest::newRow("short form") << "Spezia"
                                << "SP";
    // An unknown name gives an empty code, not a guess or the text cut to two letters.
    QTest::newRow("unknown") << "Atlantide"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void provinces() {
    QFETCH(QString, given);
    QFETCH(QString, code);
    QCOMPARE(QString::fromStdString(provinces::codeOf(given.toStdString())), code);
  }

  void everyProvinceHasItsCode() {
    // The official codes of the 107 provinces and metropolitan cities.
    const char* const codes =
        "AG AL AN AO AP AQ AR AT AV BA BG BI BL BN BO BR BS BT BZ CA CB CE CH CL CN CO CR CS CT CZ EN FC FE FG FI FM "
        "FR "
        "GE GO GR IM IS KR LC LE LI LO LT LU MB MC ME MI MN MO MS MT NA NO NU OR PA PC PD PE PG PI PN PO PR PT PU PV "
        "PZ "
        "RA RC RE RG RI RM RN RO SA SI SO SP SR SS SU SV TA TE TN TO TP TR TS TV UD VA VB VC VE VI VR VT VV";
    // The literals are joined before the split, so each piece must end in one blank: a missing one
    // would merge two codes and a second one would add an empty entry, and both change the count.
    const QStringList list = QString::fromLatin1(codes).split(QLatin1Char(' '));
    QCOMPARE(list.size(), 107);
    // A sample of compound and less regular names, each of which must give some code. Carbonia is
    // the opposite case and must give none. The std::string makes the comparison one of text, not
    // of pointers.
    for (const char* name :
         {"Agrigento", "Barletta-Andria-Trani", "Sud Sardegna", "Verbano-Cusio-Ossola", "Vibo Valentia",
          "Pesaro e Urbino", "Massa-Carrara", "Ascoli Piceno", "Fermo", "Valle d'Aosta", "Crotone", "Carbonia"})
      QVERIFY2(name == std::string("Carbonia") ? provinces::codeOf(name).empty() : !provinces::codeOf(name).empty(),
               name);
  }

  void unknownProvinceIsLeftEmptyAndNamed() {
    Contact c;
    c.name = "Rossi";
    c.region = "Atlantide";
    contact::ImportPlan plan;
    QVERIFY(contact::planImport(RecordTable(), {c}, plan));
    // The field stays empty rather than holding the first letters of an unknown name, which could
    // pass for a real code.
    QCOMPARE(plan.records.front().text(RecordRubrica::Prov), std::string());
    // The dropped text appears in the report as it was given, since the record no longer holds it.
    QVERIFY(QString::fromStdString(exchange::report(plan, "Rubrica"))
                .endsWith(QStringLiteral("province non riconosciute, lasciate vuote: ROSSI (Atlantide)")));
  }

  // Singular, plural and English names count in any mix of case. Supplier and customer are two
  // separate questions, so a group such as Amici can answer no to both.
  void groups_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<bool>("customer");
    QTest::newRow("Fornitori") << "Fornitori" << true << false;
    QTest::newRow("Fornitore") << "fornitore" << true << false;
    QTest::newRow("Suppliers") << "Suppliers" << true << false;
    QTest::newRow("Vendor") << "VENDOR" << true << false;
    QTest::newRow("Clienti") << "Clienti" << false << true;
    QTest::newRow("Customers") << "customers" << false << true;
    QTest::newRow("another group") << "Amici" << false << false;
  }
  void groups() {
    QFETCH(QString, name);
    QFETCH(bool, supplier);
    QFETCH(bool, customer);
    QCOMPARE(contact::namesSupplier(name.toStdString()), supplier);
    QCOMPARE(contact::namesCustomer(name.toStdString()), customer);
  }

  void formulaMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");
    QTest::newRow("=") << "=HYPERLINK(\"x\",\"y\")" << true;
    QTest::newRow("@") << "@SUM(A1)" << true;
    QTest::newRow("+ and a formula") << "+A1*2" << true;
    // A sign followed by digits is not enough to be a telephone number: the second operator makes
    // it a formula.
    QTest::newRow("- and a formula") << "-2+3" << true;
    // Telephone numbers often start with +, so a sign followed by nothing but digits and
    // separators gets no mark.
    QTest::newRow("+ and a telephone number") << "+39 0832 765432" << false;
    QTest::newRow("+ and a number with separators") << "+39 (06) 1234-56/7" << false;
    // The reader takes off an apostrophe that stands before a formula. Without a mark of its own
    // this text would come back as =1.
    QTest::newRow("an apostrophe before a formula") << "'=1" << true;
    // No formula follows, so the reader leaves the apostrophe alone and none has to be added.
    QTest::newRow("an apostrophe of its own") << "'O SOLE" << false;
    QTest::newRow("plain text") << "ROSSI" << false;
  }
  void formulaMark() {
    QFETCH(QString, text);
    QFETCH(bool, marked);
    const std::string t = text.toStdString();
    QCOMPARE(csv::needsMark(t), marked);
    // Written and read back, the text is exactly what it was.
    RecordRubrica r = fullRecord({"ROSSI", "", "", "", "", "", "", t});
    // Set directly in the record, so the name is tested with the same text as the e-mail, small
    // letters included.
    r.set(RecordRubrica::Nominativo, t);
    const std::string file = csv::write({r});
    std::vector<std::string> cells;
    // Skips the three bytes of the byte order mark, which parse would otherwise get as part of the
    // first header cell. A true result would mean an error, hence the negation.
    QVERIFY(!csv::parse(file.substr(3), ';', [&](const csv::Row& row) { cells.emplace_back(row.fields[0]); }));
    // The header and the one record.
    QCOMPARE(cells.size(), std::size_t(2));
    // parse gives the cell as written, so the mark is still visible here; csv::read below has to
    // remove it.
    QCOMPARE(QString::fromStdString(cells[1]), marked ? QLatin1Char('\'') + text : text);
    const csv::ReadResult back = csv::read(file);
    QVERIFY(!back.error);
    QCOMPARE(back.contacts.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(back.contacts[0].name), text);
    QCOMPARE(QString::fromStdString(back.contacts[0].email), text);
  }

  void outsideInputThatIsNoRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a device") << "device";
    QTest::newRow("beyond 64 MB") << "large";
  }
  // The checks must come before the reading: each of these inputs would block, never end or fill
  // the memory if it were simply read to its end.
  void outsideInputThatIsNoRegularFile() {
    QFETCH(QString, kind);
    TestFolder dir;
    OsFileSystem fs;
    std::string path = dir.file("contatti.csv");
    // Nobody writes to this FIFO, so an ordinary open for reading would wait for ever and hang the
    // test.
    if (kind == QStringLiteral("fifo")) QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    // Gives zeros without end, so its size cannot be learned by reading it.
    if (kind == QStringLiteral("device")) path = "/dev/zero";
    // The comma operator creates the file first, because truncate needs an existing one. It is
    // then stretched to 67108865 bytes, one beyond the limit, without writing them out.
    if (kind == QStringLiteral("large")) QCOMPARE(::truncate((writeBytes(path, "x"), path.c_str()), (64 << 20) + 1), 0);
    std::string bytes;
    const auto e = exchange::readImportFile(fs, path, bytes);  // returns at once: nothing blocks
    QVERIFY(e);
    // A refused file leaves nothing behind that a caller could take for content.
    QVERIFY(bytes.empty());
    const QString text = QString::fromStdString(e->description);
    QVERIFY2(text.contains(kind == QStringLiteral("large") ? QString::fromUtf8("più grande di 64 MB")
                                                           : QStringLiteral("non è un file normale")),
             qPrintable(text));
  }

  // The limit itself is allowed: 64 << 20 is 67108864 bytes, one fewer than the refused file
  // above.
  void exactly64MegabytesAreRead() {
    TestFolder dir;
    OsFileSystem fs;
    const std::string path = dir.file("contatti.csv");
    writeBytes(path, "x");
    QCOMPARE(::truncate(path.c_str(), 64 << 20), 0);
    std::string bytes;
    QVERIFY(!exchange::readImportFile(fs, path, bytes));
    QCOMPARE(bytes.size(), std::size_t(64) << 20);
  }

  // An export to a link has to look at what the link leads to. Renaming a new file over it would
  // destroy the link, and opening the FIFO for writing could wait for a reader.
  void exportThroughALinkToAFifoLeavesIt() {
    TestFolder dir;
    OsFileSystem fs;
    const std::string fifo = dir.file("pipe"), link = dir.file("contatti.csv");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    QCOMPARE(::symlink(fifo.c_str(), link.c_str()), 0);
    // replace is called directly, without the command line, and must refuse with an error.
    const auto e = fs.replace(link, "Nominativo\r\n");
    QVERIFY(e);
    QVERIFY(QString::fromStdString(e->description).contains(QStringLiteral("non è un file normale")));
    struct stat st {};
    // lstat looks at the link itself and shows that it was not replaced by a regular file.
    QCOMPARE(::lstat(link.c_str(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    // stat follows the link, so this shows that the target is still the FIFO.
    QCOMPARE(::stat(link.c_str(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }
};

QTEST_GUILESS_MAIN(TestContactFields)
#include "test_contactfields.moc"
