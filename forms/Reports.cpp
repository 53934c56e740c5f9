/*
 * Shows errors in a message box and words the empty-archive hint.
 */
#include "forms/Reports.h"

void showError(Platform& platform, QWidget* parent, const Error& e, const QString& caption, const QString& aggiunta,
               MsgIcon icon) {
  // The added text follows directly, so aggiunta must bring its own line break, as
  // emptyArchiveNote does.
  platform.messageBox(parent, QString::fromStdString(errorText(e)) + aggiunta, MsgButtons::Ok, icon, caption);
}

QString emptyArchiveNote(const Error& e, NoteForm form) {
  const bool indice = e.number == errs::SubscriptOutOfRange;
  if (form == NoteForm::Parenthesised)
    return indice ? crlf() + QStringLiteral("(Probabile archivio vuoto)") : QString();
  return crlf() + (indice ? QStringLiteral("Probabile archivio vuoto!") : QString());
}
