// A record's edit laid onto the server's card: only the parts of a property
// whose field changed are written, the card's own forms kept.
#include <QtTest>

#include "ExchangeSupport.h"
#include "model/CardText.h"
#include "model/CardValue.h"

namespace {

// The card's content lines, folds undone.
QStringList lines(const std::string& card) {
  // A folded line is a CRLF followed by one space. Taking that triple out has to come before the
  // split, or a long ADR would yield two entries and match no expected line.
  QString t = QString::fromStdString(card);
  t.replace(QStringLiteral("\r\n "), QStringLiteral(""));
  return t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The ADR line is longer than the 75 octets at which vCard lines are folded, both numbers carry
// +39, and the REV is old enough to tell from a fresh one.
const char* const kLongAddress =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:ROSSI MARIO\r\nN:Rossi;Mario;;;\r\n"
    "ADR;TYPE=WORK:;;Via Lungomare Cristoforo Colombo 1234/B scala C;Castrignano dei Greci;LE;73020;Italia\r\n"
    "TEL;TYPE=WORK,VOICE:+39 0832 404040\r\nTEL;TYPE=CELL:+39 347 1234567\r\nEMAIL:m@r.it\r\n"
    "REV:20200101T000000Z\r\nEND:VCARD\r\n";

}  // namespace

class TestCardMerge : public QObject {
  Q_OBJECT

