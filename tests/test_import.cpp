// From contacts to records: field rules, the duplicate and skip rules, the
// archive's limit, and the texts of the question and the report.
#include <QtTest>

#include "ExchangeSupport.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/Exchange.h"

namespace {

// The nine texts of a record as stored (1252 shown as UTF-8), trimmed, then the codes.
QString stored(const RecordRubrica& r) {
  QStringList parts;
  for (const Field& f : RecordRubrica::TextFields) parts << QString::fromStdString(ansi::decode(r.text(f)));
  // The two codes are single bytes, so they are read directly at their offsets in the record
  // instead of as text.
  parts << QString(QChar(r.bytes[RecordRubrica::Chiamata.offset]))
        << QString(QChar(r.bytes[RecordRubrica::Tipo.offset]));
  return parts.join('|');
}

// Name and telephone are what the duplicate rule compares, and the mobile number can stand in for
// a missing name; the other fields stay empty.
Contact named(const std::string& name, const std::string& phone = "", const std::string& mobile = "") {
  Contact c;
  c.name = name;
  c.phone = phone;
  c.mobile = mobile;
  return c;
}

}  // namespace

class TestImport : public QObject {
  Q_OBJECT
 private slots:
  void toRecord_data() {
    // The order of the list matters: the test assigns the values to the contact's members by
    // position.
    QTest::addColumn<QStringList>("contact");  // the nine texts, then dialMobile and supplier as 0/1
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("cut");
    // Name, street, city and region are upper-cased, accented letters included; e-mail and web
    // address keep their case.
    QTest::newRow("upper case where the typing filter makes it")
        << QStringList{"rossi mario", "via roma",   "73100",     "città", "le", "0832",
                       "333",         "Mail@Ex.it", "Www.Ex.it", "0",     "0"}
        << QString::fromUtf8("ROSSI MARIO|VIA ROMA|73100|CITTÀ|LE|0832|333|Mail@Ex.it|Www.Ex.it|T|C") << false;
    // "+39 (0832) 12" has 13 characters and the field holds 12. Without the country code and the
    // brackets it becomes "0832 12", which fits, so nothing counts as cut. "tel 333" shows that
    // letters stay in a number.
    QTest::newRow("no digit filter: a number too long loses its country code, not its digits")
        << QStringList{"A", "", "IT-73", "", "", "+39 (0832) 12", "tel 333", "", "", "1", "1"}
        << "A||IT-73|||0832 12|tel 333|||F|F" << false;
    // Each filled field is longer than its width: 25 for name and street, 5, 15, 2, 12, then 30
    // and 35 for e-mail and web. The 13 digits have no country code to drop, so the last one is
    // lost and the cut is reported.
    QTest::newRow("cut to each field's width")
        << QStringList{QString(30, 'n'),
                       QString(26, 'a'),
                       "123456",
                       QString(16, 'c'),
                       "Lecce",
                       "1234567890123",
                       "",
                       QString(31, 'e'),
                       QString(36, 'w'),
                       "0",
                       "0"}
        << QString(25, 'N') + "|" + QString(25, 'A') + "|12345|" + QString(15, 'C') + "|LE|123456789012||" +
               QString(30, 'e') + "|" + QString(35, 'w') + "|T|C"
        << true;
    // In "łódź" the first and last letters have no place in 1252, while ó has and is upper-cased:
    // "?ÓD?". The five Greek letters give five question marks, and the euro sign stays. A replaced
    // character does not count as a cut.
    QTest::newRow("a character 1252 lacks becomes ?") << QStringList{QString::fromUtf8("łódź"),
                                                                     "",
                                                                     "",
                                                                     QString::fromUtf8("Αθήνα"),
                                                                     "",
                                                                     "",
                                                                     "",
                                                                     QString::fromUtf8("a€b"),
                                                                     "",
                                                                     "0",
                                                                     "0"}
                                                      << QString::fromUtf8("?ÓD?|||?????||||a€b||T|C") << false;
    // CR and LF become one blank each, so "A\r\nB" turns into "A  B" with two blanks; the tab
    // gives one.
    QTest::newRow("line breaks become blanks; blanks trimmed")
        << QStringList{"  A\r\nB  ", "VIA\tX", "", "", "", "", "", "", "", "0", "0"} << "A  B|VIA X||||||||T|C"
        << false;
  }
  void toRecord() {
    QFETCH(QStringList, contact);
    QFETCH(QString, record);
    QFETCH(bool, cut);
    Contact c;
    // Same order as the list in the data rows, so that f[i] receives contact[i].
    std::string* f[] = {&c.name, &c.street, &c.postalCode, &c.city, &c.region, &c.phone, &c.mobile, &c.email, &c.web};
    for (int i = 0; i < 9; ++i) *f[i] = contact[i].toStdString();
    c.dialMobile = contact[9] == "1";
    c.supplier = contact[10] == "1";
    bool wasCut = false;
    const RecordRubrica r = contact::toRecord(c, wasCut);
    QCOMPARE(stored(r), record);
    QCOMPARE(wasCut, cut);
    // Blank-filled as the main window stores it.
    QCOMPARE(r.raw(RecordRubrica::Web).size(), std::size_t(35));
    // A short or empty web address is filled up to the 35 bytes with blanks; no zero byte may
    // remain.
    QVERIFY(r.raw(RecordRubrica::Web).find('\0') == std::string::npos);
  }

