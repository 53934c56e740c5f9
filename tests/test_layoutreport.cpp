// The layout report: which captions it finds cut, the places it gives, and
// the files it writes when the environment asks for them.
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/FormHelpers.h"
#include "forms/LayoutReport.h"
#include "forms/PersFrm.h"
#include "model/ProgramState.h"

namespace {

QWidget* makeControl(const QString& kind, const QString& caption, QWidget* parent) {
  if (kind == QLatin1String("label")) return new QLabel(caption, parent);
  if (kind == QLatin1String("radio")) return new QRadioButton(caption, parent);
  if (kind == QLatin1String("check")) return new QCheckBox(caption, parent);
  if (kind == QLatin1String("button")) return new QPushButton(caption, parent);
  return new QGroupBox(caption, parent);
}

// The report's line for the control named NAME.
QStringList lineOf(const QStringList& report, const QString& name) {
  for (const QString& line : report) {
    const QStringList cols = line.split(QLatin1Char('\t'));
    if (cols.size() == 5 && cols[1] == name) return cols;
  }
  return {};
}

}  // namespace

class TestLayoutReport : public QObject {
  Q_OBJECT

 private slots:
  void captionFitsOrIsCut_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    const QString kinds[] = {QStringLiteral("label"), QStringLiteral("radio"), QStringLiteral("check"),
                             QStringLiteral("button"), QStringLiteral("group")};
    for (const QString& kind : kinds) {
      QTest::newRow(qPrintable(kind + QStringLiteral(" with room"))) << kind << 300 << QStringLiteral("ok");
      QTest::newRow(qPrintable(kind + QStringLiteral(" too narrow"))) << kind << 40 << QStringLiteral("cut");
    }
  }
  // "Abilita l'uso del Modem" in a control of the given width, 40 pixels high.
  void captionFitsOrIsCut() {
    QFETCH(QString, kind);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QDialog window;
    window.setFont(programFont());
    QWidget* control = makeControl(kind, QStringLiteral("Abilita l'&uso del Modem"), &window);
    control->setObjectName(QStringLiteral("Prova"));
    control->setGeometry(10, 20, width, 40);
    window.resize(400, 100);
    const QStringList line = lineOf(layoutReport(&window), QStringLiteral("Prova"));
    QCOMPARE(line.value(2), QStringLiteral("10,20,%1,40").arg(width));
    QCOMPARE(line.value(4), expected);
  }

  // A caption one line high in a control shorter than its text is cut too.
  void captionTallerThanItsControlIsCut() {
    QDialog window;
    window.setFont(programFont());
    auto* l = new QLabel(QStringLiteral("Porta:"), &window);
    l->setObjectName(QStringLiteral("Basso"));
    l->setGeometry(0, 0, 100, l->fontMetrics().height() - 4);
    QCOMPARE(lineOf(layoutReport(&window), QStringLiteral("Basso")).value(4), QStringLiteral("cut"));
  }

  // Hidden controls and those without a caption are left out; those without
  // a name are numbered in the order they were made.
  void listsVisibleCaptionsOnly() {
    QDialog window;
    new QLabel(QString(), &window);
    (new QLabel(QStringLiteral("nascosta"), &window))->hide();
    new QLabel(QStringLiteral("prima"), &window);
    new QPushButton(QStringLiteral("seconda"), &window);
    const QStringList report = layoutReport(&window);
    QCOMPARE(report.size(), 3);
    QCOMPARE(lineOf(report, QStringLiteral("#1")).value(0), QStringLiteral("QLabel"));
    QCOMPARE(lineOf(report, QStringLiteral("#2")).value(0), QStringLiteral("QPushButton"));
  }

  void firstLineGivesClientAreaAndMenuBar() {
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Rubrica Clienti e Fornitori"));
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QWidget);
    window.resize(433, 292);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.menuBar()->height() > 0);
    QCOMPARE(layoutReport(&window).value(0),
             QStringLiteral("window\tRubricaClientieFornitori\t433,292\tmenu %1").arg(window.menuBar()->height()));
  }

  // The settings dialog in this system's font: every caption whole.
  void settingsDialogCaptionsWhole() {
    TestFolder folder;
    ProgramState state;
    folder.fillState(state);
    FakePlatform fake;
    fake.folder = folder.path;
    PersFrm dlg(state, fake);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList report = layoutReport(&dlg);
    QVERIFY(report.size() > 10);
    for (const QString& line : report.mid(1)) QVERIFY2(line.endsWith(QLatin1String("\tok")), qPrintable(line));
  }

  // With RUBRICA_LAYOUT_REPORT set, a window shown writes its report into
  // that folder, named after its title's letters and digits.
  void shownWindowWritesItsReport() {
    QTemporaryDir dir;
    qputenv("RUBRICA_LAYOUT_REPORT", QFile::encodeName(dir.path() + QStringLiteral("/rapporti")));
    installLayoutReport();
    qunsetenv("RUBRICA_LAYOUT_REPORT");
    QDialog window;
    window.setWindowTitle(QStringLiteral("Città: prova n° 2"));
    (new QLabel(QStringLiteral("Telefax/Cellulare:"), &window))->setObjectName(QStringLiteral("FaxLbl"));
    window.resize(200, 80);
    window.show();
    QFile f(dir.path() + QStringLiteral("/rapporti/Cittprovan2.txt"));
    QTRY_VERIFY(f.exists());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, layoutReport(&window));
  }
};

QTEST_MAIN(TestLayoutReport)
#include "test_layoutreport.moc"
