// The main window's contact actions: the clipboard card, mail, web, call.
#include <QRadioButton>

#include "forms/CampoTesto.h"
#include "forms/ChiamaFrm.h"
#include "forms/Reports.h"
#include "forms/RubricaFrm.h"
#include "model/Card.h"
#include "model/ProgramState.h"
#include "model/SafeTarget.h"
#include "platform/Platform.h"

void RubricaFrm::CopiaScheda() {
  // What the fields show, not the stored record, is what gets copied.
  std::array<std::string, 9> campi;
  for (std::size_t i = 0; i < campi.size(); ++i) campi[i] = RubricaTxt[i]->text().toStdString();
  platform_.setClipboardText(QString::fromStdString(card::build(campi)));
  RubricaTxt[0]->setFocus();
}

void RubricaFrm::apriIndirizzo(int Index) {
  if (Index != 9 && Index != 10) return;
  const QString testo = RubricaTxt[Index == 9 ? 7 : 8]->text();
  if (testo.isEmpty()) return;
  const std::string richiesta = (Index == 9 ? std::string("mailto:") : std::string()) + testo.toStdString();
  // A record's text is outside input: only a mail or web target is handed
  // on, never a path or another scheme that could start a program.
  const std::optional<std::string> target = safeTarget(richiesta);
  if (!target) return;
  platform_.openTarget(this, *target, state_.PercorsoProgramma.substr(0, 3));
}

void RubricaFrm::AvviaChiamata() {
  if (state_.ConfigModem() == "0") {
    platform_.messageBox(this,
                         QString::fromUtf8("Il modem non è stato configurato.") + crlf() + crlf() +
                             QStringLiteral("Configurare il modem in 'Personalizza Intestazione' nel") + crlf() +
                             QStringLiteral("nel menu 'File'."),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Chiamata telefonica"));
    return;
  }
  // The activation after the dialog keeps the called record on screen.
  SaltaAttivazione = true;
  ChiamaFrm dlg(*this);
  platform_.runModal(dlg);
  Form_Activate();
}
