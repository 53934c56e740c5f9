#pragma once
// The settings file routines. VerificaFileInt, which belongs to the settings
// dialog, is declared in PersFrm.h and lives here beside its writer.
#include <string>

class QWidget;
class Platform;
struct ProgramState;

// The full path of "Intest.Dat" in the program folder.
std::string percorsoIntest(const ProgramState& state);

// Writes the composed lines and a final CR LF over "Intest.Dat" in one step:
// a failure is reported and leaves the old file whole.
void SalvaFileIntest(const ProgramState& state, Platform& platform, const std::string& testo,
                     QWidget* parent = nullptr);
