#pragma once
// The error report: "Errore N.ro " + number + " " + description, then the
// routine's added text, an OK button, the routine's caption.
#include <QString>

#include "model/Error.h"
#include "platform/Platform.h"

void mostraErrore(Platform& platform, QWidget* parent, const Error& e, const QString& caption,
                  const QString& aggiunta = QString(), MsgIcon icon = MsgIcon::Exclamation);

// CR LF, the line break kept inside message texts.
inline QString crlf() { return QStringLiteral("\r\n"); }
