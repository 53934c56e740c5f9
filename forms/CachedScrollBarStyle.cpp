/*
 * Draws a scroll bar through the base style once and copies the kept picture when the same look is
 * asked for again. A paint first builds a key from the style option, pixel format and render
 * hints; a hit copies the image, and a miss draws normally and leaves the look pending. A
 * zero-delay timer then redraws the pending look off screen and keeps it if it is opaque.
 */
#include "forms/CachedScrollBarStyle.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QTimer>

namespace {

constexpr int kMaxKept = 8;  // a few looks: the bar at rest for the lists shown lately

// Everything in the option that the drawing can depend on, with the target's
// pixel format and the painter's hints.
QByteArray lookKey(const QStyleOptionSlider& o, QImage::Format format, QPainter::RenderHints hints) {
  QByteArray key;
  QDataStream s(&key, QIODevice::WriteOnly);
  // Only the size of the rectangle goes in, not its position, so a bar that has moved still finds
  // its picture. A field left out here would let two different looks share one image.
  s << o.version << o.type << static_cast<int>(o.state) << static_cast<int>(o.direction) << o.rect.size()
    << o.palette.cacheKey() << o.palette.resolveMask() << static_cast<int>(o.subControls)
    << static_cast<int>(o.activeSubControls) << static_cast<int>(o.orientation) << o.minimum << o.maximum
    << static_cast<int>(o.tickPosition) << o.tickInterval << o.upsideDown << o.sliderPosition << o.sliderValue
    << o.singleStep << o.pageStep << o.notchTarget << o.dialWrapping << static_cast<int>(o.keyboardModifiers)
    << static_cast<int>(format) << static_cast<int>(hints);
  return key;
}

}  // namespace

QImage* plainRasterTarget(QPainter* painter) {
  QPaintEngine* engine = painter->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return nullptr;
  // Whole-pixel shifts pass, such as 3 and 0; a shift of 0.5, a scale or a rotation is refused,
  // since a copied image would not match there.
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != static_cast<int>(t.dx()) || t.dy() != static_cast<int>(t.dy()))
    return nullptr;
  if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver) return nullptr;
  auto* image = static_cast<QImage*>(engine->paintDevice());
  return image->devicePixelRatio() == 1.0 ? image : nullptr;
}

// QProxyStyle takes ownership of its base, so the application's own style must not be handed over;
// a new one is created by name.
CachedScrollBarStyle::CachedScrollBarStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QApplication::style()->name())) {}

void CachedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  const QImage* target = control == CC_ScrollBar && bar && !bar->rect.isEmpty() ? plainRasterTarget(painter) : nullptr;
  if (!target) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QByteArray key = lookKey(*bar, target->format(), painter->renderHints());
  const auto found = kept_.constFind(key);
  if (found != kept_.constEnd()) {
    painter->drawImage(bar->rect.topLeft(), *found);
    return;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  // Kept once the events are idle, not while the bar waits to be shown.
  pendingKey_ = key;
  pending_ = *bar;
  pendingFormat_ = target->format();
  pendingWidget_ = widget;
  pendingHints_ = painter->renderHints();
  // One timer serves several misses. A later miss overwrites the pending fields, so only the last
  // look before the timer fires is kept.
  if (!scheduled_) {
    scheduled_ = true;
    QTimer::singleShot(0, const_cast<CachedScrollBarStyle*>(this), [this] {
      scheduled_ = false;
      const_cast<CachedScrollBarStyle*>(this)->keepPending();
    });
  }
}

void CachedScrollBarStyle::keepPending() {
  // Without a living widget the look cannot be redrawn as it was, so nothing is kept.
  if (pendingKey_.isEmpty() || kept_.contains(pendingKey_) || !pendingWidget_) return;
  QStyleOptionSlider option = pending_;
  // The image begins at the bar's own corner, wherever the bar stood in its window.
  option.rect.moveTopLeft(QPoint(0, 0));
  auto draw = [&](Qt::GlobalColor beneath) {
    QImage image(option.rect.size(), pendingFormat_);
    image.fill(beneath);
    QPainter p(&image);
    // setRenderHints only touches the hints it is given, so the second call turns the others off
    // and the set equals the one in the key.
    p.setRenderHints(pendingHints_, true);
    p.setRenderHints(~pendingHints_, false);
    QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &p, pendingWidget_.data());
    return image;
  };
  // An opaque pixel comes out the same twice; half-transparent black gives 0 over black but about
  // 127 over white, and the look is rejected.
  const QImage overBlack = draw(Qt::black);
  const QImage overWhite = draw(Qt::white);
  const QByteArray key = pendingKey_;
  pendingKey_.clear();
  // Some pixel shows what lies beneath: this look is drawn each time.
  if (overBlack != overWhite) return;
  // The whole store is emptied, not just its oldest look: a ninth one starts afresh.
  if (kept_.size() >= kMaxKept) kept_.clear();
  kept_.insert(key, overWhite);
}
