// The "Sincronizzazione" window against an address book in memory behind the
// sync's connection: the worker thread, "Interrompi", the questions and
// their default buttons, the window's states, labels and keys, the conflict
// detail.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>
#include <set>

#include "FakeCardServer.h"
#include "FakePlatform.h"
#include "MainWindowFixture.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "forms/SincronizzaFrm.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/ProgramState.h"
#include "model/SyncState.h"
#include "platform/SecretStore.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class MemoryPasswords : public PasswordKeeper {
 public:
  std::optional<QString> read(const QString&) override { return std::nullopt; }
  bool write(const QString&, const QString&) override { return false; }  // no store runs
};

// The address book in memory behind the dialog's connection.
class FakeConnection : public syncservice::Connection {
 public:
  FakeConnection(FakeCardServer& s, QString refused) : server_(s), refused_(std::move(refused)) {}
  ::Result<std::vector<AddressBook>> discover(const QUrl&) override {
    if (!refused_.isEmpty()) return Error{0, "Certificato non verificato"};
    return std::vector<AddressBook>{{QStringLiteral("/ab/"), QStringLiteral("Ufficio")}};
  }
  CardServer& book(const QUrl&) override { return server_; }
  QString refusedCertificate() const override { return refused_; }

 private:
  FakeCardServer& server_;
  QString refused_;
};

const QString kServer = QStringLiteral("http://127.0.0.1:9/");

