// The name list window: its lines, the empty archive, the hand-over of a
// chosen name to the main window.
#include <QFontInfo>
#include <QListView>
#include <QScopeGuard>
#include <future>
#include <mutex>
#include <thread>

#include "MainWindowFixture.h"
#include "forms/ElencoFrm.h"
#include "model/Archive.h"

// Opens the name list window, alone through OpenList or from the main window with a scripted
// visit, and checks the lines it shows and the name it leaves in ProgramState. That state carries
// the result: the window reads the archive into Archivio, and a double-click on a record puts its
// name in NomeDaCercare, which the main window then searches for. Scripts are queued before the
// menu click, since they run while the window is open. HeldRead stops the read so that tests can
// look at the window halfway, and it has to be released before a test ends.
Q_DECLARE_METATYPE(RecordRubrica)

namespace {

// Goes through the model, so rows outside the visible area or not yet laid out are included.
QStringList lines(const QListView* l) {
  QStringList out;
  for (int i = 0; i < l->model()->rowCount(); ++i) out << l->model()->index(i, 0).data().toString();
  return out;
}

// A record given by the raw bytes of its three listed fields.
RecordRubrica rawRecord(const std::string& nome, const std::string& indirizzo, const std::string& telefono) {
  RecordRubrica r = makeRecord("X");
  std::copy(nome.begin(), nome.end(), r.bytes.begin() + RecordRubrica::Nominativo.offset);
  std::copy(indirizzo.begin(), indirizzo.end(), r.bytes.begin() + RecordRubrica::Indirizzo.offset);
  std::copy(telefono.begin(), telefono.end(), r.bytes.begin() + RecordRubrica::Telefono.offset);
  return r;
}

// A record as the conversion writes it: Fax, EMail and Web never written.
RecordRubrica convertedRecord(const std::string& nome, const std::string& indirizzo, const std::string& telefono) {
  RecordRubrica r;  // zero bytes throughout
  r.set(RecordRubrica::Nominativo, nome);
  r.set(RecordRubrica::Indirizzo, indirizzo);
  r.set(RecordRubrica::Cap, "73100");
  r.set(RecordRubrica::Citta, "LECCE");
  r.set(RecordRubrica::Prov, "LE");
  r.set(RecordRubrica::Telefono, telefono);
  r.set(RecordRubrica::Chiamata, "T");
  r.set(RecordRubrica::Tipo, "C");
  return r;
}

RecordTable nineRecords() {
  RecordTable t;
  for (int i = 1; i <= 9; ++i)
    t.push_back(makeRecord("NOME " + std::string(1, char('A' + i - 1)) + " " + std::to_string(i),
                           "VIA " + std::to_string(i), "0832" + std::to_string(i)));
  return t;
}

// What a real double-click delivers: press, release, double-click, release.
void doubleClickAt(QListView* l, QPoint p) {
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseRelease(l->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

void doubleClickRow(QListView* l, int row) {
  const QModelIndex i = l->model()->index(row, 0);
  // visualRect of a row scrolled out of view lies outside the viewport, where the click would miss
  // it.
  l->scrollTo(i);
  doubleClickAt(l, l->visualRect(i).center());
}

// The list window shown over the fixture's state, its activation run.
struct OpenList {
  ElencoFrm frm;
  OpenList(ProgramState& s, FakePlatform& f) : frm(s, f) {
    frm.show();
    // Lets pending events run, painting and activation among them, so a test sees the window after
    // these. closedBeforePainted goes without this step.
    QCoreApplication::processEvents();
  }
};

// Holds the archive's read on its thread until released, and may change the
// file or fail first: the window is then shown while the read is under way.
class HeldRead : public OsFileSystem {
 public:
  // Runs once, on the reading thread, after the release and before the file is opened.
  std::function<void()> beforeRead;
  std::optional<Error> fail;
  void release() {
    // A promise can be set only once and a second set_value throws. call_once lets a test, its
    // scope guard and a helper thread all call release.
    std::call_once(released_, [this] { gate_.set_value(); });
  }
  // Waits for the gate, then changes the file, then fails or reads. With the change ahead of the
  // read, the records read are the rewritten ones although the window showed the earlier ones
  // first.
  std::optional<Error> openReadInto(const std::string& path, const ReadTarget& target) override {
    open_.wait();
    // The function is taken out of the member before it runs, so a second read does not rewrite
    // the file again.
    if (beforeRead) std::exchange(beforeRead, nullptr)();
    if (fail) return fail;
    return OsFileSystem::openReadInto(path, target);
  }

 private:
  std::promise<void> gate_;
  // Initialised from gate_, so it must stay declared after it. A shared_future can be waited on
  // again, so later reads pass straight through once the gate is open.
  std::shared_future<void> open_ = gate_.get_future().share();
  std::once_flag released_;
};

RecordTable numbered(const std::string& prefix, int count) {
  RecordTable t;
  for (int i = 1; i <= count; ++i) t.push_back(makeRecord(prefix + " " + std::to_string(i), "VIA " + std::to_string(i), "0832"));
  return t;
}

// Whether every line of the list begins with its record's name.
bool listShows(const QListView* l, const RecordTable& t) {
  if (l->model()->rowCount() != static_cast<int>(t.size())) return false;
  for (int i = 0; i < l->model()->rowCount(); ++i) {
    const QString name = QString::fromStdString(t[static_cast<std::size_t>(i)].text(RecordRubrica::Nominativo));
    if (!l->model()->index(i, 0).data().toString().startsWith(name + QLatin1Char(' '))) return false;
  }
  return true;
}

}  // namespace

class TestElencoFrm : public QObject {
  Q_OBJECT
 private slots:
  void recordsInOrder() {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    fake.folder = folder.path;
    state.FileRubrica = folder.file("Rubrica2.dat");
    state.NomeRubrica = "Rubrica Due";
    const RecordTable t = {makeRecord("VERDI GIUSEPPE", "VIA VERDI 1", "0832111111"),
                           makeRecord("ALFIERI ANNA", "CORSO ITALIA 2", "06123"),
                           makeRecord("BIANCHI LUCA", "PIAZZA DANTE 3", "02999")};
    writeBytes(state.FileRubrica, recordsBytes(t));
    OpenList open(state, fake);
    // A line is 64 characters: name padded to 25, a blank, address to 25, a blank, telephone to
    // 12. VERDI comes before ALFIERI, so the list keeps the file's order and does not sort.
    QCOMPARE(lines(open.frm.RubricaLst),
             (QStringList{"VERDI GIUSEPPE            VIA VERDI 1               0832111111  ",
                          "ALFIERI ANNA              CORSO ITALIA 2            06123       ",
                          "BIANCHI LUCA              PIAZZA DANTE 3            02999       "}));
    QVERIFY(open.frm.RubricaLst->isVisible());
    QCOMPARE(open.frm.NomeElencoLbl->text(), QStringLiteral("Rubrica Due"));
    QVERIFY(QFontInfo(open.frm.RubricaLst->font()).fixedPitch());
    QVERIFY(fake.messages.empty());
  }

  // Each opening shows the file as it is then, also when another program
  // rewrote it at once with records of the same count, and when the table
  // in hand differs from it.
  void eachOpeningReadsTheFile() {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    folder.fillState(state);
    writeBytes(state.FileRubrica, recordsBytes({makeRecord("PRIMA", "VIA UNO", "1")}));
    {
      OpenList open(state, fake);
      QCOMPARE(lines(open.frm.RubricaLst).value(0).left(6), QStringLiteral("PRIMA "));
    }
    writeBytes(state.FileRubrica, recordsBytes({makeRecord("SECONDA", "VIA DUE", "2")}));
    // Two records in memory against one in the file: the window must drop them and leave the
    // file's single record in Archivio.
    state.Archivio = {makeRecord("IN MEMORIA", "VIA TRE", "3"), makeRecord("ANCORA", "VIA QUATTRO", "4")};
    OpenList open(state, fake);
    QCOMPARE(lines(open.frm.RubricaLst).size(), 1);
    QCOMPARE(lines(open.frm.RubricaLst).value(0).left(8), QStringLiteral("SECONDA "));
    QCOMPARE(state.Archivio.size(), std::size_t(1));
    QVERIFY(fake.messages.empty());
  }

  void lineAsStored_data() {
    QTest::addColumn<RecordRubrica>("record");
    QTest::addColumn<QString>("line");
    // The address has 26 characters and its field 25, so the final B is cut.
    QTest::newRow("empty telephone") << makeRecord("ROSSI MARIO", "VIA ROMA 12 INTERNO 4 SC.B", "")
                                     << "ROSSI MARIO               VIA ROMA 12 INTERNO 4 SC.             ";
    QTest::newRow("blanks kept, not trimmed") << rawRecord("  DE ROSA  ", "    VIA NAPOLI ", " 12 34      ")
                                              << "  DE ROSA                     VIA NAPOLI             12 34      ";
    // The bytes are code page 1252: C0 is À, C8 is È, 80 is €. The literal is split after the C0
    // escape because the C that follows is a hexadecimal digit and would be read as part of it.
    QTest::newRow("1252 letters") << makeRecord(
                                         "N\xC0"
                                         "CCOLA \xC8MILE",
                                         "VIA CITT\xC0", "\x80")
                                  << QString::fromUtf8(
                                         "NÀCCOLA ÈMILE             VIA CITTÀ                 €           ");
    QTest::newRow("converted") << convertedRecord("CONTE LUIGI", "VIA LECCE 5", "0832246810")
                               << "CONTE LUIGI               VIA LECCE 5               0832246810  ";
    // The lengths are given because a string built from the literal alone would end at its first
    // zero byte.
    QTest::newRow("zero bytes show as blanks")
        << rawRecord(std::string("ROSSI\0\0\0", 8), std::string(25, '\0'), std::string("0832\0\0\0\0\0\0\0\0", 12))
        << "ROSSI                                               0832        ";
    QTest::newRow("never written") << RecordRubrica() << QString(64, QLatin1Char(' '));
  }
  void lineAsStored() {
    QFETCH(RecordRubrica, record);
    QFETCH(QString, line);
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    folder.fillState(state);
    writeBytes(state.FileRubrica, recordsBytes({makeRecord("PRIMO"), record}));
    OpenList open(state, fake);
    const QStringList got2 = lines(open.frm.RubricaLst);
    QCOMPARE(got2.size(), qsizetype(2));
    const QString got = got2[1];
    QCOMPARE(got.size(), qsizetype(64));
    QCOMPARE(got, line);
  }

  void emptyArchive() {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    state.FileRubrica = folder.file("Rubrica3.dat");
    state.NomeRubrica = "Rubrica Tre";
    writeBytes(state.FileRubrica, "");
    OpenList open(state, fake);
    QCOMPARE(fake.messages.size(), std::size_t(1));
    const MessageCall& m = fake.messages[0];
    QCOMPARE(m.caption, QStringLiteral("Hey man, "));
    QCOMPARE(m.text, QString::fromUtf8("E' inutile richiedere l'elenco...\r\nL'archivio 'Rubrica Tre' è vuoto!"));
    QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(m.buttons, MsgButtons::Ok);
    // An empty archive gives one placeholder row, not an empty list, so code that takes a row as a
    // record number has to allow for it.
    QCOMPARE(lines(open.frm.RubricaLst), QStringList{". . . . . . ."});
    QCOMPARE(open.frm.NomeElencoLbl->text(), QStringLiteral("Rubrica Tre"));
  }

  // None of these reads a record: the window stays open, the earlier name stays.
  void doubleClickReadsNothing_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("placeholder") << "placeholder";
    QTest::newRow("below the lines, nothing selected") << "below";
    QTest::newRow("no line selected") << "none";
    QTest::newRow("after a failed load") << "failed";
  }
  void doubleClickReadsNothing() {
    QFETCH(QString, situation);
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    FailingFileSystem failing;
    folder.fillState(state);
    state.NomeDaCercare = "PRIMA SCELTA";
    writeBytes(state.FileRubrica, situation == "placeholder" ? std::string() : recordsBytes(nineRecords()));
    if (situation == "failed") {
      failing.failOpenRead = makeError(errs::PermissionDenied);
      failing.failReadAll = failing.failOpenRead;
      fake.fileSystem = &failing;
    }
    OpenList open(state, fake);
    QListView* lst = open.frm.RubricaLst;
    if (situation == "placeholder") {
      doubleClickRow(lst, 0);
    } else if (situation == "below") {
      doubleClickAt(lst, QPoint(20, lst->viewport()->height() - 3));
      // Qt sends no doubleClicked signal for a spot without an item, so the handler is also called
      // directly, with nothing selected.
      open.frm.RubricaLst_DblClick();
    } else if (situation == "none") {
      // clearSelection leaves the current index where it is, so the handler has to go by the
      // selection and not by the current row.
      lst->clearSelection();
      open.frm.RubricaLst_DblClick();
    } else {
      QCOMPARE(fake.countMessages(QStringLiteral("Sub CaricaRubrica")), 1);
      QCOMPARE(lst->model()->rowCount(), 0);
      doubleClickAt(lst, QPoint(20, 5));
      open.frm.RubricaLst_DblClick();
    }
    QVERIFY(open.frm.isVisible());
    QCOMPARE(state.NomeDaCercare, std::string("PRIMA SCELTA"));
  }

  void handOverShowsRecord_data() {
    QTest::addColumn<QString>("name7");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("offered");
    QTest::newRow("single hit") << "VERDI GIUSEPPE"
                                << "VERDI GIUSEPPE" << 0;
    QTest::newRow("leading blanks") << "   VERDI GIUSEPPE"
                                    << "VERDI GIUSEPPE" << 0;
    // Another name begins with it: the choice is offered instead.
    QTest::newRow("prefix of another name") << "NOME A"
                                            << "" << 2;
  }
  void handOverShowsRecord() {
    QFETCH(QString, name7);
    QFETCH(QString, shown);
    QFETCH(int, offered);
    MainWindowFixture m;
    RecordTable t = nineRecords();
    // For the prefix row this stores NOME A at index 6 while index 0 holds NOME A 1, hence two
    // names offered and an empty name field.
    t[6] = makeRecord(name7.toStdString(), "VIA SETTE", "07");
    writeBytes(m.archive(), recordsBytes(t));
    m.fake.modalScripts.push_back([](QDialog& d) {
      auto* lst = d.findChild<QListView*>(QStringLiteral("RubricaLst"));
      QVERIFY(lst);
      doubleClickRow(lst, 6);
    });
    m.frm->mnuElenco_Click();
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("ElencoFrm")});
    // The name is handed over without its outer blanks, although the list shows them.
    QCOMPARE(m.state.NomeDaCercare, name7.trimmed().toStdString());
    QCOMPARE(m.txt(0)->text(), shown);
    QCOMPARE(m.combo()->count(), offered);
    QCOMPARE(readBytes(m.archive()), recordsBytes(t));
  }

  // An earlier choice survives a visit that chooses nothing.
  void leavingKeepsEarlierName_data() {
    QTest::addColumn<bool>("exitButton");
    QTest::newRow("exit button") << true;
    QTest::newRow("close box") << false;
  }
  void leavingKeepsEarlierName() {
    QFETCH(bool, exitButton);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(nineRecords()));
    // Scripts are used up in order, one a visit: the first chooses row 6, the second leaves
    // without choosing.
    m.fake.modalScripts.push_back([](QDialog& d) { doubleClickRow(d.findChild<QListView*>("RubricaLst"), 6); });
    m.fake.modalScripts.push_back([exitButton](QDialog& d) {
      if (exitButton) {
        auto* b = d.findChild<QPushButton*>(QStringLiteral("UscitaCmd"));
        QCOMPARE(b->toolTip(), QStringLiteral("Uscita"));
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!d.isVisible());
      } else {
        // Esc is no way out: no button of the window answers it.
        QTest::keyClick(d.findChild<QListView*>("RubricaLst"), Qt::Key_Escape);
        QVERIFY(d.isVisible());
        d.close();
      }
    });
    m.frm->mnuElenco_Click();
    // Emptied so that NOME G 7 in the field at the end can only come from the search after the
    // second visit.
    m.txt(0)->setText(QString());
    m.frm->mnuElenco_Click();
    QCOMPARE(m.fake.modals.size(), std::size_t(2));
    QCOMPARE(m.state.NomeDaCercare, std::string("NOME G 7"));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("NOME G 7"));
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(7));
  }

  void nameHandedOverFromAnyPosition() {
    MainWindowFixture m;
    RecordTable t(10001, makeRecord("ALTRO"));
    t[10000] = makeRecord("ULTIMO", "VIA FINE");
    writeBytes(m.archive(), recordsBytes(t));
    m.fake.modalScripts.push_back([](QDialog& d) {
      auto* lst = d.findChild<QListView*>("RubricaLst");
      // Long lists lay out in batches: wait until the last row has its place.
      const QModelIndex last = lst->model()->index(10000, 0);
      // The comma expression scrolls again at each try and then tests whether the last row's
      // centre is in view. QTRY_VERIFY handles events between tries, which lets the layout go on.
      QTRY_VERIFY((lst->scrollTo(last), lst->viewport()->rect().contains(lst->visualRect(last).center())));
      doubleClickRow(lst, 10000);
    });
    m.frm->mnuElenco_Click();
    QCOMPARE(m.state.NomeDaCercare, std::string("ULTIMO"));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA FINE"));
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(10001));
    QVERIFY(m.fake.messages.empty());
  }

  // A long archive is on screen from its first records while the rest is
  // still being read, then shows the file as the read found it: also when it
  // was rewritten in between, and with the error when the read failed.
  void longArchiveShownWhileRead_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("rewritten shorter") << "shorter";
    QTest::newRow("rewritten, as many records") << "same count";
    QTest::newRow("the read fails") << "fails";
  }
  void longArchiveShownWhileRead() {
    QFETCH(QString, meanwhile);
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    HeldRead held;
    folder.fillState(state);
    fake.fileSystem = &held;
    const RecordTable first = numbered("PRIMA", 500);
    // For "nothing" and "fails" this also has 500 records, as many as first, which lets the last
    // check use its size.
    const RecordTable later = numbered("DOPO", meanwhile == "shorter" ? 300 : 500);
    writeBytes(state.FileRubrica, recordsBytes(first));
    if (meanwhile == "shorter" || meanwhile == "same count")
      held.beforeRead = [&] { writeBytes(state.FileRubrica, recordsBytes(later)); };
    if (meanwhile == "fails") held.fail = makeError(errs::PermissionDenied);
    OpenList open(state, fake);
    // A failing check returns from the test at once. The guard, declared after open, then runs
    // before the window is destroyed, so a read still waiting at the gate is let go.
    const auto releaseAtEnd = qScopeGuard([&] { held.release(); });
    QListView* lst = open.frm.RubricaLst;
    QVERIFY(lst->isVisible());
    // The gate is still shut: the row count and the first line are there before openReadInto has
    // read anything.
    QCOMPARE(lst->model()->rowCount(), 500);
    QVERIFY(lst->model()->index(0, 0).data().toString().startsWith(QStringLiteral("PRIMA 1 ")));
    QCOMPARE(lst->currentIndex().row(), 0);
    held.release();
    if (meanwhile == "fails") {
      QTRY_COMPARE(fake.countMessages(QStringLiteral("Sub CaricaRubrica")), 1);
      // The rows shown so far are taken away when the read fails, and Archivio is left empty.
      QCOMPARE(lst->model()->rowCount(), 0);
    } else {
      const RecordTable& shown = meanwhile == "nothing" ? first : later;
      QTRY_VERIFY(listShows(lst, shown));
      QCOMPARE(lst->currentIndex().row(), 0);
      QVERIFY(fake.messages.empty());
    }
    open.frm.close();
    QCOMPARE(state.Archivio.size(), meanwhile == "fails" ? std::size_t(0) : later.size());
  }

  // A line chosen while the archive is still being read hands over the
  // record the file holds there.
  void lineChosenWhileRead() {
    MainWindowFixture m;
    HeldRead held;
    m.fake.fileSystem = &held;
    writeBytes(m.archive(), recordsBytes(numbered("NOME", 400)));
    m.fake.modalScripts.push_back([&](QDialog& d) {
      // The double-click runs on the test's own thread and may have to wait for the read, so the
      // release comes from another one. The 30 milliseconds give the click time to start while the
      // gate is shut.
      std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        held.release();
      });
      doubleClickRow(d.findChild<QListView*>(QStringLiteral("RubricaLst")), 299);
      // Joined before the script returns: destroying a std::thread that is still joinable ends the
      // program.
      later.join();
    });
    m.frm->mnuElenco_Click();
    held.release();
    QCOMPARE(m.state.NomeDaCercare, std::string("NOME 300"));
    QCOMPARE(m.state.Archivio.size(), std::size_t(400));
  }

  // Closed before the list was ever painted, the window still leaves the
  // main window the whole table, read then.
  void closedBeforePainted() {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    folder.fillState(state);
    const RecordTable t = numbered("NOME", 300);
    writeBytes(state.FileRubrica, recordsBytes(t));
    ElencoFrm frm(state, fake);
    frm.show();
    // The rows are there straight after show, with no events handled in between; OpenList would
    // handle them and let the list paint.
    QCOMPARE(frm.RubricaLst->model()->rowCount(), 300);
    frm.close();
    QCOMPARE(recordsBytes(state.Archivio), recordsBytes(t));
    QVERIFY(fake.messages.empty());
  }

  // These records hold zero bytes where Fax, EMail and Web would be, and must be listed, found by
  // name and shown like records saved by the program.
  void convertedRecordHandedOver() {
    MainWindowFixture m;
    RecordTable t = {convertedRecord("CONTE LUIGI", "VIA LECCE 5", "0832246810"),
                     convertedRecord("BRUNO ELSA", "VIA TARANTO 9", "0832135790")};
    writeBytes(m.archive(), recordsBytes(t));
    m.fake.modalScripts.push_back([](QDialog& d) { doubleClickRow(d.findChild<QListView*>("RubricaLst"), 1); });
    m.frm->mnuElenco_Click();
    QCOMPARE(m.state.NomeDaCercare, std::string("BRUNO ELSA"));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA TARANTO 9"));
    QCOMPARE(m.txt(5)->text(), QStringLiteral("0832135790"));
  }
};

QTEST_MAIN(TestElencoFrm)
#include "test_elencofrm.moc"
