#include "forms/RubricaMdl.h"

#include <QWidget>

#include "forms/BackupCopies.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

archive::LoadResult CaricaRubrica(ProgramState& state, Platform& platform, QWidget* window) {
  BusyPointer busy(window);
  const Result<archive::LoadResult> r = state.load(platform.files());
  if (!r) {
    showError(platform, window, r.error(), QStringLiteral("Sub CaricaRubrica"),
              emptyArchiveNote(r.error(), NoteForm::Parenthesised));
    return archive::LoadResult::Failed;
  }
  return *r;
}

bool SalvaRubrica(ProgramState& state, Platform& platform, QWidget* parent) {
  return reportWrite(state, platform, parent, QStringLiteral("Sub SalvaRubrica"), withDayCopy(state, platform, parent, [&] { return state.save(platform.files()); }));
}

bool InitFileRub(ProgramState& state, Platform& platform, QWidget* parent) {
  if (!copyBeforeChange(state, platform, parent, backups::Cause::Cancellazione, QStringLiteral("Sub InitFileRub")))
    return false;
  return reportWrite(state, platform, parent, QStringLiteral("Sub InitFileRub"), withDayCopy(state, platform, parent, [&] { return state.erase(platform.files()); }));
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
  if (!state.stillHolds(prima, inTabella ? &mostrato : nullptr, indice)) {
    tellRecordChanged(platform, window);
    return;
  }
  const bool ultimo = state.Archivio.size() == 1;
  const ArchiveWrite w = withDayCopy(state, platform, window, [&] { return state.remove(platform.files(), indice); });
  if (w.error && w.error->number == errs::SubscriptOutOfRange) {
    showError(platform, window, *w.error, QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(*w.error));
    return;
  }
  reportWrite(state, platform, window, ultimo ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"),
              w);
}
