// Search by the first letters, the drop-down list of names and the hand-over.
#include <QAbstractItemView>

#include "MainWindowFixture.h"
#include "forms/ResultLinesModel.h"
#include "model/Search.h"

namespace {

// Checks the search from its bare functions up to the window: search::find turns a text into
// positions, search::resultLine turns a position and its record into a line, and the combo box
// offers these lines until one is chosen. Positions count from 1, in the file's order, while list
// rows and table elements count from 0. A search text comes either from the input box, queued in
// m.fake before the click, or from state.NomeDaCercare, which another part of the program may
// fill. The later tests cover long archives, whose list opens from the first records while the
// table is still empty and is brought into line once the whole file is read.
RecordTable people() {
  return {makeRecord("ROSSI MARIO", "VIA ROMA 12"), makeRecord("DE ROSA ANNA", "VIA NAPOLI 3"),
          makeRecord("ROSATI LUCA", "CORSO ITALIA 1"), makeRecord("BIANCHI", "PIAZZA DANTE")};
}

// Takes every line in order, so that one comparison covers the number of lines, their texts and
// their sequence.
QStringList items(QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

// Whether the combo box lies in front of the name field.
bool inFront(MainWindowFixture& m) {
  // Qt keeps sibling widgets in stacking order in the parent's child list, and raising one moves
  // it to the end. The higher index is therefore the one in front.
  const QObjectList& kids = m.child(QStringLiteral("clientArea"))->children();
  return kids.indexOf(m.combo()) > kids.indexOf(m.txt(0));
}

}  // namespace

class TestSearch : public QObject {
  Q_OBJECT
 private slots:
  void matching_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits");
    // Only the beginning of a name counts: DE ROSA ANNA contains ROS too, but not at its start,
    // and is left out.
    QTest::newRow("first letters") << "ROS"
                                   << QStringList{"0001 ROSSI MARIO VIA ROMA 12", "0003 ROSATI LUCA CORSO ITALIA 1"};
    QTest::newRow("one") << "BIA" << QStringList{"0004 BIANCHI PIAZZA DANTE"};
    QTest::newRow("none") << "VERDI" << QStringList{};
    QTest::newRow("case differs") << "ros" << QStringList{};
    QTest::newRow("trailing blank") << "BIANCHI " << QStringList{"0004 BIANCHI PIAZZA DANTE"};
    // A trailing blank asks for a name that ends there. "BIANCHI " finds BIANCHI, but "ROSSI "
    // does not find ROSSI MARIO, although that name begins with these six characters.
    QTest::newRow("trailing blank, longer name") << "ROSSI " << QStringList{};
    QTest::newRow("longer than the name") << "BIANCHIX" << QStringList{};
  }
  void matching() {
    QFETCH(QString, text);
    const Result<std::vector<int>> h = search::find(people(), text.toStdString());
    QVERIFY(h.ok());
    QStringList got;
    // A hit is a position counted from 1, so hit 3 reads element 2 of the table.
    for (int p : *h) got << QString::fromStdString(*search::resultLine(p, people()[static_cast<std::size_t>(p) - 1]));
    QTEST(got, "hits");
  }

  void blanksFindBlankNames() {
    RecordTable t = people();
    t.push_back(makeRecord(""));
    const Result<std::vector<int>> h = search::find(t, "   ");
    // Three blanks do not match every record; they find just the one whose name is blank, the
    // fifth.
    QCOMPARE(*h, std::vector<int>{5});
    // The line is position, blank, name, blank, address. With name and address both empty, the two
    // blanks remain after 0005.
    QCOMPARE(*search::resultLine(5, t[4]), std::string("0005  "));
  }

