// The settings dialog through its controls, with "Intest.Dat" checked byte
// for byte.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "FakePlatform.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "forms/CampoTesto.h"
#include "forms/FormHelpers.h"
#include "forms/PersFrm.h"
#include "model/ProgramState.h"

namespace {

// Ends each line, the last one included, with CR LF. The byte comparisons therefore also check the
// line end that closes the file, and an empty list gives no bytes.
QByteArray crlfLines(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A settings file from its letterhead, alignment, line 10 and modem lines.
QByteArray intest(const QByteArray& alignment, const QByteArray& modem, const QByteArray& riga10 = "0",
                  const QByteArray& first = "Ditta Rossi") {
  return crlfLines(
      {first, "Forniture", "Via Po 1", "10100", "Torino", "TO", "011 123", "011 456", alignment, riga10, modem});
}

// The order is that of the file: entry i shows line i + 1. blanksTrimmedAndLimitsCut relies on
// this when it looks up a box by line number.
const char* const kBoxes[8] = {"Intest1Txt",  "Intest2Txt", "IndirTxt",    "CapTxt",
                               "LocalitaTxt", "ProvTxt",    "TelefonoTxt", "FaxTxt"};

}  // namespace

// Each test puts an "Intest.Dat" into a folder of its own, opens a real PersFrm on it through
// Dialogo, works the controls with mouse and keys and then compares the file's bytes. Where the
// modem changes, ProgramState is checked as well, because the dialog updates it apart from the
// file. The last test opens the dialog from the main window instead.
class TestPersFrm : public QObject {
  Q_OBJECT

  struct Dialogo {
    // The order of these members matters: they are destroyed from last to first, so the dialog
    // goes before the state and the platform it was given, and the folder goes last.
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    std::unique_ptr<PersFrm> dlg;

    // No file: the dialog finds none.
    explicit Dialogo(const std::optional<QByteArray>& file) {
      folder.fillState(state);
      fake.folder = folder.path;
      // The file must be there before the dialog is built, because the constructor already loads
      // the values into the controls. An empty but present byte array writes an empty file; only
      // nullopt leaves the file out.
      if (file) writeBytes(path(), file->toStdString());
      dlg = std::make_unique<PersFrm>(state, fake);
      dlg->show();
      // The tests send keys to the focus widget and check which one it is, so they start only once
      // the window is active.
      QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    }
    std::string path() const { return folder.file("Intest.Dat"); }
    QByteArray file() const { return QByteArray::fromStdString(readBytes(path())); }
    template <class T>
    T* c(const QString& name) const {
      // Looks the control up by type and object name. A missing one ends the run at once through
      // qFatal, so callers can use the pointer without checking it.
      T* w = dlg->findChild<T*>(name);
      if (!w) qFatal("no control %s", qPrintable(name));
      return w;
    }
    CampoTesto* box(const char* name) const { return c<CampoTesto>(QString::fromLatin1(name)); }
    QRadioButton* opt(const char* name, int i) const {
      // Option buttons are named after their group and index, as in "ToneOpt_1".
      return c<QRadioButton>(QStringLiteral("%1_%2").arg(name).arg(i));
    }
    // Sends a mouse press and release to the middle of the widget, so the control reacts by its
    // own event handling.
    void click(const char* name) const { QTest::mouseClick(c<QWidget>(QString::fromLatin1(name)), Qt::LeftButton); }
    // "Salva ed &Esci" by its button.
    void salva() const { click("SalvaCmd"); }
    // Reads the label and not the scroll bar, so a label that stops following the bar is noticed.
    QString porta() const { return c<QLabel>(QStringLiteral("PortaLbl"))->text(); }
    // True when none of the first n options is selected. n must not exceed the size of the group,
    // since opt() ends the run on a name that does not exist.
    bool noOption(const char* name, int n) const {
      for (int i = 0; i < n; ++i)
        if (opt(name, i)->isChecked()) return false;
      return true;
    }
    // A label without a pixmap gives a null image, which is how alignmentOutsideKept sees that no
    // preview is shown.
    QImage preview() const { return c<QLabel>(QStringLiteral("AllineaPct"))->pixmap().toImage(); }
  };

  // The previews are resources 50, 51 and 52, that is 50 plus the alignment.
  static QImage bitmap(int n) { return resourcePixmap(n).toImage(); }

