// The small helpers every window uses.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/CampoTesto.h"
#include "forms/DeferredIconStyle.h"
#include "forms/FormHelpers.h"
#include "model/Ansi.h"
#include "model/SafeTarget.h"

class TestHelpers : public QObject {
  Q_OBJECT
 private slots:
  void digitFilter_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("passes");
    for (int c : {48, 53, 57, 8, 46}) QTest::newRow(qPrintable(QString::number(c))) << c << true;
    for (int c : {45, 47, 32, 65, 97, 13, 22, 0xE8}) QTest::newRow(qPrintable(QString::number(c))) << c << false;
  }
  void digitFilter() {
    QFETCH(int, code);
    QFETCH(bool, passes);
    FakePlatform fake;
    auto k = static_cast<std::int16_t>(code);
    FiltroNumerico(k, fake);
    QCOMPARE(int(k), passes ? code : 0);
    QCOMPARE(fake.beeps, passes ? 0 : 1);
  }

  void upperCaseFilter_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::newRow("a") << int('a') << int('A');
    QTest::newRow("è") << 0xE8 << 0xC8;
    QTest::newRow("ÿ") << 0xFF << 0x9F;
    QTest::newRow("š") << 0x9A << 0x8A;
    QTest::newRow("1") << int('1') << int('1');
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("Ctrl+V") << 22 << 22;
    QTest::newRow("÷ has no upper case") << 0xF7 << 0xF7;
    QTest::newRow("ß has no upper case in 1252") << 0xDF << 0xDF;
  }
  void upperCaseFilter() {
    QFETCH(int, code);
    auto k = static_cast<std::int16_t>(code);
    FiltroMaiuscole(k);
    QTEST(int(k), "result");
  }

  void codecRoundTrip() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    QCOMPARE(*ansi::encode(ansi::decode(all)), all);
    QCOMPARE(toAnsi(fromAnsi(all)), all);
    QVERIFY(!ansi::encode("\xC4\x81"));  // ā
    QCOMPARE(fromAnsi("\x80"), QString::fromUtf8("€"));
  }

  void selectOnFocus() {
    FakePlatform fake;
    QWidget w;
    auto* a = new CampoTesto(fake, &w);
    auto* b = new CampoTesto(fake, &w);
    a->setText(QStringLiteral("ROSSI"));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    b->setFocus();
    a->setFocus();
    QCOMPARE(a->selectionStart(), 0);
    QCOMPARE(a->selectedText(), QStringLiteral("ROSSI"));
    a->setFocus();
    b->setFocus();
    QCOMPARE(b->selectedText(), QString());
    QCOMPARE(b->cursorPosition(), 0);
  }

  void fileExists() {
    TestFolder f;
    FakePlatform fake;
    writeBytes(f.file("a.dat"), "x");
    QVERIFY(EsisteFile(fake, f.file("a.dat")));
    QVERIFY(EsisteFile(fake, f.path.substr(0, f.path.size() - 1)));  // the folder, without its final separator
    QVERIFY(!EsisteFile(fake, f.file("manca/a.dat")));
    QVERIFY(!EsisteFile(fake, f.file("*.dat")));  // taken literally, never as a pattern
    QVERIFY(!EsisteFile(fake, f.file("?.dat")));
    QVERIFY(!EsisteFile(fake, ""));
  }

  void centring() {
    QWidget w;
    w.resize(464, 253);  // 6960 x 3795 twips
    CentraForm(&w);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.pos(), QPoint((s.width() - 464) / 2, (s.height() - 253) / 2));
  }

  void twips() {
    QCOMPARE(px(6495), 433);
    QCOMPARE(px(550), 37);
    QCOMPARE(px(15), 1);
  }

  void safeTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened");  // empty: not opened
    QTest::newRow("mailto keeps its blanks") << "mailto: a@b.it "
                                             << "mailto: a@b.it ";
    QTest::newRow("mailto attaching a file") << "mailto:a@b.it?attach=/etc/passwd"
                                             << "";
    QTest::newRow("attach in the address opens") << "mailto:info@attachsrl.it"
                                                 << "mailto:info@attachsrl.it";
    QTest::newRow("attach as a value opens") << "mailto:a@b.it?subject=attach&body=attachment"
                                             << "mailto:a@b.it?subject=attach&body=attachment";
    QTest::newRow("percent-encoded attach") << "mailto:a@b.it?%61ttach=/etc/passwd"
                                            << "";
    QTest::newRow("attachment in any case, second") << "mailto:a@b.it?subject=x&AtTaChMeNt=/etc/passwd"
                                                    << "";
    QTest::newRow("encoded twice") << "mailto:a@b.it?%2561ttach=/etc/passwd"
                                   << "";
    QTest::newRow("encoded separator") << "mailto:a@b.it?subject=x%26attach=/etc/passwd"
                                       << "";
    QTest::newRow("encoded question mark") << "mailto:a@b.it%3Fattach=/etc/passwd"
                                           << "";
    QTest::newRow("attach with no value") << "mailto:a@b.it?attach"
                                          << "";
    QTest::newRow("attach with blanks") << "MAILTO:a@b.it?%20attach%20=/etc/passwd"
                                        << "";
    QTest::newRow("leading blanks, mail") << "  mailto:a@b.it"
                                          << "mailto:a@b.it";
    QTest::newRow("leading blanks, web") << "  https://example.it"
                                         << "https://example.it";
    QTest::newRow("leading blanks, no scheme") << "  www.example.it"
                                               << "http://www.example.it";
    QTest::newRow("no scheme") << "www.example.it"
                               << "http://www.example.it";
    QTest::newRow("host and port") << "www.example.it:8080/x"
                                   << "http://www.example.it:8080/x";
    QTest::newRow("https") << "https://example.it"
                           << "https://example.it";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("local path") << "/usr/bin/xterm"
                                << "";
    QTest::newRow("drive path") << "C:\\WINDOWS\\notepad.exe"
                                << "";
    QTest::newRow("other scheme") << "javascript:alert(1)"
                                  << "";
    QTest::newRow("relative") << "../x"
                              << "";
    QTest::newRow("blank") << "   "
                           << "";
  }
  void safeTargets() {
    QFETCH(QString, target);
    const auto t = safeTarget(target.toStdString());
    QTEST(t ? QString::fromStdString(*t) : QString(), "opened");
  }

  void iconsAsTheSvgDrawsThem_data() {
    QTest::addColumn<int>("number");
    for (int n : {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23}) QTest::addRow("%02d", n) << n;
  }
  void iconsAsTheSvgDrawsThem() {
    // The pictures rasterised at build time and those drawn on first use
    // match the SVG icon itself, pixel for pixel, in every mode.
    QFETCH(int, number);
    const QStringList found = QDir(QStringLiteral(":/resources"))
                                  .entryList({QStringLiteral("%1-*.svg").arg(number, 2, 10, QLatin1Char('0'))});
    QCOMPARE(found.size(), 1);
    const QIcon svg(QStringLiteral(":/resources/") + found.first());
    const QIcon icon = resourceIcon(number);
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().isEmpty());  // as the SVG engine: the window icon is sent at the usual sizes
    for (int side : {16, 24, 32, 48, 64, 128, 256})
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        const QImage expected = svg.pixmap(QSize(side, side), mode).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(icon.pixmap(QSize(side, side), mode).toImage(), expected);
        QCOMPARE(icon.actualSize(QSize(side, side), mode), svg.actualSize(QSize(side, side), mode));
      }
    // A size rasterised at build time is really there.
    QVERIFY(QFile::exists(QStringLiteral(":/icons/%1-32.argb").arg(number, 2, 10, QLatin1Char('0'))));
  }

  void menuBarArrowReadWhenDrawn() {
    // The application's style: a new menu bar asks for its overflow arrow,
    // which is read from the style only when its pixels are wanted, and then
    // is the style's own picture; every other picture comes straight from it.
    class Counting : public QProxyStyle {
     public:
      Counting() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
      QIcon standardIcon(StandardPixmap which, const QStyleOption* o, const QWidget* w) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) ++asked;
        return QProxyStyle::standardIcon(which, o, w);
      }
      mutable int asked = 0;
    };
    auto* counting = new Counting;
    QApplication::setStyle(new DeferredIconStyle(counting));
    {
      QMenuBar bar;
      bar.addMenu(QStringLiteral("&File"));
      QCOMPARE(counting->asked, 0);
      const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
      QVERIFY(!arrow.isNull());
      QCOMPARE(counting->asked, 0);
      std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
      const QIcon own = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
      for (int side : {8, 16, 32})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
          QCOMPARE(arrow.pixmap(QSize(side, side), mode).toImage(), own.pixmap(QSize(side, side), mode).toImage());
      QCOMPARE(arrow.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16)));
      QCOMPARE(counting->asked, 1);
      const QIcon close = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
      QCOMPARE(close.pixmap(QSize(16, 16)).toImage(),
               fusion->standardIcon(QStyle::SP_DialogCloseButton).pixmap(QSize(16, 16)).toImage());
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }
};

QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
