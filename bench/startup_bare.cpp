// The baselines for the start-up benchmark: a bare Qt window of the main
// window's size with nothing in it; (built with BARE_WITH_TEXT) the same
// window showing one line of text, which adds what any window with text
// pays once: finding and loading a font; and (built with BARE_WITH_MENU)
// a main window with the program's own menu bar, its two fonts (the dialog
// font and the fixed-pitch one of the fields, each with a line of text) and
// linked against the libraries the program itself loads at start-up, so
// only the program's own work is left out.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifdef BARE_WITH_MENU
#include <QMainWindow>
#include <QMenuBar>

#include "forms/FormHelpers.h"
#include "forms/MainMenus.h"
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef BARE_WITH_MENU
  QApplication::setFont(programFont());
  QMainWindow w;
  w.setFont(programFont());
  buildMainMenus(w.menuBar());
  auto* area = new QWidget(&w);
  area->setFixedSize(433, 274);  // the main window's client area
  w.setCentralWidget(area);
  auto* caption = new QLabel(QStringLiteral("Nominativo"), area);
  caption->move(8, 8);
  auto* field = new QLabel(QStringLiteral("ROSSI MARIO"), area);
  field->setFont(fontCourier(9.75));
  field->move(8, 28);
#else
  QWidget w;
  w.setFixedSize(433, 292);  // the main window with its menu bar
#endif
#ifdef BARE_WITH_TEXT
  auto* label = new QLabel(QStringLiteral("Rubrica"), &w);
  label->move(8, 8);
#endif
  w.show();
  return QApplication::exec();
}
