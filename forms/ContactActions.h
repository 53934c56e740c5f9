#pragma once
// What the main window does with the contact it shows: the clipboard card,
// the mail and web addresses, and the check before a call.
#include <QString>
#include <array>
#include <string>

#include "model/Options.h"

class QWidget;
class Platform;
struct ProgramState;

// The card of the fields as shown (not the stored record) to the clipboard.
void copyCard(Platform& platform, const std::array<std::string, 9>& campi);
// "mailto:" and the text (mail) or the text itself (web) to the user's
// programs, when the safe-target rule lets it through.
void openAddress(Platform& platform, QWidget* parent, const ProgramState& state, const QString& testo, bool mail);
// False, after telling the user so, when no modem is configured.
bool modemConfigured(Platform& platform, QWidget* parent, const ProgramState& state);
// The number as a "tel:" address to the system's phone application; a
// message instead when the number is empty or no application takes it.
void callWithPhoneApp(Platform& platform, QWidget* parent, const ProgramState& state, const QString& numero);

// The program's own options file beside the settings: read (defaults when
// missing or unreadable) and written in one step, a failure reported.
options::Options readOptions(Platform& platform, const ProgramState& state);
void writeOptions(Platform& platform, QWidget* parent, const ProgramState& state, const options::Options& o);

// Where the file dialogs of the exports and the import open: the folder of
// the last file chosen in one of them (kept in the options file) while it
// exists, else the user's Documents folder (the home folder without one),
// never the hidden data folder.
QString dialogFolder(Platform& platform, const ProgramState& state);
// `fileName` ("Rubrica Due.vcf") in that folder: the dialog suggests it.
QString suggestedFile(Platform& platform, const ProgramState& state, const QString& fileName);
// The folder of `chosenFile` kept for the next dialog. A failure to keep it
// only means the next dialog opens elsewhere: not worth a report.
void rememberFolder(Platform& platform, const ProgramState& state, const QString& chosenFile);
