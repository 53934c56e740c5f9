// Two or more instances on one folder, each a real process over the real
// file system: no save reported as done is lost, a refused one says why and
// loads again, and the lock file never outlives a save.
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <map>

#include "FakePlatform.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "forms/IntestMdl.h"
#include "forms/PersFrm.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Archive.h"
#include "platform/QtPlatform.h"

namespace {

// The other instance: runs one command of the worker to its end.
QStringList otherInstance(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(SHARED_WORKER), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("worker failed")};
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

RecordTable named(std::initializer_list<const char*> names) {
  RecordTable t;
  for (const char* n : names) t.push_back(makeRecord(n));
  return t;
}

std::vector<std::string> namesIn(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + RecordRubrica::Size <= bytes.size(); at += RecordRubrica::Size) {
    RecordRubrica r;
    std::memcpy(r.bytes.data(), bytes.data() + at, RecordRubrica::Size);
    out.push_back(r.text(RecordRubrica::Nominativo));
  }
  return out;
}

// Each record of the file as "NAME|ADDRESS".
std::vector<std::string> entriesIn(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + RecordRubrica::Size <= bytes.size(); at += RecordRubrica::Size) {
    RecordRubrica r;
    std::memcpy(r.bytes.data(), bytes.data() + at, RecordRubrica::Size);
    out.push_back(r.text(RecordRubrica::Nominativo) + "|" + r.text(RecordRubrica::Indirizzo));
  }
  return out;
}

using Entries = std::vector<std::string>;

// The choice window's pane of one version.
QString pane(QDialog& d, const char* name) {
  auto* p = d.findChild<QPlainTextEdit*>(QString::fromUtf8(name));
  return p ? p->toPlainText() : QStringLiteral("no pane");
}

// Files of the folder other than the archive itself: locks, temporaries.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "Rubrica.dat" && name != "Intest.Dat" && name != "Copie") out.push_back(name);
  }
  return out;
}

std::string thisHost() { return OsFileSystem().hostName(); }

// A lock file as another instance would have left it.
void writeLock(const std::string& archive, const std::string& host, std::int64_t pid, std::int64_t age) {
  shared::LockInfo info;
  info.valid = true;
  info.host = host;
  info.pid = pid;
  info.time = QDateTime::currentSecsSinceEpoch() - age;
  writeBytes(shared::lockPathFor(archive), shared::lockText(info));
}

// The id of a process that has ended.
std::int64_t deadPid() {
  QProcess p;
  p.start(QStringLiteral(SHARED_WORKER), {QStringLiteral("none"), QStringLiteral("x"), QStringLiteral("x")});
  p.waitForStarted();
  const std::int64_t pid = p.processId();
  p.waitForFinished();
  return pid;
}

}  // namespace

class TestSharedArchive : public QObject {
  Q_OBJECT

  struct Instance {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    Instance() {
      folder.fillState(state);
      state.NomeRubrica = "Rubrica";
    }
    QString last() const { return fake.messages.empty() ? QString() : fake.messages.back().text; }
  };