 private slots:
  // Each row edits a single field, named by its offset so that it fits an int column; merge()
  // turns the offset back into a Field.
  void merge_data() {
    using R = RecordRubrica;
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<int>("field");  // offset of the field edited
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("present");  // content lines the merged card has
    QTest::addColumn<QStringList>("absent");   // and lines it no longer has
    QTest::newRow("only the postal code of a long address")
        << QByteArray(kLongAddress) << int(R::Cap.offset) << "73021"
        << QStringList{QStringLiteral(
                           "ADR;TYPE=WORK:;;Via Lungomare Cristoforo Colombo 1234/B scala C;Castrignano dei Greci;LE;"
                           "73021;Italia"),
                       QStringLiteral("TEL;TYPE=WORK,VOICE:+39 0832 404040"), QStringLiteral("FN:ROSSI MARIO"),
                       QStringLiteral("N:Rossi;Mario;;;")}
        << QStringList{};
    // The absent line is the same number without its +39: an e-mail edit must not rewrite the
    // phone in that shorter form.
    QTest::newRow("an international number untouched by another edit")
        << QByteArray(kLongAddress) << int(R::EMail.offset) << "nuovo@r.it"
        << QStringList{QStringLiteral("TEL;TYPE=WORK,VOICE:+39 0832 404040"),
                       QStringLiteral("TEL;TYPE=CELL:+39 347 1234567"), QStringLiteral("EMAIL:nuovo@r.it")}
        << QStringList{QStringLiteral("TEL;TYPE=WORK,VOICE:0832 404040")};
    // A URI cannot hold a blank, so "0832 404041" is expected as tel:0832-404041, with the line's
    // parameters unchanged.
    QTest::newRow("a number edited in a 4.0 card stays a tel: URI")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;TYPE=work;VALUE=uri:tel:+39-0832-404040\r\nEND:VCARD\r\n")
        << int(R::Telefono.offset) << "0832 404041"
        << QStringList{QStringLiteral("TEL;TYPE=work;VALUE=uri:tel:0832-404041")}
        << QStringList{QStringLiteral("TEL;TYPE=work;VALUE=uri:0832 404041")};
    // There is no TEL to edit here, so the line has to be created. The number goes into Fax, yet
    // 347 1234567 is expected with the type cell.
    QTest::newRow("a new number in a 4.0 card is a tel: URI")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n") << int(R::Fax.offset) << "347 1234567"
        << QStringList{QStringLiteral("TEL;TYPE=cell;VALUE=uri:tel:347-1234567")} << QStringList{};
    // The card's second number, the CELL one, is what the new Fax value replaces; 0832 404049 must
    // turn CELL into FAX and not leave the old type beside it.
    QTest::newRow("a fax in place of a mobile: the type follows")
        << QByteArray(kLongAddress) << int(R::Fax.offset) << "0832 404049"
        << QStringList{QStringLiteral("TEL;TYPE=FAX:0832 404049")}
        << QStringList{QStringLiteral("TEL;TYPE=CELL:0832 404049")};
    // Only FAX gives way to CELL; WORK stays, and the types remain bare, without the TYPE= of
    // later versions.
    QTest::newRow("a mobile in place of a fax, bare 2.1 types")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:A;;;;\r\nTEL;WORK;FAX:0832 1\r\nEND:VCARD\r\n")
        << int(R::Fax.offset) << "333 1234567" << QStringList{QStringLiteral("TEL;WORK;CELL:333 1234567")}
        << QStringList{};
    // =C3=A0 is the UTF-8 for "à". Once the line is rewritten with the plain letter, both CHARSET
    // and ENCODING must go, as they would no longer describe the text.
    QTest::newRow("a quoted-printable address: the others parts decoded, the encoding gone")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN:A;;;;\r\nADR;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;"
               "Via d=C3=A0 Po;Lecce;;73100;\r\nEND:VCARD\r\n")
        << int(R::Citta.offset) << "SURBO" << QStringList{QString::fromUtf8("ADR;WORK:;;Via dà Po;SURBO;;73100;")}
        << QStringList{};
    QTest::newRow("a province given as a name stays when the record's code is the same")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nADR:;;Via X;Lecce;Lecce;73100;\r\nEND:VCARD\r\n")
        << int(R::Cap.offset) << "73010" << QStringList{QStringLiteral("ADR:;;Via X;Lecce;Lecce;73010;")}
        << QStringList{};
  }
  void merge() {
    QFETCH(QByteArray, card);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const auto before = cardtext::toRecord(card.toStdString());
    QVERIFY(before);
    // Starting from a copy leaves the edited field as the only difference between the two records
    // given to cardtext::merge.
    RecordRubrica now = *before;
    for (const Field f : RecordRubrica::TextFields)
      if (static_cast<int>(f.offset) == field) now.set(f, ansi::encode(value.toStdString()).value());
    const std::string merged = cardtext::merge(card.toStdString(), now, *before);
    const QStringList got = lines(merged);
    // QStringList::contains compares whole lines, so a stray parameter or a changed separator
    // fails too; the message then prints the entire merged card.
    for (const QString& l : present) QVERIFY2(got.contains(l), qPrintable(got.join(QLatin1Char('\n'))));
    for (const QString& l : absent) QVERIFY2(!got.contains(l), qPrintable(got.join(QLatin1Char('\n'))));
    // What the merged card reads back as is the record.
    const auto back = cardtext::toRecord(merged);
    QVERIFY(back);
    QVERIFY(cardtext::sameContent(*back, now));
    // Every card the sync changes says when: one REV, the old one gone.
    QCOMPARE(got.filter(QRegularExpression(QStringLiteral("^REV:\\d{8}T\\d{6}Z$"))).size(), 1);
    // Only the rows built on kLongAddress bring this REV. The others start with none, so for them
    // the count above proves that one is added.
    QVERIFY(!got.contains("REV:20200101T000000Z"));
  }

  void revisionTimes() {
    QCOMPARE(QString::fromStdString(cardvalue::revision(0)), QStringLiteral("19700101T000000Z"));
    // Day 59 of 2000, counted from 0, is 29 February: a century year that is a leap year because
    // 400 divides it.
    QCOMPARE(QString::fromStdString(cardvalue::revision(951782400)), QStringLiteral("20000229T000000Z"));
    // Late evening in UTC: a conversion using local time one hour ahead would give 25 December,
    // 00:30:45.
    QCOMPARE(QString::fromStdString(cardvalue::revision(1798155045)), QStringLiteral("20261224T233045Z"));
  }
};

// No widget is used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCardMerge)
#include "test_cardmerge.moc"
