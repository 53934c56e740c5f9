/*
 * Loads, saves and erases the current archive and deletes single records, turning each outcome
 * into a message box. Saving and erasing hand their write as a lambda to withDayCopy and pass the
 * outcome to reportWrite, whose bool goes back to the caller. Deleting a record first makes sure
 * the table was loaded from the current path, then tries the write in a loop, because another
 * instance may have changed the record and the user must then decide about the newer version.
 */
#include "forms/RubricaMdl.h"

#include <QWidget>

#include "forms/BackupCopies.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RecordConflict.h"
#include "forms/SharedArchive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

// Another instance changed the record to delete: both versions shown; No,
// the default, deletes nothing.
bool deleteTheirsToo(Platform& platform, QWidget* window, const RecordRubrica& shown, const RecordRubrica& theirs) {
  // recordLines breaks its text with a bare line feed, replaced here so that the whole box uses
  // the same line break.
  const QString text = QString::fromUtf8("Il record da cancellare è stato modificato da un altro utente.") + crlf() +
                       crlf() + QStringLiteral("La versione mostrata:") + crlf() +
                       recordLines(shown).replace(QLatin1Char('\n'), crlf()) + crlf() + crlf() +
                       QStringLiteral("La versione dell'altro utente:") + crlf() +
                       recordLines(theirs).replace(QLatin1Char('\n'), crlf()) + crlf() + crlf() +
                       QStringLiteral("Cancellare la versione dell'altro utente?");
  return platform.messageBox(window, text, MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation,
                             QStringLiteral("Attenzione")) == MsgAnswer::Yes;
}

}  // namespace

archive::LoadResult CaricaRubrica(ProgramState& state, Platform& platform, QWidget* window) {
  BusyPointer busy(window);
  return reportLoad(state.load(platform.files()), platform, window);
}

// A failure ends as LoadResult::Failed once its box has been shown, so callers compare one enum
// value and need not look at the error.
archive::LoadResult reportLoad(const Result<archive::LoadResult>& r, Platform& platform, QWidget* window) {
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
  // The copy has to succeed before anything is erased: without it the archive stays as it is and
  // the caller gets false.
  if (!copyBeforeChange(state, platform, parent, backups::Cause::Cancellazione, QStringLiteral("Sub InitFileRub")))
    return false;
  return reportWrite(state, platform, parent, QStringLiteral("Sub InitFileRub"), withDayCopy(state, platform, parent, [&] { return state.erase(platform.files()); }));
}

void CancellaRecord(ProgramState& state, Platform& platform, std::int16_t indice, QWidget* window) {
  // The record on screen, as loaded before: once another instance has
  // changed the file, it is deleted where it lies now, and only while it
  // is still that very record. Nothing loaded yet: the position is one of
  // the file as it is.
  if (state.archiveOnDisk.path != state.FileRubrica &&
      CaricaRubrica(state, platform, window) == archive::LoadResult::Failed)
    return;
  // With 3 records, 0 and 4 are refused; with an empty table no position passes. The test against
  // 1 comes first, so a negative number is never cast to a huge size_t.
  if (indice < 1 || static_cast<std::size_t>(indice) > state.Archivio.size()) {
    const Error e = makeError(errs::SubscriptOutOfRange);
    showError(platform, window, e, QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(e));
    return;
  }
  RecordEdit edit;
  edit.action = RecordEdit::Action::Delete;
  edit.posizione = indice;
  edit.countRead = state.Archivio.size();
  edit.asRead = state.Archivio[static_cast<std::size_t>(indice) - 1];
  for (;;) {
    // Taken before the write, so that the caption of a failure follows the table as it was when
    // the attempt began.
    const bool ultimo = state.Archivio.size() == 1;
    RecordWrite rw;
    // withDayCopy gets the ArchiveWrite part; the full result stays in rw, because place and
    // theirs are needed below.
    const ArchiveWrite w = withDayCopy(state, platform, window, [&] {
      rw = state.writeRecord(platform.files(), edit);
      return static_cast<ArchiveWrite>(rw);
    });
    if (w.kind != shared::WriteOutcome::Kind::Changed) {
      reportWrite(state, platform, window,
                  ultimo ? QStringLiteral("Sub InitFileRub") : QStringLiteral("Sub SalvaRubrica"), w);
      return;
    }
    // The question is put only when the record itself has changed; in the other cases there is no
    // newer version to confirm, and the deletion is given up.
    if (rw.place.kind != RecordPlace::Kind::Changed || !deleteTheirsToo(platform, window, edit.asRead, rw.theirs)) {
      tellRecordChanged(platform, window);
      return;
    }
    // The next round asks for the version just confirmed, at its new position. If that changes too
    // before the write, the user is asked again.
    edit.asRead = rw.theirs;  // the version the user has now seen
    edit.posizione = rw.place.posizione;
    edit.countRead = state.Archivio.size();
  }
}
