#include "forms/ContactActions.h"

#include "forms/Reports.h"
#include "model/Card.h"
#include "model/ProgramState.h"
#include "model/SafeTarget.h"
#include "platform/Platform.h"

void copyCard(Platform& platform, const std::array<std::string, 9>& campi) {
  platform.setClipboardText(QString::fromStdString(card::build(campi)));
}

void openAddress(Platform& platform, QWidget* parent, const ProgramState& state, const QString& testo, bool mail) {
  if (testo.isEmpty()) return;
  const std::string richiesta = (mail ? std::string("mailto:") : std::string()) + testo.toStdString();
  // A record's text is outside input: only a mail or web target is handed
  // on, never a path or another scheme that could start a program.
  const std::optional<std::string> target = safeTarget(richiesta);
  if (!target) return;
  platform.openTarget(parent, *target, state.PercorsoProgramma.substr(0, 3));
}

bool modemConfigured(Platform& platform, QWidget* parent, const ProgramState& state) {
  if (state.ConfigModem() != "0") return true;
  platform.messageBox(parent,
                      QString::fromUtf8("Il modem non è stato configurato.") + crlf() + crlf() +
                          QStringLiteral("Configurare il modem in 'Personalizza Intestazione' nel") + crlf() +
                          QStringLiteral("nel menu 'File'."),
                      MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Chiamata telefonica"));
  return false;
}
