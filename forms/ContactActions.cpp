/*
 * Carries out what the main window does with a contact: copying its card, opening its addresses
 * and calling its number, and it also keeps the options file that remembers the last folder used.
 * Addresses and phone numbers both pass through safeTarget before platform.openTarget sees them,
 * and a refused one is dropped without a message. The folder functions build on each other:
 * rememberFolder stores a folder through the options, dialogFolder reads it back and checks that
 * it still exists, and suggestedFile adds a file name to it.
 */
#include "forms/ContactActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "forms/ContactExchange.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "model/ClipboardText.h"
#include "model/ProgramState.h"
#include "model/SafeTarget.h"
#include "model/TelAddress.h"
#include "platform/Platform.h"

void copyCard(Platform& platform, const std::array<std::string, 9>& campi) {
  platform.setClipboardText(QString::fromStdString(clipboardtext::build(campi)));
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
  // Only the exact text "0" counts as not configured; any other value lets the call go ahead.
  if (state.ConfigModem() != "0") return true;
  platform.messageBox(parent,
                      QString::fromUtf8("Il modem non è stato configurato.") + crlf() + crlf() +
                          QStringLiteral("Configurare il modem in 'Personalizza Intestazione' nel") + crlf() +
                          QStringLiteral("nel menu 'File'."),
                      MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Chiamata telefonica"));
  return false;
}

void callWithPhoneApp(Platform& platform, QWidget* parent, const ProgramState& state, const QString& numero) {
  const QString caption = QStringLiteral("Chiamata telefonica");
  // No address means there is nothing to dial, and the user is told the number is empty.
  const std::optional<std::string> target = tel::address(toAnsi(numero));
  if (!target) {
    platform.messageBox(parent, QString::fromUtf8("Il numero da chiamare è vuoto."), MsgButtons::Ok,
                        MsgIcon::Information, caption);
    return;
  }
  // Asked before opening, so that the user learns why nothing would happen and how to go back to
  // the modem.
  if (!platform.hasSchemeHandler("tel")) {
    platform.messageBox(parent,
                        QString::fromUtf8("Nessuna applicazione telefono è registrata per i numeri (tel:).") + crlf() +
                            crlf() + QString::fromUtf8("Per chiamare con il modem togliere il segno di spunta da") +
                            crlf() + QString::fromUtf8("'Chiama con l'applicazione telefono' nel menu 'Contatti'."),
                        MsgButtons::Ok, MsgIcon::Exclamation, caption);
    return;
  }
  if (const auto safe = safeTarget(*target)) platform.openTarget(parent, *safe, state.PercorsoProgramma.substr(0, 3));
}

options::Options readOptions(Platform& platform, const ProgramState& state) {
  std::string text;
  // readAll returns an error when it fails, and the defaults are then used in place of whatever
  // text holds.
  if (platform.files().readAll(state.PercorsoProgramma + options::FileName, text)) return options::Options();
  return options::parse(text);
}

void writeOptions(Platform& platform, QWidget* parent, const ProgramState& state, const options::Options& o) {
  const std::string file = state.PercorsoProgramma + options::FileName;
  // The path is held as file system bytes, so decodeName turns it back into text for the message.
  if (auto e = platform.files().replace(file, options::compose(o)))
    reportWriteFailed(platform, parent, *e, QFile::decodeName(file.c_str()), QStringLiteral("Opzioni"));
}

QString dialogFolder(Platform& platform, const ProgramState& state) {
  const QString last = QString::fromStdString(readOptions(platform, state).lastFolder);
  // Checked at each use, since the folder may have been removed or unmounted since it was stored.
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QString suggestedFile(Platform& platform, const ProgramState& state, const QString& fileName) {
  return QDir(dialogFolder(platform, state)).filePath(fileName);
}

void rememberFolder(Platform& platform, const ProgramState& state, const QString& chosenFile) {
  // The whole file is rewritten below, so the current options are read first; starting from
  // defaults would reset the other settings.
  options::Options o = readOptions(platform, state);
  const std::string folder = QFileInfo(chosenFile).absolutePath().toStdString();
  // An unchanged folder costs no write, as when several exports in a row go to the same place.
  if (o.lastFolder == folder) return;
  o.lastFolder = folder;
  platform.files().replace(state.PercorsoProgramma + options::FileName, options::compose(o));
}
