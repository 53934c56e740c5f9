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
  const FileStat prima = archiveStat(state, platform);
  const Result<archive::LoadResult> r =
      archive::load(platform.files(), state.FileRubrica, state.Archivio, state.NumRecord);
  noteArchiveLoaded(state, platform, static_cast<bool>(r), prima);
  if (!r) {
    showError(platform, window, r.error(), QStringLiteral("Sub CaricaRubrica"),
              emptyArchiveNote(r.error(), NoteForm::Parenthesised));
    return archive::LoadResult::Failed;
  }
  return *r;
}

bool SalvaRubrica(ProgramState& state, Platform& platform, QWidget* parent) {
  const auto tabella = [&](std::string& dati) {
    return archive::saveBytes(platform.files(), state.FileRubrica, state.Archivio, dati);
  };
  return writeArchive(state, platform, parent, QStringLiteral("Sub SalvaRubrica"), tabella) ==
         shared::WriteOutcome::Kind::Done;
}

bool InitFileRub(ProgramState& state, Platform& platform, QWidget* parent) {
  const auto vuoto = [](std::string& dati) -> std::optional<Error> {
    dati.clear();
    return std::nullopt;
  };
  // Emptying a file that holds no record loses nothing, whoever changed it.
  const auto senzaRecord = [](const FileStat& ora) { return archive::countRecords(ora.length) == 0; };
  if (!copyBeforeChange(state, platform, parent, backups::Cause::Cancellazione, QStringLiteral("Sub InitFileRub")))
    return false;
  return writeArchive(state, platform, parent, QStringLiteral("Sub InitFileRub"), vuoto, senzaRecord) ==
         shared::WriteOutcome::Kind::Done;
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
    const Error e = makeError(errs::SubscriptOutOfRange);
    showError(platform, window, e, QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(e));
    return;
  }
  // The file becomes exactly the remaining records in one step (never
  // empty in between): not SalvaRubrica, whose tail would keep the old last
  // record.
  const auto resto = [&state](std::string& dati) -> std::optional<Error> {
    dati = archive::serialize(state.Archivio);
    return std::nullopt;
  };
  const auto esito = writeArchive(
      state, platform, window,
      state.Archivio.empty() ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"), resto);
  // Busy or failed: the table lacks a record the file still holds, so it
  // must never be saved over the file.
  if (esito == shared::WriteOutcome::Kind::Busy || esito == shared::WriteOutcome::Kind::Failed)
    noteArchiveLoaded(state, platform, false, FileStat{});
}
