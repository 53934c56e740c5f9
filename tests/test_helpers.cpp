// The small helpers every window uses.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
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

#ifdef RUBRICA_NO_SVG
#include <QApplication>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

#include "forms/ResourceIcons.h"

namespace {

// The SVG as the build host drew it at this size (tests/CMakeLists.txt).
QImage hostDrawing(int number, int side) {
  // The number is padded to two digits to fit the resource names: number 1 at side 32 is read from
  // :/reference/01-32.argb.
  const QResource r(QStringLiteral(":/reference/%1-%2.argb").arg(number, 2, 10, QLatin1Char('0')).arg(side));
  const QByteArray bytes = r.uncompressedData();
  // The bytes are bare pixels with no header, four to a pixel, so side 32 needs exactly 4096. A
  // resource that is absent gives no bytes and ends here too, as a null image.
  if (bytes.size() != qsizetype(side) * side * 4) return QImage();
  // This QImage constructor only refers to the buffer it is given. Without copy() the picture
  // would point into bytes, which is destroyed on return.
  return QImage(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

// How far apart two pictures of one size are: the mean difference of their
// channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
  // Both pictures are brought to one format, so that the channels compared have the same meaning.
  // They must also be of one size, since the loops take their limits from the first alone.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  qint64 sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col)
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
  }
  // The divisor counts four channels for each pixel. Opaque black against opaque white differs by
  // 255 in three channels and 0 in alpha, which gives 765 / 4 = 191.25.
  return double(sum) / (4.0 * x.width() * x.height());
}

// Without Qt Svg the program ships the pictures drawn by the build host: at
// the sizes drawn at build time and in the PNG copies they are the host's
// drawing exactly; at other sizes, scaled from the copies, close to it; the
// other modes are the style's, as for any icon.
void iconsAsTheHostDrawsThem(int number) {
  const QString nn = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
  const QStringList found =
      QDir(QStringLiteral(":/resources")).entryList({nn + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
  // A failed check returns from this function, so the loop below does not index a list that is too
  // short.
  QCOMPARE(found.size(), qsizetype(2));  // NAME.png and NAME@2x.png
  for (int i = 0; i < 2; ++i) {
    QImage copy(QStringLiteral(":/resources/") + found[i]);
    copy.setDevicePixelRatio(1);  // "@2x" reads as a picture for a double-density screen: only its pixels count here
    QCOMPARE(copy.convertToFormat(QImage::Format_ARGB32),
             hostDrawing(number, 32 << i).convertToFormat(QImage::Format_ARGB32));
  }
  const QIcon icon = resourceIcon(number);
  QVERIFY(!icon.isNull());
  QVERIFY(icon.availableSizes().isEmpty());
  QStyleOption opt(0);
  // The style takes colours from this palette when it makes the disabled and selected pictures. It
  // has to be the palette the icon is drawn with, or the comparison below would fail.
  opt.palette = QGuiApplication::palette();
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    const QSize size(side, side);
    const QImage reference = hostDrawing(number, side);
    QVERIFY(!reference.isNull());
    const QImage normal = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(normal.size(), size);
    QCOMPARE(icon.pixmap(size).devicePixelRatio(), 1.0);  // drawn at its size, whichever copy it came from
    QCOMPARE(icon.actualSize(size), size);
    // The file's presence decides how strict the check is: a size drawn at build time must match
    // in every pixel, a scaled one only within the mean difference.
    if (QFile::exists(rasterisedPath(number, side)))
      QCOMPARE(normal, reference);
    else  // scaled: within 16 of 255 on average (another picture is 50 or more away)
      QVERIFY2(meanDifference(normal, reference) < 16.0,
               qPrintable(QStringLiteral("%1 at %2: %3").arg(number).arg(side).arg(meanDifference(normal, reference))));
    for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
      // The expected picture is made from the icon's own normal one, not from the reference. The
      // modes can so be compared exactly even at sizes that were scaled.
      const QPixmap expected = QApplication::style()->generatedIconPixmap(mode, QPixmap::fromImage(normal), &opt);
      QCOMPARE(icon.pixmap(size, mode).toImage(), expected.toImage());
      QCOMPARE(icon.actualSize(size, mode), size);
    }
  }
}

}  // namespace
#endif

