#pragma once
// The menu items "Esporta..." and "Importa...": the current archive out to a
// vCard or CSV file, and contacts from such a file appended to it.
class QWidget;
class Platform;
struct ProgramState;

// Asks for the file, and before replacing one that exists; writes it crash-safely.
void exportArchive(ProgramState& state, Platform& platform, QWidget* parent);

// Asks for the file, shows what will happen, and appends in one crash-safe
// save; damaged input leaves the archive untouched. True when records were added.
bool importIntoArchive(ProgramState& state, Platform& platform, QWidget* parent);
