#pragma once
// Drawing that keeps the designed look with today's fonts and styles:
// etched lines painted by their window (no widget, so nothing for a screen
// reader to stumble on), frames whose caption and border sit above what they
// hold, option buttons wide enough for their caption, windows kept on the
// screen.
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QAbstractButton;

// A line drawn by `parent` itself, in its pixels, under its child controls.
void makeLine(QWidget* parent, const QRect& pixels, const QColor& c);
// The lines `parent` draws.
std::vector<QRect> linesOf(const QWidget* parent);

// A frame drawn as the home system draws it: the caption at the top left,
// the etched border through the middle of the caption's line, so that the
// controls placed at their designed tops lie wholly inside.
class CaptionedFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit CaptionedFrame(const QString& caption, QWidget* parent = nullptr);
  explicit CaptionedFrame(QWidget* parent = nullptr) : CaptionedFrame(QString(), parent) {}
  // Where the top border runs, in the frame's pixels.
  int borderTop() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A field caption: grey, a plain black single border, the caption in blue,
// centred unless told. Painted, not styled: a style sheet per label cost a
// tenth of the main window's start-up.
class CaptionLabel : public QLabel {
 public:
  CaptionLabel(const QString& caption, QWidget* parent, bool centred = true);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Pixels the caption of a check box or option button lacks to show whole.
int captionShortfall(const QAbstractButton* b);
// Such a button grows just enough for its caption (height centred on the
// designed place), its right edge no further than `right` pixels.
void widenToCaption(QAbstractButton* b, int right);
// A caption label at least as wide as its text; its right edge no further
// than `right`, moving left when it must.
void fitCaptionLabel(QLabel* l, int right);

// The frame rectangle moved the least way to lie inside `area`; one larger
// than the area keeps its top left corner inside.
QRect keptInside(const QRect& frame, const QRect& area);
// The frame a window has, or is reckoned to get while it is not shown yet.
QMargins frameMargins(const QWidget* window);
// Moves a window (frame included) to `topLeft`, then inside the screen's
// available area.
void placeOnScreen(QWidget* window, QPoint topLeft);
