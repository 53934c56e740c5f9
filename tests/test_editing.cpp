// The main window's record editing: states, button sets, fields and filters.
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "MainWindowFixture.h"

namespace {

// Presses the main window's buttons, types into its fields, then checks the button states, the
// text on screen and the bytes of the archive file. A test writes its records first, since the
// click that follows is what loads them. Expected files are built with the same record helpers and
// compared whole, so damage to a neighbouring record shows up too. The four strings are the button
// sets the window moves between as a record is entered, found, edited, saved or cancelled.
const QString Idle = QStringLiteral("EE-E---EE--E");
// Position n, counted from 0, stands for the button that m.click(n) presses, with E for enabled.
// Here 2 (save) and 6 (cancel) are open; Editing differs from this only at position 8.
const QString Entering = QStringLiteral("--E---E-E--E");
const QString Shown = QStringLiteral("----EEE----E");
const QString Editing = QStringLiteral("--E---E----E");

// The names run from NOME 1 to NOME 7, so none is the beginning of another and a search for one
// has a single hit. With ten records NOME 1 would also match NOME 10.
RecordTable seven() {
  RecordTable t;
  for (int i = 1; i <= 7; ++i) t.push_back(makeRecord("NOME " + std::to_string(i), "VIA " + std::to_string(i)));
  return t;
}

// Shows record "NOME n" through a search with one hit.
void showRecord(MainWindowFixture& m, const QString& name) {
  // The answer must be waiting before the click, because button 3 asks for the name while its
  // click is being handled. Of the four button sets only Idle has button 3 enabled.
  m.fake.inputs.push_back(name);
  m.click(3);
}

}  // namespace

class TestEditing : public QObject {
  Q_OBJECT
 private slots:
  void idleAtStart() {
    MainWindowFixture m;
    QCOMPARE(m.enabled(), Idle);
    QVERIFY(m.fieldsReadOnly());
    QVERIFY(m.opt("Chiama", 0)->isChecked());
    QVERIFY(m.opt("Tipo", 0)->isChecked());
  }