  void plan() {
    // The values of fullRecord follow the order of the fields, so the sixth is the telephone.
    const RecordTable archive{fullRecord({"ROSSI", "", "", "", "", "0832"}), fullRecord({"BIANCHI"})};
    const std::vector<Contact> in{named("rossi", "0832"),  // already there once upper-cased
                                  named("ROSSI", "0833"),  // another telephone: a new record
                                  named("BIANCHI"),        // same name, both without telephone
                                  named("", "", ""),       // nothing at all
                                  named("", "", "333"),    // a number alone is kept
                                  named(std::string(30, 'X')),
                                  named("ROSSI", "0833")};  // repeated in the file: skipped
    contact::ImportPlan p;
    // True means that the plan was worked out to the end; a stopped one returns false.
    QVERIFY(contact::planImport(archive, in, p));
    // Each of the seven contacts falls into one group: 3 to import, 2 already present, 1 with
    // nothing in it, 1 repeated in the file.
    QCOMPARE(p.records.size(), std::size_t(3));
    QCOMPARE(p.alreadyPresent, std::size_t(2));
    QCOMPARE(p.withoutName, std::size_t(1));
    QCOMPARE(p.duplicates, std::size_t(1));
    // This count and the cut one describe contacts that are imported, so they overlap with the
    // three records above.
    QCOMPARE(p.namedAfterOther, std::size_t(1));
    // The records keep the order of the file: ROSSI with 0833, then the contact with a number
    // alone, which takes "333" as its name, then the cut one.
    QCOMPARE(p.records[1].text(RecordRubrica::Nominativo), std::string("333"));
    // The name of 30 X loses 5 characters in its field of 25.
    QCOMPARE(p.cut, std::size_t(1));
    QCOMPARE(p.leftOut, std::size_t(0));
    // Every count that is not zero adds a sentence, in the singular or plural as the number asks.
    // Nothing was left out by the limit, so that sentence is absent.
    QCOMPARE(QString::fromStdString(exchange::question(p, "Rubrica Due")),
             QString::fromUtf8("Importare 3 contatti in 'Rubrica Due'? 2 sono già presenti e non saranno importati. "
                               "1 è ripetuto nel file e sarà importato una volta sola. "
                               "1 non ha né nome né numero e non sarà importato. "
                               "1 non ha nome e prenderà quello dell'organizzazione, dell'e-mail o del numero. "
                               "1 ha testi più lunghi dei campi, che saranno tagliati."));
  }

  void limit() {
    // The limit is 32767, the greatest value of the 16-bit signed number that counts the records
    // on loading. With 32766 in the archive there is room for A, while B and C are left out.
    RecordTable archive(static_cast<std::size_t>(archive::MaxRecords) - 1, fullRecord({"X", "", "", "", "", "1"}));
    const std::vector<Contact> in{named("A"), named("B"), named("C")};
    contact::ImportPlan p;
    QVERIFY(contact::planImport(archive, in, p));
    QCOMPARE(p.records.size(), std::size_t(1));
    QCOMPARE(p.leftOut, std::size_t(2));
    QVERIFY(
        QString::fromStdString(exchange::report(p, "Rubrica")).endsWith("2 esclusi oltre il limite di 32767 record"));
  }

  void stopKeepsNothing() {
    // The number of contacts must be large enough for the progress function to be called three
    // times, even if it is not called for each contact.
    const std::vector<Contact> in(5000, named("A"));
    contact::ImportPlan p;
    std::size_t calls = 0;
    // The function returns true at the first two calls and false at the third, which makes
    // planImport give up and return false.
    QVERIFY(!contact::planImport(RecordTable(), in, p, [&](std::size_t, std::size_t) { return ++calls < 3; }));
  }

