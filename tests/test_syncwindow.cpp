// The "Sincronizzazione" window against an address book in memory: the
// worker thread, "Interrompi", the window's states, labels and keys, the
// conflict detail.
#include "SyncWindowFixture.h"

using namespace syncwindow;

// Drives the synchronisation window through its real widgets, with an address book held by server_
// and an archive file on disk. A test usually writes the archive, calls open and fill, starts a
// sync and then compares the result line, the server's cards and the saved sync state. Tests that
// read the outcome at once go through press, while those that must look during the job click the
// button themselves and wait for jobEnded. init and cleanup run around each test function, so none
// relies on what another one left behind.
class TestSyncWindow : public SyncWindowFixture {
  Q_OBJECT
 private slots:
  void init() { setUp(); }
  void cleanup() { tearDown(); }

  void aSlowSyncLeavesTheWindowAnsweringAndInterruptKeepsAConsistentState();
  void closingDuringASyncInterruptsItFirst();
  void theBarShowsNothingBeforeAndNotFullAfterAFailure();
  void thePasswordIsKeptUntilTheProgramEnds();
  void withoutAPasswordNothingIsSent();
  void anInactiveSyncDoesNotRunAndSaysWhy();
  void everyCommandHasAnAccessKeyAndTheListsAVisibleLabel();
  void theBookShowsByNameAlsoOnReopen();
  void theResultLineTakesTheFocus();
  void theWindowFitsTheScreen();
  void aConflictShowsBothValuesOfEveryDifferingField();
  void theConflictIsChosenByKeyboardAndScreenReader();
};

