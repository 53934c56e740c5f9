#pragma once
// The menu items "Esporta..." and "Importa...": the current archive out to a
// vCard or CSV file, and contacts from such a file appended to it.
#include <QString>
#include <cstddef>
#include <functional>

class QWidget;
class Platform;
struct Error;
struct ProgramState;

// Asks for the file, and before replacing one that exists; writes it crash-safely.
void exportArchive(ProgramState& state, Platform& platform, QWidget* parent);

// Asks for the file, reads it on a worker thread (a bar with "Interrompi"
// for a large one), shows what will happen, and appends in one crash-safe
// save; damaged input leaves the archive untouched. Returns at once; `done`
// runs on the window's thread when it is over, true when records were added
// (or the archive was loaded again after another instance changed it).
void importIntoArchive(ProgramState& state, Platform& platform, QWidget* parent,
                       std::function<void(bool added)> done = nullptr);

// What every export of the archive (vCard, CSV, PDF) says alike:
// "L'archivio 'Rubrica' è vuoto!" when there is nothing to write,
void reportEmptyArchive(Platform& platform, QWidget* parent, const ProgramState& state, const QString& caption);
// the file and its folder with what to do when the file could not be written,
void reportWriteFailed(Platform& platform, QWidget* parent, const Error& e, const QString& file,
                       const QString& caption);
// and what was written: "Esportati 3 contatti da 'Rubrica' in /home/anna/Documenti/Rubrica.vcf."
QString exportedText(std::size_t contacts, const QString& archiveName, const QString& file);
