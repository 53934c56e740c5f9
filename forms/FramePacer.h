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

// When a long loop yields to the event loop: once a millisecond of work has
// gone by, just after a change the user should be able to answer (a step of
// a bar), and after the last turn. A click or a key then lands within a
// millisecond of work, at a small fraction of a yield per turn.
class YieldClock {
 public:
  static constexpr qint64 kYieldNs = 1000000;

  // The clock is read every `clockEvery` turns, when a turn costs about as
  // much as reading it.
  explicit YieldClock(int clockEvery) : every_(clockEvery < 1 ? 1 : clockEvery) { work_.start(); }
  bool due(int turn, int last) const {
    return afterStep_ || turn == last || (turn % every_ == 0 && work_.nsecsElapsed() >= kYieldNs);
  }
  void yielded() {
    work_.restart();
    afterStep_ = false;
  }
  // The next turn yields.
  void stepped() { afterStep_ = true; }

 private:
  QElapsedTimer work_;
  int every_;
  bool afterStep_ = false;
};
