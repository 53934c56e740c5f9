#pragma once
// Paints a few widgets at the display's pace while a long loop changes them
// at every turn: between two frames they are not painted at all. A paint per
// turn costs far more than the turn itself, and under a display server each
// one is a round trip. Nothing is painted synchronously inside the loop; a
// frame is an ordinary update that the loop's own yield delivers.
#include <QElapsedTimer>
#include <initializer_list>
#include <vector>

class QWidget;

class FramePacer {
 public:
  static constexpr qint64 kFrameMs = 16;  // about one frame of a 60 Hz display

  explicit FramePacer(std::initializer_list<QWidget*> widgets);

  // Just before the loop yields: once a frame has gone by, the yield paints,
  // and this says so (the loop then sets what it shows only for that frame).
  bool beforeYield();
  // Just after it: what changes next waits for the next frame.
  void afterYield();
  // The last state painted at once, inside `window`; the end of the pacing.
  void finish(QWidget* window);

 private:
  void resume();

  std::vector<QWidget*> widgets_;
  QElapsedTimer clock_;
  bool held_ = true;
};
