// The conversion window driven through its controls: the names, the run with
// its progress figures, the stop, the reports, and the gesture that opens it.
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "forms/ConverFrm.h"
#include "model/Listing.h"

namespace {

// "Nome 0001,Via Roma 1,Lecce,0832-1" and so on, CR LF after each.
std::string listingOf(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += QStringLiteral("Nome %1,Via Roma %2,Lecce,0832-%2\r\n").arg(i, 4, 10, QLatin1Char('0')).arg(i).toStdString();
  return s;
}

QString shownName(int i) {
  return QStringLiteral("Nome %1").arg(i, 4, 10, QLatin1Char('0')).leftJustified(80, QLatin1Char(' '));
}

// The archive bytes of entries 1 to n with this postal code.
std::string convertedBytes(int n, const std::string& cap = "73100") {
  ListingTable t;
  listing::parse(listingOf(n), t);
  RecordTable out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) listing::convertEntry(t[static_cast<std::size_t>(i)], cap, out[static_cast<std::size_t>(i)]);
  return recordsBytes(out);
}

bool opened(const FakePlatform& fake) {
  return std::find(fake.modals.begin(), fake.modals.end(), QStringLiteral("ConverFrm")) != fake.modals.end();
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(folder)) s.insert(e.path().filename().string());
  return s;
}

// What the window shows each time its bar moves.
struct Passo {
  int entries;  // records converted so far
  int value;
  int maximum;
  QString percent;
  QString label2;
  QRect geometry;
  bool busy;
};

struct ConverFixture : QObject {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::unique_ptr<ConverFrm> frm;
  std::vector<Passo> passi;
  std::function<void(const Passo&)> onStep;
  int bars = 0;

  ConverFixture() {
    fake.folder = folder.path;
    folder.fillState(state);
    frm = std::make_unique<ConverFrm>(state, fake);
    frm->installEventFilter(this);
    frm->show();
    QCoreApplication::processEvents();
  }

  // The bar is made at run time: follow it from the moment it is shown.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::ChildPolished) return false;
    auto* bar = qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(e)->child());
    if (!bar) return false;
    ++bars;
    connect(bar, &QProgressBar::valueChanged, this, [this, bar](int v) {
      if (v == 0) return;
      passi.push_back({static_cast<int>(state.Archivio.size()), v, bar->maximum(), frm->lblPercent->text(),
                       frm->Label2->text(), bar->geometry(), frm->cursor().shape() == Qt::WaitCursor});
      if (onStep) onStep(passi.back());
    });
    return false;
  }

  void names(const QString& in, const QString& out, const QString& cap = QStringLiteral("73100")) {
    QTest::keyClicks(frm->FileInTxt, in);
    QTest::keyClicks(frm->FileOutTxt, out);
    QTest::keyClicks(frm->CapTxt, cap);
  }
  void listing(int n, const std::string& name = "elenco.txt") { writeBytes(folder.file(name), listingOf(n)); }
  void all() { QTest::mouseClick(frm->RecOpt[0], Qt::LeftButton); }
  void go() { QTest::mouseClick(frm->VaiCmd, Qt::LeftButton); }
  // Run once the loop next yields.
  static void duringRun(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }
  std::string out(const std::string& name = "out.dat") const { return readBytes(folder.file(name)); }
  QString errorText(int n) const { return QString::fromStdString(::errorText(makeError(n))); }
};

}  // namespace

class TestConverFrm : public QObject {
  Q_OBJECT