 private slots:
  void noModemOpensCleared() {
    Dialogo d(intest("0", "0"));
    QVERIFY(!d.c<QCheckBox>(QStringLiteral("ModemOkChk"))->isChecked());
    QVERIFY(d.noOption("ToneOpt", 2));
    // Port 2 is shown even without a modem, so ticking the box and saving has a port to write.
    QCOMPARE(d.porta(), QStringLiteral("2"));
    QCOMPARE(d.c<QScrollBar>(QStringLiteral("PortaScroll"))->value(), 2);
    QVERIFY(d.box("AddsTxt")->text().isEmpty());
    // Ticked and saved without a dial mode: pulse on port 2.
    d.click("ModemOkChk");
    d.salva();
    QVERIFY(!d.dlg->isVisible());
    // The modem line is T or P for the dial mode, "COM", the port, a colon and four places for the
    // extra commands, blank when there are none.
    QCOMPARE(d.file(), intest("0", "PCOM2:    "));
    QCOMPARE(d.state.ConfigModem(), std::string("PCOM2:    "));
  }

  void configuredModemShown_data() {
    QTest::addColumn<QByteArray>("modem");
    QTest::addColumn<bool>("tone");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("extra");
    QTest::newRow("tone, port 3, M0") << QByteArray("TCOM3:  M0") << true << "3"
                                      << "M0";
    // Only a bare "0" stands for no modem. With a blank after it the line counts as a configured
    // modem: pulse, port 2 and "0" as the extra commands.
    QTest::newRow("zero and a blank") << QByteArray("0 ") << false << "2"
                                      << "0";
    QTest::newRow("empty line 11 is a modem") << QByteArray() << false << "2"
                                              << "";
  }
  void configuredModemShown() {
    QFETCH(QByteArray, modem);
    QFETCH(bool, tone);
    QFETCH(QString, port);
    QFETCH(QString, extra);
    // An empty line 11 becomes "0" when read from the file, so it can
    // only come from the table: line 11 missing from a ten-line file.
    const bool viaTable = modem.isEmpty();
    Dialogo d(viaTable ? crlfLines(QList<QByteArray>(10, "0")) : intest("0", modem));
    // The ten-line file is reported once when the dialog opens, which shows that the modem line
    // came by the other route.
    if (viaTable) QCOMPARE(d.fake.countMessages(QStringLiteral("VerificaFileInt")), 1);
    QVERIFY(d.c<QCheckBox>(QStringLiteral("ModemOkChk"))->isChecked());
    // Option 0 is tone and option 1 is pulse, and with a modem configured exactly one of them is
    // selected.
    QCOMPARE(d.opt("ToneOpt", 0)->isChecked(), tone);
    QCOMPARE(d.opt("ToneOpt", 1)->isChecked(), !tone);
    QCOMPARE(d.porta(), port);
    QCOMPARE(d.box("AddsTxt")->text(), extra);
  }

  // Nothing is touched between opening and saving, so port 3 and "M0" can only come from the
  // loaded line. A save that fell back on the port 2 default would fail here.
  void untouchedPortSavedAgain() {
    Dialogo d(intest("0", "TCOM3:  M0"));
    d.salva();
    QCOMPARE(d.file(), intest("0", "TCOM3:  M0"));
  }

  void portScrollBar() {
    Dialogo d(intest("0", "PCOM1:    "));
    auto* s = d.c<QScrollBar>(QStringLiteral("PortaScroll"));
    QCOMPARE(d.porta(), QStringLiteral("1"));
    QTest::keyClick(s, Qt::Key_Left);  // below 1 cannot be reached
    QCOMPARE(d.porta(), QStringLiteral("1"));
    // Five steps from port 1 would reach 6, but the bar stops at 4, so the ports run from 1 to 4.
    for (int i = 0; i < 5; ++i) QTest::keyClick(s, Qt::Key_Right);
    QCOMPARE(s->value(), 4);
    QCOMPARE(d.porta(), QStringLiteral("4"));
    QTest::keyClick(s, Qt::Key_Up);  // Up and Down as Left and Right
    QCOMPARE(d.porta(), QStringLiteral("3"));
    QTest::keyClick(s, Qt::Key_Down);
    QCOMPARE(d.porta(), QStringLiteral("4"));
    // While the thumb is dragged, without tracking, only the drag reports.
    s->setTracking(false);
    s->setSliderDown(true);
    // With tracking off, the bar's value stays 4 while the thumb is held and only the slider
    // position moves. The label must therefore follow the drag itself and not just the change of
    // value.
    s->setSliderPosition(3);
    QCOMPARE(d.porta(), QStringLiteral("3"));
    // Letting go of the thumb makes the value catch up with the position, and the save then writes
    // port 3.
    s->setSliderDown(false);
    QCOMPARE(s->value(), 3);
    d.salva();
    QCOMPARE(d.file(), intest("0", "PCOM3:    "));
  }

