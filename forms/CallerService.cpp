#include "forms/CallerService.h"

#include <QAction>

#include "forms/CallerDisplay.h"
#include "forms/CallerWatch.h"
#include "forms/ContactActions.h"
#include "forms/ExtraFeatures.h"
#include "forms/FormHelpers.h"
#include "forms/RubricaFrm.h"
#include "model/ProgramState.h"

namespace {

// The modem's name field as record text: its control codes left out.
std::string printable(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

}  // namespace

CallerService::CallerService(RubricaFrm& frm, ProgramState& state, Platform& platform)
    : QObject(&frm), state_(state), platform_(platform), display_(new CallerDisplay(frm, state, platform)) {
  // The watch is the window's child, so that "Chiama" finds it to let the port go.
  watch_ = new CallerWatch(
      &frm, state, platform,
      [this](const callerid::Call& c) {
        if (c.withheld) {
          display_->showWithheld();
          return;
        }
        const bool named = !c.name.empty() && c.name != "P" && c.name != "O";
        display_->show(c.number, 0, named ? printable(c.name) : std::string());
      },
      [this](const QString& text) { display_->note(text); });
  if (auto* item = frm.findChild<QAction*>(QStringLiteral("mnuChiChiama"))) {
    item->setChecked(readOptions(platform_, state_).showCaller);
    connect(item, &QAction::toggled, this, [this, &frm](bool on) {
      options::Options o = readOptions(platform_, state_);
      if (o.showCaller != on) {
        o.showCaller = on;
        writeOptions(platform_, &frm, state_, o);
      }
      watch_->setEnabled(on);
    });
    watch_->setEnabled(item->isChecked());
  }
}

CallerService::~CallerService() = default;

bool CallerService::listen() {
  // The channel lives in the module with the network: loaded here, after the window is on screen.
  const ExtraFeatures* f = extraFeatures();
  return f && f->listenForCallers(this, state_.PercorsoProgramma, [this](const QString& number, int archive) {
    return display_->show(toAnsi(number), archive);
  });
}
