// "Esporta..." and "Importa..." in the main window, with the fake platform.
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "ExchangeSupport.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "UserHome.h"
#include "forms/ImportRun.h"
#include "model/Exchange.h"

namespace {

// Holds the reading of the file to import until the test lets it go, and
// notes the thread it was read on.
class GatedFileSystem : public OsFileSystem {
 public:
  // Set by the test on the window's thread and polled by the worker, hence atomic. It starts
  // false, so a held reading waits until the test opens it.
  std::atomic<bool> open{false};
  // Tells the test that the worker has got as far as the reading and is now held there.
  std::atomic<bool> reading{false};
  // A plain pointer, written before the atomic flag is raised: look at it only after having seen
  // that flag true.
  QThread* readOn = nullptr;
  std::optional<Error> readInput(const std::string& path, std::uint64_t limit, std::string& data,
                                 Refusal& refusal) override {
    // Only names ending in .vcf are held, so other files read through here pass straight on.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".vcf") == 0) {
      // Must stay ahead of the flag: the test reads this pointer as soon as the flag is up.
      readOn = QThread::currentThread();
      reading = true;
      while (!open) QThread::msleep(2);
    }
    // Once let go, the file is really read from disk with the caller's own limit, so the rest of
    // the import works on true data.
    return OsFileSystem::readInput(path, limit, data, refusal);
  }
};

// Expected as the caption of both the file dialog and the message boxes.
const QString kExport = QStringLiteral("Esporta l'archivio");
const QString kImport = QStringLiteral("Importa nell'archivio");

// The menu item, then the wait until the reading on its worker has ended
// and the window has told what it did.
void importNow(MainWindowFixture& m) {
  m.action(QStringLiteral("mnuImporta"))->trigger();
  // The window has a child of this name as long as the import runs. The wait keeps the event loop
  // turning, which lets the worker's signals and the window's messages through; a plain sleep
  // would block them.
  QTRY_VERIFY_WITH_TIMEOUT(!m.frm->findChild<QObject*>(QStringLiteral("ImportRun")), 60000);
}

// The independent check: Debian's python3-vobject and Python's csv read the file.
void checkWithPython(const std::string& archive, const std::string& exported) {
  QProcess p;
  // The script gets the archive first and the exported file second, so it can compare the two
  // without using the program's own code.
  p.start(QStringLiteral(RUBRICA_PYTHON),
          {QStringLiteral(RUBRICA_CHECK_EXPORT), QString::fromStdString(archive), QString::fromStdString(exported)});
  QVERIFY(p.waitForFinished(60000));
  // The script's output becomes the failure text, so a mismatch can be read in the test log.
  QVERIFY2(p.exitCode() == 0, (p.readAllStandardOutput() + p.readAllStandardError()).constData());
}

// Makes n distinct contacts of five lines each: cards(2) gives CONTATTO 0 with number 060 and
// CONTATTO 1 with 061, ten lines in all. Other tests count on these names, numbers and lines.
std::string cards(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:CONTATTO " + std::to_string(i) + "\r\nTEL;TYPE=WORK:06" + std::to_string(i) +
         "\r\nEND:VCARD\r\n";
  return s;
}

}  // namespace

