#pragma once
// A label that works as a link: a click, Enter or Space opens it; it takes
// the focus from the keyboard and shows it with a dotted rectangle.
#include <QLabel>

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  // From the keyboard or a screen reader's press; the mouse stays with the
  // window, which knows its own rules for clicks.
  void activated();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};
