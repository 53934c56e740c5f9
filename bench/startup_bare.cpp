// The baselines for the start-up benchmark: a bare Qt window of the main
// window's size with nothing in it, and (built with BARE_WITH_TEXT) the same
// window showing one line of text, which adds what any window with text
// pays once: finding and loading a font.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setFixedSize(433, 292);  // the main window with its menu bar
#ifdef BARE_WITH_TEXT
  auto* label = new QLabel(QStringLiteral("Rubrica"), &w);
  label->move(8, 8);
#endif
  w.show();
  return QApplication::exec();
}
