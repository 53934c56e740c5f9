#pragma once
// How the windows tell the outcome of a write of a file that other
// instances may write too (the archives on a shared folder, "Intest.Dat").
// The writes themselves are the open archive's (model/ArchiveSession.h).
#include <QString>
#include <string>

#include "model/ArchiveSession.h"

class QWidget;
class Platform;
struct ProgramState;

// Tells the user a write that was refused (another instance changed the
// archive: it is loaded again; or the lock stayed busy) and reports a
// failure under `caption`. True when the write was done.
bool reportWrite(ProgramState& state, Platform& platform, QWidget* parent, const QString& caption,
                 const ArchiveWrite& w);

// Whether another instance has changed the current archive since this one
// last loaded or wrote it (false when it has not been loaded yet).
bool archiveChangedOnDisk(const ProgramState& state, Platform& platform);

// Tells that a record to delete is no longer the one shown.
void tellRecordChanged(Platform& platform, QWidget* parent);

// The user's texts for a refused write.
QString changedText(const ProgramState& state);
QString busyText(const QString& what, const std::string& holder);
