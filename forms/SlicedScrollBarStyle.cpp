#include "forms/SlicedScrollBarStyle.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

// The image a raster painter draws into, when it draws there at whole pixels
// with nothing but a shift, opaque, over what is there, and no clip of its own.
QImage* plainTarget(QPainter* painter) {
  QPaintEngine* engine = painter->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return nullptr;
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != static_cast<int>(t.dx()) || t.dy() != static_cast<int>(t.dy()))
    return nullptr;
  if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter->hasClipping())
    return nullptr;
  auto* image = static_cast<QImage*>(engine->paintDevice());
  return image->devicePixelRatio() == 1.0 ? image : nullptr;
}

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
