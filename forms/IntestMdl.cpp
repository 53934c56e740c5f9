/*
 * Creates, reads and saves the settings file kept under the program's path. Both writing routines
 * go through writeSettingsFile, which replaces the file under a lock and tells the user itself
 * when the file is busy; its callers report failures with reportError. VerificaFileInt fills
 * state.DatiIntest, from the file or with a default value when there was none to read.
 */
#include "forms/IntestMdl.h"

#include <QString>

#include "forms/BackupCopies.h"
#include "forms/FormHelpers.h"
#include "forms/PersFrm.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/ProgramState.h"
#include "model/Settings.h"
#include "platform/Platform.h"

namespace {

void reportError(Platform& platform, QWidget* parent, const Error& e, const QString& caption) {
  showError(platform, parent, e, caption,
            crlf() + QStringLiteral("Si prega di comunicare l'errore all'autore del programma."), MsgIcon::Critical);
}

// Writes the settings file under its lock; `expected` known: only while the
// file is still that one. Busy is told to the user here.
shared::WriteOutcome writeSettingsFile(const ProgramState& state, Platform& platform, QWidget* parent,
                                       const std::string& percorso, shared::Fingerprint expected,
                                       const std::string& bytes) {
  shared::WriteOutcome r = shared::guardedReplace(
      platform.files(), percorso, expected,
      [&bytes](std::string& out) -> std::optional<Error> {
        out = bytes;
        return std::nullopt;
      },
      settingsWriteOptions(state.lockOptions, platform, parent, percorso));
  // The callers rely on this message: they report Failed only, so a busy file is announced once,
  // not twice.
  if (r.kind == shared::WriteOutcome::Kind::Busy)
    platform.messageBox(parent, busyText(QStringLiteral("Il file 'Intest.Dat'"), r.holder), MsgButtons::Ok,
                        MsgIcon::Exclamation, QStringLiteral("Attenzione"));
  return r;
}

}  // namespace

std::string percorsoIntest(const ProgramState& state) { return state.PercorsoProgramma + settings::FileName; }

void VerificaFileInt(ProgramState& state, Platform& platform, QWidget* parent) {
  const std::string percorso = percorsoIntest(state);
  const QString caption = QStringLiteral("VerificaFileInt");
  if (!EsisteFile(platform, percorso)) {
    // Created only while still missing: another instance may have saved
    // its settings since the test above, and then those are read.
    shared::Fingerprint mancante;
    mancante.path = percorso;
    const shared::WriteOutcome r =
        writeSettingsFile(state, platform, parent, percorso, mancante, settings::defaultFile());
    // Only Changed goes on to read the file. In the other outcomes each entry is set to NoModem
    // and the routine returns; of these, just Failed still needs a report here.
    if (r.kind != shared::WriteOutcome::Kind::Changed) {
      state.DatiIntest.fill(settings::NoModem);
      if (r.kind == shared::WriteOutcome::Kind::Failed) reportError(platform, parent, *r.error, caption);
      return;
    }
  }
  std::string bytes;
  // When this read fails, DatiIntest keeps what it held before the call.
  if (auto e = platform.files().readAll(percorso, bytes)) {
    reportError(platform, parent, *e, caption);
    return;
  }
  if (auto e = settings::readLines(bytes, state.DatiIntest)) reportError(platform, parent, *e, caption);
}

// The empty fingerprint names no expected file, so the settings are saved over whatever is there,
// another instance's changes included.
void SalvaFileIntest(const ProgramState& state, Platform& platform, const std::string& testo, QWidget* parent) {
  const shared::WriteOutcome r =
      writeSettingsFile(state, platform, parent, percorsoIntest(state), {}, settings::fileBytes(testo));
  if (r.kind == shared::WriteOutcome::Kind::Failed)
    reportError(platform, parent, *r.error, QStringLiteral("SalvaFileIntest"));
}
