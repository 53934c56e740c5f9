#include "forms/RubricaMdl.h"

#include <QWidget>

#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

archive::LoadResult CaricaRubrica(ProgramState& state, Platform& platform, QWidget* window) {
  BusyPointer busy(window);
  const Result<archive::LoadResult> r =
      archive::load(platform.files(), state.FileRubrica, state.Archivio, state.NumRecord);
  if (!r) {
    mostraErrore(platform, window, r.error(), QStringLiteral("Sub CaricaRubrica"),
                 emptyArchiveNote(r.error(), NoteForm::Parenthesised));
    return archive::LoadResult::Failed;
  }
  return *r;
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
  const auto e = archive::deleteRecord(platform.files(), state.FileRubrica, state.Archivio, indice);
  if (!e) return;
  if (e->number == errs::SubscriptOutOfRange) {
    mostraErrore(platform, window, *e, QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(*e));
    return;
  }
  mostraErrore(platform, window, *e,
               state.Archivio.empty() ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"));
}
