// Contacts as other programs write them, from files shaped after the
// formats' public descriptions (tests/data/contacts/): every field of every
// record the import makes, and what its report names.
#include <QtTest>

#include "ExchangeSupport.h"
#include "model/Exchange.h"
#include "platform/os/OsFileSystem.h"

namespace {

using Fields =
    QStringList;  // name, street, postal code, city, province, telephone, fax/mobile, e-mail, web, dial, kind

// The record holds its text in the program's ANSI code page. ansi::decode turns it into UTF-8,
// which fromStdString expects; without that step names such as CAFFÈ NICOLÒ would not match.
QString field(const RecordRubrica& r, Field f) { return QString::fromStdString(ansi::decode(r.text(f))); }

// Lays a record out as the eleven strings of a row in import_data(): the fields of TextFields in
// their own order, then Chiamata and Tipo. The comparison goes by position, so reordering
// TextFields shifts the expected lists too.
Fields fieldsOf(const RecordRubrica& r) {
  Fields out;
  for (const Field f : RecordRubrica::TextFields) out << field(r, f);
  out << field(r, RecordRubrica::Chiamata) << field(r, RecordRubrica::Tipo);
  return out;
}

}  // namespace

// Lets a QVariant hold the type of the records column. The macro specializes a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<QStringList>)

class TestContactSamples : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs the two slots by name: import_data() fills the table and import() then runs once
  // for each of its rows.
  void import_data();
  void import();
};

