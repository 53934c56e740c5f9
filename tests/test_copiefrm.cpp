// "Copie di sicurezza..." through its controls: the list, "Ripristina"
// and its question, a second instance that has the archive open, the
// settings; and the copies the main window makes on its own.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <filesystem>

#include "MainWindowFixture.h"
#include "forms/CopieFrm.h"
#include "forms/IntestMdl.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Archive.h"
#include "model/Backups.h"
#include "platform/os/LocalClock.h"

namespace {

std::string records(int n, const std::string& first = "NOME") {
  RecordTable t;
  for (int i = 0; i < n; ++i) t.push_back(makeRecord(first + " " + std::to_string(i)));
  return recordsBytes(t);
}

struct Folder {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  Folder() {
    folder.fillState(state);
    state.NomeRubrica = "Rubrica";
    fake.folder = folder.path;
    std::filesystem::create_directory(folder.file("Copie"));
  }
  std::string copy(const std::string& name) const { return folder.file("Copie/" + name); }
};

template <class T>
T* in(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromUtf8(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

QStringList column(QTreeWidget* list, int col) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
  return out;
}

}  // namespace

class TestCopieFrm : public QObject {
  Q_OBJECT
 private slots:
  void menuItem() {
    MainWindowFixture m;
    QAction* item = m.action(QStringLiteral("mnuCopie"));
    QCOMPARE(item->text(), QStringLiteral("C&opie di sicurezza..."));
    QVERIFY(m.child<QMenu>(QStringLiteral("mnuContatti"))->actions().contains(item));
    item->trigger();
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("CopieFrm")});
  }

  void listsNewestFirst() {
    Folder f;
    writeBytes(f.copy("Rubrica-2026-12-20.dat"), records(3));
    writeBytes(f.copy("Rubrica-2026-12-20-101500-importazione.dat"), records(4));
    writeBytes(f.copy("Rubrica-2026-12-22-080000-cancellazione.dat"), records(2) + std::string(90, 'x'));
    writeBytes(f.copy("Rubrica2-2026-12-23.dat"), records(1));            // another archive's
    writeBytes(f.copy("Rubrica-2026-12-23.dat.tmp-Ab12Cd"), records(1));  // a copy cut short
    CopieFrm w(f.state, f.fake);
    QTreeWidget* list = in<QTreeWidget>(w, "CopieLst");
    QCOMPARE(column(list, 0), (QStringList{"22/12/2026 08:00:00", "20/12/2026 10:15:00", "20/12/2026"}));
    QCOMPARE(column(list, 1), (QStringList{"cancellazione", "importazione", "copia del giorno"}));
    QCOMPARE(column(list, 2), (QStringList{"danneggiata", "4", "3"}));
    // A damaged copy cannot be put back.
    QPushButton* restore = in<QPushButton>(w, "RipristinaCmd");
    QVERIFY(!restore->isEnabled());
    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(restore->isEnabled());
  }

  // Put back byte for byte, after a copy of the archive as it was, which
  // can itself be put back.
  void restoreThroughTheWindow() {
    Folder f;
    const std::string kept = records(3, "VECCHIO") + "tail";
    writeBytes(f.copy("Rubrica-2026-12-20.dat"), kept);
    writeBytes(f.state.FileRubrica, records(5, "NUOVO"));
    CaricaRubrica(f.state, f.fake, nullptr);
    CopieFrm w(f.state, f.fake);
    f.fake.answers.push_back(MsgAnswer::No);
    QTest::mouseClick(in<QPushButton>(w, "RipristinaCmd"), Qt::LeftButton);
    QCOMPARE(f.fake.messages.at(0).text,
             QString::fromUtf8("Sostituire l'archivio 'Rubrica' (5 record) con la copia del 20/12/2026 (3 record)?"));
    QCOMPARE(f.fake.messages.at(0).buttons, MsgButtons::YesNo);
    QCOMPARE(readBytes(f.state.FileRubrica), records(5, "NUOVO"));
    f.fake.answers.push_back(MsgAnswer::Yes);
    QTest::mouseClick(in<QPushButton>(w, "RipristinaCmd"), Qt::LeftButton);
    QCOMPARE(f.fake.messages.size(), std::size_t(3));
    QCOMPARE(f.fake.messages.back().text, QStringLiteral("Ripristinata la copia del 20/12/2026."));
    QCOMPARE(readBytes(f.state.FileRubrica), kept);
    // The window's table is the restored archive.
    QCOMPARE(f.state.Archivio.size(), std::size_t(3));
    QCOMPARE(f.state.Archivio[0].text(RecordRubrica::Nominativo), std::string("VECCHIO 0"));
    QVERIFY(!archiveChangedOnDisk(f.state, f.fake));
    // The list now holds the copy of the archive before the restore, on top.
    QTreeWidget* list = in<QTreeWidget>(w, "CopieLst");
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("ripristino"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("5"));
    QCOMPARE(readBytes(f.copy(list->topLevelItem(0)->text(3).toStdString())), records(5, "NUOVO"));
  }

  // Another instance with the archive open sees the restore as any other
  // write: its save is refused and it reads the archive again.
  void restoreWhileAnotherInstanceHasItOpen() {
    Folder a;
    writeBytes(a.copy("Rubrica-2026-12-20.dat"), records(2, "COPIA"));
    writeBytes(a.state.FileRubrica, records(4));
    ProgramState other;
    a.folder.fillState(other);
    other.NomeRubrica = "Rubrica";
    FakePlatform otherFake;
    CaricaRubrica(other, otherFake, nullptr);
    QCOMPARE(other.Archivio.size(), std::size_t(4));
    CopieFrm w(a.state, a.fake);
    QTest::mouseClick(in<QPushButton>(w, "RipristinaCmd"), Qt::LeftButton);
    QCOMPARE(readBytes(a.state.FileRubrica), records(2, "COPIA"));
    QVERIFY(archiveChangedOnDisk(other, otherFake));
    other.Archivio[0] = makeRecord("MODIFICA");
    QVERIFY(!SalvaRubrica(other, otherFake));
    QCOMPARE(otherFake.messages.at(0).text, changedText(other));
    QCOMPARE(readBytes(a.state.FileRubrica), records(2, "COPIA"));
    QCOMPARE(other.Archivio.size(), std::size_t(2));
  }

  // While another instance holds the lock, nothing is written and the
  // user is told; the copy stays available.
  void restoreWhileTheLockIsHeld() {
    Folder a;
    writeBytes(a.copy("Rubrica-2026-12-20.dat"), records(2, "COPIA"));
    writeBytes(a.state.FileRubrica, records(4));
    a.state.lockOptions.retryMs = 100;
    OsFileSystem fs;
    {
      shared::FileLock held(fs, a.state.FileRubrica);
      // Seen from this instance the lock is another's: a process that is alive.
      CopieFrm w(a.state, a.fake);
      QTest::mouseClick(in<QPushButton>(w, "RipristinaCmd"), Qt::LeftButton);
    }
    QCOMPARE(a.fake.messages.size(), std::size_t(2));
    QVERIFY(a.fake.messages[1].text.contains(QString::fromUtf8("è in uso")));
    QCOMPARE(readBytes(a.state.FileRubrica), records(4));
  }

  // "Cancella Archivio" while another instance holds the lock: its copy
  // cannot be made, so nothing is erased, and the user is told why.
  void eraseWaitsForItsCopy() {
    Folder a;
    writeBytes(a.state.FileRubrica, records(4));
    CaricaRubrica(a.state, a.fake, nullptr);
    a.state.lockOptions.retryMs = 100;
    OsFileSystem fs;
    bool erased = true;
    {
      shared::FileLock held(fs, a.state.FileRubrica);
      erased = InitFileRub(a.state, a.fake);
    }
    QVERIFY(!erased);
    QCOMPARE(a.fake.messages.size(), std::size_t(1));
    QCOMPARE(a.fake.messages[0].text, QString::fromUtf8("L'archivio è in uso da ") +
                                          QString::fromStdString(fs.hostName()) +
                                          QStringLiteral("; riprovare tra qualche istante."));
    QCOMPARE(readBytes(a.state.FileRubrica), records(4));
    QVERIFY(!std::filesystem::exists(a.copy(backups::dayCopyName("Rubrica", localNow()))));
  }

  void settings() {
    Folder f;
    CopieFrm w(f.state, f.fake);
    QCheckBox* make = in<QCheckBox>(w, "CopieChk");
    QLineEdit* folder = in<QLineEdit>(w, "CartellaTxt");
    QVERIFY(make->isChecked());
    QCOMPARE(folder->text().toStdString(), f.folder.file("Copie/"));
    make->setChecked(false);
    QTest::mouseClick(in<QPushButton>(w, "ApplicaCmd"), Qt::LeftButton);
    QCOMPARE(readBytes(f.folder.file("Opzioni.ini")),
             std::string("ChiamaConApplicazioneTelefono=0\r\nCopieDiSicurezza=0\r\n"));
    // Another folder, made when missing, once it proves writable.
    make->setChecked(true);
    folder->setText(QString::fromStdString(f.folder.file("altrove/copie")));
    QTest::mouseClick(in<QPushButton>(w, "ApplicaCmd"), Qt::LeftButton);
    QVERIFY(f.fake.messages.empty());
    QCOMPARE(readBytes(f.folder.file("Opzioni.ini")),
             "ChiamaConApplicazioneTelefono=0\r\nCartellaCopie=" + f.folder.file("altrove/copie/") + "\r\n");
    QVERIFY(std::filesystem::is_directory(f.folder.file("altrove/copie")));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(f.folder.file("altrove/copie")), {}), 0);
    // A folder that cannot be written is refused, and the setting stays.
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::PermissionDenied);
    failing.failOnlyUnder = f.folder.file("sola-lettura/");
    f.fake.fileSystem = &failing;
    std::filesystem::create_directory(f.folder.file("sola-lettura"));
    folder->setText(QString::fromStdString(f.folder.file("sola-lettura")));
    QTest::mouseClick(in<QPushButton>(w, "ApplicaCmd"), Qt::LeftButton);
    QCOMPARE(f.fake.messages.size(), std::size_t(1));
    QVERIFY(f.fake.messages[0].text.contains(QStringLiteral("Errore N.ro 70")));
    QCOMPARE(readBytes(f.folder.file("Opzioni.ini")),
             "ChiamaConApplicazioneTelefono=0\r\nCartellaCopie=" + f.folder.file("altrove/copie/") + "\r\n");
  }

  // The main window's first save of the day keeps the archive as it was;
  // "Cancella Archivio" keeps its own copy first.
  void mainWindowCopies() {
    MainWindowFixture m;
    writeBytes(m.archive(), records(2));
    CaricaRubrica(m.state, m.fake, m.frm.get());
    m.fake.answers.push_back(MsgAnswer::Yes);
    m.action(QStringLiteral("mnuEraseRub"))->trigger();
    QCOMPARE(readBytes(m.archive()), std::string());
    OsFileSystem fs;
    const auto listed = backups::list(fs, m.folder.file("Copie/"), m.archive());
    QVERIFY(listed.ok());
    QCOMPARE(listed->size(), std::size_t(2));  // the day's and the erasure's
    QCOMPARE(listed->front().what.cause, backups::Cause::Cancellazione);
    for (const auto& e : *listed) QCOMPARE(readBytes(m.folder.file("Copie/" + e.name)), records(2));
    // "Intest.Dat" gets its day's copy too.
    SalvaFileIntest(m.state, m.fake, "uno\r\ndue", nullptr);
    SalvaFileIntest(m.state, m.fake, "tre\r\nquattro", nullptr);
    const std::string day = backups::dayCopyName("Intest", localNow());
    QVERIFY(std::filesystem::exists(m.folder.file("Copie/" + day)));
  }

  // An import keeps the archive as it was before it writes; one answered
  // "No" changes nothing and keeps nothing.
  void importKeepsACopy() {
    MainWindowFixture m;
    writeBytes(m.archive(), records(2));
    writeBytes(m.folder.file("n.csv"), "Nominativo\r\nBIANCHI\r\n");
    m.fake.openNames = {QString::fromStdString(m.folder.file("n.csv"))};
    m.fake.answers = {MsgAnswer::No};
    // The file is read on a worker: each import has ended once its run is gone.
    const auto importNow = [&m] {
      m.action(QStringLiteral("mnuImporta"))->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!m.frm->findChild<QObject*>(QStringLiteral("ImportRun")), 60000);
    };
    importNow();
    QVERIFY(!m.fake.messages.empty());  // the question was asked, and answered "No"
    QVERIFY(!std::filesystem::exists(m.folder.file("Copie")));
    m.fake.openNames = {QString::fromStdString(m.folder.file("n.csv"))};
    importNow();
    QCOMPARE(readBytes(m.archive()).size(), std::size_t(3 * RecordRubrica::Size));
    OsFileSystem fs;
    const auto listed = backups::list(fs, m.folder.file("Copie/"), m.archive());
    QVERIFY(listed.ok());
    QCOMPARE(listed->size(), std::size_t(2));
    QCOMPARE(listed->front().what.cause, backups::Cause::Importazione);
    for (const auto& e : *listed) QCOMPARE(readBytes(m.folder.file("Copie/" + e.name)), records(2));
  }

  // A day's copy that cannot be made is told once in the status bar; the save goes on.
  void failedDayCopyIsToldOnce() {
    MainWindowFixture m;
    writeBytes(m.archive(), records(2));
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::DiskFull);
    failing.failOnlyUnder = m.folder.file("Copie/");
    m.fake.fileSystem = &failing;
    CaricaRubrica(m.state, m.fake, m.frm.get());
    QVERIFY(SalvaRubrica(m.state, m.fake, m.frm.get()));
    QCOMPARE(m.status(0), QStringLiteral("Copia del giorno non riuscita: Errore N.ro 61 Disco pieno"));
    QVERIFY(m.fake.messages.empty());
    ScriviStato(m.bar(), 0, 0, QStringLiteral("altro"));
    QVERIFY(SalvaRubrica(m.state, m.fake, m.frm.get()));
    QCOMPARE(m.status(0), QStringLiteral("altro"));
    QCOMPARE(readBytes(m.archive()), records(2));
  }
};

QTEST_MAIN(TestCopieFrm)
#include "test_copiefrm.moc"
