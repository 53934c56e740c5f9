#pragma once
// "Stampa..." and "Esporta PDF..." of the main window: the current archive
// as a table under the user's letterhead.
class QWidget;
class Platform;
struct ProgramState;

// The choice of records, then the preview or the system's print dialog.
void printArchive(ProgramState& state, Platform& platform, QWidget* parent);

// The choice of records, a file name, and the PDF written in one step,
// asking before a file is replaced.
void exportPdf(ProgramState& state, Platform& platform, QWidget* parent);
