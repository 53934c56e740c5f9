// "Chiama" through the system's phone application: the number rule, the
// menu item kept across a restart, and the call that touches no port.
#include <QtTest>

#include "MainWindowFixture.h"
#include "model/SafeTarget.h"
#include "model/TelAddress.h"

// Checks how a written phone number becomes a tel: address and how the main window hands it to the
// system. The first tests feed tables of numbers straight to tel::address and safeTarget. The
// others build a MainWindowFixture, switch on the mnuTelefono item, run a call and read what the
// fake recorded: opened addresses, messages, serial writes and dialogs.
class TestTelefono : public QObject {
  Q_OBJECT
 private slots:
  // A leading + or 00 becomes a single +, and everything else that is not a digit is dropped.
  // "0039 0832-123456" gives "tel:+390832123456", while a plus further inside simply disappears.
  void numberRule_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("target");  // empty: nothing to open
    QTest::newRow("landline") << "0832 123456"
                              << "tel:0832123456";
    QTest::newRow("mobile") << "333.1234567"
                            << "tel:3331234567";
    QTest::newRow("+39") << "+39 0832/123456"
                         << "tel:+390832123456";
    QTest::newRow("0039") << "0039 0832-123456"
                          << "tel:+390832123456";
    QTest::newRow("plus inside") << "0832+123"
                                 << "tel:0832123";
    QTest::newRow("letters dropped") << "0832 int. 5a"
                                     << "tel:08325";
    QTest::newRow("only separators") << " - / . "
                                     << "";
    // The 00 is taken as a prefix with no digits after it, so there is no number to call.
    QTest::newRow("only 00") << "00"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void numberRule() {
    QFETCH(QString, numero);
    QFETCH(QString, target);
    const auto a = tel::address(numero.toStdString());
    QCOMPARE(QString::fromStdString(a.value_or("")), target);
    // An address that was built must pass safeTarget unchanged, or the two rules would disagree
    // and a valid number could not be opened.
    if (a) QCOMPARE(QString::fromStdString(safeTarget(*a).value_or("")), target);
  }

  // safeTarget judges a finished address and repairs nothing. The blank in "tel:0832 12" is
  // refused here, although tel::address would have dropped it from a number.
  void safeRuleTakesOnlyCleanNumbers_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    QTest::newRow("clean") << "tel:+390832123456" << true;
    QTest::newRow("parameter") << "tel:+39083;phone-context=x" << false;
    QTest::newRow("blank") << "tel:0832 12" << false;
    QTest::newRow("letters") << "tel:0832abc" << false;
    QTest::newRow("nothing") << "tel:" << false;
    QTest::newRow("plus alone") << "tel:+" << false;
  }
  void safeRuleTakesOnlyCleanNumbers() {
    QFETCH(QString, target);
    QTEST(safeTarget(target.toStdString()).has_value(), "opens");
  }

  void menuItemSurvivesRestart() {
    MainWindowFixture m;
    QAction* item = m.action(QStringLiteral("mnuTelefono"));
    QVERIFY(item->isCheckable() && !item->isChecked());
    QCOMPARE(item->text(), QStringLiteral("Chiama con l'applicazione &telefono"));
    item->trigger();
    // Read while the window is still open, so the choice must be written when the item is
    // triggered, not on closing.
    QCOMPARE(readBytes(m.folder.file("Opzioni.ini")), std::string("ChiamaConApplicazioneTelefono=1\r\n"));
    m.frm = std::make_unique<RubricaFrm>(m.state, m.fake);
    // The action is looked up again because item belonged to the window just replaced.
    QVERIFY(m.action(QStringLiteral("mnuTelefono"))->isChecked());
    m.action(QStringLiteral("mnuTelefono"))->trigger();
    m.frm = std::make_unique<RubricaFrm>(m.state, m.fake);
    QVERIFY(!m.action(QStringLiteral("mnuTelefono"))->isChecked());
    // Intest.Dat is none of this item's business.
    QVERIFY(!QFile::exists(QString::fromStdString(m.folder.file("Intest.Dat"))) ||
            readBytes(m.folder.file("Intest.Dat")).find("Chiama") == std::string::npos);
  }

  // The record's option chooses the number; no dialog, no port.
  void callOpensTelAddress_data() {
    QTest::addColumn<char>("chiamata");
    QTest::addColumn<QString>("target");
    QTest::newRow("al Telefono") << 'T' << "tel:+3908321234";
    QTest::newRow("al Cellulare (Fax)") << 'F' << "tel:3331234567";
  }
  // The record holds two numbers, and its option picks one. 'T' takes 003908321234, whose 00
  // becomes a plus; 'F' takes the Fax field, 333/1234567, which loses its slash.
  void callOpensTelAddress() {
    QFETCH(char, chiamata);
    MainWindowFixture m;
    RecordRubrica r = makeRecord("ROSSI", "VIA ROMA 1", "003908321234", chiamata);
    r.set(RecordRubrica::Fax, "333/1234567");
    writeBytes(m.archive(), recordsBytes({r}));
    writeBytes(m.folder.file("Intest.Dat"), std::string(10, '\n') + "TCOM1:    \r\n");
    m.fake.schemeHandlers.insert("tel");
    m.action(QStringLiteral("mnuTelefono"))->trigger();
    // The answer is queued before the clicks, so that it is ready when they ask for a name.
    m.fake.inputs.push_back(QStringLiteral("ROSSI"));
    m.click(3);
    m.click(11);
    // back() on an empty container is undefined, so a call that opened nothing is compared as an
    // empty string and fails cleanly.
    QTEST(QString::fromStdString(m.fake.opened.empty() ? std::string() : m.fake.opened.back()), "target");
    QCOMPARE(m.fake.opened.size(), std::size_t(1));
    QVERIFY(m.fake.serialWrites.empty());
    QVERIFY(m.fake.modals.empty());
  }

  void missingHandlerOrNumberSaysSo_data() {
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("start");
    QTest::newRow("no application") << false << "0832123456" << QString::fromUtf8("Nessuna applicazione telefono");
    QTest::newRow("empty number") << true << "" << QString::fromUtf8("Il numero da chiamare è vuoto.");
  }
  void missingHandlerOrNumberSaysSo() {
    QFETCH(bool, handler);
    QFETCH(QString, numero);
    QFETCH(QString, start);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI", "VIA ROMA 1", numero.toStdString())}));
    // The handler is present in the empty number row, so the message there can only be about the
    // number.
    if (handler) m.fake.schemeHandlers.insert("tel");
    m.action(QStringLiteral("mnuTelefono"))->trigger();
    m.fake.inputs.push_back(QStringLiteral("ROSSI"));
    m.click(3);
    m.click(11);
    QVERIFY(m.fake.opened.empty());
    QVERIFY(m.fake.serialWrites.empty());
    // Exactly one message: the user must be told, but not twice.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].caption, QStringLiteral("Chiamata telefonica"));
    QVERIFY2(m.fake.messages[0].text.startsWith(start), qPrintable(m.fake.messages[0].text));
    // Without a phone application the text must also mention the modem; the empty number row makes
    // no such demand.
    if (!handler) QVERIFY(m.fake.messages[0].text.contains(QStringLiteral("modem")));
  }
};

QTEST_MAIN(TestTelefono)
#include "test_telefono.moc"
