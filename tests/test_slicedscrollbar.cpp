// The scroll bar drawn in bands: on screen it is, pixel for pixel, the bar the
// desktop's style draws in one go, whatever its height, place, state and the
// pixels beneath; and a tall bar is drawn band by band.
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include "forms/SlicedScrollBarStyle.h"

namespace {

enum class Look { Rest, Middle, End, FewLines, Disabled, RightToLeft, MouseOnHandle, HandlePressed, Horizontal };

// The desktop's style, counting the scroll bars it is asked to draw and, when
// `veil`, drawing them as a see-through veil over a third of their width.
class CountingStyle : public QProxyStyle {
 public:
  explicit CountingStyle(bool veil = false)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), veil_(veil) {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ScrollBar) ++drawn;
    if (control == CC_ScrollBar && veil_) {
      const QRect r = option->rect;
      painter->fillRect(QRect(r.left(), r.top(), r.width() / 3, r.height()), QColor(255, 255, 255, 100));
      painter->drawLine(r.topLeft(), r.bottomRight());
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
  mutable int drawn = 0;

 private:
  bool veil_;
};

// A bar `height` pixels tall, at an odd place on a coloured window.
struct Bar {
  QWidget window;
  QScrollBar* bar;
  Bar(QStyle* style, Look look, int height) : bar(new QScrollBar(&window)) {
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x80, 0xc0));
    window.setPalette(p);
    window.setAutoFillBackground(true);
    window.resize(80, height + 20);
    const bool across = look == Look::Horizontal;
    bar->setOrientation(across ? Qt::Horizontal : Qt::Vertical);
    bar->setGeometry(across ? QRect(3, 7, 70, 16) : QRect(37, 7, 16, height));
    if (style) bar->setStyle(style);
    bar->setRange(0, look == Look::FewLines ? 12 : 32757);
    bar->setPageStep(10);
    if (look == Look::Middle) bar->setValue(16000);
    if (look == Look::End) bar->setValue(bar->maximum());
    if (look == Look::Disabled) bar->setEnabled(false);
    if (look == Look::RightToLeft) window.setLayoutDirection(Qt::RightToLeft);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint handle =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, nullptr, QStyle::SC_ScrollBarSlider, bar).center();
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

}  // namespace

Q_DECLARE_METATYPE(Look)

class TestSlicedScrollBar : public QObject {
  Q_OBJECT

 private slots:
  void likeTheStylesOwnBar_data() {
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("height");
    QTest::newRow("at rest, as tall as the list window's") << Look::Rest << 196;
    QTest::newRow("at rest, one band") << Look::Rest << SlicedScrollBarStyle::BandRows;
    QTest::newRow("at rest, one band and a row") << Look::Rest << SlicedScrollBarStyle::BandRows + 1;
    QTest::newRow("at rest, tall") << Look::Rest << 611;
    QTest::newRow("scrolled halfway") << Look::Middle << 196;
    QTest::newRow("at the end") << Look::End << 197;
    QTest::newRow("few lines, a long handle") << Look::FewLines << 250;
    QTest::newRow("disabled") << Look::Disabled << 196;
    QTest::newRow("right to left") << Look::RightToLeft << 196;
    QTest::newRow("mouse on the handle") << Look::MouseOnHandle << 196;
    QTest::newRow("handle pressed") << Look::HandlePressed << 196;
    QTest::newRow("horizontal") << Look::Horizontal << 196;
  }
  void likeTheStylesOwnBar() {
    QFETCH(Look, look);
    QFETCH(int, height);
    Bar plain(nullptr, look, height);
    const QImage expected = plain.shown();
    auto* style = new SlicedScrollBarStyle;
    Bar sliced(style, look, height);
    QCOMPARE(sliced.shown(), expected);
    QCOMPARE(sliced.bar->grab().toImage(), plain.bar->grab().toImage());
    sliced.bar->setStyle(nullptr);
    delete style;
  }

  // What lies beneath shows through the bar as it does when drawn in one go.
  void whatLiesBeneathShows() {
    auto* direct = new CountingStyle(true);
    auto* sliced = new SlicedScrollBarStyle(new CountingStyle(true));
    Bar a(direct, Look::Rest, 196), b(sliced, Look::Rest, 196);
    QCOMPARE(b.shown(), a.shown());
    a.bar->setStyle(nullptr);
    b.bar->setStyle(nullptr);
    delete direct;
    delete sliced;
  }

  // A tall bar is drawn one band at a time; a short one, or one on a
  // painter with a clip of its own, in one go.
  void drawnInBands() {
    auto* counting = new CountingStyle;
    auto* style = new SlicedScrollBarStyle(counting);
    Bar tall(style, Look::Rest, 196);
    tall.shown();
    counting->drawn = 0;
    tall.bar->repaint();
    QCOMPARE(counting->drawn, (196 + SlicedScrollBarStyle::BandRows - 1) / SlicedScrollBarStyle::BandRows);

    QImage image(40, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionSlider option;
    option.initFrom(tall.bar);
    option.rect = QRect(0, 0, 16, 200);
    counting->drawn = 0;
    {
      QPainter p(&image);
      p.setClipRect(QRect(0, 0, 40, 100));
      style->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, tall.bar);
    }
    QCOMPARE(counting->drawn, 1);
    tall.bar->setStyle(nullptr);
    delete style;
  }
};

QTEST_MAIN(TestSlicedScrollBar)
#include "test_slicedscrollbar.moc"
