/*
 * Draws coloured lines, etched frames and bordered labels, and fits controls and windows into the
 * room they have. Lines belong to a window through one DrawnLines child, which makeLine creates on
 * first use and linesOf looks up by the same object name. For placement, placeOnScreen adds the
 * margins from frameMargins to the window's size and lets keptInside shift the result onto the
 * screen.
 */
#include "forms/Drawing.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <vector>

namespace {

// Paints the lines of one window before its own painting, under its children.
class DrawnLines : public QObject {
 public:
  // The host is also the parent, so this object is deleted with it and host_ stays valid for as
  // long as the filter is in place.
  explicit DrawnLines(QWidget* host) : QObject(host), host_(host) {
    setObjectName(QStringLiteral("drawnLines"));
    host->installEventFilter(this);
  }
  std::vector<QRect> rects() const {
    std::vector<QRect> out;
    for (const auto& l : lines_) out.push_back(l.first);
    return out;
  }
  void add(const QRect& r, const QColor& c) {
    lines_.push_back({r, c});
    host_->update(r);
  }

 protected:
  // Returning false lets the window go on to paint itself over the lines. The painter ends with
  // the inner block, before that happens, because a widget can have only one active painter at a
  // time.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == host_ && e->type() == QEvent::Paint) {
      QPainter p(host_);
      for (const auto& [r, c] : lines_) p.fillRect(r, c);
    }
    return false;
  }

 private:
  QWidget* host_;
  std::vector<std::pair<QRect, QColor>> lines_;
};

}  // namespace

void makeLine(QWidget* parent, const QRect& pixels, const QColor& c) {
  // The search stops at direct children, so the lines of a nested widget are not mistaken for this
  // one's. The class has no Q_OBJECT, hence dynamic_cast and the lookup by name.
  auto* lines =
      dynamic_cast<DrawnLines*>(parent->findChild<QObject*>(QStringLiteral("drawnLines"), Qt::FindDirectChildrenOnly));
  if (!lines) lines = new DrawnLines(parent);
  lines->add(pixels, c);
}

std::vector<QRect> linesOf(const QWidget* parent) {
  const auto* lines =
      dynamic_cast<DrawnLines*>(parent->findChild<QObject*>(QStringLiteral("drawnLines"), Qt::FindDirectChildrenOnly));
  return lines ? lines->rects() : std::vector<QRect>();
}

CaptionedFrame::CaptionedFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// Half the text height, so the border runs through the middle of the caption: a 16 pixel font puts
// it at 8.
int CaptionedFrame::borderTop() const { return fontMetrics().height() / 2; }

void CaptionedFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int top = borderTop();
  // One pixel is held back on the right and bottom for the highlight. drawRect reaches one pixel
  // past the rectangle's width, so in a frame 200 wide the shadow has its sides at 0 and 198 and
  // the highlight at 1 and 199.
  const QRect r = rect().adjusted(0, top, -1, -1);
  // Etched: a shadow rectangle with a highlight one pixel inside and below.
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Light));
  p.drawRect(r.adjusted(1, 1, 0, 0));
  if (title().isEmpty()) return;
  const QFontMetrics fm = fontMetrics();
  const int left = 8;
  const QRect caption(left, 0, std::min(fm.horizontalAdvance(title()) + 1, width() - left - 2), fm.height());
  // Wipes out the border behind the caption before the text is drawn.
  p.fillRect(caption, palette().color(QPalette::Window));
  style()->drawItemText(&p, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine,
                        palette(), isEnabled(), title(), QPalette::WindowText);
}

// Gives the pixels by which the caption overruns the room the style leaves beside the indicator,
// or 0 when it fits. The ampersand is removed since it is not drawn. A text of 90 pixels in a room
// of 80 gives 90 + 1 - 80 = 11. Whatever is not a radio button is measured as a check box.
int captionShortfall(const QAbstractButton* b) {
  QStyleOptionButton o;
  o.initFrom(b);
  o.text = b->text();
  const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
  const QRect contents =
      b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &o, b);
  QString text = b->text();
  text.remove(QLatin1Char('&'));
  return std::max(0, b->fontMetrics().horizontalAdvance(text) + 1 - contents.width());
}

void widenToCaption(QAbstractButton* b, int right) {
  const int manca = captionShortfall(b);
  QRect r = b->geometry();
  const int alto = b->fontMetrics().height();
  // Grows around the middle, with the odd pixel going below: from 16 to 19, the top moves up 1 and
  // the bottom down 2.
  if (alto > r.height()) r.adjust(0, -(alto - r.height()) / 2, 0, (alto - r.height() + 1) / 2);
  if (manca > 0) r.setWidth(std::min(r.width() + manca, right - r.left()));
  b->setGeometry(r);
}

// Widens the label when its text needs it, never narrows it, and then slides it left if it passes
// `right`. A label at 100 that needs 120 pixels, with `right` at 200, ends up at 81.
void fitCaptionLabel(QLabel* l, int right) {
  const int needed = l->fontMetrics().horizontalAdvance(l->text()) + l->contentsMargins().left() +
                     l->contentsMargins().right() + 2 * l->frameWidth() + 4;
  QRect r = l->geometry();
  if (needed > r.width()) r.setWidth(needed);
  if (r.right() > right) r.moveRight(right);
  l->setGeometry(r);
}

// Left and top are corrected last, so a frame larger than the area keeps its top left corner
// visible. With an area from 0 to 799, a frame 900 wide at 50 first moves to -100 and then to 0.
QRect keptInside(const QRect& frame, const QRect& area) {
  QRect r = frame;
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

QMargins frameMargins(const QWidget* window) {
  const QRect inner = window->geometry(), outer = window->frameGeometry();
  // Equal rectangles on a visible window mean no frame is known for it, so the estimate below
  // serves there too.
  if (window->isVisible() && inner != outer)
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  // Not shown yet: reckon with a title bar and thin borders.
  return QMargins(4, std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 24), 4, 4);
}

void placeOnScreen(QWidget* window, QPoint topLeft) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    window->move(topLeft);
    return;
  }
  // topLeft is the corner of the outer frame, which is also what move() expects of a window. By
  // the estimate with a 24 pixel title bar, a 400 x 300 window counts as 408 x 328.
  const QRect outer(topLeft, window->size().grownBy(frameMargins(window)));
  window->move(keptInside(outer, screen->availableGeometry()).topLeft());
}

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent, bool centred) : QLabel(caption, parent) {
  // The frame gives the label its border's width in its size and indent.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(224, 224, 224));
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(p);
  // Without this the label would not fill itself with the grey set in its palette.
  setAutoFillBackground(true);
  setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

void CaptionLabel::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  // The frame came in the caption's colour: the black border goes over it,
  // four strips one pixel wide, as a style sheet fills a border at any scale.
  QPainter p(this);
  const QRect r = rect();
  // The strips overlap at the corners, which does not show because the black is opaque.
  for (const QRect& strip : {QRect(0, 0, r.width(), 1), QRect(0, r.height() - 1, r.width(), 1),
                             QRect(0, 0, 1, r.height()), QRect(r.width() - 1, 0, 1, r.height())})
    p.fillRect(strip, Qt::black);
}
