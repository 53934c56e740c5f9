#include "forms/RubricaMdl.h"

#include <QApplication>
#include <QWidget>

#include "forms/Reports.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

// The hourglass over a window while the archive is read, back to the
// default pointer however the routine ends.
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* w) : w_(w) {
    if (w_) w_->setCursor(Qt::WaitCursor);
  }
  ~BusyPointer() {
    if (w_) w_->unsetCursor();
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* w_;
};

}  // namespace

archive::LoadResult CaricaRubrica(ProgramState& state, Platform& platform, QWidget* window) {
  BusyPointer busy(window);
  const archive::Load r = archive::load(platform.files(), state.FileRubrica, state.Archivio, state.NumRecord);
  if (r.result == archive::LoadResult::Failed) {
    const Error& e = *r.error;
    mostraErrore(
        platform, window, e, QStringLiteral("Sub CaricaRubrica"),
        e.number == errs::SubscriptOutOfRange ? crlf() + QStringLiteral("(Probabile archivio vuoto)") : QString());
  }
  return r.result;
}

bool SalvaRubrica(ProgramState& state, Platform& platform, QWidget* parent) {
  if (auto e = archive::save(platform.files(), state.FileRubrica, state.Archivio)) {
    mostraErrore(platform, parent, *e, QStringLiteral("Sub SalvaRubrica"));
    return false;
  }
  return true;
}

bool InitFileRub(ProgramState& state, Platform& platform, QWidget* parent) {
  if (auto e = archive::truncate(platform.files(), state.FileRubrica)) {
    mostraErrore(platform, parent, *e, QStringLiteral("Sub InitFileRub"));
    return false;
  }
  return true;
}

void CancellaRecord(ProgramState& state, Platform& platform, std::int16_t indice, QWidget* window) {
  // A failed load has been reported and left a table that is not the
  // archive: rewriting the file from it would lose records.
  if (CaricaRubrica(state, platform, window) == archive::LoadResult::Failed) return;
  if (!archive::removeRecord(state.Archivio, indice)) {
    mostraErrore(platform, window, makeError(errs::SubscriptOutOfRange), QStringLiteral("Sub TrovaRecord"),
                 crlf() + QStringLiteral("Probabile archivio vuoto!"));
    return;
  }
  // One step: the file becomes exactly the remaining records, never empty
  // in between.
  if (auto e = platform.files().replace(state.FileRubrica, archive::serialize(state.Archivio))) {
    const bool viaInit = state.Archivio.empty();
    mostraErrore(platform, window, *e,
                 viaInit ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"));
  }
}
