// The scroll bar that copies the looks it has drawn: on screen it is, pixel
// for pixel, the bar the desktop's style draws, at rest, scrolled, under the
// mouse, pressed, disabled and right to left, whether drawn or copied; a look
// that lets what lies beneath show through is never copied.
#include <QApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "forms/CachedScrollBarStyle.h"

namespace {

enum class Look { Rest, Middle, End, Horizontal, Disabled, RightToLeft, MouseOnHandle, HandlePressed };

// A bar as the drop-down list has it, on a coloured window.
struct Bar {
  QWidget window;
  QScrollBar* bar;
  explicit Bar(QStyle* style, Look look) : bar(new QScrollBar(&window)) {
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x80, 0xc0));
    window.setPalette(p);
    window.setAutoFillBackground(true);
    window.resize(60, 200);
    const bool across = look == Look::Horizontal;
    bar->setOrientation(across ? Qt::Horizontal : Qt::Vertical);
    bar->setGeometry(across ? QRect(0, 170, 60, 16) : QRect(40, 5, 16, 180));
    if (style) bar->setStyle(style);
    bar->setRange(0, 9989);
    bar->setPageStep(10);
    if (look == Look::Middle) bar->setValue(5000);
    if (look == Look::End) bar->setValue(9989);
    if (look == Look::Disabled) bar->setEnabled(false);
    if (look == Look::RightToLeft) window.setLayoutDirection(Qt::RightToLeft);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint handle = bar->style()
                              ->subControlRect(QStyle::CC_ScrollBar, nullptr, QStyle::SC_ScrollBarSlider, bar)
                              .center();
    if (look == Look::MouseOnHandle || look == Look::HandlePressed) QTest::mouseMove(bar, handle);
    if (look == Look::HandlePressed) QTest::mousePress(bar, Qt::LeftButton, {}, handle);
  }
  ~Bar() {
    if (bar->isSliderDown()) QTest::mouseRelease(bar, Qt::LeftButton);
  }
  // What the window shows now, as the display has it.
  QImage shown() {
    bar->repaint();
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
  }
};

// Draws the bar as a see-through veil: the window beneath shows.
class SeeThroughStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ScrollBar)
      painter->fillRect(option->rect, QColor(255, 255, 255, 100));
    else
      QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
};

}  // namespace

Q_DECLARE_METATYPE(Look)

class TestScrollBarCache : public QObject {
  Q_OBJECT

 private slots:
  void likeTheStylesOwnBar_data() {
    QTest::addColumn<Look>("look");
    QTest::newRow("at rest") << Look::Rest;
    QTest::newRow("scrolled halfway") << Look::Middle;
    QTest::newRow("at the end") << Look::End;
    QTest::newRow("horizontal") << Look::Horizontal;
    QTest::newRow("disabled") << Look::Disabled;
    QTest::newRow("right to left") << Look::RightToLeft;
    QTest::newRow("mouse on the handle") << Look::MouseOnHandle;
    QTest::newRow("handle pressed") << Look::HandlePressed;
  }
  void likeTheStylesOwnBar() {
    QFETCH(Look, look);
    Bar plain(nullptr, look);
    const QImage expected = plain.shown();
    auto* style = new CachedScrollBarStyle;
    Bar cached(style, look);
    QCOMPARE(cached.bar->style(), style);
    const QImage drawn = cached.shown();
    QCOMPARE(drawn, expected);
    // Kept once the events are idle, then copied.
    QTRY_VERIFY(style->kept() >= 1);
    const int kept = style->kept();
    const QImage copied = cached.shown();
    QCOMPARE(copied, expected);
    QCOMPARE(style->kept(), kept);
    cached.bar->setStyle(nullptr);
    delete style;
  }

  void aNewLookIsDrawnNotCopied() {
    QImage atRest, atEnd;
    {
      Bar plain(nullptr, Look::Rest);
      atRest = plain.shown();
      plain.bar->setValue(9989);
      atEnd = plain.shown();
    }
    auto* style = new CachedScrollBarStyle;
    Bar cached(style, Look::Rest);
    QCOMPARE(cached.shown(), atRest);
    QTRY_COMPARE(style->kept(), 1);
    cached.bar->setValue(9989);
    QCOMPARE(cached.shown(), atEnd);
    QTRY_COMPARE(style->kept(), 2);
    cached.bar->setValue(0);
    QCOMPARE(cached.shown(), atRest);
    QCOMPARE(style->kept(), 2);
    cached.bar->setStyle(nullptr);
    delete style;
  }

  void aLookThatShowsWhatLiesBeneathIsNeverKept() {
    auto* style = new CachedScrollBarStyle(new SeeThroughStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    auto* direct = new SeeThroughStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Bar cached(style, Look::Rest);
    Bar plain(direct, Look::Rest);
    QCOMPARE(cached.shown(), plain.shown());
    QTest::qWait(50);
    QCOMPARE(style->kept(), 0);
    // The window beneath changes colour: the bar shows it, as drawn directly.
    for (Bar* b : {&cached, &plain}) {
      QPalette p = b->window.palette();
      p.setColor(QPalette::Window, Qt::darkRed);
      b->window.setPalette(p);
    }
    QCOMPARE(cached.shown(), plain.shown());
    QCOMPARE(style->kept(), 0);
    cached.bar->setStyle(nullptr);
    plain.bar->setStyle(nullptr);
    delete style;
    delete direct;
  }
};

QTEST_MAIN(TestScrollBarCache)
#include "test_scrollbarcache.moc"
