#include "forms/IntestMdl.h"

#include <QString>

#include "forms/FormHelpers.h"
#include "forms/PersFrm.h"
#include "forms/Reports.h"
#include "model/ProgramState.h"
#include "model/Settings.h"
#include "platform/Platform.h"

namespace {

void segnala(Platform& platform, QWidget* parent, const Error& e, const QString& caption) {
  mostraErrore(platform, parent, e, caption,
               crlf() + QStringLiteral("Si prega di comunicare l'errore all'autore del programma."), MsgIcon::Critical);
}

}  // namespace

std::string percorsoIntest(const ProgramState& state) { return state.PercorsoProgramma + settings::FileName; }

void VerificaFileInt(ProgramState& state, Platform& platform, QWidget* parent) {
  const std::string percorso = percorsoIntest(state);
  const QString caption = QStringLiteral("VerificaFileInt");
  if (EsisteFile(platform, percorso)) {
    std::string bytes;
    if (auto e = platform.files().readAll(percorso, bytes)) {
      segnala(platform, parent, *e, caption);
      return;
    }
    if (auto e = settings::readLines(bytes, state.DatiIntest)) segnala(platform, parent, *e, caption);
    return;
  }
  state.DatiIntest.fill(settings::NoModem);
  if (auto e = platform.files().replace(percorso, settings::defaultFile())) segnala(platform, parent, *e, caption);
}

void SalvaFileIntest(const ProgramState& state, Platform& platform, const std::string& testo, QWidget* parent) {
  if (auto e = platform.files().replace(percorsoIntest(state), settings::fileBytes(testo)))
    segnala(platform, parent, *e, QStringLiteral("SalvaFileIntest"));
}
