#include "forms/RubricaMdl.h"

#include <QApplication>
#include <QWidget>

#include "forms/Reports.h"
#include "forms/SharedArchive.h"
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
  const FileStat prima = archiveStat(state, platform);
  const archive::Load r = archive::load(platform.files(), state.FileRubrica, state.Archivio, state.NumRecord);
  noteArchiveLoaded(state, platform, r.result != archive::LoadResult::Failed, prima);
  if (r.result == archive::LoadResult::Failed) {
    const Error& e = *r.error;
    mostraErrore(
        platform, window, e, QStringLiteral("Sub CaricaRubrica"),
        e.number == errs::SubscriptOutOfRange ? crlf() + QStringLiteral("(Probabile archivio vuoto)") : QString());
  }
  return r.result;
}

bool SalvaRubrica(ProgramState& state, Platform& platform, QWidget* parent) {
  return writeArchive(state, platform, parent, QStringLiteral("Sub SalvaRubrica"), [&](std::string& dati) {
    return archive::saveBytes(platform.files(), state.FileRubrica, state.Archivio, dati);
  });
}

bool InitFileRub(ProgramState& state, Platform& platform, QWidget* parent) {
  // Emptying a file that holds no record loses nothing, whoever changed it.
  return writeArchive(
      state, platform, parent, QStringLiteral("Sub InitFileRub"),
      [](std::string& dati) -> std::optional<Error> {
        dati.clear();
        return std::nullopt;
      },
      [](const FileStat& ora) { return archive::countRecords(ora.length) == 0; });
}

void CancellaRecord(ProgramState& state, Platform& platform, std::int16_t indice, QWidget* window) {
  // The record on screen, as loaded before: once another instance has
  // changed the file, the same position may hold a different record.
  const shared::Fingerprint prima = state.archiveOnDisk;
  const bool inTabella = indice >= 1 && static_cast<std::size_t>(indice) <= state.Archivio.size();
  const RecordRubrica mostrato = inTabella ? state.Archivio[static_cast<std::size_t>(indice) - 1] : RecordRubrica();
  // A failed load has been reported and left a table that is not the
  // archive: rewriting the file from it would lose records.
  if (CaricaRubrica(state, platform, window) == archive::LoadResult::Failed) return;
  if (!sameRecordStill(state, prima, inTabella ? &mostrato : nullptr, indice)) {
    tellRecordChanged(platform, window);
    return;
  }
  if (!archive::removeRecord(state.Archivio, indice)) {
    mostraErrore(platform, window, makeError(errs::SubscriptOutOfRange), QStringLiteral("Sub TrovaRecord"),
                 crlf() + QStringLiteral("Probabile archivio vuoto!"));
    return;
  }
  // One step: the file becomes exactly the remaining records, never empty
  // in between.
  const std::string resto = archive::serialize(state.Archivio);
  writeArchive(state, platform, window,
               state.Archivio.empty() ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"),
               [&resto](std::string& dati) -> std::optional<Error> {
                 dati = resto;
                 return std::nullopt;
               });
}
