#pragma once
// The desktop's style for one scroll bar, which keeps what it drew and copies
// it when asked for the same bar again. Drawing a scroll bar (its gradients,
// its rounded handle, each filled in slices handed to other threads) takes
// longer than everything else the drop-down list draws, and the list shows
// its bar in the same look at every opening. A look is kept only when its
// pixels do not depend on what lies beneath, so the copy is exactly what the
// style would draw; anything else is drawn by the style as before.
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>

// The image a raster painter draws into, when it draws there at whole pixels
// with nothing but a shift, opaque, over what is there and at one device
// pixel per pixel; else none. The scroll bar styles copy pixels only there.
QImage* plainRasterTarget(QPainter* painter);

class CachedScrollBarStyle : public QProxyStyle {
 public:
  // Over `base` (taken over), or over a fresh instance of the application's
  // style when none is given.
  explicit CachedScrollBarStyle(QStyle* base = nullptr);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

  // Looks drawn and kept so far (for the tests).
  int kept() const { return static_cast<int>(kept_.size()); }

 private:
  // Draws the pending look twice, over black and over white, and keeps it
  // when both come out the same.
  void keepPending();

  mutable QHash<QByteArray, QImage> kept_;
  mutable QByteArray pendingKey_;
  mutable QStyleOptionSlider pending_;
  mutable QImage::Format pendingFormat_ = QImage::Format_Invalid;
  mutable QPointer<const QWidget> pendingWidget_;
  mutable QPainter::RenderHints pendingHints_;
  mutable bool scheduled_ = false;
};