  void addToEmptyArchive() {
    MainWindowFixture m;
    m.click(1);
    QCOMPARE(m.enabled(), Entering);
    QVERIFY(!m.fieldsReadOnly());
    // The new record's number is the count of stored ones plus one: 1 for an empty archive, 8
    // after seven.
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(1));
    m.click(2);  // every field empty, options left as they are
    QCOMPARE(m.enabled(), Idle);
    QVERIFY(m.fieldsReadOnly());
    // 161 blanks plus the two inserted codes make 163 bytes, the record size used in
    // addAtTheRecordLimit. Offset 96 equals the typing limits of fields 0 to 6 added up: 25 + 25 +
    // 5 + 15 + 2 + 12 + 12. T and F are what the untouched options store.
    std::string expected(161, ' ');
    expected.insert(96, "TF");
    QCOMPARE(readBytes(m.archive()), expected);
  }

  void addToSevenRecords() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(seven()));
    m.click(1);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(8));
    QTest::keyClicks(m.txt(0), "rossi mario");
    QTest::keyClicks(m.txt(3), "lecce");
    QTest::keyClicks(m.txt(5), "0832.123");
    QTest::keyClicks(m.txt(7), "Rossi@Esempio.it");
    QTest::mouseClick(m.opt("Chiama", 1), Qt::LeftButton);
    QTest::mouseClick(m.opt("Tipo", 1), Qt::LeftButton);
    m.click(2);
    RecordTable expected = seven();
    // The second option of each group stores F and C, where the untouched first options give T and
    // F.
    RecordRubrica r = makeRecord("ROSSI MARIO", "", "0832.123", 'F', 'C');
    r.set(RecordRubrica::Citta, "LECCE");
    r.set(RecordRubrica::EMail, "Rossi@Esempio.it");
    expected.push_back(r);
    QCOMPARE(readBytes(m.archive()), recordsBytes(expected));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));  // stays on screen, read-only
    QVERIFY(m.fieldsReadOnly());
  }

  void shownEditCancelSave() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(seven()));
    const std::string before = readBytes(m.archive());
    showRecord(m, QStringLiteral("NOME 3"));
    QCOMPARE(m.enabled(), Shown);
    QVERIFY(m.fieldsReadOnly());
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA 3"));

    m.click(5);  // Modifica
    QCOMPARE(m.enabled(), Editing);
    QVERIFY(!m.fieldsReadOnly());
    m.txt(1)->selectAll();
    QTest::keyClicks(m.txt(1), "piazza");
    m.click(6);  // Annulla: the change stays on screen, the file keeps the record
    QCOMPARE(m.enabled(), Idle);
    QVERIFY(m.fieldsReadOnly());
    QCOMPARE(m.txt(1)->text(), QStringLiteral("PIAZZA"));
    QCOMPARE(readBytes(m.archive()), before);
    showRecord(m, QStringLiteral("NOME 3"));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA 3"));

    m.click(5);
    m.txt(1)->selectAll();
    QTest::keyClicks(m.txt(1), "corso");
    m.click(2);  // Salva rewrites that record only
    RecordTable expected = seven();
    expected[2].set(RecordRubrica::Indirizzo, "CORSO");
    QCOMPARE(readBytes(m.archive()), recordsBytes(expected));
    QCOMPARE(m.enabled(), Idle);
  }

  void shownThenCancelKeepsRecord() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(seven()));
    showRecord(m, QStringLiteral("NOME 2"));
    m.click(6);
    QCOMPARE(m.enabled(), Idle);
    QCOMPARE(m.txt(0)->text(), QStringLiteral("NOME 2"));
  }

  void deleteAtOnce() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(seven()));
    showRecord(m, QStringLiteral("NOME 2"));
    m.click(4);
    QVERIFY(m.fake.messages.empty());  // no question
    RecordTable expected = seven();
    // The last record moves into the gap and the file gets one record shorter, so NOME 7 now
    // stands second.
    expected[1] = expected[6];
    expected.pop_back();
    QCOMPARE(readBytes(m.archive()), recordsBytes(expected));
    QCOMPARE(m.enabled(), Idle);
    QCOMPARE(m.txt(0)->text(), QString());
    QVERIFY(m.fieldsReadOnly());
  }

  void mailAndWebButtonsFollowFields() {
    MainWindowFixture m;
    RecordRubrica a = makeRecord("CON");
    a.set(RecordRubrica::EMail, "a@b.it");
    RecordRubrica b = makeRecord("SENZA");
    b.set(RecordRubrica::Web, "www.b.it");
    writeBytes(m.archive(), recordsBytes({a, b}));
    showRecord(m, QStringLiteral("CON"));
    QCOMPARE(m.enabled(), QStringLiteral("----EEE--E-E"));
    // Search is disabled while a record is shown, so the window returns to Idle before the second
    // search.
    m.click(6);
    showRecord(m, QStringLiteral("SENZA"));
    QCOMPARE(m.enabled(), QStringLiteral("----EEE---EE"));
  }

  void codesShown() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("UNO", "", "", 'F', 'C')}));
    showRecord(m, QStringLiteral("UNO"));
    QVERIFY(m.opt("Chiama", 1)->isChecked());
    QVERIFY(m.opt("Tipo", 1)->isChecked());
  }

  // The typing limit must not cut text that was already stored. Editing and saving without a
  // keystroke has to write the same bytes back; a cut to 22 characters would lose uvwxy.it.
  void longStoredTextKeptWhole() {
    MainWindowFixture m;
    RecordRubrica r = makeRecord("LUNGO");
    const std::string mail = "abcdefghij.klmnopqrst@uvwxy.it";  // 30 characters, 22 can be typed
    r.set(RecordRubrica::EMail, mail);
    writeBytes(m.archive(), recordsBytes({r}));
    showRecord(m, QStringLiteral("LUNGO"));
    QCOMPARE(m.txt(7)->text(), QString::fromStdString(mail));
    m.click(5);
    m.click(2);
    QCOMPARE(readBytes(m.archive()), recordsBytes({r}));
  }

  void filters_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("name upper-cased") << 0 << "rossi mario"
                                      << "ROSSI MARIO" << 0;
    QTest::newRow("accented upper-cased") << 3 << QString::fromUtf8("forlì è") << QString::fromUtf8("FORLÌ È") << 0;
    // The filter beeps once for each refused character, here four: the letter, the blank, the
    // hyphen and the slash.
    QTest::newRow("telephone refuses") << 5 << "a -/"
                                       << "" << 4;
    QTest::newRow("telephone takes points") << 5 << "02.123.45"
                                            << "02.123.45" << 0;
    // Characters past the limit are dropped without a beep: five of the seven digits stay.
    QTest::newRow("postal code limit") << 2 << "7310099"
                                       << "73100" << 0;
    QTest::newRow("name limit") << 0 << QString(30, QLatin1Char('x')) << QString(25, QLatin1Char('X')) << 0;
    QTest::newRow("mail as typed") << 7 << "Mario@X.it"
                                   << "Mario@X.it" << 0;
    QTest::newRow("mail limit 22") << 7 << QString(25, QLatin1Char('m')) << QString(22, QLatin1Char('m')) << 0;
    QTest::newRow("outside 1252") << 8 << QString::fromUtf8("wāw") << "ww" << 1;
    QTest::newRow("euro is 1252") << 0 << QString::fromUtf8("€") << QString::fromUtf8("€") << 0;
  }
  void filters() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    MainWindowFixture m;
    m.click(1);
    typeText(m.txt(field), typed);
    QTEST(m.txt(field)->text(), "shown");
    QTEST(m.fake.beeps, "beeps");
  }

  // Each field's typing limit and filter, one row a field.
  void fieldRules_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("shown");
    // 45 characters, 15 of them digits, so each field is filled to its limit whichever filter it
    // has: the longest limit is 30, and the digit fields take 12 ones at most.
    const QString typed = QStringLiteral("ab1").repeated(15);
    const auto upper = [&](int n) { return typed.toUpper().left(n); };
    const auto digits = [](int n) { return QString(n, QLatin1Char('1')); };
    QTest::newRow("name") << 0 << upper(25);
    QTest::newRow("address") << 1 << upper(25);
    QTest::newRow("postal code") << 2 << digits(5);
    QTest::newRow("city") << 3 << upper(15);
    QTest::newRow("province") << 4 << upper(2);
    QTest::newRow("telephone") << 5 << digits(12);
    QTest::newRow("fax") << 6 << digits(12);
    QTest::newRow("mail") << 7 << typed.left(22);
    QTest::newRow("web") << 8 << typed.left(30);
  }
  void fieldRules() {
    QFETCH(int, field);
    MainWindowFixture m;
    m.click(1);
    typeText(m.txt(field), QStringLiteral("ab1").repeated(15));
    QTEST(m.txt(field)->text(), "shown");
  }

  // "Modifica" and "Cancella" forget a name handed over by the list window.
  void editAndDeleteForgetTheHandedName_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("Modifica") << 5;
    QTest::newRow("Cancella") << 4;
  }
  void editAndDeleteForgetTheHandedName() {
    QFETCH(int, button);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI"), makeRecord("VERDI")}));
    m.state.NomeDaCercare = "ROSSI";
    // Activation is where the window picks up the handed-over name and searches for it. That puts
    // ROSSI on screen, and with a record shown both buttons under test are enabled.
    m.frm->Form_Activate();
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI"));
    m.click(button);
    QVERIFY(m.state.NomeDaCercare.empty());
  }

  void deleteKeyTypesNothing() {
    MainWindowFixture m;
    m.click(1);
    QTest::keyClicks(m.txt(5), "123");
    QTest::keyClick(m.txt(5), Qt::Key_Left);
    // X11 gives the key the text 127; it deletes, no filter sees it.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    QCoreApplication::sendEvent(m.txt(5), &del);
    QCOMPARE(m.txt(5)->text(), QStringLiteral("12"));
    QCOMPARE(m.fake.beeps, 0);
  }

  void composedCharacters_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("upper-cased") << 0 << QString::fromUtf8("é") << QString::fromUtf8("É") << 0;
    // Committed text is filtered character by character: é is refused with one beep, 1 and 2 are
    // kept.
    QTest::newRow("digits only") << 5 << QString::fromUtf8("1é2") << "12" << 1;
    QTest::newRow("outside 1252") << 8 << QString::fromUtf8("ā") << "" << 1;
    QTest::newRow("limit") << 2 << "1234567"
                           << "12345" << 0;
  }
  void composedCharacters() {
    QFETCH(int, field);
    QFETCH(QString, composed);
    MainWindowFixture m;
    m.click(1);
    // An input method (a dead key, a compose sequence) hands over finished text.
    QInputMethodEvent e;
    e.setCommitString(composed);
    QCoreApplication::sendEvent(m.txt(field), &e);
    QTEST(m.txt(field)->text(), "shown");
    QTEST(m.fake.beeps, "beeps");
  }

  // Button 1 is not pressed here, so the fields are still read-only. A letter in the telephone
  // field beeps all the same, while a letter the name field would accept changes nothing.
  void filterAppliesWhileReadOnly() {
    MainWindowFixture m;
    QTest::keyClicks(m.txt(5), "a");
    QCOMPARE(m.fake.beeps, 1);
    QTest::keyClicks(m.txt(0), "a");
    QCOMPARE(m.txt(0)->text(), QString());
  }

  // Pasted text escapes the upper-casing, hence abc in small letters, but it is held to the
  // field's length and to code page 1252. Beeps add up over the whole test: one for the refused
  // Ctrl+V, a second for ω.
  void pasteWithCtrlV() {
    MainWindowFixture m;
    m.click(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(m.txt(0), Qt::Key_V, Qt::ControlModifier);  // code 22 passes the upper-case filter
    QCOMPARE(m.txt(0)->text(), QStringLiteral("abc"));
    QTest::keyClick(m.txt(5), Qt::Key_V, Qt::ControlModifier);  // the digit filter drops it
    QCOMPARE(m.txt(5)->text(), QString());
    QCOMPARE(m.fake.beeps, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    QTest::keyClick(m.txt(2), Qt::Key_Insert, Qt::ShiftModifier);  // no character typed: pasted within the limit
    QCOMPARE(m.txt(2)->text(), QStringLiteral("12345"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ω"));
    m.txt(7)->incolla();
    QCOMPARE(m.txt(7)->text(), QString());
    QCOMPARE(m.fake.beeps, 2);
  }

  void focusSelectsAll() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI")}));
    showRecord(m, QStringLiteral("ROSSI"));
    // The focus has to leave field 0 first, or setFocus on it might bring no focus event and so no
    // selection.
    m.txt(1)->setFocus();
    m.txt(0)->setFocus();
    QCOMPARE(m.txt(0)->selectedText(), QStringLiteral("ROSSI"));
  }

  void addAfterFailedLoadStaysIdle() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(seven()));
    FailingFileSystem failing;
    failing.failOpenRead = makeError(errs::PermissionDenied);
    m.fake.fileSystem = &failing;
    // Adding loads the archive first, and that load fails here. One message appears and the fields
    // must stay closed.
    m.click(1);
    QCOMPARE(m.fake.countMessages(QStringLiteral("Sub CaricaRubrica")), 1);
    QCOMPARE(m.enabled(), Idle);
    QVERIFY(m.fieldsReadOnly());
    // failing is destroyed before m, so the fixture gets its own file system back first.
    m.fake.fileSystem = &m.fake.osFiles;
    QCOMPARE(readBytes(m.archive()), recordsBytes(seven()));
  }

  void addAtTheRecordLimit() {
    MainWindowFixture m;
    writeBytes(m.archive(), "");
    // 32767 records of 163 bytes, 5,341,021 bytes in all. Record numbers are std::int16_t, whose
    // largest value is 32767, so a further record cannot be numbered and the click ends in the
    // overflow message.
    std::filesystem::resize_file(m.archive(), 163ull * 32767);
    m.click(1);
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QVERIFY(m.fake.messages[0].text.startsWith(QStringLiteral("Errore N.ro 6 Overflow")));
    QCOMPARE(m.enabled(), Idle);
  }
};

QTEST_MAIN(TestEditing)
#include "test_editing.moc"
