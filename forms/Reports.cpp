#include "forms/Reports.h"

void mostraErrore(Platform& platform, QWidget* parent, const Error& e, const QString& caption, const QString& aggiunta,
                  MsgIcon icon) {
  platform.messageBox(parent, QString::fromStdString(errorText(e)) + aggiunta, MsgButtons::Ok, icon, caption);
}