void TestSyncWindow::aSlowSyncLeavesTheWindowAnsweringAndInterruptKeepsAConsistentState() {
  const std::string bytes = recordsBytes(numbered(60));
  writeBytes(archive(), bytes);
  // The delay and the 60 records keep the job going long enough to be caught halfway. With a quick
  // server the running() checks below could find it already finished.
  server_->delayMs = 25;
  auto f = open();
  fill(*f);
  int ticks = 0;
  QTimer timer;
  // The timer fires only when the window's thread gets back to its event loop, so the count
  // measures whether the window still answers.
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  auto* bar = find<QProgressBar>(*f, "AvanzamentoBar");
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  PaintCounter painted;
  // Installed once the window is exposed, so counting starts with the bar already on screen.
  bar->installEventFilter(&painted);
  // The spy must exist before the click, or an early end of the job would go unrecorded.
  QSignalSpy ended(f.get(), &SincronizzaFrm::jobEnded);
  QTest::mouseClick(find<QPushButton>(*f, "SincronizzaCmd"), Qt::LeftButton);
  QVERIFY(f->running());
  // The window's thread runs its events while the worker waits on the server.
  QTRY_VERIFY_WITH_TIMEOUT(server_->calls >= 12, 20000);
  // If 11 calls have each waited 25 ms, about 275 ms have passed, room for some 55 ticks of 5 ms.
  // Asking for 10 leaves a wide margin on a loaded machine, yet a blocked window would still fail.
  QVERIFY(ticks >= 10);
  QTRY_VERIFY(bar->value() > 0);
  QTRY_VERIFY(painted.paints >= 2);  // the bar repainted while the worker ran
  QVERIFY(f->running());
  QVERIFY(find<QPushButton>(*f, "InterrompiCmd")->isEnabled());
  QVERIFY(!find<QPushButton>(*f, "SincronizzaCmd")->isEnabled());
  QTest::mouseClick(find<QPushButton>(*f, "InterrompiCmd"), Qt::LeftButton);
  // wait succeeds only for a signal emitted while it is waiting, so the click must merely ask the
  // worker to stop and return before the job has ended.
  QVERIFY(ended.wait(20000));
  QVERIFY2(result(*f).startsWith(QStringLiteral("Sincronizzazione interrotta: ")), qPrintable(result(*f)));
  const std::size_t taken = server_->cards.size();
  // Zero would mean that nothing had been sent yet, 60 that the job had finished before the
  // interruption. Only a count in between tests a partial sync.
  QVERIFY(taken > 0 && taken < 60);
  QCOMPARE(readBytes(archive()), bytes);  // as the last completed step left it
  // The state knows every card the server took, so none is sent twice.
  OsFileSystem fs;
  const auto st = syncstate::load(fs, syncstate::pathFor(archive()));
  QVERIFY(st.ok());
  QCOMPARE(st->entries.size(), taken);
  // Equal sizes alone could hide a wrong entry. Together with this lookup, no entry may point to a
  // card that the server lacks.
  for (const SyncEntry& e : st->entries) QVERIFY(server_->cards.count(e.href));
  // The next sync finishes the work, the one after has nothing left.
  server_->delayMs = 0;
  press(*f, "SincronizzaCmd");
  // The second run sends only the remainder: with 14 cards taken before the interruption, the line
  // must read "46 inviati". Any card sent again would raise that number.
  QCOMPARE(result(*f), QStringLiteral("%1 inviati, 0 ricevuti, 0 eliminati, 0 conflitti.").arg(60 - taken));
  QCOMPARE(server_->cards.size(), std::size_t(60));
  QCOMPARE(serverNames().size(), std::size_t(60));
  press(*f, "SincronizzaCmd");
  QCOMPARE(result(*f), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
  QCOMPARE(readBytes(archive()), bytes);
}

void TestSyncWindow::closingDuringASyncInterruptsItFirst() {
  writeBytes(archive(), recordsBytes(numbered(40)));
  server_->delayMs = 20;
  auto f = open();
  fill(*f);
  QSignalSpy ended(f.get(), &SincronizzaFrm::jobEnded);
  QTest::mouseClick(find<QPushButton>(*f, "SincronizzaCmd"), Qt::LeftButton);
  // Waits until the worker is well into its calls, so that Escape arrives during the job and not
  // before it.
  QTRY_VERIFY(server_->calls >= 5);
  QTest::keyClick(f.get(), Qt::Key_Escape);
  QVERIFY(f->isVisible());  // still there until the worker has stopped
  QVERIFY(ended.wait(20000));
  QVERIFY(!f->isVisible());
  // Fewer than 40 cards shows that closing cut the job short instead of waiting for all the
  // records to be sent.
  QVERIFY(server_->cards.size() < 40);
  OsFileSystem fs;
  // An interruption by closing must leave the same agreement as the button does: one state entry
  // for each card on the server.
  QCOMPARE(syncstate::load(fs, syncstate::pathFor(archive()))->entries.size(), server_->cards.size());
}

void TestSyncWindow::theBarShowsNothingBeforeAndNotFullAfterAFailure() {
  auto f = open();
  fill(*f);
  auto* bar = find<QProgressBar>(*f, "AvanzamentoBar");
  QVERIFY(!bar->isTextVisible());
  QCOMPARE(bar->value(), 0);
  server_->down = true;
  press(*f, "SincronizzaCmd");
  // Only the beginning and the final full stop are fixed, so the wording between them may vary.
  QVERIFY(result(*f).startsWith(QStringLiteral("Sincronizzazione non riuscita: il server non risponde")));
  QVERIFY(result(*f).endsWith(QLatin1Char('.')));
  QVERIFY(bar->value() < bar->maximum());
  QVERIFY(!bar->text().startsWith(QStringLiteral("100")));
  server_->down = false;
  // The same window tries again after the failure, which shows that the failed run leaves it
  // usable and that the bar can still reach its maximum.
  press(*f, "SincronizzaCmd");
  QCOMPARE(bar->value(), bar->maximum());
  QVERIFY(bar->text().startsWith(QStringLiteral("100")));
}

// The inner block destroys the first window before the second one opens, so the password can only
// come from something that outlives the window. The empty field rules out that it was simply
// filled in again.
void TestSyncWindow::thePasswordIsKeptUntilTheProgramEnds() {
  {
    auto f = open();
    fill(*f);
    press(*f, "SincronizzaCmd");
    QCOMPARE(result(*f), QStringLiteral("3 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
  }
  // The first sync sent three records. With four in the archive just one is new, so "1 inviato"
  // proves both that the password was found and that the earlier state was used.
  writeBytes(archive(), recordsBytes(numbered(4)));
  auto again = open();  // a new window, the same program
  QVERIFY(find<QLineEdit>(*again, "PasswordTxt")->text().isEmpty());
  press(*again, "SincronizzaCmd");
  QCOMPARE(result(*again), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti."));
}

void TestSyncWindow::withoutAPasswordNothingIsSent() {
  auto f = open();
  fill(*f, QString());
  QTest::mouseClick(find<QPushButton>(*f, "SincronizzaCmd"), Qt::LeftButton);
  // Checked straight after the click with no waiting: the missing password has to be noticed
  // before a job is started.
  QVERIFY(!f->running());
  QCOMPARE(result(*f), QStringLiteral("Inserire la password."));
  QCOMPARE(server_->calls.load(), 0);
}

void TestSyncWindow::anInactiveSyncDoesNotRunAndSaysWhy() {
  auto f = open();
  fill(*f);
  auto* attiva = find<QCheckBox>(*f, "AttivaChk");
  QVERIFY(attiva->isChecked());
  QVERIFY(find<QLabel>(*f, "AttivaLbl")->isHidden());
  attiva->click();
  QVERIFY(!find<QPushButton>(*f, "SincronizzaCmd")->isEnabled());
  QVERIFY(find<QLabel>(*f, "AttivaLbl")->isVisible());
  QVERIFY(find<QLabel>(*f, "AttivaLbl")->text().contains(QStringLiteral("rubrica --sync")));
  // Calls the handler directly, since a disabled button would swallow a click. The handler itself
  // must refuse to run while the box is unchecked.
  f->SincronizzaCmd_Click();
  QCOMPARE(server_->calls.load(), 0);
}

void TestSyncWindow::everyCommandHasAnAccessKeyAndTheListsAVisibleLabel() {
  auto f = open();
  std::set<QChar> keys;
  QStringList texts;
  // Buttons, check boxes and labels with a buddy share one set of Alt keys in the window, so their
  // texts are gathered together before looking for duplicates.
  for (QPushButton* b : f->findChildren<QPushButton*>()) texts << b->text();
  for (QCheckBox* b : f->findChildren<QCheckBox*>()) texts << b->text();
  for (QLabel* l : f->findChildren<QLabel*>())
    if (l->buddy()) texts << l->text();
  for (const QString& t : texts) {
    const int amp = t.indexOf(QLatin1Char('&'));
    QVERIFY2(amp >= 0 && amp + 1 < t.size(), qPrintable(t));
    // insert reports false for a key already in the set. Lower case makes "&V" and "&v" collide,
    // as they do on the keyboard.
    QVERIFY2(keys.insert(t[amp + 1].toLower()).second, qPrintable(QStringLiteral("key used twice: ") + t));
  }
  for (const char* list : {"RubricheLst", "ConflittiLst", "DifferenzeTbl"}) {
    QWidget* w = find<QWidget>(*f, list);
    bool labelled = false;
    for (QLabel* l : f->findChildren<QLabel*>())
      if (l->buddy() == w && l->isVisible()) labelled = true;
    QVERIFY2(labelled, list);
    QVERIFY(!w->accessibleName().isEmpty());
  }
}

void TestSyncWindow::theBookShowsByNameAlsoOnReopen() {
  {
    auto f = open();
    fill(*f);
    press(*f, "ProvaCmd");
    QCOMPARE(result(*f), QStringLiteral("Rubriche trovate: 1."));
    QCOMPARE(find<QListWidget>(*f, "RubricheLst")->currentItem()->text(), QStringLiteral("Ufficio (/ab/)"));
  }
  // No button is pressed in this second window, so the name shown must come from what the first
  // one stored.
  auto again = open();
  auto* books = find<QListWidget>(*again, "RubricheLst");
  QCOMPARE(books->count(), 1);
  QCOMPARE(books->currentItem()->text(), QStringLiteral("Ufficio (/ab/)"));
}

void TestSyncWindow::theResultLineTakesTheFocus() {
  auto f = open();
  QVERIFY(QTest::qWaitForWindowActive(f.get()));
  fill(*f);
  press(*f, "SincronizzaCmd");
  // Asks the window for its own focus widget, so the check does not depend on which window is
  // active at that moment.
  QCOMPARE(f->focusWidget(), find<QLabel>(*f, "RisultatoLbl"));
}

void TestSyncWindow::theWindowFitsTheScreen() {
  auto f = open();
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  const QRect avail = f->screen()->availableGeometry();
  // frameGeometry includes the title bar and borders, which also need room on the screen.
  QVERIFY2(f->frameGeometry().height() <= avail.height(), qPrintable(QString::number(f->height())));
  auto* chiudi = find<QPushButton>(*f, "ChiudiCmd");
  // The button's corner is mapped into window coordinates, since its own position is relative to
  // its parent. The whole rectangle must lie inside the window, not just the corner.
  const QRect shown(chiudi->mapTo(f.get(), QPoint(0, 0)), chiudi->size());
  QVERIFY(f->rect().contains(shown));
}

void TestSyncWindow::aConflictShowsBothValuesOfEveryDifferingField() {
  writeBytes(archive(), recordsBytes({rec("ROSSI|06|VIA A")}));
  auto f = open();
  fill(*f);
  press(*f, "SincronizzaCmd");
  const std::string href = server_->cards.begin()->first;
  // The common starting point is 06 and VIA A. The server moves to 08 and VIA B, while the archive
  // below moves only the phone, to 07. Phone and address then differ between the two sides and the
  // name does not, hence two rows.
  server_->store(href, cardtext::merge(server_->cards[href].text, rec("ROSSI|08|VIA B"), rec("ROSSI|06|VIA A")));
  writeBytes(archive(), recordsBytes({rec("ROSSI|07|VIA A")}));
  press(*f, "SincronizzaCmd");
  auto* list = find<QListWidget>(*f, "ConflittiLst");
  QCOMPARE(list->count(), 1);
  QCOMPARE(list->item(0)->text(), QStringLiteral("ROSSI: modificato qui e sul server"));
  auto* diff = find<QTableWidget>(*f, "DifferenzeTbl");
  QCOMPARE(diff->rowCount(), 2);
  QCOMPARE(diff->horizontalHeaderItem(1)->text(), QStringLiteral("Qui"));
  QCOMPARE(diff->horizontalHeaderItem(2)->text(), QStringLiteral("Sul server"));
  QCOMPARE(diff->item(0, 0)->text(), QStringLiteral("Indirizzo"));
  QCOMPARE(diff->item(0, 1)->text(), QStringLiteral("VIA A"));
  QCOMPARE(diff->item(0, 2)->text(), QStringLiteral("VIA B"));
  QCOMPARE(diff->item(1, 0)->text(), QStringLiteral("Telefono"));
  QCOMPARE(diff->item(1, 1)->text(), QStringLiteral("07"));
  QCOMPARE(diff->item(1, 2)->text(), QStringLiteral("08"));
}

void TestSyncWindow::theConflictIsChosenByKeyboardAndScreenReader() {
  writeBytes(archive(), recordsBytes({rec("ROSSI|06|"), rec("VERDI|05|"), rec("NERI|04|")}));
  auto f = open();
  QVERIFY(QTest::qWaitForWindowActive(f.get()));
  fill(*f);
  press(*f, "SincronizzaCmd");
  for (auto& [href, c] : server_->cards) {
    const RecordRubrica was = *cardtext::toRecord(c.text);
    RecordRubrica now = was;
    // Every card gets the same phone on the server, while the archive gets a different one for
    // each name, so the local column tells which conflict is being shown.
    now.set(RecordRubrica::Telefono, "09");
    server_->store(href, cardtext::merge(c.text, now, was));
  }
  writeBytes(archive(), recordsBytes({rec("ROSSI|16|"), rec("VERDI|15|"), rec("NERI|14|")}));
  press(*f, "SincronizzaCmd");
  auto* list = find<QListWidget>(*f, "ConflittiLst");
  QCOMPARE(list->count(), 3);
  // Keyboard: down to the second conflict, then the button's access key.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  auto* diff = find<QTableWidget>(*f, "DifferenzeTbl");
  const std::map<QString, QString> phoneHere{{QStringLiteral("ROSSI"), QStringLiteral("16")},
                                             {QStringLiteral("VERDI"), QStringLiteral("15")},
                                             {QStringLiteral("NERI"), QStringLiteral("14")}};
  // The order of the conflicts is not assumed: the name before the colon picks the expected
  // number. "VERDI: ..." gives VERDI and so 15.
  QCOMPARE(diff->item(0, 1)->text(), phoneHere.at(list->item(1)->text().section(QLatin1Char(':'), 0, 0)));
  QCOMPARE(diff->item(0, 2)->text(), QStringLiteral("09"));
  QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
  // The shortcut is sent to the list, not to the button, so this also checks that it works from
  // where the focus is.
  QTRY_VERIFY2(list->item(1)->text().endsWith(QStringLiteral("si tiene il server")), qPrintable(list->item(1)->text()));
  QVERIFY(!list->item(0)->text().contains(QStringLiteral("si tiene")));
  // A screen reader selects the third item through the list's accessible interface.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
  QVERIFY(iface && iface->tableInterface());
  QVERIFY(iface->tableInterface()->selectRow(2));
  // value(0) gives a null pointer for an empty selection, so a failed selection fails the
  // comparison instead of crashing.
  QCOMPARE(list->selectedItems().value(0), list->item(2));
  QTest::mouseClick(find<QPushButton>(*f, "TieniLocaleCmd"), Qt::LeftButton);
  QVERIFY(list->item(2)->text().endsWith(QStringLiteral("si tiene questo computer")));
  // The first conflict was never decided, so neither choice may have spilled over to it.
  QVERIFY(!list->item(0)->text().contains(QStringLiteral("si tiene")));
}

QTEST_MAIN(TestSyncWindow)
#include "test_syncwindow.moc"
