/*
 * Tells the user how a write of a shared file ended. reportWrite chooses the box by the kind of
 * outcome and, after a change by another instance, has CaricaRubrica load the archive again; the
 * other functions supply texts or ask the state whether the file has changed.
 */
#include "forms/SharedArchive.h"

#include "forms/BackupCopies.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

const QString kCaption = QStringLiteral("Attenzione");

QString u8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The text announces a reload, so whoever shows it must load the archive afterwards, as
// reportWrite does.
QString changedText(const ProgramState& state) {
  return u8(archivetext::changed(state.NomeRubrica)) +
         QString::fromUtf8(" Le modifiche non sono state salvate: l'archivio viene ricaricato.");
}

QString busyText(const QString& what, const std::string& holder) {
  return u8(archivetext::busy(what.toStdString(), holder));
}

bool reportWrite(ProgramState& state, Platform& platform, QWidget* parent, const QString& caption,
                 const ArchiveWrite& w) {
  switch (w.kind) {
    case shared::WriteOutcome::Kind::Done:
      return true;
    case shared::WriteOutcome::Kind::Changed:
      platform.messageBox(parent, changedText(state), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
      // The result is not needed: a failed load shows its own box, and the write counts as refused
      // either way.
      CaricaRubrica(state, platform, parent);
      break;
    case shared::WriteOutcome::Kind::Busy:
      // Busy and Failed must come with w.error set, since both branches dereference it untested.
      platform.messageBox(parent, u8(w.error->description), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
      break;
    case shared::WriteOutcome::Kind::Failed:
      showError(platform, parent, *w.error, caption);
      break;
  }
  return false;
}

bool archiveChangedOnDisk(const ProgramState& state, Platform& platform) {
  return state.changedOnDisk(platform.files());
}

// Nothing is loaded here although the text says so; the reload must have happened before the call.
void tellRecordChanged(Platform& platform, QWidget* parent) {
  platform.messageBox(parent,
                      QString::fromUtf8("Il record da cancellare è stato modificato o cancellato da un altro utente: "
                                        "non è stato cancellato nulla.") +
                          crlf() + QString::fromUtf8("L'archivio è stato ricaricato."),
                      MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
}
