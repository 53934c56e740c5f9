#pragma once
// The dated copies as the windows make them: the day's copy under the lock
// of every write, and the copies before a change of many records.
#include <QString>
#include <functional>

#include "model/ArchiveSession.h"

#include "model/Backups.h"
#include "model/GuardedWrite.h"

class QWidget;
class Platform;
struct ProgramState;

// The copies the options ask for; a day's copy that fails is told once a
// day per file in the status bar of `parent`'s window, and the write goes on.
backups::Plan backupPlan(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause);

// A write of the open archive (`write`, through the session) with the day's
// copy made first under its lock.
ArchiveWrite withDayCopy(ProgramState& state, Platform& platform, QWidget* parent,
                         const std::function<ArchiveWrite()>& write);

// The session's lock options with the copies of a change of many records.
shared::LockOptions bulkCopyOptions(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause);

// `base` with the day's copy of "Intest.Dat" at `path`, in the program's folder.
shared::LockOptions settingsWriteOptions(const shared::LockOptions& base, Platform& platform, QWidget* parent,
                                         const std::string& path);

// The copies before a change of many records of the current archive; false,
// told under `caption`, when they could not be made: the change must not start.
bool copyBeforeChange(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause,
                      const QString& caption);

// Whether a folder can hold the copies: made when missing, then a file
// written there and removed. The error when it cannot.
std::optional<Error> checkCopiesFolder(FileSystem& fs, const std::string& folder);
