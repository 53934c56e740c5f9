#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <functional>
#include <iostream>

#include "app/LookupCommand.h"
#include "forms/CallerDisplay.h"
#include "forms/CallerService.h"
#include "forms/DeferredIconStyle.h"
#include "forms/ExtraFeatures.h"
#include "forms/FormHelpers.h"
#include "forms/LayoutReport.h"
#include "forms/PrintTranslation.h"
#include "forms/RubricaFrm.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "platform/FontWarmUp.h"
#include "platform/QtPlatform.h"

namespace {

// The options (--caller, --export, --import, --pdf, --sync, --find, --help)
// are read by the module that holds them: a plain start loads none of it.
std::optional<int> runOptions(int argc, char** argv, std::optional<CallerArguments>& call) {
  if (argc < 2) return std::nullopt;
  QString why;
  using Entry = int (*)(int, char**, std::optional<CallerArguments>*);
  const auto entry =
      reinterpret_cast<Entry>(moduleFunction(QStringLiteral(RUBRICA_OPTIONS_MODULE), "rubrica_command_line", &why));
  if (!entry) {
    std::cerr << "rubrica: le opzioni non sono disponibili: " << why.toStdString() << std::endl;
    return 1;
  }
  const int status = entry(argc, argv, &call);
  if (status >= 0) return status;
  return std::nullopt;
}

// Once the window's first frame is painted, `then` runs (once).
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& w, std::function<void()> then) : QObject(&w), then_(std::move(then)) {
    w.installEventFilter(this);
    // A window started minimised paints nothing: `then` runs anyway.
    QTimer::singleShot(1000, this, [this] { run(); });
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // Queued: the frame reaches the screen first.
      QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
  }

 private:
  void run() {
    if (!then_) return;
    const std::function<void()> f = std::move(then_);
    then_ = nullptr;
    f();
  }
  std::function<void()> then_;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<CallerArguments> call;
  if (const auto status = runOptions(argc, argv, call)) return *status;
  // The font configuration is read on another core while Qt starts up.
  FontWarmUp fonts;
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
  fonts.ready();
  QApplication::setFont(programFont());
#ifndef Q_OS_WIN
  // The desktop's own style, with the menu bar's overflow arrow read when drawn, not at start.
  QApplication::setStyle(new DeferredIconStyle);
#endif
  installLayoutReport();

  ProgramState state;
  QtPlatform platform;
  RubricaFrm frm(state, platform);
  // Numbers handed over by "rubrica --caller" and by the modem's caller ID.
  CallerService calls(frm, state, platform);
  // The channel needs the network's libraries: they load once the window is on screen.
  new AfterFirstPaint(frm, [&calls] { calls.listen(); });
  frm.show();
  if (call) {
    QTimer::singleShot(0, &frm, [&calls, &call] { calls.display().show(call->number, call->archive); });
  }
  return QApplication::exec();
}
