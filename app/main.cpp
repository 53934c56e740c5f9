#include <QApplication>
#include <QLocale>

#include "app/CommandLine.h"
#include "app/PdfCommand.h"
#include "app/SyncCommand.h"
#include "forms/FormHelpers.h"
#include "forms/PrintTranslation.h"
#include "forms/RubricaFrm.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  if (isPdfCommand(argc, argv)) return runPdfCommand(argc, argv);
  if (isSyncCommand(argc, argv)) return runSyncCommand(argc, argv);
  // --export, --import and --help need no window and no display.
  if (const auto status = runCommandLine(argc, argv)) return *status;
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

  ProgramState state;
  QtPlatform platform;
  RubricaFrm frm(state, platform);
  frm.show();
  return QApplication::exec();
}
