#pragma once
// The error report: "Errore N.ro " + number + " " + description, then the
// routine's added text, an OK button, the routine's caption.
#include <QString>

#include "model/Error.h"
#include "platform/Platform.h"

void showError(Platform& platform, QWidget* parent, const Error& e, const QString& caption,
               const QString& aggiunta = QString(), MsgIcon icon = MsgIcon::Exclamation);

// CR LF, the line break kept inside message texts.
inline QString crlf() { return QStringLiteral("\r\n"); }

// The line a report adds where its error may come from an empty archive:
// after the index error CR LF and "Probabile archivio vuoto!" (Exclaimed)
// or CR LF and "(Probabile archivio vuoto)" (Parenthesised); after any other
// error CR LF alone (Exclaimed) or nothing (Parenthesised).
enum class NoteForm { Exclaimed, Parenthesised };
QString emptyArchiveNote(const Error& e, NoteForm form = NoteForm::Exclaimed);
