/*
 * Turns a plain press of Enter or Space into the activated() signal and draws the focus frame over
 * the label's own painting.
 */
#include "forms/LinkLabel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "forms/Accessibility.h"

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
  installAccessibleFactories();
  setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::keyPressEvent(QKeyEvent* e) {
  // The keypad's Enter carries KeypadModifier, so that modifier is ignored; a held key repeats,
  // and the repeats do not activate again.
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && !e->isAutoRepeat() &&
      (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
    e->accept();
    emit activated();
    return;
  }
  QLabel::keyPressEvent(e);
}

void LinkLabel::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  if (!hasFocus()) return;
  QPainter p(this);
  QStyleOptionFocusRect o;
  o.initFrom(this);
  o.rect = rect();
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}