  void extraCommands() {
    Dialogo d(intest("0", "TCOM2:    "));
    CampoTesto* adds = d.box("AddsTxt");
    adds->setFocus();
    typeText(adds, QStringLiteral("m0"));
    // Typed letters become capitals, accented ones too: the à typed below ends up as À.
    QCOMPARE(adds->text(), QStringLiteral("M0"));
    typeText(adds, QString::fromUtf8("xàyz"));  // a fifth character is refused
    QCOMPARE(adds->text(), QString::fromUtf8("M0XÀ"));
    d.salva();
    // Four characters fill the four places, so no blank follows the colon. À is written as the
    // single Windows-1252 byte C0.
    QCOMPARE(d.file(), intest("0", "TCOM2:M0X\xc0"));
  }

  void pastedExtraCommandsAligned() {
    Dialogo d(intest("0", "TCOM2:    "));
    CampoTesto* adds = d.box("AddsTxt");
    QGuiApplication::clipboard()->setText(QStringLiteral(" m0 "));
    adds->setFocus();
    adds->incolla();
    // Pasting leaves case and blanks as they are in the box, unlike typing. The tidying comes with
    // the save: " m0 " is trimmed to "m0", put in capitals and moved to the right end of the four
    // places, giving "  M0".
    QCOMPARE(adds->text(), QStringLiteral(" m0 "));
    d.salva();
    QCOMPARE(d.file(), intest("0", "TCOM2:  M0"));
  }

  void alignmentShownAndChosen() {
    Dialogo d(intest("0", "0"));
    QVERIFY(d.opt("AllineaOpt", 0)->isChecked());
    // The preview follows the selected option, from the opening on and after each choice.
    QCOMPARE(d.preview(), bitmap(50));
    d.opt("AllineaOpt", 1)->click();
    QCOMPARE(d.preview(), bitmap(51));
    QCOMPARE(int(d.dlg->Allineamento), 1);
    QCOMPARE(d.c<QLabel>(QStringLiteral("AllineaPct"))->size(), QSize(80, 49));
    d.salva();
    QCOMPARE(d.file(), intest("1", "0"));
  }

  void alignmentOutsideKept_data() {
    QTest::addColumn<QByteArray>("line9");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("7") << QByteArray("7") << QByteArray("7");
    QTest::newRow("2.6 rounds to 3") << QByteArray("2.6") << QByteArray("3");
    QTest::newRow("300 does not fit") << QByteArray("300") << QByteArray("300");
    QTest::newRow("negative does not fit") << QByteArray(" -1 ") << QByteArray("-1");
    QTest::newRow("not a number is 0") << QByteArray("x") << QByteArray("0");
    QTest::newRow("2.5 is even 2") << QByteArray("2.5") << QByteArray("2");
  }
  void alignmentOutsideKept() {
    QFETCH(QByteArray, line9);
    QFETCH(QByteArray, saved);
    Dialogo d(intest(line9, "0"));
    const int value = saved.toInt();
    // From 0 to 2 the matching option and preview are shown: "2.5" is saved as "2", so option 2
    // and bitmap 52. For 3, 7, 300 or -1 no option is selected and the preview stays empty.
    if (value >= 0 && value <= 2 && saved != "-1") {
      QVERIFY(d.opt("AllineaOpt", value)->isChecked());
      QCOMPARE(d.preview(), bitmap(50 + value));
    } else {
      QVERIFY(d.noOption("AllineaOpt", 3));
      QVERIFY(d.preview().isNull());
    }
    d.salva();
    QCOMPARE(d.file(), intest(saved, "0"));
  }

  void alignmentOutsideReplacedWhenChosen() {
    Dialogo d(intest("300", "0"));
    // A click on an option takes the place of the carried 300, which would otherwise be written
    // back.
    d.opt("AllineaOpt", 2)->click();
    QCOMPARE(d.preview(), bitmap(52));
    d.salva();
    QCOMPARE(d.file(), intest("2", "0"));
  }

