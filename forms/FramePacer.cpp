/*
 * Switches widget updates off while a loop works and on again for one yield per frame;
 * beforeYield, the yield, then afterYield form a turn.
 */
#include "forms/FramePacer.h"

#include <QRegion>
#include <QWidget>

FramePacer::FramePacer(std::initializer_list<QWidget*> widgets) : widgets_(widgets) {
  for (QWidget* w : widgets_) w->setUpdatesEnabled(false);
  clock_.start();
}

bool FramePacer::beforeYield() {
  // At 15 ms elapsed the widgets stay held; at 16 they are released and timing restarts.
  if (clock_.elapsed() < kFrameMs) return false;
  resume();
  clock_.restart();
  return true;
}

void FramePacer::afterYield() {
  if (held_) return;
  for (QWidget* w : widgets_) w->setUpdatesEnabled(false);
  held_ = true;
}

void FramePacer::finish(QWidget* window) {
  resume();
  QRegion area;
  for (QWidget* w : widgets_) area += w->geometry();
  window->repaint(area);
}

void FramePacer::resume() {
  // Updates enabled again schedule the widget's paint for the next yield.
  if (held_)
    for (QWidget* w : widgets_) w->setUpdatesEnabled(true);
  held_ = false;
}
