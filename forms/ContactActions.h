#pragma once
// What the main window does with the contact it shows: the clipboard card,
// the mail and web addresses, and the check before a call.
#include <QString>
#include <array>
#include <string>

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