template <class W>
W* find(QWidget& w, const char* name) {
  W* c = w.findChild<W*>(QString::fromLatin1(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

RecordTable numbered(int n) {
  RecordTable t;
  for (int i = 0; i < n; ++i) t.push_back(rec("NOME " + std::to_string(i) + "|0" + std::to_string(100 + i) + "|"));
  return t;
}

}  // namespace

class TestSyncWindow : public QObject {
  Q_OBJECT
  TestFolder* dir_ = nullptr;
  FakePlatform* platform_ = nullptr;
  FakeCardServer* server_ = nullptr;
  MemoryPasswords* passwords_ = nullptr;
  ProgramState state_;
  QString certificate_;  // refused until accepted, when set

  std::unique_ptr<SincronizzaFrm> open() {
    auto connect = [this](const SyncAccount& a, const QString&) -> std::unique_ptr<syncservice::Connection> {
      const bool accepted = !certificate_.isEmpty() && !a.fingerprints.empty() &&
                            QString::fromStdString(a.fingerprints.back()) == certificate_.toLower();
      return std::make_unique<FakeConnection>(*server_, accepted ? QString() : certificate_);
    };
    auto f = std::make_unique<SincronizzaFrm>(state_, *platform_, *passwords_, nullptr, connect);
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
  }
  void fill(SincronizzaFrm& f, const QString& password = QStringLiteral("segreta")) {
    find<QLineEdit>(f, "ServerTxt")->setText(kServer);
    find<QLineEdit>(f, "UtenteTxt")->setText(QStringLiteral("mario"));
    find<QLineEdit>(f, "PasswordTxt")->setText(password);
  }
  void press(SincronizzaFrm& f, const char* button) {
    QSignalSpy ended(&f, &SincronizzaFrm::jobEnded);
    QTest::mouseClick(find<QPushButton>(f, button), Qt::LeftButton);
    QVERIFY(ended.wait(30000));
  }
  QString result(SincronizzaFrm& f) { return find<QLabel>(f, "RisultatoLbl")->text(); }
  std::string archive() const { return dir_->file("Rubrica.dat"); }
  RecordTable records() const {
    RecordTable t;
    std::int16_t n = 0;
    OsFileSystem fs;
    archive::load(fs, archive(), t, n);
    return t;
  }
  std::set<std::string> serverNames() const {
    std::set<std::string> names;
    for (const auto& [href, c] : server_->cards)
      names.insert(cardtext::toRecord(c.text)->text(RecordRubrica::Nominativo));
    return names;
  }

 private slots:
  void init() {
    dir_ = new TestFolder;
    platform_ = new FakePlatform;
    platform_->folder = dir_->path;
    server_ = new FakeCardServer;
    passwords_ = new MemoryPasswords;
    certificate_.clear();
    state_ = ProgramState{};
    dir_->fillState(state_);
    writeBytes(archive(), recordsBytes(numbered(3)));
  }
  void cleanup() {
    delete passwords_;
    delete server_;
    delete platform_;
    delete dir_;
  }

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
  void anEmptiedServerAsksToSendAgain_data();
  void anEmptiedServerAsksToSendAgain();
  void aCertificateIsAskedOnceForProvaAndSync();
  void everyDestructiveQuestionDefaultsToNo_data();
  void everyDestructiveQuestionDefaultsToNo();
};

void TestSyncWindow::aSlowSyncLeavesTheWindowAnsweringAndInterruptKeepsAConsistentState() {
  const std::string bytes = recordsBytes(numbered(60));
  writeBytes(archive(), bytes);
  server_->delayMs = 25;
  auto f = open();
  fill(*f);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  auto* bar = find<QProgressBar>(*f, "AvanzamentoBar");
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  PaintCounter painted;
  bar->installEventFilter(&painted);
  QSignalSpy ended(f.get(), &SincronizzaFrm::jobEnded);
  QTest::mouseClick(find<QPushButton>(*f, "SincronizzaCmd"), Qt::LeftButton);
  QVERIFY(f->running());
  // The window's thread runs its events while the worker waits on the server.
  QTRY_VERIFY_WITH_TIMEOUT(server_->calls >= 12, 20000);
  QVERIFY(ticks >= 10);
  QTRY_VERIFY(bar->value() > 0);
  QTRY_VERIFY(painted.paints >= 2);  // the bar repainted while the worker ran
  QVERIFY(f->running());
  QVERIFY(find<QPushButton>(*f, "InterrompiCmd")->isEnabled());
  QVERIFY(!find<QPushButton>(*f, "SincronizzaCmd")->isEnabled());
  QTest::mouseClick(find<QPushButton>(*f, "InterrompiCmd"), Qt::LeftButton);
  QVERIFY(ended.wait(20000));
  QVERIFY2(result(*f).startsWith(QStringLiteral("Sincronizzazione interrotta: ")), qPrintable(result(*f)));
  const std::size_t taken = server_->cards.size();
  QVERIFY(taken > 0 && taken < 60);
  QCOMPARE(readBytes(archive()), bytes);  // as the last completed step left it
  // The state knows every card the server took, so none is sent twice.
  OsFileSystem fs;
  const auto st = syncstate::load(fs, syncstate::pathFor(archive()));
  QVERIFY(st.ok());
  QCOMPARE(st->entries.size(), taken);
  for (const SyncEntry& e : st->entries) QVERIFY(server_->cards.count(e.href));
  // The next sync finishes the work, the one after has nothing left.
  server_->delayMs = 0;
  press(*f, "SincronizzaCmd");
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
  QTRY_VERIFY(server_->calls >= 5);
  QTest::keyClick(f.get(), Qt::Key_Escape);
  QVERIFY(f->isVisible());  // still there until the worker has stopped
  QVERIFY(ended.wait(20000));
  QVERIFY(!f->isVisible());
  QVERIFY(server_->cards.size() < 40);
  OsFileSystem fs;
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
  QVERIFY(result(*f).startsWith(QStringLiteral("Sincronizzazione non riuscita: il server non risponde")));
  QVERIFY(result(*f).endsWith(QLatin1Char('.')));
  QVERIFY(bar->value() < bar->maximum());
  QVERIFY(!bar->text().startsWith(QStringLiteral("100")));
  server_->down = false;
  press(*f, "SincronizzaCmd");
  QCOMPARE(bar->value(), bar->maximum());
  QVERIFY(bar->text().startsWith(QStringLiteral("100")));
}

void TestSyncWindow::thePasswordIsKeptUntilTheProgramEnds() {
  {
    auto f = open();
    fill(*f);
    press(*f, "SincronizzaCmd");
    QCOMPARE(result(*f), QStringLiteral("3 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
  }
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
  f->SincronizzaCmd_Click();
  QCOMPARE(server_->calls.load(), 0);
}

void TestSyncWindow::everyCommandHasAnAccessKeyAndTheListsAVisibleLabel() {
  auto f = open();
  std::set<QChar> keys;
  QStringList texts;
  for (QPushButton* b : f->findChildren<QPushButton*>()) texts << b->text();
  for (QCheckBox* b : f->findChildren<QCheckBox*>()) texts << b->text();
  for (QLabel* l : f->findChildren<QLabel*>())
    if (l->buddy()) texts << l->text();
  for (const QString& t : texts) {
    const int amp = t.indexOf(QLatin1Char('&'));
    QVERIFY2(amp >= 0 && amp + 1 < t.size(), qPrintable(t));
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
  QCOMPARE(f->focusWidget(), find<QLabel>(*f, "RisultatoLbl"));
}

void TestSyncWindow::theWindowFitsTheScreen() {
  auto f = open();
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  const QRect avail = f->screen()->availableGeometry();
  QVERIFY2(f->frameGeometry().height() <= avail.height(), qPrintable(QString::number(f->height())));
  auto* chiudi = find<QPushButton>(*f, "ChiudiCmd");
  const QRect shown(chiudi->mapTo(f.get(), QPoint(0, 0)), chiudi->size());
  QVERIFY(f->rect().contains(shown));
}

void TestSyncWindow::aConflictShowsBothValuesOfEveryDifferingField() {
  writeBytes(archive(), recordsBytes({rec("ROSSI|06|VIA A")}));
  auto f = open();
  fill(*f);
  press(*f, "SincronizzaCmd");
  const std::string href = server_->cards.begin()->first;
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
  QCOMPARE(diff->item(0, 1)->text(), phoneHere.at(list->item(1)->text().section(QLatin1Char(':'), 0, 0)));
  QCOMPARE(diff->item(0, 2)->text(), QStringLiteral("09"));
  QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
  QTRY_VERIFY2(list->item(1)->text().endsWith(QStringLiteral("si tiene il server")), qPrintable(list->item(1)->text()));
  QVERIFY(!list->item(0)->text().contains(QStringLiteral("si tiene")));
  // A screen reader selects the third item through the list's accessible interface.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
  QVERIFY(iface && iface->tableInterface());
  QVERIFY(iface->tableInterface()->selectRow(2));
  QCOMPARE(list->selectedItems().value(0), list->item(2));
  QTest::mouseClick(find<QPushButton>(*f, "TieniLocaleCmd"), Qt::LeftButton);
  QVERIFY(list->item(2)->text().endsWith(QStringLiteral("si tiene questo computer")));
  QVERIFY(!list->item(0)->text().contains(QStringLiteral("si tiene")));
}

void TestSyncWindow::anEmptiedServerAsksToSendAgain_data() {
  QTest::addColumn<QList<int>>("answers");  // 1 Yes, 0 No
  QTest::addColumn<int>("recordsAfter");
  QTest::addColumn<int>("cardsAfter");
  QTest::newRow("send again") << QList<int>{1} << 3 << 3;
  QTest::newRow("delete here, the second choice") << QList<int>{0, 1} << 0 << 0;
  QTest::newRow("neither") << QList<int>{0, 0} << 3 << 0;
}
void TestSyncWindow::anEmptiedServerAsksToSendAgain() {
  QFETCH(QList<int>, answers);
  QFETCH(int, recordsAfter);
  QFETCH(int, cardsAfter);
  auto f = open();
  fill(*f);
  press(*f, "ProvaCmd");
  press(*f, "SincronizzaCmd");
  server_->cards.clear();  // a server reset
  platform_->messages.clear();
  for (int a : answers) platform_->answers.push_back(a ? MsgAnswer::Yes : MsgAnswer::No);
  press(*f, "SincronizzaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(answers.size()));
  const MessageCall& first = platform_->messages[0];
  QCOMPARE(first.text, QString::fromUtf8("L'indirizzo “http://127.0.0.1:9/ab/” non contiene più nessun contatto (alla "
                                         "sincronizzazione precedente ne aveva 3).\r\nInviare di nuovo i 3 contatti "
                                         "di questo archivio?"));
  QCOMPARE(first.buttons, MsgButtons::YesNo);  // sending again loses nothing
  if (answers.size() > 1) QCOMPARE(platform_->messages[1].buttons, MsgButtons::YesNoDefaultNo);
  QCOMPARE(int(records().size()), recordsAfter);
  QCOMPARE(int(server_->cards.size()), cardsAfter);
}

void TestSyncWindow::aCertificateIsAskedOnceForProvaAndSync() {
  certificate_ = QStringLiteral("AB:CD");
  auto f = open();
  fill(*f);
  platform_->answers = {MsgAnswer::Yes};
  press(*f, "ProvaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(1));
  QVERIFY(platform_->messages[0].text.contains(certificate_));
  QCOMPARE(platform_->messages[0].buttons, MsgButtons::YesNoDefaultNo);
  QCOMPARE(result(*f), QStringLiteral("Rubriche trovate: 1."));
  press(*f, "SincronizzaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(1));  // remembered
  QCOMPARE(result(*f), QStringLiteral("3 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
}

void TestSyncWindow::everyDestructiveQuestionDefaultsToNo_data() {
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("begins");
  QTest::newRow("erase the archive") << "erase"
                                     << "Attenzione";
  QTest::newRow("replace an exported file") << "export"
                                            << "Il file";
  QTest::newRow("replace a PDF") << "pdf"
                                 << "Il file";
  QTest::newRow("sync deletes more than half") << "half"
                                               << "Questa sincronizzazione eliminerebbe";
  QTest::newRow("sync empties this archive too") << "mirror"
                                                 << "Eliminare 3 contatti anche in questo archivio";
  QTest::newRow("trust an unverified certificate") << "certificate"
                                                   << "Il certificato del server";
}
void TestSyncWindow::everyDestructiveQuestionDefaultsToNo() {
  QFETCH(QString, question);
  QFETCH(QString, begins);
  MessageCall asked{};
  if (question == QLatin1String("erase") || question == QLatin1String("export") || question == QLatin1String("pdf")) {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(numbered(3)));
    const QString target =
        QString::fromStdString(m.folder.file(question == QLatin1String("pdf") ? "vecchio.pdf" : "vecchio.vcf"));
    writeBytes(target.toStdString(), "old");
    m.fake.saveNames.push_back(target);
    m.fake.answers.push_back(MsgAnswer::No);
    if (question == QLatin1String("pdf"))
      m.fake.modalScripts.push_back([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
      });
    m.action(question == QLatin1String("erase") ? QStringLiteral("mnuEraseRub")
             : question == QLatin1String("pdf") ? QStringLiteral("mnuEsportaPdf")
                                                : QStringLiteral("mnuEsporta"))
        ->trigger();
    QVERIFY(!m.fake.messages.empty());
    asked = m.fake.messages.front();
  } else {
    if (question == QLatin1String("certificate")) certificate_ = QStringLiteral("AB:CD");
    auto f = open();
    fill(*f);
    if (question != QLatin1String("certificate")) {
      press(*f, "ProvaCmd");
      press(*f, "SincronizzaCmd");
      if (question == QLatin1String("half")) writeBytes(archive(), recordsBytes(numbered(1)));
      if (question == QLatin1String("mirror")) server_->cards.clear();
      platform_->messages.clear();
      platform_->answers = {MsgAnswer::No, MsgAnswer::No};
    }
    press(*f, question == QLatin1String("certificate") ? "ProvaCmd" : "SincronizzaCmd");
    QVERIFY(!platform_->messages.empty());
    asked = platform_->messages.back();
  }
  QVERIFY2(asked.text.startsWith(begins), qPrintable(asked.text));
  QCOMPARE(asked.buttons, MsgButtons::YesNoDefaultNo);
}

QTEST_MAIN(TestSyncWindow)
#include "test_syncwindow.moc"