// Each row gives a sample file, the records it must yield in their order, and the full text of the
// report. The fixed widths show in the expected values: a name ends at 25 characters at most and a
// city at 15, as in CASTRIGNANO DEI. Postal codes are text, so the zeros of 00187 stay.
void TestContactSamples::import_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QList<QStringList>>("records");
  QTest::addColumn<QString>("report");
  // The foreign number goes through three steps: +44 20 7946 0958 gets 00 for the plus, loses its
  // blanks to become 00442079460958, and is cut to twelve characters, 004420794609. The report
  // quotes the number as it was written, so the lost digits can still be found.
  QTest::newRow("a phone's vCard 2.1, quoted-printable")
      << "phone-2.1.vcf"
      << QList<QStringList>{{QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA LUNGOMARE CRISTOFORO"),
                             QStringLiteral("73020"), QStringLiteral("CASTRIGNANO DEI"), QStringLiteral("LE"),
                             QStringLiteral("0832 765432"), QStringLiteral("347 1234567"),
                             QStringLiteral("mario.rossi@example.it"), QStringLiteral(""), QStringLiteral("F"),
                             QStringLiteral("C")},
                            {QStringLiteral("FERRAMENTA BIANCHI S.N.C."), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("004420794609"),
                             QStringLiteral("0832/123456"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("F")}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome), 2 tagliati alla larghezza dei campi; numeri troppo lunghi, "
             "tagliati: FERRAMENTA BIANCHI S.N.C. (+44 20 7946 0958)");
  // ESPOSITO GENNARO has a mobile but no telephone, and the dial field is still T: an empty
  // telephone does not turn it to F. With one contact cut the report takes the singular, "1
  // tagliato".
  QTest::newRow("a desktop mail program's vCard 3.0")
      << "mail-3.0.vcf"
      << QList<QStringList>{{QStringLiteral("VERDI ANNA MARIA"), QStringLiteral("PIAZZA DI SPAGNA 1"),
                             QStringLiteral("00187"), QStringLiteral("ROMA"), QStringLiteral("RM"),
                             QStringLiteral("06 1234 5678"), QStringLiteral("06 1234 5679"),
                             QStringLiteral("anna.verdi@example.it"),
                             QStringLiteral("https://www.studioverdi.example.it"), QStringLiteral("T"),
                             QStringLiteral("C")},
                            {QStringLiteral("ESPOSITO GENNARO"), QStringLiteral("CORSO GARIBALDI 1"),
                             QStringLiteral("89125"), QStringLiteral("REGGIO DI CALAB"), QStringLiteral("RC"),
                             QStringLiteral(""), QStringLiteral("333 1234567"), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral("T"), QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 tagliato alla larghezza dei campi");
  // Cuts are counted by contact, not by field: the first record fills both the 25 characters of
  // its name and the 15 of its city, yet the report counts one.
  QTest::newRow("vCard 4.0 with tel: URIs and KIND:org")
      << "v4-tel-uri.vcf"
      << QList<QStringList>{{QStringLiteral("TRASPORTI ADRIATICI S.P.A"), QStringLiteral("ZONA INDUSTRIALE, LOTTO 7"),
                             QStringLiteral("73047"), QStringLiteral("MONTERONI DI LE"), QStringLiteral("LE"),
                             QStringLiteral("0832 123456"), QStringLiteral("0832 123457"),
                             QStringLiteral("info@trasporti.example.it"), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("F")},
                            {QStringLiteral("COLOMBO LUCA"), QStringLiteral("VIA ROMA 5"), QStringLiteral("20900"),
                             QStringLiteral("MONZA"), QStringLiteral("MB"), QStringLiteral(""),
                             QStringLiteral("347 7654321"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 tagliato alla larghezza dei campi");
  // The report spells out the first ten ignored columns and gives the rest as a number, here 10 +
  // 20 = 30 in all. Teaching the import a new column therefore changes this text, even when the
  // records stay the same.
  QTest::newRow("a web contact service's CSV, older headers")
      << "web-service-older.csv"
      << QList<QStringList>{{QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA ROMA 1"), QStringLiteral("73100"),
                             QStringLiteral("LECCE"), QStringLiteral("LE"), QStringLiteral("0832 765432"),
                             QStringLiteral("0832 765433"), QStringLiteral("mario@example.it"), QStringLiteral(""),
                             QStringLiteral("T"), QStringLiteral("F")},
                            {QStringLiteral("PASTICCERIA DOLCE VITA"), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("06 1234"), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("T"), QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome); colonne ignorate: Yomi Name, Given Name Yomi, Additional Name "
             "Yomi, Family Name Yomi, Name Prefix, Name Suffix, Initials, Nickname, Short Name, Maiden Name e altre "
             "20");
  // A duplicate inside the file adds no record and is counted apart from "già presenti", which is
  // about the table the plan starts from. A contact with nothing but an e-mail takes it as its
  // name, in upper case there and as written in its own field; its kind is C, so borrowing a name
  // does not by itself give F.
  QTest::newRow("a web contact service's CSV, newer headers")
      << "web-service-newer.csv"
      << QList<QStringList>{{QStringLiteral("FERRARI GIULIA"), QStringLiteral("VIA INDIPENDENZA 8"),
                             QStringLiteral("40121"), QStringLiteral("BOLOGNA"), QStringLiteral("BO"),
                             QStringLiteral("051 123456"), QStringLiteral("340 1112222"),
                             QStringLiteral("giulia.ferrari@example.it"), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("C")},
                            {QStringLiteral("OFFICINA MECCANICA SUD"), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("0831 555 666"), QStringLiteral(""),
                             QStringLiteral("info@officina.example.it"), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("F")},
                            {QStringLiteral("SOLO.EMAIL@EXAMPLE.IT"), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral("solo.email@example.it"), QStringLiteral(""), QStringLiteral("T"),
                             QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 3 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 doppione nel file, 2 chiamati come "
             "l'organizzazione, l'e-mail o il numero (non avevano nome); colonne ignorate: Phonetic First Name, "
             "Phonetic Middle Name, Phonetic Last Name, Name Prefix, Name Suffix, Nickname, File As, Organization "
             "Title, Organization Department, Birthday e altre 6");
  // A province that is not recognised leaves its field empty without costing the contact, and the
  // report quotes the word found. Nothing was cut or renamed here, so those clauses are missing
  // altogether, while "già presenti" and "senza nome" are written even at 0.
  QTest::newRow("a desktop mail program's CSV")
      << "mail-program.csv"
      << QList<QStringList>{{QStringLiteral("BIANCHI PAOLO"), QStringLiteral("VIA TORINO 40"), QStringLiteral("20123"),
                             QStringLiteral("MILANO"), QStringLiteral("MI"), QStringLiteral("02 12345678"),
                             QStringLiteral("335 9876543"), QStringLiteral("paolo.bianchi@example.it"),
                             QStringLiteral("www.bianchi.example.it"), QStringLiteral("T"), QStringLiteral("C")},
                            {QStringLiteral("TRATTORIA DA GINO"), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("06 555 1234"), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("T"), QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome; colonne ignorate: Nickname, Screen "
             "Name, Pager Number, Home Address 2, Home Country, Work Address 2, Work Country, Job Title, Department, "
             "Birth Year e altre 7; province non riconosciute, lasciate vuote: TRATTORIA DA GINO (Atlantide)");
  // À takes one byte in Windows-1252 and two in UTF-8. SOCIETÀ ELETTRICA PUGLIES has its 25
  // characters when the width is measured on the stored form; counted in UTF-8 bytes it would lose
  // one more letter. The semicolon in the last street belongs to the text, although the file also
  // separates its columns with it.
  QTest::newRow("an Italian spreadsheet's CSV, Windows-1252 and ;")
      << "spreadsheet-it.csv"
      << QList<QStringList>{{QString::fromUtf8("CAFFÈ NICOLÒ"), QStringLiteral("VIA GARIBALDI 3"),
                             QStringLiteral("00100"), QStringLiteral("ROMA"), QStringLiteral("RM"),
                             QStringLiteral("06 1234567"), QStringLiteral(""), QStringLiteral("n.caffe@example.it"),
                             QStringLiteral(""), QStringLiteral("T"), QStringLiteral("C")},
                            {QString::fromUtf8("SOCIETÀ ELETTRICA PUGLIES"), QStringLiteral("VIA NAPOLI 12"),
                             QStringLiteral("70123"), QStringLiteral("BARI"), QStringLiteral("BA"),
                             QStringLiteral("080 5551234"), QStringLiteral("080 5551235"),
                             QStringLiteral("info@sep.example.it"), QStringLiteral("www.sep.example.it"),
                             QStringLiteral("T"), QStringLiteral("F")},
                            {QStringLiteral("D'AMICO ROSA"), QStringLiteral("PIAZZA DUOMO 1; SCALA A"),
                             QStringLiteral("20121"), QStringLiteral("MILANO"), QStringLiteral("MI"),
                             QStringLiteral("02 1234"), QStringLiteral("333 7654321"), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral("T"), QStringLiteral("C")}}
      << QString::fromUtf8(
             "Importati 3 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome), 1 tagliato alla larghezza dei campi");
}

// Follows an import without a window: bytes from disk, the format chosen from path and content, a
// plan made from them, and the report worded from that plan. QCOMPARE leaves the function at the
// first mismatch, so a wrong record hides what the report says.
void TestContactSamples::import() {
  QFETCH(QString, file);
  QFETCH(QList<QStringList>, records);
  QFETCH(QString, report);
  OsFileSystem fs;
  // SAMPLES_DIR has to be a string literal, since it is joined to the slash at compile time.
  const std::string path = std::string(SAMPLES_DIR "/") + file.toStdString();
  std::string bytes;
  // The result is true when reading failed, hence the negation; the content comes back through
  // bytes.
  QVERIFY(!exchange::readImportFile(fs, path, bytes));
  contact::ImportPlan plan;
  // The plan starts from an empty table, so no contact can already be there and the reports say "0
  // già presenti". Duplicates within the file are still found.
  const exchange::Planned planned =
      exchange::planFromFile(RecordTable(), bytes, exchange::formatToRead(path, bytes), plan);
  QVERIFY(!planned.damaged);
  QList<QStringList> got;
  for (const RecordRubrica& r : plan.records) got << fieldsOf(r);
  QCOMPARE(got, records);
  const QString text = QString::fromStdString(exchange::report(plan, "Rubrica"));
  QCOMPARE(text, report);
}

// Runs on a QCoreApplication, so it needs no display; a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestContactSamples)
#include "test_contactsamples.moc"