class TestHelpers : public QObject {
  Q_OBJECT
 private slots:
  // Digits (48 to 57), backspace (8) and the full stop (46) pass. The refused codes include the
  // neighbours of the full stop, 45 and 47, as well as Enter (13) and Ctrl+V (22).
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
    // The filter changes the key code in place: a refused key becomes 0 and gives one beep, an
    // accepted one stays as it is and gives none.
    FiltroNumerico(k, fake);
    QCOMPARE(int(k), passes ? code : 0);
    QCOMPARE(fake.beeps, passes ? 0 : 1);
  }

  void upperCaseFilter_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::newRow("a") << int('a') << int('A');
    // In this part of 1252 the capital is 0x20 below the small letter: 0xE8 - 0x20 = 0xC8. The
    // next two rows are exceptions to that distance.
    QTest::newRow("è") << 0xE8 << 0xC8;
    // Subtracting 0x20 would give 0xDF, which is ß; the capital Ÿ is at 0x9F.
    QTest::newRow("ÿ") << 0xFF << 0x9F;
    QTest::newRow("š") << 0x9A << 0x8A;
    QTest::newRow("1") << int('1') << int('1');
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("Ctrl+V") << 22 << 22;
    // Here 0x20 less would give 0xD7, the multiplication sign, so the code must be left alone.
    QTest::newRow("÷ has no upper case") << 0xF7 << 0xF7;
    QTest::newRow("ß has no upper case in 1252") << 0xDF << 0xDF;
  }
  void upperCaseFilter() {
    QFETCH(int, code);
    auto k = static_cast<std::int16_t>(code);
    FiltroMaiuscole(k);
    QTEST(int(k), "result");
  }

  // Every byte value must survive the way to Unicode and back, including 0 and the few codes to
  // which 1252 assigns no character. Otherwise text that is merely read and written again would
  // change.
  void codecRoundTrip() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    QCOMPARE(*ansi::encode(ansi::decode(all)), all);
    QCOMPARE(toAnsi(fromAnsi(all)), all);
    // A character that 1252 does not have makes encode() return no value, not a replacement
    // character.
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
    // Focus events reach the fields only in an active window, so the test waits for the window
    // before it moves the focus.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The focus goes to b first, so that giving it to a is a real change and sends the event that
    // selects the text.
    b->setFocus();
    a->setFocus();
    QCOMPARE(a->selectionStart(), 0);
    QCOMPARE(a->selectedText(), QStringLiteral("ROSSI"));
    a->setFocus();
    b->setFocus();
    // An empty field has nothing to select, and receiving the focus must leave its cursor at 0.
    QCOMPARE(b->selectedText(), QString());
    QCOMPARE(b->cursorPosition(), 0);
  }

  void fileExists() {
    TestFolder f;
    FakePlatform fake;
    // This file makes the pattern checks below meaningful: "*.dat" and "?.dat" would both find
    // a.dat or its like if they were expanded as patterns.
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
    // The reference is the whole primary screen, not the area left free by panels. On a screen of
    // 1920 x 1080 the window would go to (728, 413), the halves being cut to whole pixels.
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.pos(), QPoint((s.width() - 464) / 2, (s.height() - 253) / 2));
  }

  // Fifteen twips make a pixel, and the result is rounded, not cut: 550 / 15 is 36.67 and gives
  // 37.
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
    // Only a parameter's name counts. Here "attach" belongs to the host, and in the next row it is
    // a value.
    QTest::newRow("attach in the address opens") << "mailto:info@attachsrl.it"
                                                 << "mailto:info@attachsrl.it";
    QTest::newRow("attach as a value opens") << "mailto:a@b.it?subject=attach&body=attachment"
                                             << "mailto:a@b.it?subject=attach&body=attachment";
    QTest::newRow("percent-encoded attach") << "mailto:a@b.it?%61ttach=/etc/passwd"
                                            << "";
    QTest::newRow("attachment in any case, second") << "mailto:a@b.it?subject=x&AtTaChMeNt=/etc/passwd"
                                                    << "";
    // One decoding turns %2561 into %61 and a second turns that into "a", so decoding just once
    // would miss the parameter.
    QTest::newRow("encoded twice") << "mailto:a@b.it?%2561ttach=/etc/passwd"
                                   << "";
    // %26 is an encoded "&". Once decoded, what looked like the end of the subject becomes a
    // parameter of its own.
    QTest::newRow("encoded separator") << "mailto:a@b.it?subject=x%26attach=/etc/passwd"
                                       << "";
    QTest::newRow("encoded question mark") << "mailto:a@b.it%3Fattach=/etc/passwd"
                                           << "";
    QTest::newRow("attach with no value") << "mailto:a@b.it?attach"
                                          << "";
    // The scheme is recognised in capitals, and the encoded blanks around the name are set aside
    // before it is compared.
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
    // The colon here comes before a port, and the text before it must not be taken for a scheme.
    QTest::newRow("host and port") << "www.example.it:8080/x"
                                   << "http://www.example.it:8080/x";
    QTest::newRow("https") << "https://example.it"
                           << "https://example.it";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("local path") << "/usr/bin/xterm"
                                << "";
    // The drive letter and its colon have the form of a scheme, but they are not one of those let
    // through.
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
    // No target is turned into an empty text, which is how the rows write "not opened".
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
#ifdef RUBRICA_NO_SVG
    iconsAsTheHostDrawsThem(number);