 private slots:
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("VaiCmd") << "VaiCmd" << QRect(8, 14, 129, 49);
    QTest::newRow("DescLbl_0") << "DescLbl_0" << QRect(152, 14, 111, 16);
    QTest::newRow("lblPercent") << "lblPercent" << QRect(152, 30, 111, 33);
    QTest::newRow("RecFra") << "RecFra" << QRect(272, 8, 105, 57);
    QTest::newRow("RecOpt_1 in its frame") << "RecOpt_1" << QRect(8, 32, 89, 17);
    QTest::newRow("Label2") << "Label2" << QRect(8, 88, 255, 20);
    QTest::newRow("DescLbl_4") << "DescLbl_4" << QRect(272, 72, 103, 16);
    QTest::newRow("CapTxt") << "CapTxt" << QRect(272, 88, 103, 20);
    QTest::newRow("EsciFra") << "EsciFra" << QRect(272, 110, 105, 75);
    QTest::newRow("EsciCmd in its frame") << "EsciCmd" << QRect(8, 16, 89, 49);
    QTest::newRow("FileInTxt") << "FileInTxt" << QRect(8, 128, 255, 19);
    QTest::newRow("DescLbl_3") << "DescLbl_3" << QRect(8, 152, 255, 16);
    QTest::newRow("FileOutTxt") << "FileOutTxt" << QRect(8, 168, 255, 19);
  }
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
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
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

  void postalCodeTakesDigits() {
    ConverFixture fx;
    QTest::keyClicks(fx.frm->CapTxt, QStringLiteral("7a3.1-09"));
    QCOMPARE(fx.frm->CapTxt->text(), QStringLiteral("73.10"));
    QCOMPARE(fx.fake.beeps, 2);
  }

  // The bar along the bottom, its steps and the percentage shown with each.
  void progress_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("tutti");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("firstPercent");
    QTest::addColumn<int>("lastValue");
    QTest::addColumn<QString>("lastPercent");
    QTest::newRow("100: step 1") << 100 << true << 100 << 1 << "1 %" << 100 << "100 %";
    QTest::newRow("250: step 2") << 250 << true << 250 << 2 << "0 %" << 250 << "100 %";
    QTest::newRow("201: ends at 200 and 99 %") << 201 << true << 201 << 2 << "0 %" << 200 << "99 %";
    QTest::newRow("40, first 100: every entry") << 40 << false << 40 << 1 << "2 %" << 40 << "100 %";
    QTest::newRow("40, all: every entry") << 40 << true << 40 << 1 << "2 %" << 40 << "100 %";
    QTest::newRow("150, first 100") << 150 << false << 100 << 1 << "1 %" << 100 << "100 %";
    QTest::newRow("150, all") << 150 << true << 150 << 1 << "0 %" << 150 << "100 %";
  }
  void progress() {
    QFETCH(int, entries);
    QFETCH(bool, tutti);
    QFETCH(int, converted);
    QFETCH(int, step);
    QFETCH(QString, firstPercent);
    QFETCH(int, lastValue);
    QFETCH(QString, lastPercent);
    ConverFixture fx;
    fx.listing(entries);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    if (tutti) fx.all();
    fx.go();

    QCOMPARE(fx.bars, 1);
    QCOMPARE(static_cast<int>(fx.passi.size()), converted / step);
    QCOMPARE(fx.passi.front().percent, firstPercent);
    QCOMPARE(fx.passi.back().value, lastValue);
    QCOMPARE(fx.passi.back().percent, lastPercent);
    for (std::size_t k = 0; k < fx.passi.size(); ++k) {
      const Passo& p = fx.passi[k];
      const int i = static_cast<int>(k + 1) * step;  // the entry of this step
      QCOMPARE(p.entries, i);
      QCOMPARE(p.value, i);
      QCOMPARE(p.maximum, converted);
      QCOMPARE(p.percent, QString::number(i * 100 / converted) + QStringLiteral(" %"));
      QCOMPARE(p.label2, shownName(i));
      QCOMPARE(p.geometry, QRect(0, 198, 386, 20));
      QVERIFY(p.busy);
    }
    // The run is over: the bar is gone, the pointer back, the last figures stay.
    QVERIFY(!fx.frm->findChild<QProgressBar*>());
    QVERIFY(!fx.frm->InCorso);
    QCOMPARE(fx.frm->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fx.frm->lblPercent->text(), lastPercent);
    QCOMPARE(fx.frm->Label2->text(), shownName(converted));
    QCOMPARE(fx.out(), convertedBytes(converted));
    QCOMPARE(fx.state.Archivio.size(), static_cast<std::size_t>(converted));
    QVERIFY(fx.fake.messages.empty());
  }

  void postalCodeReadForEachRecord() {
    ConverFixture fx;
    fx.listing(100);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    std::size_t before = 0;
    fx.onStep = [&](const Passo& p) {
      if (p.value != 50) return;
      ConverFixture::duringRun([&] {
        before = fx.state.Archivio.size();
        fx.frm->CapTxt->clear();
        QTest::keyClicks(fx.frm->CapTxt, QStringLiteral("99999"));
      });
    };
    fx.go();
    QCOMPARE(before, std::size_t(51));
    QCOMPARE(fx.state.Archivio.size(), std::size_t(100));
    for (std::size_t i = 0; i < 100; ++i)
      QCOMPARE(fx.state.Archivio[i].raw(RecordRubrica::Cap), std::string(i < before ? "73100" : "99999"));
  }

  // A second click stops the run; it reads, deletes and writes nothing of its own.
  void secondClickStops() {
    ConverFixture fx;
    fx.listing(250);
    writeBytes(fx.folder.file("altro.dat"), "keep");
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    std::size_t atStop = 0;
    fx.onStep = [&](const Passo& p) {
      if (p.value != 60) return;
      ConverFixture::duringRun([&] {
        atStop = fx.state.Archivio.size();
        std::filesystem::remove(fx.folder.file("elenco.txt"));
        fx.frm->FileOutTxt->clear();
        QTest::keyClicks(fx.frm->FileOutTxt, QStringLiteral("altro.dat"));
        fx.go();
      });
    };
    fx.go();
    QCOMPARE(atStop, std::size_t(61));
    QVERIFY(fx.fake.messages.empty());
    QCOMPARE(fx.out(), convertedBytes(61));
    QCOMPARE(fx.out("altro.dat"), std::string("keep"));
    QCOMPARE(fx.state.Archivio.size(), std::size_t(61));
    QCOMPARE(fx.passi.back().value, 60);
    QVERIFY(!fx.frm->InCorso);
    QVERIFY(!fx.frm->findChild<QProgressBar*>());
    QVERIFY(fx.frm->isVisible());
  }

  void secondClickWithoutNamesDoesNotStop() {
    ConverFixture fx;
    fx.listing(250);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    fx.onStep = [&](const Passo& p) {
      if (p.value != 60) return;
      ConverFixture::duringRun([&] {
        fx.frm->FileOutTxt->clear();
        fx.go();
      });
    };
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Attenzione"));
    QCOMPARE(fx.fake.messages[0].text, QStringLiteral("Inserire i nomi dei files da convertire!"));
    QCOMPARE(fx.out(), convertedBytes(250));
  }

  void esciDuringRun() {
    ConverFixture fx;
    fx.listing(250);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    std::size_t atStop = 0;
    bool visibleAtClick = false;
    fx.onStep = [&](const Passo& p) {
      if (p.value != 100) return;
      ConverFixture::duringRun([&] {
        atStop = fx.state.Archivio.size();
        QTest::mouseClick(fx.frm->EsciCmd, Qt::LeftButton);
        visibleAtClick = fx.frm->isVisible();  // open until what was converted is saved
      });
    };
    fx.go();
    QCOMPARE(atStop, std::size_t(101));
    QVERIFY(visibleAtClick);
    QVERIFY(!fx.frm->isVisible());
    QCOMPARE(fx.out(), convertedBytes(101));
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(fx.state.Archivio.size(), std::size_t(101));
    QVERIFY(fx.fake.messages.empty());
  }

  void esciWhenIdleCloses() {
    ConverFixture fx;
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.state.RigheElenco.size(), std::size_t(3));
    QTest::mouseClick(fx.frm->EsciCmd, Qt::LeftButton);
    QVERIFY(!fx.frm->isVisible());
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(fx.state.Archivio.size(), std::size_t(3));  // the converted records stay
  }

  void missingNames_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("no output") << "elenco.txt" << "";
    QTest::newRow("no listing") << "" << "out.dat";
    QTest::newRow("neither") << "" << "";
  }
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

  // Names reach outside the program folder only with a folder part: refused.
  void refusedNames_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("shown");
    QTest::newRow("listing from the parent") << "../elenco.txt" << "out.dat" << "../elenco.txt";
    QTest::newRow("listing by absolute path") << "/etc/passwd" << "out.dat" << "/etc/passwd";
    QTest::newRow("output into a folder") << "elenco.txt" << "sub/out.dat" << "sub/out.dat";
    QTest::newRow("output with a backslash") << "elenco.txt" << "..\\out.dat" << "..\\out.dat";
    QTest::newRow("output is the parent") << "elenco.txt" << ".." << "..";
  }
  void refusedNames() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, shown);
    ConverFixture fx;
    fx.listing(3);
    writeBytes(fx.folder.file("out.dat"), "keep");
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
    QTest::newRow("fields not a multiple of four") << QByteArray("a,b,c,d\r\ne,f,g\r\n") << 62;
    QTest::newRow("text after the last entry") << QByteArray("a,b,c,d\r\n\"x") << 62;
  }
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

  void emptyListingGivesEmptyArchive() {
    ConverFixture fx;
    writeBytes(fx.folder.file("elenco.txt"), "\r\n");
    writeBytes(fx.folder.file("out.dat"), std::string(163 * 2, 'x'));
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QVERIFY(fx.fake.messages.empty());
    QVERIFY(std::filesystem::exists(fx.folder.file("out.dat")));
    QCOMPARE(fx.out(), std::string());
    QVERIFY(fx.state.Archivio.empty());
  }

  void outputReplacedByItsExactName() {
    ConverFixture fx;
    fx.listing(3);
    writeBytes(fx.folder.file("Rubrica.dat"), "first archive");
    writeBytes(fx.folder.file("R*.dat"), std::string(163 * 9, 'x'));
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("R*.dat"));
    fx.go();
    QCOMPARE(fx.out("R*.dat"), convertedBytes(3));
    QCOMPARE(fx.out("Rubrica.dat"), std::string("first archive"));
  }

  void outputOverTheListing() {
    ConverFixture fx;
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("elenco.txt"));
    fx.go();
    QCOMPARE(fx.out("elenco.txt"), convertedBytes(3));
  }

  void noProgressBar() {
    ConverFixture fx;
    fx.fake.refused.insert("msctls_progress32");
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].text, QStringLiteral("Uh oh..."));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::None);
    QCOMPARE(fx.fake.messages[0].caption, QString());  // the program's title
    QCOMPARE(fx.bars, 0);
    QVERIFY(!fx.frm->InCorso);
    QCOMPARE(fx.frm->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fx.out(), std::string());  // never a record of zero bytes
  }

  void failedWrite() {
    ConverFixture fx;
    FailingFileSystem failing;
    failing.failReplace = makeError(61);
    fx.fake.fileSystem = &failing;
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Sub SalvaRubrica"));
    QCOMPARE(fx.fake.messages[0].text, fx.errorText(61));
    QCOMPARE(fx.fake.messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(fx.state.Archivio.size(), std::size_t(3));
  }

  // Released over "Cognome e nome:" with exactly Ctrl and Alt, any button.
  void gesture_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Ctrl+Alt") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                              << true;
    QTest::newRow("Ctrl+Alt, right button")
        << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+Alt+Shift")
        << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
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
    fx.fake.modalScripts.push_back([&](QDialog& d) {
      auto* c = qobject_cast<ConverFrm*>(&d);
      emptyBoxes = c && c->FileInTxt->text().isEmpty() && c->CapTxt->text().isEmpty();
    });
    auto* label = fx.frm->findChild<QWidget*>(QStringLiteral("RubricaLbl_0"));
    QVERIFY(label);
    QTest::mouseRelease(label, button, modifiers);
    QCOMPARE(opened(fx.fake), opens);
    QCOMPARE(emptyBoxes, opens);
  }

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