  void twoHitsOfferedThenChosen() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.fake.inputs.push_back(QStringLiteral("ros"));  // typed in lower case, searched upper-cased
    m.click(3);
    QCOMPARE(m.fake.inputCalls.size(), std::size_t(1));
    QCOMPARE(m.fake.inputCalls[0].second, QStringLiteral("Trova Record"));
    QCOMPARE(m.fake.inputCalls[0].first,
             QStringLiteral("Digitare il nome da trovare:\r\n-> Sono sufficienti anche i caratteri iniziali.\r\n"
                            "-> Non c'e` differenza fra minuscole/MAIUSCOLE."));
    QVERIFY(inFront(m));
    QCOMPARE(m.combo()->currentText(), QStringLiteral("0001 ROSSI MARIO VIA ROMA 12"));
    QCOMPARE(items(m.combo()).size(), 2);
    // The list must be wider than the 216 pixels of the box itself, because its lines carry the
    // address after the name.
    QVERIFY(m.combo()->view()->minimumWidth() >= 416);
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));  // still idle

    m.combo()->setCurrentIndex(1);
    // Selecting a line in code does not count as the user's choice in QComboBox, so the signal
    // that stands for it is emitted by hand.
    emit m.combo()->activated(1);
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSATI LUCA"));
    // Row 1 of the list is ROSATI LUCA, the third record of the table, and the position kept is
    // that of the table.
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(3));
    QVERIFY(!inFront(m));
    QCOMPARE(m.combo()->count(), 0);
    // With a record on show the pattern turns round: 4, 5 ("Modifica"), 6 ("Annulla") and 11 are
    // on, while "Cerca" (3) and "Elenco" (7) are off until "Annulla".
    QCOMPARE(m.enabled(), QStringLiteral("----EEE----E"));
    QVERIFY(m.fieldsReadOnly());
  }

  void oneHitShownAtOnce() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.fake.inputs.push_back(QStringLiteral("bian"));
    m.click(3);
    QCOMPARE(m.txt(0)->text(), QStringLiteral("BIANCHI"));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("PIAZZA DANTE"));
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(4));
    QCOMPARE(m.enabled(), QStringLiteral("----EEE----E"));
  }

  void nothingFoundOrCancelled_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("messages");
    QTest::newRow("no hit") << "verdi" << 1;
    // An empty text stands for a cancelled input box, which has to end the search without a
    // message.
    QTest::newRow("cancelled") << "" << 0;
  }
  void nothingFoundOrCancelled() {
    QFETCH(QString, typed);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.fake.inputs.push_back(typed);
    m.click(3);
    QTEST(static_cast<int>(m.fake.messages.size()), "messages");
    if (!m.fake.messages.empty()) {
      QCOMPARE(m.fake.messages[0].caption, QStringLiteral("Trova Record"));
      QCOMPARE(m.fake.messages[0].text, QString::fromUtf8("Non è stato trovato NESSUN Record!"));
      QCOMPARE(m.fake.messages[0].icon, MsgIcon::Information);
    }
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));
    QVERIFY(m.fieldsReadOnly());
    // The pointer must be back to the arrow on these early ways out too, or the window would go on
    // looking busy.
    QCOMPARE(m.frm->cursor().shape(), Qt::ArrowCursor);
  }

  void emptyArchiveMessages_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cerca")
        << 3
        << QString::fromUtf8("Ma cosa vuoi cercare se ancora non hai inserito nulla?\r\nL'archivio 'Rubrica' è vuoto!");
    QTest::newRow("Elenco") << 7
                            << QString::fromUtf8("E' inutile richiedere l'elenco...\r\nL'archivio 'Rubrica' è vuoto!");
  }
  void emptyArchiveMessages() {
    QFETCH(int, button);
    MainWindowFixture m;
    m.archiveItem(2)->trigger();  // the text names 'Rubrica' whichever archive is current
    // Choosing the third archive, which has no file yet, already gave the message about creating
    // it. It is cleared so that only the button's own message is counted.
    m.fake.messages.clear();
    m.click(button);
    // "Cerca" must notice the empty archive before it asks for a name, so no input box may have
    // been opened.
    QCOMPARE(m.fake.inputCalls.size(), std::size_t(0));
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].caption, QStringLiteral("Hey man,"));
    QTEST(m.fake.messages[0].text, "text");
  }

  void fullListOpensAndCloses() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.click(7);
    QVERIFY(m.chooser()->fullListOpen());
    QVERIFY(inFront(m));
    QCOMPARE(items(m.combo()).size(), 4);
    QCOMPARE(items(m.combo()).at(1), QStringLiteral("0002 DE ROSA ANNA VIA NAPOLI 3"));
    // The box shows position and name only, while the line in the list has the address as well.
    // After a search it shows the whole line instead, as twoHitsOfferedThenChosen expects.
    QCOMPARE(m.combo()->currentText(), QStringLiteral("0001 ROSSI MARIO"));
    // The same button closes the list it opened, and must leave the window as idle and empty as
    // before.
    m.click(7);
    QVERIFY(!m.chooser()->fullListOpen());
    QVERIFY(!inFront(m));
    QCOMPARE(m.combo()->count(), 0);
    QCOMPARE(m.txt(0)->text(), QString());
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));
  }

  // Closed with Escape, the full list opens again at the next "Elenco".
  void fullListOpensAgainAfterEscape() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.click(7);
    QVERIFY(m.combo()->view()->isVisible());
    QTest::keyClick(m.combo()->view(), Qt::Key_Escape);
    // Waits with the events running, since the popup need not be gone the moment the key has been
    // sent.
    QTRY_VERIFY(!m.combo()->view()->isVisible());
    // The open state has to follow the popup. If it stayed true after Escape, the next "Elenco"
    // would be taken as the click that closes, and nothing would open.
    QVERIFY(!m.chooser()->fullListOpen());
    m.click(7);
    QVERIFY(m.chooser()->fullListOpen());
    QVERIFY(m.combo()->view()->isVisible());
    QVERIFY(inFront(m));
    QCOMPARE(items(m.combo()).size(), 4);
    m.click(7);  // and the click after that closes it
    QVERIFY(!m.chooser()->fullListOpen());
    QVERIFY(!inFront(m));
  }

  void hiddenListOffersNoChoice_data() {
    QTest::addColumn<bool>("add");  // else: another archive
    QTest::newRow("Aggiungi") << true;
    QTest::newRow("another archive") << false;
  }
  void hiddenListOffersNoChoice() {
    QFETCH(bool, add);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    m.click(7);
    if (add)
      m.click(1);
    else
      m.archiveItem(1)->trigger();
    QVERIFY(!inFront(m));
    QVERIFY(!m.chooser()->fullListOpen());
    // Noted after the list was left, so the comparison below shows the effect of the key alone;
    // "Aggiungi" and the switch leave different buttons enabled.
    const QString before = m.enabled();
    // Behind the name field the box can still be reached with Shift+Tab.
    m.combo()->setFocus();
    // In a filled combo box the Down key moves to the next line and reports it as chosen. Here
    // that would load a record over the entry or from the archive just left.
    QTest::keyClick(m.combo(), Qt::Key_Down);
    QCOMPARE(m.txt(0)->text(), QString());
    QCOMPARE(m.enabled(), before);
  }

  void handOverBringsPrefixNamesIntoTheList() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO"), makeRecord("ROSSI"), makeRecord("VERDI")}));
    m.state.NomeDaCercare = "ROSSI";
    // Activation finds the name left in the state and searches for it without an input box. Two
    // hits open the list, one hit is shown directly.
    m.frm->Form_Activate();
    QVERIFY(inFront(m));
    // The texts end in a blank because the records have no address: the separator before it is
    // written all the same.
    QCOMPARE(items(m.combo()), (QStringList{"0001 ROSSI MARIO ", "0002 ROSSI "}));
    m.state.NomeDaCercare = "VERDI";
    m.frm->Form_Activate();
    QVERIFY(!inFront(m));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("VERDI"));
    QCOMPARE(m.enabled(), QStringLiteral("----EEE----E"));
    // "Cerca" uses the handed-over name too, without asking.
    m.click(6);  // Annulla empties it
    // The handed-over name must not outlive "Annulla", or the next "Cerca" would look for it again
    // and not ask.
    QVERIFY(m.state.NomeDaCercare.empty());
  }

  void lowerCaseNameFoundOnlyByHandOver() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("rossi")}));
    m.fake.inputs.push_back(QStringLiteral("rossi"));
    // Typed text is turned into capitals and the comparison heeds case, so ROSSI is looked for and
    // the record "rossi" is missed.
    m.click(3);
    QCOMPARE(m.fake.countMessages(QStringLiteral("Trova Record")), 1);
    m.state.NomeDaCercare = "rossi";
    m.click(3);
    QCOMPARE(m.txt(0)->text(), QStringLiteral("rossi"));
    // Still the one input call of the first search: the second took the name from the state, as
    // written and without asking.
    QCOMPARE(m.fake.inputCalls.size(), std::size_t(1));
  }

  // Every record can be reached: hits and the full list run to the last
  // record, lines from position 10000 on with five digits.
  void positionBeyondFourDigits() {
    MainWindowFixture m;
    RecordTable t(10001, makeRecord("ALTRO"));
    // Elements 9998 and 10000 are positions 9999 and 10001, one on either side of the step from
    // four digits to five.
    t[9998] = makeRecord("ULTIMO NOVE", "VIA A");
    t[10000] = makeRecord("ULTIMO", "VIA B");
    writeBytes(m.archive(), recordsBytes(t));
    m.fake.inputs.push_back(QStringLiteral("ULTIMO"));
    m.click(3);
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(items(m.combo()), (QStringList{"9999 ULTIMO NOVE VIA A", "10001 ULTIMO VIA B"}));
    m.combo()->setCurrentIndex(1);
    emit m.combo()->activated(1);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(10001));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA B"));
    // The trailing blank leaves out ULTIMO NOVE, so only position 10001 remains and no list is
    // needed.
    m.fake.inputs.push_back(QStringLiteral("ULTIMO "));  // one hit: shown at once
    // "Cerca" is disabled while a record is on show, so "Annulla" has to come first.
    m.click(6);
    m.click(3);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(10001));
    m.click(6);
    m.click(7);  // the full list holds every record
    QVERIFY(m.chooser()->fullListOpen());
    QCOMPARE(m.combo()->count(), 10001);
    QCOMPARE(m.combo()->itemText(10000), QStringLiteral("10001 ULTIMO VIA B"));
    m.combo()->setCurrentIndex(10000);
    emit m.combo()->activated(10000);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(10001));
    QVERIFY(m.fake.messages.empty());
  }

  // The list keeps its room from one filling to the next: each filling
  // shows its own lines and positions only, none left from a longer one.
  void refilledListHoldsOnlyItsOwnLines() {
    MainWindowFixture m;
    RecordTable before = people();
    before.push_back(makeRecord("ROSSO PIETRO", "VIA VENETO 9"));
    writeBytes(m.archive(), recordsBytes(before));
    m.click(7);
    QCOMPARE(m.combo()->count(), 5);
    m.click(7);
    m.fake.inputs.push_back(QStringLiteral("ROSS"));
    m.click(3);
    QCOMPARE(items(m.combo()), (QStringList{"0001 ROSSI MARIO VIA ROMA 12", "0005 ROSSO PIETRO VIA VENETO 9"}));
    // ROSSO PIETRO was row 4 of the full list and is now row 1. A position left over from the
    // longer filling would be 2 here.
    QCOMPARE(m.combo()->itemData(1, ResultLinesModel::PositionRole).toInt(), 5);
    m.click(6);
    // The file is replaced behind the window's back; the next "Elenco" must list what is on disk
    // now, not the five records read before.
    writeBytes(m.archive(), recordsBytes({makeRecord("VERDI", "VIA PO 1"), makeRecord("NERI", "")}));
    m.click(7);
    QCOMPARE(items(m.combo()), (QStringList{"0001 VERDI VIA PO 1", "0002 NERI "}));
    QCOMPARE(m.combo()->itemData(0, ResultLinesModel::PositionRole).toInt(), 1);
    QCOMPARE(m.combo()->itemData(1, ResultLinesModel::PositionRole).toInt(), 2);
    m.combo()->setCurrentIndex(1);
    emit m.combo()->activated(1);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(2));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("NERI"));
    QVERIFY(m.fake.messages.empty());
  }

  // A long archive is listed from its first records at once and read whole
  // once the list is painted: the list and the table end as the file then
  // is, and a line chosen before the read is in names the record the table
  // then holds.
  void longListTakesInTheArchiveAsRead_data() {
    QTest::addColumn<int>("rewrittenWith");  // records written after "Elenco"; -1: not rewritten; -2: unreadable
    QTest::addColumn<int>("lines");          // in the list once the read is in; 0: closed
    QTest::addColumn<bool>("keepLast");      // the last record as it was
    QTest::newRow("unchanged") << -1 << 100 << false;
    QTest::newRow("rewritten") << 100 << 100 << false;
    // The number of records and the last record stay the same here, so a check of these two alone
    // would miss that the other 99 have changed.
    QTest::newRow("rewritten but its last") << 100 << 100 << true;
    QTest::newRow("grown") << 120 << 120 << false;
    QTest::newRow("emptied") << 0 << 0 << false;
    QTest::newRow("unreadable") << -2 << 0 << false;
  }
  void longListTakesInTheArchiveAsRead() {
    QFETCH(int, rewrittenWith);
    QFETCH(int, lines);
    QFETCH(bool, keepLast);
    MainWindowFixture m;
    // The records are numbered from 1, so the number in each name and address equals the record's
    // position and a shifted line shows at once.
    auto table = [](int n, const char* name) {
      RecordTable t;
      for (int i = 1; i <= n; ++i) t.push_back(makeRecord(name + std::to_string(i), "VIA " + std::to_string(i)));
      return t;
    };
    writeBytes(m.archive(), recordsBytes(table(100, "PRIMO ")));
    m.click(7);
    QVERIFY(m.chooser()->fullListOpen());
    QCOMPARE(m.combo()->count(), 100);
    QCOMPARE(m.combo()->itemText(1), QStringLiteral("0002 PRIMO 2 VIA 2"));
    // The list already offers 100 lines while the table is still empty: until the whole read is
    // in, the state must not pass for a loaded archive.
    QVERIFY(m.state.Archivio.empty());  // nothing taken in half-read
    QVERIFY(m.state.archiveOnDisk.path.empty());
    FailingFileSystem failing;
    failing.failOpenRead = makeError(errs::PermissionDenied);
    // Put in place only now, so the first records were read normally and it is the read of the
    // whole file that fails.
    if (rewrittenWith == -2) m.fake.fileSystem = &failing;
    if (rewrittenWith >= 0) {
      RecordTable t = table(rewrittenWith, "SECONDO ");
      if (keepLast) t.back() = table(100, "PRIMO ").back();
      writeBytes(m.archive(), recordsBytes(t));
    }
    const char* name = rewrittenWith >= 0 ? "SECONDO " : "PRIMO ";
    // An empty path marks a table that has not been read. QTRY lets the events run, and with them
    // the read, until the path is filled; this happens for a failed read as well.
    QTRY_VERIFY(!m.state.archiveOnDisk.path.empty());  // the read taken in
    QCOMPARE(m.state.Archivio.size(), std::size_t(rewrittenWith >= 0 ? rewrittenWith : rewrittenWith == -1 ? 100 : 0));
    QCOMPARE(m.combo()->count(), lines);
    QCOMPARE(m.chooser()->fullListOpen(), lines > 0);
    if (lines == 0) {
      QCOMPARE(m.fake.messages.size(), std::size_t(1));
      // An archive found empty gets the usual "Elenco" refusal, an unreadable one a message with
      // the error's number. Either way the list that was already open is closed.
      QCOMPARE(m.fake.messages[0].text.startsWith(QStringLiteral("E' inutile richiedere l'elenco...")), rewrittenWith == 0);
      QCOMPARE(m.fake.messages[0].text.contains(QStringLiteral("70")), rewrittenWith == -2);
      return;
    }
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(m.combo()->itemText(1), QStringLiteral("0002 %1 2 VIA 2").arg(QLatin1String(name).trimmed()));
    // The position is padded to four digits, and %3 is filled in twice. With the last record kept,
    // 100 lines end in "0100 PRIMO 100 VIA 100".
    QCOMPARE(m.combo()->itemText(lines - 1), QStringLiteral("%1 %2 %3 VIA %3")
                                                 .arg(lines, 4, 10, QLatin1Char('0'))
                                                 .arg(keepLast ? QStringLiteral("PRIMO") : QLatin1String(name).trimmed())
                                                 .arg(lines));
    QCOMPARE(m.combo()->currentText(), QStringLiteral("0001 %1 1").arg(QLatin1String(name).trimmed()));
    // Row 69 is position 70, and the name loaded must come from the table as finally read, thus
    // SECONDO 70 after a rewrite.
    m.combo()->setCurrentIndex(69);
    emit m.combo()->activated(69);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(70));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("%1 70").arg(QLatin1String(name).trimmed()));
  }

  // Shown from its first records, the long list looks as the list of the
  // whole table does, the box with it.
  void longListLooksAsTheWholeList() {
    MainWindowFixture m;
    RecordTable t;
    for (int i = 1; i <= 9999; ++i) t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i)));
    // The longest texts stand in the very last record, far from the first ones, so a width taken
    // only from the lines read so far would make the two pictures differ.
    t.back() = makeRecord("UN NOME LUNGO QUANTO PUO' ESSERLO", "E UN INDIRIZZO ALTRETTANTO LUNGO");
    writeBytes(m.archive(), recordsBytes(t));
    // Opened as the whole list is below: by the command, no pointer over the list.
    m.frm->RubricaCmd_Click(7);
    QWidget* popup = m.combo()->view()->window();
    QVERIFY(popup->isVisible());
    const QImage head = popup->grab().toImage();
    const QImage box = m.combo()->grab().toImage();
    // Without this check the first picture might already come from the whole table, and the
    // comparison would prove nothing.
    QVERIFY(m.state.Archivio.empty());  // drawn before the read was in
    m.frm->RubricaCmd_Click(7);
    QVERIFY(!popup->isVisible());
    // Closing the list does not drop the read: the table is complete when the command returns, and
    // offerAll below can use it.
    QCOMPARE(m.state.Archivio.size(), std::size_t(9999));
    m.chooser()->offerAll(m.state.Archivio);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->grab().toImage(), head);
    QCOMPARE(m.combo()->grab().toImage(), box);
  }

  // Another archive chosen while the long list's read is on its way: the
  // read is never taken in over the new archive.
  void longListReadLeftForAnotherArchive() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(RecordTable(100, makeRecord("ALTRO"))));
    m.click(7);
    QVERIFY(m.chooser()->fullListOpen());
    m.archiveItem(1)->trigger();
    // Gives a read still on its way time to arrive; with no events running, the checks below would
    // pass whatever became of it.
    QTest::qWait(50);
    QVERIFY(m.state.FileRubrica != m.archive());
    // The old archive has 100 records, so a table of that size would mean its read had been taken
    // in under the new archive's name.
    QVERIFY(m.state.Archivio.size() != 100);
    QVERIFY(!m.chooser()->fullListOpen());
    QCOMPARE(m.combo()->count(), 0);
  }

  // A line past the first records chosen before the read was even started:
  // the read is waited for, and the line names the record the table holds.
  void longListChosenAtOnce() {
    MainWindowFixture m;
    RecordTable t(100, makeRecord("ALTRO"));
    t[89] = makeRecord("NOVANTA", "VIA N");
    writeBytes(m.archive(), recordsBytes(t));
    m.click(7);
    m.combo()->setCurrentIndex(89);
    QCOMPARE(m.combo()->currentText(), QStringLiteral("0090 NOVANTA VIA N"));
    // Emitted with no wait after "Elenco", so the choice itself has to bring the read to its end.
    // The table holds all 100 records when the signal returns.
    emit m.combo()->activated(89);
    QCOMPARE(m.state.Archivio.size(), std::size_t(100));
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(90));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA N"));
    QVERIFY(m.fake.messages.empty());
  }

  void fullListRefusedOnlyForAnEmptyTable() {
    const std::optional<Error> refused = search::listAllRefused(RecordTable{});
    QVERIFY(refused.has_value());
    QCOMPARE(refused->number, 9);
    QVERIFY(!search::listAllRefused(people()).has_value());
    // listAll reports the same number 9 that listAllRefused gives, so a caller may ask beforehand
    // or handle the failed result.
    QCOMPARE(search::listAll(RecordTable{}).error().number, 9);
  }

  void emptyTableIsTheIndexError() {
    MainWindowFixture m;
    m.state.Archivio.clear();
    m.state.NomeDaCercare = "X";
    // Called directly, because the "Cerca" button would stop at its own message for an empty
    // archive. The name set above keeps the input box from opening.
    m.frm->TrovaRecord();
    QCOMPARE(m.fake.messages.at(0).text,
             QStringLiteral("Errore N.ro 9 Indice non compreso nell'intervallo\r\nProbabile archivio vuoto!"));
  }
};

// As the test class is declared in this .cpp, its meta-object code is included last, after the
// full declaration.
QTEST_MAIN(TestSearch)
#include "test_search.moc"
