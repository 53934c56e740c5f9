// The baseline for the start-up benchmark: a bare Qt window of the main
// window's size, nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setFixedSize(433, 292);  // the main window with its menu bar
  w.show();
  return QApplication::exec();
}
