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

QString field(const RecordRubrica& r, Field f) { return QString::fromStdString(ansi::decode(r.text(f))); }

Fields fieldsOf(const RecordRubrica& r) {
  Fields out;
  for (const Field f : RecordRubrica::TextFields) out << field(r, f);
  out << field(r, RecordRubrica::Chiamata) << field(r, RecordRubrica::Tipo);
  return out;
}

}  // namespace

Q_DECLARE_METATYPE(QList<QStringList>)

class TestContactSamples : public QObject {
  Q_OBJECT

 private slots:
  void import_data();
  void import();
};

void TestContactSamples::import_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QList<QStringList>>("records");
  QTest::addColumn<QString>("report");
  QTest::newRow("a phone's vCard 2.1, quoted-printable")
      << "phone-2.1.vcf"
      << QList<QStringList>{{"ROSSI MARIO", "VIA LUNGOMARE CRISTOFORO", "73020", "CASTRIGNANO DEI", "LE", "0832 765432",
                             "347 1234567", "mario.rossi@example.it", "", "F", "C"},
                            {"FERRAMENTA BIANCHI S.N.C.", "", "", "", "", "004420794609", "0832/123456", "", "", "T",
                             "F"}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome), 2 tagliati alla larghezza dei campi; numeri troppo lunghi, "
             "tagliati: FERRAMENTA BIANCHI S.N.C. (+44 20 7946 0958)");
  QTest::newRow("a desktop mail program's vCard 3.0")
      << "mail-3.0.vcf"
      << QList<QStringList>{{"VERDI ANNA MARIA", "PIAZZA DI SPAGNA 1", "00187", "ROMA", "RM", "06 1234 5678",
                             "06 1234 5679", "anna.verdi@example.it", "https://www.studioverdi.example.it", "T", "C"},
                            {"ESPOSITO GENNARO", "CORSO GARIBALDI 1", "89125", "REGGIO DI CALAB", "RC", "",
                             "333 1234567", "", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 tagliato alla larghezza dei campi");
  QTest::newRow("vCard 4.0 with tel: URIs and KIND:org")
      << "v4-tel-uri.vcf"
      << QList<QStringList>{{"TRASPORTI ADRIATICI S.P.A", "ZONA INDUSTRIALE, LOTTO 7", "73047", "MONTERONI DI LE", "LE",
                             "0832 123456", "0832 123457", "info@trasporti.example.it", "", "T", "F"},
                            {"COLOMBO LUCA", "VIA ROMA 5", "20900", "MONZA", "MB", "", "347 7654321", "", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 tagliato alla larghezza dei campi");
  QTest::newRow("a web contact service's CSV, older headers")
      << "web-service-older.csv"
      << QList<QStringList>{{"ROSSI MARIO", "VIA ROMA 1", "73100", "LECCE", "LE", "0832 765432", "0832 765433",
                             "mario@example.it", "", "T", "F"},
                            {"PASTICCERIA DOLCE VITA", "", "", "", "", "06 1234", "", "", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome); colonne ignorate: Yomi Name, Given Name Yomi, Additional Name "
             "Yomi, Family Name Yomi, Name Prefix, Name Suffix, Initials, Nickname, Short Name, Maiden Name e altre "
             "20");
  QTest::newRow("a web contact service's CSV, newer headers")
      << "web-service-newer.csv"
      << QList<QStringList>{{"FERRARI GIULIA", "VIA INDIPENDENZA 8", "40121", "BOLOGNA", "BO", "051 123456",
                             "340 1112222", "giulia.ferrari@example.it", "", "T", "C"},
                            {"OFFICINA MECCANICA SUD", "", "", "", "", "0831 555 666", "", "info@officina.example.it",
                             "", "T", "F"},
                            {"SOLO.EMAIL@EXAMPLE.IT", "", "", "", "", "", "", "solo.email@example.it", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 3 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 doppione nel file, 2 chiamati come "
             "l'organizzazione, l'e-mail o il numero (non avevano nome); colonne ignorate: Phonetic First Name, "
             "Phonetic Middle Name, Phonetic Last Name, Name Prefix, Name Suffix, Nickname, File As, Organization "
             "Title, Organization Department, Birthday e altre 6");
  QTest::newRow("a desktop mail program's CSV")
      << "mail-program.csv"
      << QList<QStringList>{{"BIANCHI PAOLO", "VIA TORINO 40", "20123", "MILANO", "MI", "02 12345678", "335 9876543",
                             "paolo.bianchi@example.it", "www.bianchi.example.it", "T", "C"},
                            {"TRATTORIA DA GINO", "", "", "", "", "06 555 1234", "", "", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 2 contatti in 'Rubrica': 0 già presenti, 0 senza nome; colonne ignorate: Nickname, Screen "
             "Name, Pager Number, Home Address 2, Home Country, Work Address 2, Work Country, Job Title, Department, "
             "Birth Year e altre 7; province non riconosciute, lasciate vuote: TRATTORIA DA GINO (Atlantide)");
  QTest::newRow("an Italian spreadsheet's CSV, Windows-1252 and ;")
      << "spreadsheet-it.csv"
      << QList<QStringList>{{QString::fromUtf8("CAFFÈ NICOLÒ"), "VIA GARIBALDI 3", "00100", "ROMA", "RM", "06 1234567",
                             "", "n.caffe@example.it", "", "T", "C"},
                            {QString::fromUtf8("SOCIETÀ ELETTRICA PUGLIES"), "VIA NAPOLI 12", "70123", "BARI", "BA",
                             "080 5551234", "080 5551235", "info@sep.example.it", "www.sep.example.it", "T", "F"},
                            {"D'AMICO ROSA", "PIAZZA DUOMO 1; SCALA A", "20121", "MILANO", "MI", "02 1234",
                             "333 7654321", "", "", "T", "C"}}
      << QString::fromUtf8(
             "Importati 3 contatti in 'Rubrica': 0 già presenti, 0 senza nome, 1 chiamato come l'organizzazione, "
             "l'e-mail o il numero (non aveva nome), 1 tagliato alla larghezza dei campi");
}

void TestContactSamples::import() {
  QFETCH(QString, file);
  QFETCH(QList<QStringList>, records);
  QFETCH(QString, report);
  OsFileSystem fs;
  const std::string path = std::string(SAMPLES_DIR "/") + file.toStdString();
  std::string bytes;
  QVERIFY(!exchange::readImportFile(fs, path, bytes));
  contact::ImportPlan plan;
  const exchange::Planned planned =
      exchange::planFromFile(RecordTable(), bytes, exchange::formatToRead(path, bytes), plan);
  QVERIFY(!planned.damaged);
  QList<QStringList> got;
  for (const RecordRubrica& r : plan.records) got << fieldsOf(r);
  QCOMPARE(got, records);
  const QString text = QString::fromStdString(exchange::report(plan, "Rubrica"));
  QCOMPARE(text, report);
}

QTEST_GUILESS_MAIN(TestContactSamples)
#include "test_contactsamples.moc"
