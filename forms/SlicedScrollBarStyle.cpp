#include "forms/SlicedScrollBarStyle.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

#include "forms/CachedScrollBarStyle.h"

namespace {

// The image a raster painter draws into, as the copying style needs it, and
// with no clip of its own.
QImage* plainTarget(QPainter* painter) { return painter->hasClipping() ? nullptr : plainRasterTarget(painter); }

// A painter on `band` in the state `like` is in, shifted so that the band's
// pixels are where `like` would draw them.
void startLike(QPainter& p, QImage& band, const QPainter& like, QPoint shift) {
  p.begin(&band);
  p.setRenderHints(like.renderHints());
  p.setPen(like.pen());
  p.setBrush(like.brush());
  p.setBrushOrigin(like.brushOrigin());
  p.setFont(like.font());
  p.setBackground(like.background());
  p.setBackgroundMode(like.backgroundMode());
  p.setLayoutDirection(like.layoutDirection());
  p.setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
}

}  // namespace

SlicedScrollBarStyle::SlicedScrollBarStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QApplication::style()->name())) {}

void SlicedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  QImage* target =
      control == CC_ScrollBar && option && painter && option->rect.height() > BandRows ? plainTarget(painter) : nullptr;
  if (!target) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QPoint offset(static_cast<int>(painter->deviceTransform().dx()),
                      static_cast<int>(painter->deviceTransform().dy()));
  const QRect all = option->rect.translated(offset) & target->rect();  // in the image's pixels
  for (int top = all.top(); top <= all.bottom(); top += BandRows) {
    const QRect rows(all.left(), top, all.width(), std::min(BandRows, all.bottom() + 1 - top));
    QImage band = target->copy(rows);
    QPainter p;
    startLike(p, band, *painter, offset - rows.topLeft());
    QProxyStyle::drawComplexControl(control, option, &p, widget);
    p.end();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(rows.topLeft() - offset, band);
    painter->restore();
  }
}
