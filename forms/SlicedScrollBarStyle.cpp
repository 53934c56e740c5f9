#include "forms/SlicedScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

SlicedScrollBarStyle::SlicedScrollBarStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QApplication::style()->name())) {}

void SlicedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  const QRect all = option ? option->rect : QRect();
  // A clip in device pixels cuts nothing a band would draw: only a plain shift.
  const bool sliced = control == CC_ScrollBar && painter && all.height() > BandRows &&
                      painter->deviceTransform().type() <= QTransform::TxTranslate;
  if (!sliced) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  for (int top = all.top(); top <= all.bottom(); top += BandRows) {
    painter->save();
    painter->setClipRect(QRect(all.left(), top, all.width(), std::min(BandRows, all.bottom() + 1 - top)),
                         Qt::IntersectClip);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->restore();
  }
}