#else
    const QStringList found = QDir(QStringLiteral(":/resources"))
                                  .entryList({QStringLiteral("%1-*.svg").arg(number, 2, 10, QLatin1Char('0'))});
    // The pattern must find exactly one drawing for the number, since the first one found is taken
    // as the reference.
    QCOMPARE(found.size(), 1);
    const QIcon svg(QStringLiteral(":/resources/") + found.first());
    const QIcon icon = resourceIcon(number);
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().isEmpty());  // as the SVG engine: the window icon is sent at the usual sizes
    for (int side : {16, 24, 32, 48, 64, 128, 256})
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        const QImage expected = svg.pixmap(QSize(side, side), mode).toImage();
        // Without this check two empty pictures would compare as equal, and the test would pass
        // with nothing drawn.
        QVERIFY(!expected.isNull());
        QCOMPARE(icon.pixmap(QSize(side, side), mode).toImage(), expected);
        QCOMPARE(icon.actualSize(QSize(side, side), mode), svg.actualSize(QSize(side, side), mode));
      }
#endif
    // A size rasterised at build time is really there.
    QVERIFY(QFile::exists(QStringLiteral(":/icons/%1-32.argb").arg(number, 2, 10, QLatin1Char('0'))));
  }

  void menuBarArrowReadWhenDrawn() {
    // The application's style: a new menu bar asks for its overflow arrow,
    // which is read from the style only when its pixels are wanted, and then
    // is the style's own picture; every other picture comes straight from it.
    class Counting : public QProxyStyle {
     public:
      // QProxyStyle takes ownership of the style given to it, so the Fusion style made here needs
      // no other owner.
      Counting() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
      QIcon standardIcon(StandardPixmap which, const QStyleOption* o, const QWidget* w) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) ++asked;
        return QProxyStyle::standardIcon(which, o, w);
      }
      // standardIcon() is const, so the counter has to be mutable to be raised in it.
      mutable int asked = 0;
    };
    auto* counting = new Counting;
    // setStyle() takes over the style object and deletes it when another replaces it. That is why
    // counting is read only before the last line of this test.
    QApplication::setStyle(new DeferredIconStyle(counting));
    {
      // The inner block destroys the menu bar and the icons before the style they came from is
      // replaced.
      QMenuBar bar;
      bar.addMenu(QStringLiteral("&File"));
      QCOMPARE(counting->asked, 0);
      const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
      QVERIFY(!arrow.isNull());
      // Holding the icon and asking whether it is null must not read it from the style; the count
      // is still 0.
      QCOMPARE(counting->asked, 0);
      // A separate Fusion style supplies the reference pictures, so fetching them does not raise
      // the counter being tested.
      std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
      const QIcon own = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
      for (int side : {8, 16, 32})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
          QCOMPARE(arrow.pixmap(QSize(side, side), mode).toImage(), own.pixmap(QSize(side, side), mode).toImage());
      QCOMPARE(arrow.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16)));
      // Six pictures and one size have been asked for by now, and the style was still read just
      // once: the icon is kept after its first use.
      QCOMPARE(counting->asked, 1);
      const QIcon close = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
      QCOMPARE(close.pixmap(QSize(16, 16)).toImage(),
               fusion->standardIcon(QStyle::SP_DialogCloseButton).pixmap(QSize(16, 16)).toImage());
    }
    // Puts a plain Fusion style back, so that later tests do not run under the counting one.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }

  // The fonts name only the first of their families the system has: the face,
  // its size and every advance are those of the whole list as Qt resolves it.
  void fontsAsTheirWholeFamilyList_data() {
    // The order matters: the first family the system has is the one expected, and the later names
    // are fallbacks.
    const QStringList sans = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")};
    const QStringList mono = {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                              QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("dialog") << programFont() << sans;
    QTest::newRow("italic") << fontSans(8.25, false, true) << sans;
    QTest::newRow("bold title") << fontSans(13.5, true) << sans;
    QTest::newRow("fields") << fontCourier(9.75) << mono;
    QTest::newRow("lists") << fontCourier(8.25) << mono;
  }
  void fontsAsTheirWholeFamilyList() {
    QFETCH(QFont, font);
    QFETCH(QStringList, families);
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the whole list");
#endif
    QFont whole = font;
    whole.setFamilies(families);
    // The font under test must carry a single family; otherwise the comparison below would set one
    // whole list against another.
    QCOMPARE(font.families().size(), 1);
    // QFontInfo describes the face actually chosen by the system, whereas QFont only holds what
    // was requested.
    const QFontInfo got(font), want(whole);
    QCOMPARE(got.family(), want.family());
    QCOMPARE(got.styleName(), want.styleName());
    QCOMPARE(got.pixelSize(), want.pixelSize());
    QCOMPARE(got.italic(), want.italic());
    QCOMPARE(got.bold(), want.bold());
    // Accented letters, the euro sign, digits and punctuation are included so that the width
    // depends on more than plain letters.
    const QString text = QString::fromUtf8("Cognome e nome: ÀÈÌÒÙ àèéìòù € 0832/123456 WWW.ESEMPIO.IT");
    QCOMPARE(QFontMetricsF(font).horizontalAdvance(text), QFontMetricsF(whole).horizontalAdvance(text));
    QCOMPARE(QFontMetricsF(font).height(), QFontMetricsF(whole).height());
  }
};

QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
