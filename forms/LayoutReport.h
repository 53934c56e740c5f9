#pragma once
// A diagnostic for checking the windows in another system's fonts: with
// RUBRICA_LAYOUT_REPORT naming a folder, every window the program shows
// writes there, a moment after it appears, one line per control with a
// caption: its place and size in the window and the room its caption
// needs. A caption that needs more room than it has is cut on the screen.
#include <QString>
#include <QStringList>

class QWidget;

// The lines for one window: first "window" with its client size and the
// menu bar's height, then one per visible control with a caption:
//   CLASS <tab> NAME <tab> X,Y,W,H <tab> NEED_W,NEED_H <tab> ok|cut
QStringList layoutReport(const QWidget* window);

// The report's file name for a window, from its title (letters and digits).
QString layoutReportName(const QWidget* window);

// Starts writing the reports when the environment asks for them.
void installLayoutReport();