// The window tests follow one pattern: write an archive, queue in the fake platform the file names
// and answers its dialogs will give, trigger the menu item, then look at the recorded dialogs and
// messages and at the bytes on disk. An export is over when the trigger returns. An import goes on
// in a worker, so its tests must wait for the ImportRun child to vanish before they check anything
// final.
class TestExchangeFrm : public QObject {
  Q_OBJECT
 private slots:
  // The mnuStrume menu must hold exactly the listed items in that order, while the new ones belong
  // to mnuContatti.
  void seedMenuStaysAndNewItemsHaveTheirOwn() {
    MainWindowFixture m;
    // Gives object names in menu order; actions() returns separators as well.
    const auto names = [&](const char* menu) {
      QStringList out;
      for (QAction* a : m.frm->menuBar()->findChild<QMenu*>(QString::fromLatin1(menu))->actions())
        out << a->objectName();
      return out;
    };
    QCOMPARE(names("mnuStrume"),
             (QStringList{"mnuPers", "mnuConversione", "mnuBar0", "mnuElenco", "mnuBar2", "mnuEraseRub"}));
    const QStringList contatti = names("mnuContatti");
    // Import must come right after export. A missing mnuEsporta would give -1 + 1 = 0 and match an
    // mnuImporta in first place; the loop over the new items below rules that out.
    QVERIFY(contatti.indexOf(QStringLiteral("mnuEsporta")) + 1 == contatti.indexOf(QStringLiteral("mnuImporta")));
    QSet<QChar> keys;
    for (QAction* a : m.frm->menuBar()->findChild<QMenu*>(QStringLiteral("mnuContatti"))->actions()) {
      if (a->isSeparator()) continue;
      const int amp = a->text().indexOf(QLatin1Char('&'));
      QVERIFY2(amp >= 0, qPrintable(a->text()));
      // The access key is the letter after the ampersand, lowered because access keys ignore case:
      // two items with E and e would clash.
      const QChar key = a->text().at(amp + 1).toLower();
      QVERIFY2(!keys.contains(key), qPrintable(a->text()));  // one key, one item
      keys.insert(key);
    }
    for (const char* item : {"mnuEsporta", "mnuImporta", "mnuSincronizza", "mnuTelefono"}) {
      QAction* a = m.action(QString::fromLatin1(item));
      // The action is looked up by name alone, so its place in this menu needs a check of its own.
      QVERIFY2(contatti.contains(a->objectName()), item);
      QVERIFY2(a->text().contains(QLatin1Char('&')), item);  // every new item has an access key
    }
  }

