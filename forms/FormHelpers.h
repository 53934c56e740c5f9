#pragma once
// Helpers every window uses: geometry in twips, select-on-focus, the key
// filters, centring, the hand cursor, the file test, fonts and pictures.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;
class Platform;
struct ProgramState;

constexpr int TwipsPerPixel = 15;
inline int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }
// A control's designed place, in twips.
struct Place {
  int left, top, width, height;
};
// Places a control by its designed twips.
void place(QWidget* w, int left, int top, int width, int height);
void place(QWidget* w, const Place& p);

void SelezionaTesto(QLineEdit* box);
void FiltroMaiuscole(std::int16_t& KeyAscii);
void FiltroNumerico(std::int16_t& KeyAscii, Platform& platform);
void CentraForm(QWidget* window);
void CaricaCursore(ProgramState& state);
void ImpostaCursore(QWidget* control, const ProgramState& state);
bool EsisteFile(Platform& platform, const std::string& path);

// The hourglass over a window while it works, back to the default pointer
// however the routine ends.
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* w);
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* w_;
};

// "Courier New", falling back to a metric-compatible monospace.
QFont fontCourier(double points);
// "MS Sans Serif" (on Windows its scalable successor), falling back to the
// system's sans-serif.
QFont fontSans(double points, bool bold = false, bool italic = false);
// The classic 8-point dialog font the windows are designed for.
inline QFont programFont() { return fontSans(8.25); }

void setBackground(QWidget* w, const QColor& c);
void setForeground(QWidget* w, const QColor& c);

// The classic progress bar of blocks (it moves only when stepped), no text,
// named "hProgresso".
QProgressBar* makeProgressBar(QWidget* parent);

// A picture of the program's resources by its number.
QIcon resourceIcon(int number);
QPixmap resourcePixmap(int number, QSize size = QSize());

// Data bytes (Windows-1252) to display text and back.
QString fromAnsi(std::string_view bytes);
std::string toAnsi(const QString& text);  // characters 1252 lacks become '?'