  void texts() {
    contact::ImportPlan p;
    // The plan is filled by hand: the texts depend on the number of records and on the counts, not
    // on what the records hold.
    p.records.resize(120);
    p.alreadyPresent = 3;
    p.withoutName = 1;
    QCOMPARE(QString::fromStdString(exchange::question(p, "Rubrica Due")),
             QString::fromUtf8("Importare 120 contatti in 'Rubrica Due'? 3 sono già presenti e non saranno importati. "
                               "1 non ha né nome né numero e non sarà importato."));
    // The same plan goes on with other counts, so whatever is not reset here carries over into the
    // next text.
    p.alreadyPresent = 1;
    p.withoutName = 0;
    p.leftOut = 2;
    // The question puts the ignored columns on a line of their own; the report further down joins
    // them to the same line.
    p.ignoredColumns = {"Notes"};
    QCOMPARE(QString::fromStdString(exchange::question(p, "Rubrica Due")),
             QString::fromUtf8("Importare 120 contatti in 'Rubrica Due'? 1 è già presente e non sarà importato. "
                               "2 sono oltre il limite di 32767 record e non saranno importati.\r\n"
                               "Colonne ignorate: Notes"));
    p.leftOut = 0;
    p.withoutName = 1;
    p.alreadyPresent = 3;
    p.ignoredColumns.clear();
    p.ignoredColumns = {"Notes", "Birthday"};
    QCOMPARE(QString::fromStdString(exchange::report(p, "Rubrica Due")),
             QString::fromUtf8("Importati 120 contatti in 'Rubrica Due': 3 già presenti, 1 senza nome; "
                               "colonne ignorate: Notes, Birthday"));
    // The first member is the line number, the second the reason; the text adds the final full
    // stop.
    QCOMPARE(QString::fromStdString(exchange::damagedText({12, "scheda senza END:VCARD"})),
             QString::fromUtf8("Il file è danneggiato alla riga 12: scheda senza END:VCARD."));
  }

  void formats_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");  // 0 vCard, 1 CSV
    // The extension decides without regard to case, although "x" is no card.
    QTest::newRow(".vcf") << "/a/b.VCF" << QByteArray("x") << 0;
    // A known extension wins over the contents, even when these begin like a card.
    QTest::newRow(".csv") << "b.csv" << QByteArray("BEGIN:VCARD") << 1;
    // To recognise a card, the byte order mark and the blank line are passed over and the case is
    // ignored.
    QTest::newRow("no extension, a card") << "b" << QByteArray("\xEF\xBB\xBF\r\nbegin:vcard\r\n") << 0;
    // An extension other than the known ones counts as none, and contents that are no card are
    // read as CSV.
    QTest::newRow("no extension, anything else") << "b.dat" << QByteArray("Nome,Cognome") << 1;
  }
  void formats() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QCOMPARE(static_cast<int>(exchange::formatToRead(path.toStdString(), bytes.toStdString())), format);
  }

  void failedSaveLeavesTheArchive() {
    TestFolder folder;
    const RecordTable before{fullRecord({"A"})};
    writeBytes(folder.file("Rubrica.dat"), recordsBytes(before));
    FailingFileSystem fs;
    // The failure comes at the replacing of the file, the last moment at which the old archive can
    // still be kept whole.
    fs.failReplace = makeError(errs::DiskFull);
    RecordTable table = before;
    contact::ImportPlan p;
    p.records = {fullRecord({"B"})};
    // A fingerprint that was never filled does not count as a change here: the outcome has to be
    // Failed, not Changed.
    shared::Fingerprint known;
    const auto w = exchange::appendAndSave(fs, folder.file("Rubrica.dat"), known, table, p);
    QVERIFY(w.kind == shared::WriteOutcome::Kind::Failed && w.error->number == errs::DiskFull);
    QCOMPARE(readBytes(folder.file("Rubrica.dat")), recordsBytes(before));
    // The new record must not stay in the table either, or memory and file would differ after the
    // failure.
    QCOMPARE(table.size(), std::size_t(1));
  }

  // Another instance saved between the import's reading and its writing:
  // nothing is written, nothing of the other save is lost.
  void importAfterAnotherSaveWritesNothing() {
    TestFolder folder;
    const std::string path = folder.file("Rubrica.dat");
    writeBytes(path, recordsBytes({fullRecord({"A"})}));
    OsFileSystem fs;
    RecordTable table;
    std::int16_t n = 0;
    // The fingerprint is taken around the reading itself, so it belongs to the contents that went
    // into the table.
    shared::Fingerprint known =
        shared::fingerprintOfReading(fs, path, [&] { return archive::load(fs, path, table, n).ok(); });
    const std::string other = recordsBytes({fullRecord({"A"}), fullRecord({"C"})});
    // The other instance works with a fingerprint of its own. The import's stays as it was at its
    // reading, and is out of date after this save.
    shared::Fingerprint theirs = shared::currentFingerprint(fs, path);
    // The function supplies the bytes to write; returning no error lets the replacement go ahead.
    QCOMPARE(shared::guardedReplace(fs, path, theirs,
                                    [&](std::string& out) -> std::optional<Error> {
                                      out = other;
                                      return std::nullopt;
                                    })
                 .kind,
             shared::WriteOutcome::Kind::Done);
    contact::ImportPlan p;
    p.records = {fullRecord({"B"})};
    QCOMPARE(exchange::appendAndSave(fs, path, known, table, p).kind, shared::WriteOutcome::Kind::Changed);
    QCOMPARE(readBytes(path), other);
    // B is in neither the file nor the table, so the table still matches what was read.
    QCOMPARE(table.size(), std::size_t(1));
  }
};

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