  void chiudiWritesNothing() {
    const QByteArray before = intest("0", "TCOM1:    ", "", "  Ditta  ") + "twelfth\r\n";
    Dialogo d(before);
    d.box("Intest1Txt")->setFocus();
    typeText(d.box("Intest1Txt"), QStringLiteral("Altro"));
    d.click("ModemOkChk");
    d.click("ChiudiCmd");
    QVERIFY(!d.dlg->isVisible());
    QCOMPARE(d.file(), before);
    // The unticked box does not reach the program state either; only saving passes it on.
    QCOMPARE(d.state.ConfigModem(), std::string("TCOM1:    "));
    // The next opening shows the file's values.
    PersFrm again(d.state, d.fake);
    QCOMPARE(again.Intest1Txt->text(), QStringLiteral("Ditta"));
    QVERIFY(again.ModemOkChk->isChecked());
  }

  void enterKey_data() {
    QTest::addColumn<QString>("control");  // empty: the focus as the dialog opens
    QTest::addColumn<bool>("saves");
    QTest::newRow("opening focus on Chiudi") << QString() << false;
    QTest::newRow("letterhead box") << "Intest2Txt" << true;
    QTest::newRow("extra commands box") << "AddsTxt" << true;
    QTest::newRow("check box") << "ModemOkChk" << true;
    QTest::newRow("port scroll bar") << "PortaScroll" << true;
    QTest::newRow("alignment option") << "AllineaOpt_1" << true;
    QTest::newRow("save button") << "SalvaCmd" << true;
  }
  // The blanks around "Ditta" tell the two outcomes apart: a save trims them, closing without one
  // leaves them. Alignment and modem must stay "0" in both cases, so Return neither ticks the
  // check box nor selects the option that has the focus.
  void enterKey() {
    QFETCH(QString, control);
    QFETCH(bool, saves);
    Dialogo d(intest("0", "0", "0", "  Ditta  "));
    QCOMPARE(d.dlg->focusWidget(), d.c<QWidget>(QStringLiteral("ChiudiCmd")));
    if (!control.isEmpty()) d.c<QWidget>(control)->setFocus();
    QWidget* target = d.dlg->focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(!d.dlg->isVisible());
    QCOMPARE(d.file(), saves ? intest("0", "0", "0", "Ditta") : intest("0", "0", "0", "  Ditta  "));
  }

  // A QDialog normally closes on Escape, and this one must stay open. The key is tried on the
  // button focused at opening and on a text box, which gets the key first and could treat it
  // differently.
  void escapeDoesNothing() {
    Dialogo d(intest("0", "0"));
    QTest::keyClick(d.dlg->focusWidget(), Qt::Key_Escape);
    d.box("Intest1Txt")->setFocus();
    QTest::keyClick(d.box("Intest1Txt"), Qt::Key_Escape);
    QVERIFY(d.dlg->isVisible());
    QCOMPARE(d.file(), intest("0", "0"));
  }

  void missingFileShowsDefaults() {
    Dialogo d(std::nullopt);
    for (const char* b : kBoxes) QCOMPARE(d.box(b)->text(), QStringLiteral("0"));
    QVERIFY(d.opt("AllineaOpt", 0)->isChecked());
    QVERIFY(!d.c<QCheckBox>(QStringLiteral("ModemOkChk"))->isChecked());
    // Opening alone has already created the file, with eleven lines of "0"; no save takes place in
    // this test.
    QCOMPARE(d.file(), crlfLines(QList<QByteArray>(11, "0")));
  }

