#include <QApplication>
#include <QLocale>
#include <QTimer>

#include "app/CallerCommand.h"
#include "app/Headless.h"
#include "forms/CallerDisplay.h"
#include "forms/CallerService.h"
#include "forms/FormHelpers.h"
#include "forms/LayoutReport.h"
#include "forms/PrintTranslation.h"
#include "forms/RubricaFrm.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  // "rubrica --caller NUMBER" hands the number to a window already running.
  std::optional<CallerArguments> call;
  if (const auto status = handCallToRunningWindow(argc, argv, call)) return *status;
  // --export, --import, --pdf, --sync, --find and --help need no window and no display.
  if (!call)
    if (const auto status = runHeadless(argc, argv)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(costanti::NomeProgramma));
#ifdef RUBRICA_APP_ID
  // The menu entry is named after the id: a Wayland desktop then shows its icon and name for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral(RUBRICA_APP_ID));
#endif
  // The standard buttons of message and input boxes speak Italian too, and so do the print dialogs.
  installItalianTranslations();
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  // The windows are designed for the classic 8-point dialog font.
  QApplication::setFont(programFont());
  installLayoutReport();

  ProgramState state;
  QtPlatform platform;
  RubricaFrm frm(state, platform);
  // Numbers handed over by "rubrica --caller" and by the modem's caller ID.
  CallerService calls(frm, state, platform);
  calls.listen();
  frm.show();
  if (call) {
    QTimer::singleShot(0, &frm, [&calls, &call] { calls.display().show(call->number, call->archive); });
  }
  return QApplication::exec();
}
