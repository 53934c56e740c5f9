#include "forms/SharedArchive.h"

#include "forms/BackupCopies.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

const QString kCaption = QStringLiteral("Attenzione");

}  // namespace

shared::LockOptions& lockOptions() {
  static shared::LockOptions options;
  return options;
}

QString changedText(const ProgramState& state) {
  return QString::fromUtf8("L'archivio '") + QString::fromStdString(state.NomeRubrica) +
         QString::fromUtf8(
             "' è stato modificato da un altro utente. Le modifiche non sono state salvate: l'archivio viene "
             "ricaricato.");
}

QString busyText(const QString& what, const std::string& holder) {
  const QString who = holder.empty() ? QStringLiteral("un altro utente") : QString::fromLocal8Bit(holder.c_str());
  return what + QString::fromUtf8(" è in uso da ") + who + QStringLiteral(" ; riprovare tra qualche istante.");
}

shared::WriteOutcome::Kind writeArchive(ProgramState& state, Platform& platform, QWidget* parent,
                                        const QString& caption, const shared::Compose& compose,
                                        shared::StillFine stillFine, shared::Fingerprint* known) {
  shared::Fingerprint& from = known ? *known : state.archiveOnDisk;
  // A fingerprint of another archive says nothing about this one; without
  // one (nothing loaded here yet) the write is only serialised by the lock.
  if (from.path != state.FileRubrica) from = shared::Fingerprint();
  const shared::WriteOutcome r =
      shared::guardedReplace(platform.files(), state.FileRubrica, from, compose,
                             lockOptionsWithCopies(state, platform, parent), stillFine);
  switch (r.kind) {
    case shared::WriteOutcome::Kind::Done:
      break;
    case shared::WriteOutcome::Kind::Changed:
      platform.messageBox(parent, changedText(state), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
      CaricaRubrica(state, platform, parent);
      break;
    case shared::WriteOutcome::Kind::Busy:
      platform.messageBox(parent, busyText(QString::fromUtf8("L'archivio"), r.holder), MsgButtons::Ok,
                          MsgIcon::Exclamation, kCaption);
      break;
    case shared::WriteOutcome::Kind::Failed:
      showError(platform, parent, *r.error, caption);
      break;
  }
  return r.kind;
}

FileStat archiveStat(const ProgramState& state, Platform& platform) {
  FileStat st;
  if (platform.files().stat(state.FileRubrica, st)) st = shared::Unmatchable;
  return st;
}

void noteArchiveLoaded(ProgramState& state, Platform& platform, bool loaded, const FileStat& before) {
  if (!loaded) {
    // Matches no file: the next write finds a change and loads again.
    state.archiveOnDisk.path = state.FileRubrica;
    state.archiveOnDisk.stat = shared::Unmatchable;
    return;
  }
  state.archiveOnDisk = shared::fingerprintOfRead(state.FileRubrica, before, archiveStat(state, platform));
}

bool archiveChangedOnDisk(const ProgramState& state, Platform& platform) {
  return state.archiveOnDisk.path == state.FileRubrica && shared::changedSince(platform.files(), state.archiveOnDisk);
}

bool sameRecordStill(const ProgramState& state, const shared::Fingerprint& before, const RecordRubrica* shown,
                     int indice) {
  if (before.path != state.FileRubrica) return true;  // nothing known to compare with
  if (shared::sameFile(before, state.archiveOnDisk.stat)) return true;
  if (!shown || indice < 1 || static_cast<std::size_t>(indice) > state.Archivio.size()) return false;
  return state.Archivio[static_cast<std::size_t>(indice) - 1].bytes == shown->bytes;
}

void tellRecordChanged(Platform& platform, QWidget* parent) {
  platform.messageBox(parent,
                      QString::fromUtf8("Il record da cancellare è stato modificato o cancellato da un altro utente: "
                                        "non è stato cancellato nulla.") +
                          crlf() + QString::fromUtf8("L'archivio è stato ricaricato."),
                      MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
}