  void blanksTrimmedAndLimitsCut_data() {
    QTest::addColumn<int>("line");  // 1 to 8
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("blanks around") << 1 << QByteArray("   Ditta Rossi  ") << "Ditta Rossi" << QByteArray("Ditta Rossi");
    QTest::newRow("tab is not a blank") << 2 << QByteArray(" \tx ") << "\tx" << QByteArray("\tx");
    QTest::newRow("postal code cut to 5") << 4 << QByteArray("1234567") << "12345" << QByteArray("12345");
    QTest::newRow("first line cut to 30") << 1 << QByteArray(40, 'A') << QString(30, 'A') << QByteArray(30, 'A');
    QTest::newRow("second line has no limit") << 2 << QByteArray(200, 'B') << QString(200, 'B') << QByteArray(200, 'B');
    QTest::newRow("province cut to 13") << 6 << QByteArray("Reggio Emilia!!") << "Reggio Emilia"
                                        << QByteArray("Reggio Emilia");
    QTest::newRow("1252 bytes round trip")
        << 5 << QByteArray("Forl\xec \x80") << QString::fromUtf8("Forlì €") << QByteArray("Forl\xec \x80");
    // Trimming has to come before the cut. Without its three blanks the text has 16 digits, of
    // which 15 are kept; cutting first would leave only 12.
    QTest::newRow("cut after trimming") << 7 << QByteArray("   0123456789012345") << "012345678901234"
                                        << QByteArray("012345678901234");
  }
  void blanksTrimmedAndLimitsCut() {
    QFETCH(int, line);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, saved);
    // The other lines are short and have no blanks, so the save must give them back unchanged and
    // only the line under test may differ.
    QList<QByteArray> lines = {"a", "b", "c", "d", "e", "f", "g", "h", "0", "0", "0"};
    lines[line - 1] = stored;
    Dialogo d(crlfLines(lines));
    QCOMPARE(d.box(kBoxes[line - 1])->text(), shown);
    d.salva();
    lines[line - 1] = saved;
    QCOMPARE(d.file(), crlfLines(lines));
  }

  void typedTextSavedAsTyped() {
    Dialogo d(intest("0", "0"));
    CampoTesto* t = d.box("LocalitaTxt");
    t->setFocus();  // selects the whole text, so typing replaces it
    // Blanks typed at the ends stay visible in the box and are dropped only in the file, where
    // "città" takes five bytes.
    typeText(t, QString::fromUtf8(" città "));
    QCOMPARE(t->text(), QString::fromUtf8(" città "));
    d.salva();
    QCOMPARE(d.file(), crlfLines({"Ditta Rossi", "Forniture", "Via Po 1", "10100", "citt\xe0", "TO", "011 123",
                                  "011 456", "0", "0", "0"}));
  }

