// The conversion window through its controls: its look, the names it
// takes, its reports, and the gesture that opens it.
#include "ConverFixture.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Backups.h"

// Works the conversion window with key and mouse events and checks what they leave behind: the
// messages the fake platform caught, the files in a temporary folder and the shared state. Most
// run cases share one path: the fixture writes a listing, fills the name boxes and starts the run,
// which reads the listing, converts it into Archivio and saves that. Several failure cases first
// put old content in the output and in Archivio, so that a loss would show. The gesture cases
// start from the main window instead.
class TestConverFrm : public QObject {
  Q_OBJECT

 private slots:
  // Positions count from the parent's corner. RecOpt_1 at x 8 with width 91 therefore ends at 99
  // inside a frame 105 wide, wherever the frame stands in the window.
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("VaiCmd") << "VaiCmd" << QRect(8, 14, 129, 49);
    QTest::newRow("DescLbl_0") << "DescLbl_0" << QRect(152, 14, 111, 16);
    QTest::newRow("lblPercent") << "lblPercent" << QRect(152, 30, 111, 33);
    QTest::newRow("RecFra") << "RecFra" << QRect(272, 8, 105, 57);
    // Two pixels wider than designed: "Solo primi 100" needs them in the program's font.
    QTest::newRow("RecOpt_1 in its frame") << "RecOpt_1" << QRect(8, 32, 91, 17);
    QTest::newRow("Label2") << "Label2" << QRect(8, 88, 255, 20);
    QTest::newRow("DescLbl_4") << "DescLbl_4" << QRect(272, 72, 103, 16);
    QTest::newRow("CapTxt") << "CapTxt" << QRect(272, 88, 103, 20);
    QTest::newRow("EsciFra") << "EsciFra" << QRect(272, 110, 105, 75);
    QTest::newRow("EsciCmd in its frame") << "EsciCmd" << QRect(8, 16, 89, 49);
    QTest::newRow("FileInTxt") << "FileInTxt" << QRect(8, 128, 255, 19);
    QTest::newRow("DescLbl_3") << "DescLbl_3" << QRect(8, 152, 255, 16);
    QTest::newRow("FileOutTxt") << "FileOutTxt" << QRect(8, 168, 255, 19);
  }

  // The lookup by object name also searches nested children, so the controls inside frames are
  // found.
  void layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ConverFixture fx;
    auto* w = fx.frm->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
  }

  void window() {
    ConverFixture fx;
    ConverFrm& f = *fx.frm;
    QCOMPARE(f.windowTitle(), QStringLiteral("Conversione Elenco Telefonico"));
    QCOMPARE(f.size(), QSize(386, 218));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    const Qt::WindowFlags flags = f.windowFlags();
    // Window types share bits, Qt::Tool containing those of Qt::Dialog, so the type is compared
    // whole under its mask and not tested as a single flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The choice of the first 100 entries is the one set at the start, so a run converts at most
    // 100 unless a case calls all() on the fixture.
    QVERIFY(f.RecOpt[1]->isChecked());
    QVERIFY(!f.RecOpt[0]->isChecked());
    QCOMPARE(f.Label2->text(), QStringLiteral("Nessun Record ancora convertito..."));
    QCOMPARE(f.lblPercent->text(), QStringLiteral("0 %"));
    QCOMPARE(f.RecFra->title(), QStringLiteral(" Converti: "));
    QCOMPARE(f.DescLbl[4]->text(), QString::fromUtf8("C.A.P. Città:"));
    QCOMPARE(f.VaiCmd->text(), QStringLiteral("Avvia conversione"));
    QVERIFY(!f.VaiCmd->icon().isNull());
    QVERIFY(!f.EsciCmd->icon().isNull());
    QVERIFY(f.lblPercent->font().bold());
    QCOMPARE(f.lblPercent->font().pointSizeF(), 18.0);
    QCOMPARE(f.Label2->font().pointSizeF(), 9.75);
    QCOMPARE(f.CapTxt->limite(), 5);
    QCOMPARE(f.Label2->textFormat(), Qt::PlainText);  // a name like "<b>" shows as typed
    // The colours as drawn, inside the border and away from the text.
    QCOMPARE(f.Label2->grab().toImage().pixelColor(3, 3), QColor(192, 255, 255));
    QCOMPARE(f.lblPercent->grab().toImage().pixelColor(3, 3), QColor(192, 255, 255));
    QCOMPARE(f.DescLbl[1]->grab().toImage().pixelColor(3, 3), QColor(224, 224, 224));
  }

  // Text put in before the window is shown must be gone once it is active, so a caller has to fill
  // the boxes after showing it. That is why the window is built by hand here.
  void activationEmptiesTheBoxes() {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    fake.folder = folder.path;
    ConverFrm f(state, fake);
    f.FileInTxt->setText(QStringLiteral("a"));
    f.FileOutTxt->setText(QStringLiteral("b"));
    f.CapTxt->setText(QStringLiteral("1"));
    f.show();
    QCoreApplication::processEvents();
    QVERIFY(f.FileInTxt->text().isEmpty());
    QVERIFY(f.FileOutTxt->text().isEmpty());
    QVERIFY(f.CapTxt->text().isEmpty());
    QCOMPARE(f.focusWidget(), f.FileInTxt);
  }

  // Key by key: 7 goes in, a beeps, 3 and the point and 1 go in, the dash beeps, 0 makes five
  // characters. The 9 is then over the limit and is dropped without a beep, which leaves 73.10 and
  // two beeps.
  void postalCodeTakesDigits() {
    ConverFixture fx;
    QTest::keyClicks(fx.frm->CapTxt, QStringLiteral("7a3.1-09"));
    QCOMPARE(fx.frm->CapTxt->text(), QStringLiteral("73.10"));
    QCOMPARE(fx.fake.beeps, 2);
  }

  void missingNames_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("no output") << "elenco.txt"
                               << "";
    QTest::newRow("no listing") << ""
                                << "out.dat";
    QTest::newRow("neither") << ""
                             << "";
  }

  // The listing exists in all rows, so an empty box is the one possible cause. With both boxes
  // empty there is still a single message, and the check comes before reading: RigheElenco stays
  // empty and no file is made.
  void missingNames() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    ConverFixture fx;
    fx.listing(3);
    fx.names(in, out);
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].text, QStringLiteral("Inserire i nomi dei files da convertire!"));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Attenzione"));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::Exclamation);
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(filesIn(fx.folder.path), std::set<std::string>{"elenco.txt"});
  }

  // Blanks are a name, taken as typed: neither missing nor trimmed away.
  void blankNamesAreNames() {
    ConverFixture fx;
    fx.listing(3, "  ");
    fx.names(QStringLiteral("  "), QStringLiteral(" "));
    fx.go();
    QVERIFY(fx.fake.messages.empty());
    QCOMPARE(fx.out(" "), convertedBytes(3));
  }

  // Names reach outside the program folder only with a folder part: refused.
  void refusedNames_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("shown");
    QTest::newRow("listing from the parent") << "../elenco.txt"
                                             << "out.dat"
                                             << "../elenco.txt";
    QTest::newRow("listing by absolute path") << "/etc/passwd"
                                              << "out.dat"
                                              << "/etc/passwd";
    QTest::newRow("output into a folder") << "elenco.txt"
                                          << "sub/out.dat"
                                          << "sub/out.dat";
    // The backslash counts as a folder separator even on systems where a file name could contain
    // one.
    QTest::newRow("output with a backslash") << "elenco.txt"
                                             << "..\\out.dat"
                                             << "..\\out.dat";
    // Two dots hold no separator and still lead out of the folder, so a search for slashes alone
    // is not enough.
    QTest::newRow("output is the parent") << "elenco.txt"
                                          << ".."
                                          << "..";
  }

  void refusedNames() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, shown);
    ConverFixture fx;
    fx.listing(3);
    writeBytes(fx.folder.file("out.dat"), "keep");
    // The folder is there so that sub/out.dat could really be written; the refusal is what keeps
    // it empty.
    std::filesystem::create_directory(fx.folder.file("sub"));
    fx.state.Archivio = {makeRecord("ROSSI")};
    fx.names(in, out);
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Attenzione"));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::Exclamation);
    QVERIFY(fx.fake.messages[0].text.contains(shown));
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(fx.state.Archivio.size(), std::size_t(1));
    QCOMPARE(fx.out(), std::string("keep"));
    QCOMPARE(filesIn(fx.folder.path), (std::set<std::string>{"elenco.txt", "out.dat", "sub"}));
    QVERIFY(std::filesystem::is_empty(fx.folder.file("sub")));
    QCOMPARE(fx.bars, 0);
  }

  // A listing that cannot be read converts nothing and leaves the old output.
  void failedReading_data() {
    QTest::addColumn<QByteArray>("listing");  // empty: no file
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << QByteArray() << 53;
    // The first entry is whole and the second lacks a field, 4 + 3 = 7. The good entry does not
    // save the listing, which is refused as a whole.
    QTest::newRow("fields not a multiple of four") << QByteArray("a,b,c,d\r\ne,f,g\r\n") << 62;
    QTest::newRow("text after the last entry") << QByteArray("a,b,c,d\r\n\"x") << 62;
  }

  // Archivio starts with one record and must end with it: the old records may be dropped only once
  // the listing has been read. The pointer must also be the arrow again on this early way out.
  void failedReading() {
    QFETCH(QByteArray, listing);
    QFETCH(int, error);
    ConverFixture fx;
    if (!listing.isEmpty()) writeBytes(fx.folder.file("elenco.txt"), listing.toStdString());
    writeBytes(fx.folder.file("out.dat"), "keep");
    fx.state.Archivio = {makeRecord("ROSSI")};
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Sub LeggiFile"));
    QCOMPARE(fx.fake.messages[0].text, fx.errorText(error));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(fx.out(), std::string("keep"));
    QCOMPARE(fx.state.Archivio.size(), std::size_t(1));
    QCOMPARE(fx.bars, 0);
    QCOMPARE(fx.frm->cursor().shape(), Qt::ArrowCursor);
  }

  void noProgressBar() {
    ConverFixture fx;
    // The name is the Windows class of the progress bar. The fake platform refuses to create it,
    // and the run has to give up without saving.
    fx.fake.refused.insert("msctls_progress32");
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].text, QStringLiteral("Uh oh..."));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::None);
    QCOMPARE(fx.fake.messages[0].caption, QString());  // the program's title
    QCOMPARE(fx.bars, 0);
    // Left set, the flag would make the next click look like a stop for a run that no longer
    // exists.
    QVERIFY(!fx.frm->InCorso);
    QCOMPARE(fx.frm->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fx.out(), std::string());  // never a record of zero bytes
  }

  void failedWrite() {
    ConverFixture fx;
    FailingFileSystem failing;
    // The fault hits the step that puts the new file in place of the old. Reading and converting
    // are done by then, so Archivio holds the three new records although the disk still has the
    // old file.
    failing.failReplace = makeError(61);
    fx.fake.fileSystem = &failing;
    fx.listing(3);
    writeBytes(fx.folder.file("out.dat"), "keep");
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Sub SalvaRubrica"));
    QCOMPARE(fx.fake.messages[0].text, fx.errorText(61));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(fx.state.Archivio.size(), std::size_t(3));
    // The old file goes only when the new one is in its place.
    QCOMPARE(fx.out(), std::string("keep"));
  }

  // Released over "Cognome e nome:" with exactly Ctrl and Alt, any button.
  void gesture_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Ctrl+Alt") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+Alt, right button")
        << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << true;
    // One key too many refuses the gesture as well, so the modifiers have to be compared for
    // equality and not just tested for the two keys.
    QTest::newRow("Ctrl+Alt+Shift") << Qt::LeftButton
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
                                    << false;
    QTest::newRow("Ctrl alone") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt alone") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("no keys") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
  }

  void gesture() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    MainWindowFixture fx;
    bool emptyBoxes = false;
    // The script stands in for the user while the dialog is open and is handed that dialog. For
    // another kind of dialog the cast gives null and emptyBoxes stays false.
    fx.fake.modalScripts.push_back([&](QDialog& d) {
      auto* c = qobject_cast<ConverFrm*>(&d);
      emptyBoxes = c && c->FileInTxt->text().isEmpty() && c->CapTxt->text().isEmpty();
    });
    auto* label = fx.frm->findChild<QWidget*>(QStringLiteral("RubricaLbl_0"));
    QVERIFY(label);
    // Just the release is sent, with no press before it, because the release is what opens the
    // window.
    QTest::mouseRelease(label, button, modifiers);
    QCOMPARE(opened(fx.fake), opens);
    QCOMPARE(emptyBoxes, opens);
  }

  void outputUnderTheLock() {
    // Another instance holds the output's lock: the run says so and the old
    // output stays; the lock is never taken from it.
    ConverFixture fx;
    // Shortens the wait for the lock, so that the run gives up soon.
    fx.state.lockOptions.retryMs = 200;
    fx.listing(3);
    writeBytes(fx.folder.file("out.dat"), "keep");
    shared::LockInfo other;
    other.valid = true;
    other.host = "ALTROPC";
    other.pid = 42;
    other.time = QDateTime::currentSecsSinceEpoch();
    const std::string lock = shared::lockPathFor(fx.folder.file("out.dat"));
    writeBytes(lock, shared::lockText(other));
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    fx.go();
    fx.state.lockOptions = shared::LockOptions();
    QCOMPARE(fx.out(), std::string("keep"));
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].text,
             QString::fromUtf8("L'archivio è in uso da ALTROPC; riprovare tra qualche istante."));
    // The same bytes afterwards show that the run neither removed the lock nor wrote its own over
    // it.
    QCOMPARE(readBytes(lock), shared::lockText(other));
  }

  // Written over an archive that holds records: the archive as it was is
  // kept first; when it cannot be, nothing is written over it.
  void outputOverAnArchiveKeepsItFirst_data() {
    QTest::addColumn<bool>("copyFails");
    QTest::newRow("copy made") << false;
    QTest::newRow("copies folder full") << true;
  }
  void outputOverAnArchiveKeepsItFirst() {
    QFETCH(bool, copyFails);
    ConverFixture fx;
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::DiskFull);
    // The fault is limited to the copies folder. The archive itself could still be written, so its
    // old bytes prove that the failed copy is what held the run back.
    failing.failOnlyUnder = fx.folder.file("Copie/");
    if (copyFails) fx.fake.fileSystem = &failing;
    const std::string old = recordsBytes({makeRecord("ROSSI"), makeRecord("VERDI")});
    writeBytes(fx.state.FileRubrica, old);
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("Rubrica.dat"));
    fx.all();
    fx.go();
    OsFileSystem fs;
    const auto kept = backups::list(fs, fx.folder.file("Copie/"), fx.state.FileRubrica);
    QVERIFY(kept.ok());
    if (copyFails) {
      QCOMPARE(fx.fake.messages.size(), std::size_t(1));
      QCOMPARE(fx.fake.messages[0].text,
               QString::fromUtf8("Errore N.ro 61 Disco pieno") + QString::fromUtf8(backups::CopyFailedNote));
      QCOMPARE(readBytes(fx.state.FileRubrica), old);
      QVERIFY(kept->empty());
      return;
    }
    QCOMPARE(readBytes(fx.state.FileRubrica), convertedBytes(3));
    // Both copies hold the archive as it was before the run, and the one listed first carries the
    // conversion as its cause.
    QCOMPARE(kept->size(), std::size_t(2));
    QCOMPARE(kept->front().what.cause, backups::Cause::Conversione);
    for (const auto& e : *kept) QCOMPARE(readBytes(fx.folder.file("Copie/" + e.name)), old);
  }

  void outputOverTheCurrentArchive() {
    // Converted into the archive in use: its table is that file now, and a
    // save from it is not refused as if someone else had written it.
    ConverFixture fx;
    fx.listing(3);
    // Gives the state a picture of the archive file from before the run. The run has to renew it
    // after writing, or archiveChangedOnDisk() would take the run's own output for somebody else's
    // change.
    CaricaRubrica(fx.state, fx.fake, nullptr);  // the archive as the main window last read it
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("Rubrica.dat"));
    fx.all();
    fx.go();
    QCOMPARE(readBytes(fx.state.FileRubrica), convertedBytes(3));
    QVERIFY(!archiveChangedOnDisk(fx.state, fx.fake));
    QVERIFY(SalvaRubrica(fx.state, fx.fake));
    QVERIFY(fx.fake.messages.empty());
    // No lock and no temporary file may be left beside the archive.
    QCOMPARE(filesIn(fx.folder.path), (std::set<std::string>{"Copie", "elenco.txt", "Rubrica.dat"}));
  }

  // Uses keys and a button that open the window in gesture(), but over another label, so the place
  // alone makes the difference.
  void gestureOnlyOverTheNameLabel() {
    MainWindowFixture fx;
    auto* label = fx.frm->findChild<QWidget*>(QStringLiteral("RubricaLbl_1"));
    QVERIFY(label);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!opened(fx.fake));
  }
};

QTEST_MAIN(TestConverFrm)
#include "test_converfrm.moc"