  void exportBoth_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("vCard") << "contatti.vcf";
    QTest::newRow("CSV") << "contatti.csv";
  }
  void exportBoth() {
    QFETCH(QString, file);
    MainWindowFixture m;
    // The comma and the semicolon are separators in CSV or vCard and must survive the export;
    // accented letters and euro signs test the conversion of characters outside ASCII.
    writeBytes(m.archive(), recordsBytes({fullRecord({"ROSSI, MARIO", "VIA ROMA; 1", "73100", "CITTÀ", "LE", "0832",
                                                      "+39 333", "a@b.it", "www.b.it"},
                                                     'F', 'F'),
                                          fullRecord({"€€€€€€€€€€€€€€€€€€€€€€€€€", "", "", "", "", "06"})}));
    const std::string target = m.folder.file(file.toStdString());
    m.fake.saveNames.push_back(QString::fromStdString(target));
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    QCOMPARE(m.fake.fileDialogs.size(), std::size_t(1));
    QCOMPARE(m.fake.fileDialogs[0].kind, QStringLiteral("save"));
    QCOMPARE(m.fake.fileDialogs[0].caption, kExport);
    // Both kinds are offered whichever file name the test then gives.
    QVERIFY(m.fake.fileDialogs[0].filters.contains("*.vcf") && m.fake.fileDialogs[0].filters.contains("*.csv"));
    // A single message: the target did not exist, so no question about replacing it comes before
    // the outcome.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Information);
    checkWithPython(m.archive(), target);
  }

  void replaceOnlyAfterYes() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    const std::string target = m.folder.file("vecchio.vcf");
    writeBytes(target, "old");
    // Two names, because the export is run twice, and each run asks for one.
    m.fake.saveNames = {QString::fromStdString(target), QString::fromStdString(target)};
    m.fake.answers = {MsgAnswer::No};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    // After No the old content must be there to the byte.
    QCOMPARE(readBytes(target), std::string("old"));
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QVERIFY(m.fake.messages[0].text.contains(QString::fromStdString(target)));
    // No is the default button, so a hasty Enter does not overwrite the file.
    QCOMPARE(m.fake.messages[0].buttons, MsgButtons::YesNoDefaultNo);
    m.fake.answers = {MsgAnswer::Yes};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    QVERIFY(readBytes(target).rfind("BEGIN:VCARD\r\n", 0) == 0);
  }

  void noExtensionTakesTheFilters() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    m.fake.saveNames = {QString::fromStdString(m.folder.file("senza"))};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    // The name given was "senza"; the extension is added before writing, and the content is vCard
    // to match it.
    QVERIFY(readBytes(m.folder.file("senza.vcf")).rfind("BEGIN:VCARD\r\n", 0) == 0);
  }

  // An empty archive (no file, or a file without a whole record): said, and
  // no file asked for nor written, whichever export.
  void anEmptyArchiveExportsNothing_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("no file") << QByteArray();
    // A record takes 163 bytes, so 81 hold no whole one.
    QTest::newRow("81 bytes") << QByteArray(81, 'A');
  }
  void anEmptyArchiveExportsNothing() {
    QFETCH(QByteArray, archive);
    MainWindowFixture m;
    // An empty value in the data row means that no archive file is made at all.
    if (!archive.isEmpty()) writeBytes(m.archive(), archive.toStdString());
    // Queued although it must not be used: were the dialog to open, it would have a name to
    // return, and the checks below would catch the dialog or the file.
    m.fake.saveNames = {QString::fromStdString(m.folder.file("vuoto.vcf"))};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text, QString::fromUtf8("L'archivio 'Rubrica' è vuoto!"));
    QCOMPARE(m.fake.messages[0].caption, kExport);
    QVERIFY(m.fake.fileDialogs.empty());
    QVERIFY(!QFile::exists(QString::fromStdString(m.folder.file("vuoto.vcf"))));
  }

  // The dialogs open in the Documents folder with a name after the archive,
  // then where the last file was; never in the program's data folder.
  void dialogsOpenInDocumentsThenTheLastFolder() {
    // Made before the window, and so destroyed after it: the home folder is in place for the
    // window's whole life.
    UserHome home;
    MainWindowFixture m;
    // The proposed file name below comes from this title, "Rubrica Due", and not from the data
    // file, which is Rubrica2.dat.
    m.archiveItem(1)->trigger();  // "Rubrica Due"
    writeBytes(m.archive("Rubrica2.dat"), recordsBytes({fullRecord({"A"})}));
    const QString elsewhere = QString::fromStdString(m.folder.file("altrove"));
    // The folder has to exist, since one that is gone is not offered again, as the end of this
    // test shows.
    QDir().mkpath(elsewhere);
    // Another folder and another extension than the dialog proposed: the name given wins over the
    // selected vCard filter.
    m.fake.saveNames = {elsewhere + QStringLiteral("/uscita.csv")};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    QCOMPARE(m.fake.fileDialogs.size(), std::size_t(1));
    QCOMPARE(m.fake.fileDialogs[0].folder, home.documents + QStringLiteral("/Rubrica Due.vcf"));
    QCOMPARE(m.fake.fileDialogs[0].selectedFilter, QStringLiteral("vCard (*.vcf)"));
    QVERIFY(QFile::exists(elsewhere + QStringLiteral("/uscita.csv")));
    // The import starts there, listing both kinds of file.
    m.action(QStringLiteral("mnuImporta"))->trigger();
    // No name is queued for opening; only the way the dialog opens matters here.
    QCOMPARE(m.fake.fileDialogs.size(), std::size_t(2));
    QCOMPARE(m.fake.fileDialogs[1].kind, QStringLiteral("open"));
    QCOMPARE(m.fake.fileDialogs[1].folder, elsewhere);
    QCOMPARE(m.fake.fileDialogs[1].selectedFilter, QStringLiteral("vCard o CSV (*.vcf *.csv)"));
    // The folder is kept in the settings file. The line end belongs to the match, so a longer
    // path, such as one with the file name still on it, would fail.
    QVERIFY(QString::fromStdString(readBytes(m.folder.file("Opzioni.ini")))
                .contains(QStringLiteral("UltimaCartella=") + elsewhere + QStringLiteral("\r\n")));
    // A folder since removed: Documents again.
    QDir(elsewhere).removeRecursively();
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    QCOMPARE(m.fake.fileDialogs.back().folder, home.documents + QStringLiteral("/Rubrica Due.vcf"));
  }

  // A file that cannot be written: its name and folder, and what to do.
  void aFailedExportNamesTheFileAndTheFolder() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    FailingFileSystem failing;
    // The error comes at the replacing of the target, so the archive has been read and the dialog
    // answered by then.
    failing.failReplace = makeError(errs::PermissionDenied);
    m.fake.fileSystem = &failing;
    // Drops the final slash of the test folder's path: the message names the folder without one.
    const QString folder = QString::fromStdString(m.folder.path).chopped(1);
    m.fake.saveNames = {folder + QStringLiteral("/contatti.vcf")};
    m.action(QStringLiteral("mnuEsporta"))->trigger();
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text,
             QString::fromUtf8("Impossibile scrivere 'contatti.vcf' in '%1': la cartella è in sola lettura. "
                               "Sceglierne un'altra.")
                 .arg(folder));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(m.fake.messages[0].caption, kExport);
  }

  // The text of a failed write by the error, in the model.
  void writeFailedTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("why");
    QTest::newRow("70") << errs::PermissionDenied
                        << QString::fromUtf8("la cartella è in sola lettura. Sceglierne un'altra.");
    QTest::newRow("61") << errs::DiskFull
                        << QString::fromUtf8("il disco è pieno. Liberare spazio o scegliere un'altra cartella.");
    QTest::newRow("76") << errs::PathNotFound << QString::fromUtf8("la cartella non esiste. Sceglierne un'altra.");
    QTest::newRow("75") << errs::PathFileAccess
                        << QString::fromUtf8(
                               "con quel nome c'è già una cartella o una periferica. Scegliere un altro nome.");
    QTest::newRow("57") << errs::DeviceIo
                        << QString::fromUtf8(
                               "il disco non risponde. Controllare che sia collegato o scegliere un'altra cartella.");
    // An error without advice of its own falls back to its number and description, here 58.
    QTest::newRow("other") << errs::FileExists
                           << QString::fromUtf8(
                                  "errore N.ro 58 (File già esistente). Riprovare o scegliere un'altra cartella.");
  }
  void writeFailedTexts() {
    QFETCH(int, number);
    QFETCH(QString, why);
    // Only text is composed, so neither the file nor the folder has to exist. The front part is
    // the same in all rows, and the reason alone depends on the error.
    QCOMPARE(QString::fromStdString(exchange::writeFailedText(makeError(number), "contatti.vcf", "/media/chiave")),
             QStringLiteral("Impossibile scrivere 'contatti.vcf' in '/media/chiave': ") + why);
  }

  void importAsksThenAppends() {
    MainWindowFixture m;
    // Same name and number as the second card of cards(3), so that card counts as already present.
    const RecordRubrica present = fullRecord({"CONTATTO 1", "", "", "", "", "061"});
    writeBytes(m.archive(), recordsBytes({present}));
    // Four cards in all: three from cards(3), one of them already present, and a last one with
    // neither name nor number. That leaves 2 to import, 1 present and 1 without a name.
    writeBytes(m.folder.file("nuovi.vcf"), cards(3) + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nEND:VCARD\r\n");
    m.fake.openNames = {QString::fromStdString(m.folder.file("nuovi.vcf"))};
    importNow(m);
    QCOMPARE(m.fake.fileDialogs[0].kind, QStringLiteral("open"));
    QCOMPARE(m.fake.fileDialogs[0].caption, kImport);
    // First the question, then the outcome.
    QCOMPARE(m.fake.messages.size(), std::size_t(2));
    QCOMPARE(m.fake.messages[0].text,
             QString::fromUtf8("Importare 2 contatti in 'Rubrica'? 1 è già presente e non sarà importato. "
                               "1 non ha né nome né numero e non sarà importato."));
    QCOMPARE(m.fake.messages[0].caption, kImport);
    QCOMPARE(m.fake.messages[1].text,
             QString::fromUtf8("Importati 2 contatti in 'Rubrica': 1 già presenti, 1 senza nome"));
    const std::string bytes = readBytes(m.archive());
    // One record from before plus the two imported makes three.
    QCOMPARE(bytes.size(), std::size_t(3 * RecordRubrica::Size));
    // The old record stays first, byte for byte; imported ones go after it.
    QCOMPARE(bytes.substr(0, RecordRubrica::Size), recordsBytes({present}));
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));  // back to idle
  }

  void importAnsweredNo() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    writeBytes(m.folder.file("n.vcf"), cards(2));
    m.fake.openNames = {QString::fromStdString(m.folder.file("n.vcf"))};
    m.fake.answers = {MsgAnswer::No};
    importNow(m);
    QCOMPARE(readBytes(m.archive()), recordsBytes({fullRecord({"A"})}));
    // The question is the only message: a refused import reports no outcome.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
  }

  void damagedChangesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("card without END") << "a.vcf" << QByteArray(cards(2).c_str()) + "BEGIN:VCARD\r\nFN:X\r\n"
                                      << "riga 11";
    QTest::newRow("broken quoted-printable")
        << "b.vcf" << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=ZZ\r\nEND:VCARD\r\n")
        << "riga 3";
    QTest::newRow("unbalanced quotes") << "c.csv" << QByteArray("Nominativo;Telefono\r\n\"A;1\r\n") << "riga 2";
    QTest::newRow("not text") << "d.csv" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << "riga 3";
  }
  void damagedChangesNothing() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    writeBytes(m.folder.file(file.toStdString()), bytes.toStdString());
    m.fake.openNames = {QString::fromStdString(m.folder.file(file.toStdString()))};
    importNow(m);
    // One message only: a damaged file is refused as a whole, before any question about importing
    // its good part.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Exclamation);
    QVERIFY2(m.fake.messages[0].text.contains(line), qPrintable(m.fake.messages[0].text));
    QVERIFY(m.fake.messages[0].text.contains(QString::fromUtf8("L'archivio non è stato modificato.")));
    QCOMPARE(readBytes(m.archive()), recordsBytes({fullRecord({"A"})}));
  }

  void largeFileShowsTheBar() {
    MainWindowFixture m;
    writeBytes(m.folder.file("molti.vcf"), cards(5000));
    m.fake.openNames = {QString::fromStdString(m.folder.file("molti.vcf"))};
    bool barSeen = false;
    // Queued before the import starts, this runs at the first turn of the event loop, when the bar
    // must already be there. Looking after importNow would be too late, as the dialog is gone by
    // then.
    QTimer::singleShot(0, [&] { barSeen = m.frm->findChild<QProgressBar*>(QStringLiteral("hProgresso")) != nullptr; });
    importNow(m);
    QVERIFY(barSeen);
    QVERIFY(!m.frm->findChild<QDialog*>(QStringLiteral("ImportProgress")));
    // The 5000 cards all differ and there was no archive before, so none is dropped as already
    // present.
    QCOMPARE(readBytes(m.archive()).size(), std::size_t(5000 * RecordRubrica::Size));
  }

  void stopKeepsNothing() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    writeBytes(m.folder.file("molti.vcf"), cards(5000));
    m.fake.openNames = {QString::fromStdString(m.folder.file("molti.vcf"))};
    // Presses the button at the first turn of the event loop, before the window can have taken in
    // the worker's result. If the button were missing, the import would go on to its question and
    // the message check would fail.
    QTimer::singleShot(0, [&] {
      if (auto* stop = m.frm->findChild<QPushButton*>(QStringLiteral("InterrompiCmd"))) stop->click();
    });
    importNow(m);
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text, QString::fromUtf8("Importazione interrotta: l'archivio non è cambiato."));
    QCOMPARE(readBytes(m.archive()), recordsBytes({fullRecord({"A"})}));
  }

  void readingRunsOffTheWindowThread_data() {
    QTest::addColumn<bool>("escape");
    // Both ways of stopping must end alike: same message, same untouched archive.
    QTest::newRow("Interrompi") << false;
    QTest::newRow("Escape") << true;
  }
  void readingRunsOffTheWindowThread() {
    // The window's thread goes on with its events while the file is read,
    // and "Interrompi" (or Escape) pressed meanwhile leaves the archive as
    // it was, with no question afterwards.
    QFETCH(bool, escape);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    writeBytes(m.folder.file("molti.vcf"), cards(5000));
    GatedFileSystem gated;
    m.fake.fileSystem = &gated;
    m.fake.openNames = {QString::fromStdString(m.folder.file("molti.vcf"))};
    // Triggered directly and not through importNow, which would wait for an end that cannot come
    // while the gate is shut.
    m.action(QStringLiteral("mnuImporta"))->trigger();
    // From here on the worker is known to be held inside the reading.
    QTRY_VERIFY(gated.reading);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    // The wait itself runs the event loop; three ticks show that the timer's events are served
    // there.
    QTRY_VERIFY(ticks >= 3);  // events run while the worker is held
    // Read only now, after the reading flag has been seen true.
    QVERIFY(gated.readOn != QThread::currentThread());
    auto* stop = m.frm->findChild<QPushButton*>(QStringLiteral("InterrompiCmd"));
    QVERIFY(stop);
    auto* progress = m.frm->findChild<QDialog*>(QStringLiteral("ImportProgress"));
    QVERIFY(progress);
    // Its whole title fits.
    QVERIFY(progress->width() > progress->fontMetrics().horizontalAdvance(progress->windowTitle()) + 100);
    if (escape)
      QTest::keyClick(progress, Qt::Key_Escape);
    else
      stop->click();
    // Opened only after the stop was asked for, so the request surely arrived during the reading
    // and must still count once the data is there.
    gated.open = true;
    QTRY_VERIFY_WITH_TIMEOUT(!m.frm->findChild<QObject*>(QStringLiteral("ImportRun")), 60000);
    // No question comes before this message, although the file read was whole and could have been
    // imported.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text, QString::fromUtf8("Importazione interrotta: l'archivio non è cambiato."));
    QCOMPARE(m.fake.messages[0].caption, kImport);
    QCOMPARE(readBytes(m.archive()), recordsBytes({fullRecord({"A"})}));
    QVERIFY(!m.frm->findChild<QDialog*>(QStringLiteral("ImportProgress")));
  }

  void progressComesAsSignals() {
    // The bar's figures come from the worker, received on the window's thread.
    TestFolder f;
    writeBytes(f.file("Rubrica.dat"), "");
    writeBytes(f.file("molti.vcf"), cards(3000));
    OsFileSystem fs;
    bool ended = false;
    std::size_t planned = 0;
    // The run is used here without a window. Its last argument is called at the end with the
    // result, whose plan holds the records to be added.
    ImportRun run(fs, f.file("molti.vcf"), f.file("Rubrica.dat"), nullptr, [&](ImportReading& r) {
      ended = true;
      planned = r.plan.records.size();
    });
    // Needs no lock as long as the slot runs on this thread, which is what the loop below checks.
    std::vector<QThread*> receivedOn;
    qulonglong last = 0, total = 0;
    // Giving the run as context object makes Qt call this on the thread the run lives on, queued
    // when the signal comes from another one.
    QObject::connect(&run, &ImportRun::progressed, &run, [&](qulonglong done, qulonglong all) {
      receivedOn.push_back(QThread::currentThread());
      last = done;
      total = all;
    });
    // Started only after the connection is made, so no figure is missed.
    run.start();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QCOMPARE(planned, std::size_t(3000));
    // Without this the loop below would pass even if no signal had ever come.
    QVERIFY(!receivedOn.empty());
    for (QThread* t : receivedOn) QCOMPARE(t, QThread::currentThread());
    // The last figure received says that all is done, and it must have arrived before the end was
    // reported, as nothing is waited for after that.
    QCOMPARE(last, total);
  }

  void failedSaveIsReported() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({fullRecord({"A"})}));
    writeBytes(m.folder.file("n.csv"), "Nominativo\r\nB\r\n");
    FailingFileSystem failing;
    // Only the save is made to fail, so the reading and the question go through first.
    failing.failReplace = makeError(errs::DiskFull);
    m.fake.fileSystem = &failing;
    m.fake.openNames = {QString::fromStdString(m.folder.file("n.csv"))};
    importNow(m);
    // The question, then the error in place of the outcome.
    QCOMPARE(m.fake.messages.size(), std::size_t(2));
    QVERIFY(m.fake.messages[1].text.startsWith(QStringLiteral("Errore N.ro 61 ")));
    // A failed save leaves the old archive whole, without the contact that was to be added.
    QCOMPARE(readBytes(m.archive()), recordsBytes({fullRecord({"A"})}));
  }
};

QTEST_MAIN(TestExchangeFrm)
#include "test_exchangefrm.moc"