  void line10Rules_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("empty becomes 0") << QByteArray("") << QByteArray("0");
    QTest::newRow("blanks become 0") << QByteArray("   ") << QByteArray("0");
    QTest::newRow("carried trimmed") << QByteArray(" x,\"y\" ") << QByteArray("x,\"y\"");
  }
  void line10Rules() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, saved);
    Dialogo d(intest("0", "0", stored));
    d.salva();
    QCOMPARE(d.file(), intest("0", "0", saved));
  }

  void extraLinesDroppedBySave() {
    Dialogo d(intest("1", "0") + "twelfth\r\nthirteenth\r\n");
    d.salva();
    // A save writes just the eleven known lines, whatever followed them before.
    QCOMPARE(d.file(), intest("1", "0"));
  }

  void failedSaveClosesAndKeepsFile() {
    Dialogo d(intest("0", "0"));
    FailingFileSystem failing;
    failing.failReplace = makeError(61);
    // Put in place only after the dialog has opened, so reading the settings works as usual and
    // only the replacing of the file fails.
    d.fake.fileSystem = &failing;
    d.click("ModemOkChk");
    d.salva();
    QVERIFY(!d.dlg->isVisible());
    QCOMPARE(d.fake.countMessages(QStringLiteral("SalvaFileIntest")), 1);
    QCOMPARE(d.file(), intest("0", "0"));
    // The state takes the new modem although the file still says "0": a failed save is reported
    // once, but the choice holds for the running program.
    QCOMPARE(d.state.ConfigModem(), std::string("PCOM2:    "));
  }

  void window() {
    Dialogo d(intest("0", "0"));
    PersFrm& w = *d.dlg;
    QCOMPARE(w.windowTitle(), QStringLiteral("Modem e Intestazione stampe..."));
    QCOMPARE(w.size(), QSize(345, 383));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.pos(), QPoint(219, 139));
    const Qt::WindowFlags f = w.windowFlags();
    // The window type is a value within the masked bits, not a single flag, so it is compared
    // whole; the hints can be tested bit by bit.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(d.box("Intest1Txt")->font().pointSizeF(), 9.0);
    QCOMPARE(d.box("Intest1Txt")->font().styleHint(), QFont::Monospace);
    QCOMPARE(d.c<QWidget>(QStringLiteral("modemFra"))->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    // Child widgets inherit the palette of their parent, so the red of the frame's title has to be
    // kept away from the controls inside.
    QVERIFY(d.c<QWidget>(QStringLiteral("ModemOkChk"))->palette().color(QPalette::WindowText) != QColor(192, 0, 0));

    // The focus chain from "&Chiudi" runs through the controls in their order.
    const QStringList order = {"SalvaCmd",     "Intest1Txt",   "Intest2Txt",   "IndirTxt",   "CapTxt",
                               "LocalitaTxt",  "ProvTxt",      "TelefonoTxt",  "FaxTxt",     "AllineaPct",
                               "AllineaOpt_0", "AllineaOpt_1", "AllineaOpt_2", "ModemOkChk", "ToneOpt_0",
                               "ToneOpt_1",    "PortaScroll",  "AddsTxt",      "ChiudiCmd"};
    QStringList seen;
    QWidget* w0 = d.c<QWidget>(QStringLiteral("ChiudiCmd"));
    // The chain is a ring, so the walk starts after "&Chiudi", ends on it and is limited by the
    // number of names expected. Widgets that take no focus are passed over. Unlike the Tab key,
    // the chain lists every option of a group.
    for (QWidget* n = w0->nextInFocusChain(); seen.size() < order.size(); n = n->nextInFocusChain())
      if (n->focusPolicy() != Qt::NoFocus) seen << n->objectName();
    QCOMPARE(seen, order);
  }

  // Pressed for real, Tab stops once in each option group, on its selected
  // option; with none selected, on the first.
  void tabKeyStops_data() {
    QTest::addColumn<QByteArray>("alignment");
    QTest::addColumn<QByteArray>("modem");
    QTest::addColumn<QString>("allinea");
    QTest::addColumn<QString>("tone");
    QTest::newRow("selected ones") << QByteArray("2") << QByteArray("PCOM3:    ") << "AllineaOpt_2"
                                   << "ToneOpt_1";
    QTest::newRow("none selected") << QByteArray("7") << QByteArray("0") << "AllineaOpt_0"
                                   << "ToneOpt_0";
  }
  void tabKeyStops() {
    QFETCH(QByteArray, alignment);
    QFETCH(QByteArray, modem);
    QFETCH(QString, allinea);
    QFETCH(QString, tone);
    Dialogo d(intest(alignment, modem));
    const QStringList stops = {"SalvaCmd", "Intest1Txt",  "Intest2Txt", "IndirTxt",   "CapTxt", "LocalitaTxt",
                               "ProvTxt",  "TelefonoTxt", "FaxTxt",     "AllineaPct", allinea,  "ModemOkChk",
                               tone,       "PortaScroll", "AddsTxt",    "ChiudiCmd"};
    QStringList pressed;
    for (qsizetype i = 0; i < stops.size(); ++i) {
      // Each press goes to the widget that has the focus by then. Starting on "&Chiudi", sixteen
      // presses lead once around and back to it.
      QTest::keyClick(d.dlg->focusWidget(), Qt::Key_Tab);
      pressed << d.dlg->focusWidget()->objectName();
    }
    QCOMPARE(pressed, stops);
  }

  // "Personalizza..." opens the dialog, which takes the keyboard from the
  // main window; the main window's activation then puts what was saved in
  // force.
  void openedFromMainWindow() {
    MainWindowFixture m;
    m.frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.frm.get()));
    QCOMPARE(m.state.ConfigModem(), std::string("0"));
    // The script plays the user while the dialog is modal, so it has to be queued before the menu
    // action is triggered.
    m.fake.modalScripts.push_back([](QDialog& dlg) {
      QVERIFY(QTest::qWaitForWindowActive(&dlg));
      auto& p = dynamic_cast<PersFrm&>(dlg);
      QTest::mouseClick(p.ModemOkChk, Qt::LeftButton);
      QTest::mouseClick(p.ToneOpt[0], Qt::LeftButton);
      // One step right from the default port 2 gives the port 3 expected below.
      QTest::keyClick(p.PortaScroll, Qt::Key_Right);
      QTest::mouseClick(p.SalvaCmd, Qt::LeftButton);
    });
    m.frm->findChild<QAction*>(QStringLiteral("mnuPers"))->trigger();
    // Exactly one modal dialog was opened, and it was this one.
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("PersFrm")});
    QCOMPARE(m.state.ConfigModem(), std::string("TCOM3:    "));
    QCOMPARE(QByteArray::fromStdString(readBytes(m.folder.file("Intest.Dat"))),
             crlfLines({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "TCOM3:    "}));
  }
};

QTEST_MAIN(TestPersFrm)
#include "test_persfrm.moc"
