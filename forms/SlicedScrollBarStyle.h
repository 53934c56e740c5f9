#pragma once
// The desktop's style for a scroll bar, drawn in bands a few dozen rows high.
// The raster painter hands a fill taller than about a hundred rows (a tall
// bar's groove gradient) to its thread pool in pieces and waits for them; on
// a busy machine, or while the program's own threads take the other cores,
// that wait cost more than all the rest the list window draws. Each band is
// drawn by the style into a copy of the pixels beneath it and put back, so
// every fill stays on this thread and every pixel is the one the style draws
// in one go (the style sets clips of its own, so clipping the painter to a
// band would not keep it there). Anything but a plain raster image at whole
// pixels is drawn by the style as before.
#include <QProxyStyle>

class SlicedScrollBarStyle : public QProxyStyle {
 public:
  // Over `base` (taken over), or over a fresh instance of the application's
  // style when none is given.
  explicit SlicedScrollBarStyle(QStyle* base = nullptr);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

  // Rows drawn at a time: a fill of fewer than 96 rows stays on this thread.
  static constexpr int BandRows = 64;
};