 private slots:
  void saveAfterAnotherSaveIsRefusedAndReloads() {
    Instance a;
    writeBytes(a.state.FileRubrica, recordsBytes(named({"ROSSI", "VERDI"})));
    QCOMPARE(CaricaRubrica(a.state, a.fake, nullptr), archive::LoadResult::Loaded);
    QVERIFY(!archiveChangedOnDisk(a.state, a.fake));

    QCOMPARE(otherInstance({"add", QString::fromStdString(a.state.FileRubrica), "BIANCHI"}),
             QStringList{"done BIANCHI"});
    QVERIFY(archiveChangedOnDisk(a.state, a.fake));

    a.state.Archivio[1] = makeRecord("VERDI MARIO");  // A's edit of a table now old
    QVERIFY(!SalvaRubrica(a.state, a.fake));
    QCOMPARE(a.fake.messages.size(), std::size_t(1));
    QCOMPARE(a.last(), QString::fromUtf8("L'archivio 'Rubrica' è stato modificato da un altro utente. Le modifiche "
                                         "non sono state salvate: l'archivio viene ricaricato."));
    QCOMPARE(a.fake.messages[0].icon, MsgIcon::Exclamation);
    // Nothing written; A's table is the file again, B's record in it.
    const std::vector<std::string> expected{"ROSSI", "VERDI", "BIANCHI"};
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), expected);
    QCOMPARE(namesIn(recordsBytes(a.state.Archivio)), expected);
    QVERIFY(!archiveChangedOnDisk(a.state, a.fake));
    // Entered again, the edit is saved.
    a.state.Archivio[1] = makeRecord("VERDI MARIO");
    QVERIFY(SalvaRubrica(a.state, a.fake));
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), (std::vector<std::string>{"ROSSI", "VERDI MARIO", "BIANCHI"}));
    QVERIFY(!archiveChangedOnDisk(a.state, a.fake));
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  // Through the real window: the status bar tells of another instance's
  // save without touching the entry under way; that entry's "Salva" then
  // goes into the archive as the other instance left it.
  void windowSavesBesideAnotherSave() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(named({"ROSSI", "VERDI"})));
    m.fake.inputs.push_back(QStringLiteral("VERDI"));
    m.click(3);
    m.click(5);  // Modifica
    QTest::keyClicks(m.txt(1), "via nuova");
    QCOMPARE(m.fake.watchedPath, m.archive());
    QCOMPARE(m.status(1), QStringLiteral("Rubrica"));

    QCOMPARE(otherInstance({"add", QString::fromStdString(m.archive()), "BIANCHI"}), QStringList{"done BIANCHI"});
    m.fake.watched();
    QCOMPARE(m.status(1), QStringLiteral("Rubrica (aggiornato)"));
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA NUOVA"));
    QVERIFY(!m.fieldsReadOnly());

    m.click(2);  // Salva
    QVERIFY(m.fake.messages.empty());
    QVERIFY(m.fake.modals.empty());
    QCOMPARE(entriesIn(readBytes(m.archive())), (Entries{"ROSSI|", "VERDI|VIA NUOVA", "BIANCHI|VIA BIANCHI"}));
    QVERIFY(m.fieldsReadOnly());
    QCOMPARE(m.status(1), QStringLiteral("Rubrica"));
    QCOMPARE(leftovers(m.folder.path), std::vector<std::string>());
  }

  // "Aggiungi" adds to the archive as it is now, whoever added meanwhile.
  void windowAddsBesideAnotherAdd() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(named({"ROSSI", "VERDI"})));
    m.click(1);  // Aggiungi
    QTest::keyClicks(m.txt(0), "neri");
    QCOMPARE(otherInstance({"add", QString::fromStdString(m.archive()), "BIANCHI"}), QStringList{"done BIANCHI"});
    m.click(2);
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(entriesIn(readBytes(m.archive())), (Entries{"ROSSI|", "VERDI|", "BIANCHI|VIA BIANCHI", "NERI|"}));
  }

  // A deletion elsewhere moved the record on screen: it is saved where it lies now.
  void windowSavesAMovedRecord() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(named({"A", "B", "C", "D", "E"})));
    m.fake.inputs.push_back(QStringLiteral("E"));
    m.click(3);
    m.click(5);
    QTest::keyClicks(m.txt(1), "via e");
    QCOMPARE(otherInstance({"delete", QString::fromStdString(m.archive()), "2"}), QStringList{"done 2"});
    m.click(2);
    QVERIFY(m.fake.messages.empty());
    QVERIFY(m.fake.modals.empty());
    QCOMPARE(entriesIn(readBytes(m.archive())), (Entries{"A|", "E|VIA E", "C|", "D|"}));
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(2));
  }

  // The very record changed (or deleted) by the other instance: both
  // versions shown, and the user's choice is what is written.
  void windowAsksWhenTheSameRecordChanged_data() {
    QTest::addColumn<bool>("deletedThere");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Entries>("expected");
    QTest::newRow("changed, mine") << false << "SalvaMiaCmd" << Entries{"ROSSI|", "VERDI|VIA NUOVA"};
    QTest::newRow("changed, theirs") << false << "TieniAltraCmd" << Entries{"ROSSI|", "VERDI B|VIA VERDI B"};
    QTest::newRow("changed, as new") << false << "SalvaNuovoCmd"
                                     << Entries{"ROSSI|", "VERDI B|VIA VERDI B", "VERDI|VIA NUOVA"};
    QTest::newRow("deleted, mine") << true << "SalvaMiaCmd" << Entries{"ROSSI|", "VERDI|VIA NUOVA"};
    QTest::newRow("deleted, theirs") << true << "TieniAltraCmd" << Entries{"ROSSI|"};
  }
  void windowAsksWhenTheSameRecordChanged() {
    QFETCH(bool, deletedThere);
    QFETCH(QString, button);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(named({"ROSSI", "VERDI"})));
    m.fake.inputs.push_back(QStringLiteral("VERDI"));
    m.click(3);
    m.click(5);
    QTest::keyClicks(m.txt(1), "via nuova");
    const QString file = QString::fromStdString(m.archive());
    if (deletedThere)
      QCOMPARE(otherInstance({"delete", file, "2"}), QStringList{"done 2"});
    else
      QCOMPARE(otherInstance({"put", file, "2", "VERDI B"}), QStringList{"done VERDI B"});

    // First closed with Escape: nothing written, the typed fields still there to save.
    QString mine, theirs, told;
    m.fake.modalScripts.push_back([&](QDialog& d) {
      mine = pane(d, "MiaVersioneTxt");
      theirs = pane(d, "AltraVersioneTxt");
      auto* said = d.findChild<QLabel*>(QStringLiteral("ConflictLbl"));
      told = said ? said->text() : QString();
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    m.click(2);
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("RecordConflictDlg")});
    QVERIFY(mine.contains(QStringLiteral("Indirizzo: VIA NUOVA")));
    QCOMPARE(told, QString::fromUtf8("Il record 'VERDI' che si sta salvando è stato %1 da un altro utente dopo che "
                                     "è stato letto qui. Scegliere quale versione tenere.")
                       .arg(deletedThere ? QStringLiteral("cancellato") : QStringLiteral("modificato")));
    QCOMPARE(theirs, deletedThere ? QStringLiteral("(cancellato)")
                                  : QStringLiteral("Nominativo: VERDI B\nIndirizzo: VIA VERDI B"));
    const std::string afterB = readBytes(m.archive());
    QCOMPARE(m.txt(1)->text(), QStringLiteral("VIA NUOVA"));
    QVERIFY(!m.fieldsReadOnly());

    m.fake.modalScripts.push_back(
        [&](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton); });
    m.click(2);
    QCOMPARE(m.fake.modals.size(), std::size_t(2));
    QVERIFY(m.fake.messages.empty());
    QTEST(entriesIn(readBytes(m.archive())), "expected");
    if (button == QStringLiteral("TieniAltraCmd")) {
      QCOMPARE(readBytes(m.archive()), afterB);
      QCOMPARE(m.txt(1)->text(), deletedThere ? QString() : QStringLiteral("VIA VERDI B"));
    }
    QVERIFY(m.fieldsReadOnly());
    QCOMPARE(leftovers(m.folder.path), std::vector<std::string>());
  }

  // "Cancella" of a record the other instance changed: asked, No by default.
  void deleteOfARecordChangedElsewhere_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<Entries>("expected");
    QTest::newRow("No") << false << Entries{"ROSSI|", "VERDI B|VIA VERDI B"};
    QTest::newRow("Yes") << true << Entries{"ROSSI|"};
  }
  void deleteOfARecordChangedElsewhere() {
    QFETCH(bool, yes);
    Instance a;
    writeBytes(a.state.FileRubrica, recordsBytes(named({"ROSSI", "VERDI"})));
    QCOMPARE(CaricaRubrica(a.state, a.fake, nullptr), archive::LoadResult::Loaded);
    QCOMPARE(otherInstance({"put", QString::fromStdString(a.state.FileRubrica), "2", "VERDI B"}),
             QStringList{"done VERDI B"});
    a.fake.answers.push_back(yes ? MsgAnswer::Yes : MsgAnswer::No);
    CancellaRecord(a.state, a.fake, 2, nullptr);
    QVERIFY(!a.fake.messages.empty());
    QCOMPARE(a.fake.messages[0].buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(a.fake.messages[0].text.contains(QStringLiteral("Nominativo: VERDI\r\n")));
    QVERIFY(a.fake.messages[0].text.contains(QStringLiteral("Indirizzo: VIA VERDI B")));
    QCOMPARE(a.fake.messages.size(), std::size_t(yes ? 1 : 2));
    QTEST(entriesIn(readBytes(a.state.FileRubrica)), "expected");
    QCOMPARE(entriesIn(recordsBytes(a.state.Archivio)), entriesIn(readBytes(a.state.FileRubrica)));
  }

  // The real watcher tells of every save, each one a replace by rename.
  void realWatcherSeesSavesByRename() {
    TestFolder folder;
    const std::string path = folder.file("Rubrica.dat");
    writeBytes(path, "a");
    QtPlatform real;
    int changes = 0;
    real.watchFile(path, [&] { ++changes; });
    for (int round = 1; round <= 2; ++round) {
      const int before = changes;
      QVERIFY(!real.files().replace(path, std::string(static_cast<std::size_t>(round), 'b')));
      QTRY_VERIFY(changes > before);
    }
  }

  void deleteElsewhereMovesTheShownRecord() {
    // B deletes record 2 of five, which moves record 5 into its place; A
    // still shows the old record 5 and record 3.
    Instance a;
    writeBytes(a.state.FileRubrica, recordsBytes(named({"A", "B", "C", "D", "E"})));
    QCOMPARE(CaricaRubrica(a.state, a.fake, nullptr), archive::LoadResult::Loaded);
    const ProgramState asLoaded = a.state;
    QCOMPARE(otherInstance({"delete", QString::fromStdString(a.state.FileRubrica), "2"}), QStringList{"done 2"});
    const std::string afterB = readBytes(a.state.FileRubrica);
    QCOMPARE(namesIn(afterB), (std::vector<std::string>{"A", "E", "C", "D"}));

    // "Cancella" of the old record 5: it is deleted where it lies now.
    CancellaRecord(a.state, a.fake, 5, nullptr);
    QVERIFY(a.fake.messages.empty());
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), (std::vector<std::string>{"A", "D", "C"}));
    writeBytes(a.state.FileRubrica, afterB);

    // "Modifica" and "Salva" of the old record 5 on the old table.
    a.state = asLoaded;
    a.state.Archivio[4] = makeRecord("E CORRETTO");
    QVERIFY(!SalvaRubrica(a.state, a.fake));
    QCOMPARE(a.last(), changedText(a.state));
    QCOMPARE(readBytes(a.state.FileRubrica), afterB);

    // A record deleted elsewhere: nothing deleted, the user told.
    a.state = asLoaded;
    a.fake.messages.clear();
    CancellaRecord(a.state, a.fake, 2, nullptr);
    QCOMPARE(a.fake.messages.size(), std::size_t(1));
    QCOMPARE(a.last(), QString::fromUtf8("Il record da cancellare è stato modificato o cancellato da un altro "
                                         "utente: non è stato cancellato nulla.\r\nL'archivio è stato ricaricato."));
    QCOMPARE(readBytes(a.state.FileRubrica), afterB);

    // Record 3 did not move: deleting it from the old view is sound.
    a.state = asLoaded;
    a.fake.messages.clear();
    CancellaRecord(a.state, a.fake, 3, nullptr);
    QVERIFY(a.fake.messages.empty());
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), (std::vector<std::string>{"A", "E", "D"}));
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  void everyVersionLooksNew_data() {
    QTest::addColumn<bool>("wholeSeconds");
    QTest::newRow("this file system") << false;
    QTest::newRow("one that keeps whole seconds") << true;
  }
  void everyVersionLooksNew() {
    // Saves of the same length in quick succession, faster than the file
    // system's clock moves: each still leaves a later time, so none can
    // pass for the one before it.
    QFETCH(bool, wholeSeconds);
    struct SecondsOnly : OsFileSystem {
      bool coarse = false;
      std::optional<Error> stat(const std::string& path, FileStat& st) override {
        auto e = OsFileSystem::stat(path, st);
        if (coarse) st.mtimeNs -= st.mtimeNs % 1000000000;
        return e;
      }
    } fs;
    fs.coarse = wholeSeconds;
    Instance a;
    a.fake.fileSystem = &fs;
    a.state.Archivio = named({"ROSSI", "VERDI"});
    std::int64_t last = 0;
    for (int i = 0; i < 5; ++i) {
      a.state.Archivio[1] = makeRecord("VERDI " + std::to_string(i));
      QVERIFY(SalvaRubrica(a.state, a.fake));
      FileStat st;
      QVERIFY(!fs.stat(a.state.FileRubrica, st));
      QVERIFY2(st.mtimeNs > last, std::to_string(i).c_str());
      QCOMPARE(st, a.state.archiveOnDisk.stat);
      last = st.mtimeNs;
    }
  }

  void fourInstancesAddingAtOnce() {
    Instance a;
    writeBytes(a.state.FileRubrica, "");
    const QString file = QString::fromStdString(a.state.FileRubrica);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int id = 1; id <= 4; ++id) {
      workers.push_back(std::make_unique<QProcess>());
      workers.back()->start(QStringLiteral(SHARED_WORKER),
                            {"stress", file, QString::number(id), "3000", QString::number(1000 + id)});
    }
    std::map<std::string, std::string> told;  // record name -> what its instance said
    std::map<std::string, int> kinds;
    for (auto& w : workers) {
      QVERIFY(w->waitForFinished(60000));
      QCOMPARE(w->exitCode(), 0);
      for (const QString& line : QString::fromUtf8(w->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        QCOMPARE(parts.size(), 2);
        told[parts[1].toStdString()] = parts[0].toStdString();
        ++kinds[parts[0].toStdString()];
      }
    }
    qInfo("done %d, refused %d, busy %d", kinds["done"], kinds["refused"], kinds["busy"]);
    QCOMPARE(kinds["unreported"], 0);
    QCOMPARE(kinds["failed"], 0);
    QVERIFY(kinds["done"] > 20);
    const std::vector<std::string> records = namesIn(readBytes(a.state.FileRubrica));
    std::map<std::string, int> inFile;
    for (const std::string& n : records) ++inFile[n];
    // Every record in the file is one whose save was reported done, once;
    // every save reported done is there.
    QCOMPARE(records.size(), std::size_t(kinds["done"]));
    for (const auto& [name, times] : inFile) {
      QVERIFY2(told[name] == "done", name.c_str());
      QVERIFY2(times == 1, name.c_str());
    }
    QVERIFY(kinds["refused"] > 0);  // they did meet
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  void busyLockIsWaitedFor() {
    // Held for half a second by another instance: the save waits for it.
    Instance a;
    a.state.Archivio = named({"ROSSI"});
    QProcess holder;
    holder.start(QStringLiteral(SHARED_WORKER), {"hold", QString::fromStdString(a.state.FileRubrica), "500"});
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(std::filesystem::exists(shared::lockPathFor(a.state.FileRubrica)));
    QVERIFY(SalvaRubrica(a.state, a.fake));
    QVERIFY(a.fake.messages.empty());
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), std::vector<std::string>{"ROSSI"});
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  void lockHeldTooLongRefuses() {
    // Held past the three seconds: nothing written, the user told who.
    Instance a;
    const std::string before = recordsBytes(named({"ROSSI"}));
    writeBytes(a.state.FileRubrica, before);
    a.state.Archivio = named({"VERDI"});
    QProcess holder;
    holder.start(QStringLiteral(SHARED_WORKER), {"hold", QString::fromStdString(a.state.FileRubrica), "5000"});
    QVERIFY(holder.waitForReadyRead(10000));
    QElapsedTimer t;
    t.start();
    QVERIFY(!SalvaRubrica(a.state, a.fake));
    QVERIFY(t.elapsed() >= 2900);
    QCOMPARE(a.last(), QString::fromUtf8("L'archivio è in uso da ") + QString::fromStdString(thisHost()) +
                           QStringLiteral("; riprovare tra qualche istante."));
    QCOMPARE(readBytes(a.state.FileRubrica), before);
    // The settings file waits for its own lock only.
    SalvaFileIntest(a.state, a.fake, "x");
    QCOMPARE(readBytes(percorsoIntest(a.state)), std::string("x\r\n"));
    holder.kill();
    holder.waitForFinished();
  }

  void leftLocks_data() {
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("killed here, 61 s") << true << false << 61 << true;
    QTest::newRow("killed here, 30 s") << true << false << 30 << false;
    QTest::newRow("running here, 61 s") << true << true << 61 << false;
    QTest::newRow("another computer, 601 s") << false << true << 601 << true;
    QTest::newRow("another computer, 300 s") << false << true << 300 << false;
  }
  void leftLocks() {
    QFETCH(bool, here);
    QFETCH(bool, running);
    QFETCH(int, age);
    Instance a;
    a.state.lockOptions.retryMs = 300;
    const std::string before = recordsBytes(named({"ROSSI"}));
    writeBytes(a.state.FileRubrica, before);
    const std::int64_t pid = running ? QCoreApplication::applicationPid() : deadPid();
    writeLock(a.state.FileRubrica, here ? thisHost() : "ALTROPC", pid, age);
    a.state.Archivio = named({"VERDI"});
    const bool saved = SalvaRubrica(a.state, a.fake);
    QTEST(saved, "takenOver");
    if (saved) {
      QVERIFY(a.fake.messages.empty());
      QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), std::vector<std::string>{"VERDI"});
      QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
    } else {
      QVERIFY(a.last().contains(QString::fromStdString(here ? thisHost() : "ALTROPC")));
      QCOMPARE(readBytes(a.state.FileRubrica), before);
      QCOMPARE(leftovers(a.folder.path), std::vector<std::string>{"Rubrica.dat.lock"});
    }
  }

  void killedHolderIsTakenOver() {
    // A real instance killed while it holds the lock; once the lock is a
    // minute old (its time is moved back here), the save takes it over.
    Instance a;
    QProcess holder;
    holder.start(QStringLiteral(SHARED_WORKER), {"hold", QString::fromStdString(a.state.FileRubrica), "60000"});
    QVERIFY(holder.waitForReadyRead(10000));
    const std::int64_t pid = holder.processId();
    holder.kill();
    holder.waitForFinished();
    const std::string lock = shared::lockPathFor(a.state.FileRubrica);
    shared::LockInfo info = shared::parseLock(readBytes(lock));
    QVERIFY(info.valid);
    QCOMPARE(info.pid, pid);
    writeLock(a.state.FileRubrica, info.host, info.pid, 61);
    a.state.Archivio = named({"ROSSI"});
    QVERIFY(SalvaRubrica(a.state, a.fake));
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  void failedWriteLeavesNoLock() {
    Instance a;
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::DiskFull);
    a.fake.fileSystem = &failing;
    a.state.Archivio = named({"ROSSI"});
    QVERIFY(!SalvaRubrica(a.state, a.fake));
    QCOMPARE(a.last(), QStringLiteral("Errore N.ro 61 Disco pieno"));
    QVERIFY(!InitFileRub(a.state, a.fake));
    QCOMPARE(leftovers(a.folder.path), std::vector<std::string>());
  }

  void eraseOnlyWhatWasSeen() {
    // "Cancella Archivio" of an archive another instance has filled since
    // this one read it empties nothing; an archive with no record is
    // emptied whoever changed it.
    Instance a;
    writeBytes(a.state.FileRubrica, "");
    QCOMPARE(CaricaRubrica(a.state, a.fake, nullptr), archive::LoadResult::Empty);
    QCOMPARE(otherInstance({"add", QString::fromStdString(a.state.FileRubrica), "BIANCHI"}),
             QStringList{"done BIANCHI"});
    QVERIFY(!InitFileRub(a.state, a.fake));
    QCOMPARE(a.last(), changedText(a.state));
    QCOMPARE(namesIn(readBytes(a.state.FileRubrica)), std::vector<std::string>{"BIANCHI"});
    QVERIFY(InitFileRub(a.state, a.fake));  // now seen: erased
    QCOMPARE(readBytes(a.state.FileRubrica), std::string());
    std::filesystem::remove(a.state.FileRubrica);  // deleted by hand meanwhile
    QVERIFY(InitFileRub(a.state, a.fake));
    QVERIFY(std::filesystem::exists(a.state.FileRubrica));
    QCOMPARE(a.fake.messages.size(), std::size_t(1));
  }

  void settingsCreatedByAnotherAreKept() {
    // "Intest.Dat" appears after the existence test (another instance saved
    // its settings): it is read, not overwritten with the defaults.
    struct LateFile : OsFileSystem {
      bool exists(const std::string&) override { return false; }
    } late;
    Instance a;
    a.fake.fileSystem = &late;
    const std::string theirs = "uno\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\nTCOM1:    \r\n";
    writeBytes(percorsoIntest(a.state), theirs);
    VerificaFileInt(a.state, a.fake, nullptr);
    QCOMPARE(readBytes(percorsoIntest(a.state)), theirs);
    QCOMPARE(a.state.DatiIntest[0], std::string("uno"));
    QCOMPARE(a.state.DatiIntest[10], std::string("TCOM1:    "));
    QVERIFY(a.fake.messages.empty());
  }
};

QTEST_MAIN(TestSharedArchive)
#include "test_sharedarchive.moc"
