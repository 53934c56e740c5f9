// The search in every field and the modem's caller-ID report, on tables of
// cases.
#include <QtTest>

#include "TestSupport.h"
#include "model/CallerId.h"
#include "model/FindAll.h"
#include "model/Options.h"

namespace {

// One record with the fields the cases need, as 1252 bytes.
RecordRubrica contact(const char* nome, const char* citta, const char* telefono, const char* fax = "",
                      const char* email = "") {
  // The address, postal code and province are the same in every record built here, so a search for
  // "mille" or "73100" cannot tell two of them apart. Cases that must separate records have to
  // differ in name, city or numbers.
  RecordRubrica r = makeRecord(nome, "Via dei Mille 12", telefono);
  r.set(RecordRubrica::Cap, "73100");
  r.set(RecordRubrica::Citta, citta);
  r.set(RecordRubrica::Prov, "LE");
  r.set(RecordRubrica::Fax, fax);
  r.set(RecordRubrica::EMail, email);
  return r;
}

// Works because the accented letters used in these cases have the same code in Latin-1 and in
// 1252, such as ò at 0xF2. A character like € is not in Latin-1 and would be lost here.
std::string ansiOf(const QString& s) { return s.toLatin1().toStdString(); }

}  // namespace

class TestFindAll : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs matching() once for each row below, with the row's values fetched by column name.
  // All rows search the same record, so a new row has to be judged against that record's fields.
  void matching_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    // The record: "Niccolò D'Angelo", Forlì, telephone 0832.123456, fax +39 080 6543.
    QTest::newRow("empty text") << "" << true;
    QTest::newRow("lower case of the name") << "niccol" << true;
    QTest::newRow("accent left out") << "niccolo" << true;
    // The typed text has an accent on the I, where the record has none, and none on the last O,
    // where the record has one. It matches only if accents are dropped on both sides of the
    // comparison.
    QTest::newRow("accents set aside wherever typed") << QString::fromUtf8("NÌCCÒLO") << true;
    QTest::newRow("accent typed as stored, upper case") << QString::fromUtf8("NICCOLÒ") << true;
    QTest::newRow("apostrophe left out") << "dangelo" << true;
    QTest::newRow("apostrophe typed") << "d'angelo" << true;
    QTest::newRow("city with accent") << "FORLI" << true;
    // Each word may be found in a different field: "forli" in the city, "mille" in the address,
    // "angelo" in the name.
    QTest::newRow("several words in several fields") << "forli mille angelo" << true;
    QTest::newRow("words in any order") << "mille niccolo" << true;
    // The words are joined by "and": "forli" is the city, but "roma" is in no field, so the record
    // is refused.
    QTest::newRow("one word missing") << "forli roma" << false;
    QTest::newRow("postal code") << "73100" << true;
    QTest::newRow("province") << "le" << true;
    QTest::newRow("house number with street") << "mille 12" << true;
    QTest::newRow("e-mail part") << "ANGELO@ESEMPIO" << true;
    QTest::newRow("digits without separators") << "0832123" << true;
    // Separators are dropped on both sides: the typed text and the stored 0832.123456 both become
    // 0832123456.
    QTest::newRow("digits with other separators") << "0832-123-456" << true;
    QTest::newRow("number in words") << "0832 123456" << true;
    QTest::newRow("prefix +39 in words") << "+39 0832 123456" << true;
    // The telephone is stored without a country prefix, so 0039 has to be set aside before the
    // remaining 0832123456 can match.
    QTest::newRow("prefix 0039 joined") << "00390832123456" << true;
    QTest::newRow("fax stored with prefix, typed without") << "0806543" << true;
    // Without the prefix and dots this leaves 08065, the beginning of the fax 0806543. Part of a
    // number is enough for a match.
    QTest::newRow("fax typed with prefix and dots") << "+39.080.65" << true;
    // The telephone does begin with 0832, but the whole run of digits must be found together, and
    // 0832999 is in neither number.
    QTest::newRow("digits in no number") << "0832999" << false;
    QTest::newRow("number and a name") << "0832123 niccolo" << true;
    QTest::newRow("number and a wrong name") << "0832123 rossi" << false;
    QTest::newRow("nothing like it") << "zzz" << false;
  }
  void matching() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    const RecordRubrica r =
        contact(ansiOf(QString::fromUtf8("Niccolò D'Angelo")).c_str(), ansiOf(QString::fromUtf8("Forlì")).c_str(),
                "0832.123456", "+39 080 6543", "angelo@esempio.it");
    QCOMPARE(findall::matches(r, ansiOf(typed)), found);
  }

  // Positions count from 1 and come back in the order of the table, not sorted by name or by how
  // well they match.
  void index_keeps_archive_order_and_positions() {
    RecordTable t;
    t.push_back(contact("ROSSI MARIO", "LECCE", "0832 111111"));
    t.push_back(contact("BIANCHI ANNA", "BARI", "080 2222222"));
    t.push_back(contact("ROSSINI LUCA", "LECCE", "0832/333333"));
    const findall::Index index(t);
    QCOMPARE(index.find(findall::parse("rossi")), (std::vector<int>{1, 3}));
    // Records 1 and 3 are both in LECCE, but only the telephone 0832/333333 contains 333.
    QCOMPARE(index.find(findall::parse("lecce 333")), (std::vector<int>{3}));
    // An empty text sets no condition, so the whole archive comes back. An empty archive, in the
    // last check, gives an empty result.
    QCOMPARE(index.find(findall::parse("")), (std::vector<int>{1, 2, 3}));
    QCOMPARE(index.find(findall::parse("torino")), std::vector<int>());
    QCOMPARE(findall::Index(RecordTable()).find(findall::parse("a")), std::vector<int>());
  }

  // One AsYouType object lives through the whole list, so whatever it keeps from one text is there
  // for the next. The order of the texts is therefore part of the test.
  void as_you_type_agrees_with_a_full_search() {
    RecordTable t;
    t.push_back(contact("ROSSI MARIO", "LECCE", "+39 0832 11111"));
    t.push_back(contact("ROSSINI LUCA", "BARI", "080 390123"));
    t.push_back(contact("BIANCHI", "LECCE", "0832 390000"));
    t.push_back(contact("NERI", "ROMA", "06 0000"));
    const findall::Index index(t);
    findall::AsYouType typing(index);
    // Keys typed and taken back, numbers whose prefix widens them, words added.
    const char* texts[] = {"r",   "ro",       "ros",   "rossi",   "rossin",   "rossi", "rossi l", "rossi", "",
                           "l",   "le",       "lecce", "lecce 0", "lecce 08", "",      "+3",      "+39",   "+390",
                           "+39", "3",        "39",    "390",     "0",        "06",    "0",       "",      "+",
                           "+3",  "+39 0",    "(",     "(0",      "a +",      "a +3",  "",        "b",     "ba",
                           "bar", "bari 080", "bari",  "x",       ""};
    // The full search starts afresh for each text and serves as the reference. For example "rossi"
    // gives records 1 and 2, "rossin" only 2, and going back to "rossi" must bring record 1 back.
    for (const char* text : texts) QCOMPARE(typing.find(text), index.find(findall::parse(text)));
  }

  // The expected positions are written as a comma-separated text, empty when no record has the
  // number.
  void same_number_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("positions");
    QTest::newRow("as stored") << "0832.123456"
                               << "1";
    QTest::newRow("bare digits") << "0832123456"
                                 << "1";
    QTest::newRow("with +39") << "+390832123456"
                              << "1";
    QTest::newRow("with 0039 and blanks") << "0039 0832 123456"
                                          << "1";
    QTest::newRow("a fax") << "0806543"
                           << "2";
    // matches() accepts these same digits as part of a number; sameNumber() compares the whole
    // number and refuses them.
    QTest::newRow("a part is not the number") << "0832123"
                                              << "";
    // The second record has an empty telephone, and an empty number must still not be taken as
    // equal to it.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters only") << "P"
                                  << "";
  }
  void same_number() {
    QFETCH(QString, number);
    QFETCH(QString, positions);
    RecordTable t;
    t.push_back(contact("ROSSI", "LECCE", "0832.123456"));
    t.push_back(contact("BIANCHI", "BARI", "", "+39 080 6543"));
    QStringList got;
    for (const int p : findall::sameNumber(t, number.toStdString())) got << QString::number(p);
    QCOMPARE(got.join(QLatin1Char(',')), positions);
  }

  void result_line() {
    // The position is padded with zeros to four digits, and longer ones such as 12345 are not cut.
    // Empty fields are left out together with their comma, as the second check shows.
    QCOMPARE(findall::resultLine(7, contact("ROSSI MARIO", "LECCE", "0832 111111")),
             std::string("0007 ROSSI MARIO, LECCE, 0832 111111"));
    QCOMPARE(findall::resultLine(12345, contact("ROSSI", "", "")), std::string("12345 ROSSI"));
  }

  void caller_report_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // number|date|time|name|withheld, or empty: none
    QTest::newRow("full report") << QByteArray(
                                        "RING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0832123456\r\n"
                                        "NAME = ROSSI\r\n\r\n")
                                 << "0832123456|0321|1405|ROSSI|0";
    QTest::newRow("message line ignored")
        << QByteArray("RING\r\nMESG = 060342\r\nNMBR = 080555\r\n\r\n") << "080555||||0";
    // No blank line closes this report, so the second RING has to complete it. The row also covers
    // bare line feeds and an equals sign without blanks.
    QTest::newRow("ended by the next ring") << QByteArray("RING\nNMBR=3331234567\nRING\n") << "3331234567||||0";
    // The letter stays in the number field as received; the last column is the flag that marks the
    // call as withheld.
    QTest::newRow("withheld") << QByteArray("RING\r\nNMBR = P\r\n\r\n") << "P||||1";
    QTest::newRow("out of area") << QByteArray("RING\r\nDATE = 0101\r\nNMBR = O\r\n\r\n") << "O|0101|||1";
    QTest::newRow("ring without report") << QByteArray("RING\r\n\r\nRING\r\n\r\n") << "";
    QTest::newRow("command echo and OK") << QByteArray("AT+VCID=1\r\r\nOK\r\n") << "";
  }
  void caller_report() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    callerid::Parser p;
    // Fed in pieces, as a serial line delivers them.
    std::optional<callerid::Call> call;
    // Pieces of three bytes cut through words and line ends ("RIN", "G\r\n"), so the parser must
    // keep an unfinished line between calls. A later piece that completes nothing leaves the call
    // already found in place.
    for (int i = 0; i < bytes.size(); i += 3)
      if (auto c = p.feed(std::string_view(bytes.constData() + i, std::min<qsizetype>(3, bytes.size() - i)))) call = c;
    QString got;
    if (call)
      got = QStringLiteral("%1|%2|%3|%4|%5")
                .arg(QString::fromStdString(call->number), QString::fromStdString(call->date),
                     QString::fromStdString(call->time), QString::fromStdString(call->name))
                .arg(call->withheld ? 1 : 0);
    QCOMPARE(got, expected);
  }

  void caller_report_completed_by_quiet_line() {
    callerid::Parser p;
    // The NAME line has no line end, so feed() cannot yet know that it is finished. flush() takes
    // it as it stands and returns the call, and a second flush() finds nothing left.
    QVERIFY(!p.feed("RING\r\nNMBR = 0832123456\r\nNAME = ROSSI").has_value());
    const auto call = p.flush();
    QVERIFY(call.has_value());
    QCOMPARE(call->name, std::string("ROSSI"));
    QVERIFY(!p.flush().has_value());
  }

  void options_keep_the_caller_settings() {
    options::Options o;
    QCOMPARE(o.showCaller, false);
    // The caller settings are not written while they have their default values; only the telephone
    // choice appears.
    QCOMPARE(options::compose(o), std::string("ChiamaConApplicazioneTelefono=0\r\n"));
    o = options::parse("MostraChiChiama=1\r\nComandoIdChiamante=AT#CID=1\r\n");
    QVERIFY(o.showCaller);
    QCOMPARE(o.callerIdCommand, std::string("AT#CID=1"));
    QCOMPARE(options::parse(options::compose(o)).callerIdCommand, std::string("AT#CID=1"));
    // No control code of the file reaches the modem.
    QCOMPARE(options::parse("ComandoIdChiamante=ATZ\x01\r\n").callerIdCommand, std::string("AT+VCID=1"));
    // The carriage return that ends a modem command is added here and is not part of the stored
    // setting.
    QCOMPARE(callerid::enableCommand("AT+VCID=1"), std::string("AT+VCID=1\r"));
  }
};

QTEST_MAIN(TestFindAll)
#include "test_findall.moc"
