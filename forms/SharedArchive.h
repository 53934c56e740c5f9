#pragma once
// Writes of files that other instances may write too (the archives on a
// shared folder, "Intest.Dat"): under the lock file, and for an archive only
// while it is still the file this instance last read.
#include <QString>

#include "model/GuardedWrite.h"
#include "model/Record.h"

class QWidget;
class Platform;
struct ProgramState;

// Writes the current archive with what `compose` makes. A refusal is told
// to the user (another instance changed the archive: it is loaded again;
// or the lock stayed busy) and a failure is reported under `caption`.
// `known` is the fingerprint of the load the write is made from: the
// window's table (state.archiveOnDisk) unless another is given.
shared::WriteOutcome::Kind writeArchive(ProgramState& state, Platform& platform, QWidget* parent,
                                        const QString& caption, const shared::Compose& compose,
                                        shared::StillFine stillFine = nullptr, shared::Fingerprint* known = nullptr);

// The current archive's presence, length and time, taken before a load.
FileStat archiveStat(const ProgramState& state, Platform& platform);

// Notes the current archive as just loaded into Archivio (`before`: its
// stat from before the load), or, after a failed load, as unknown in a way
// no later check can match.
void noteArchiveLoaded(ProgramState& state, Platform& platform, bool loaded, const FileStat& before);

// Whether another instance has changed the current archive since this one
// last loaded or wrote it (false when it has not been loaded yet).
bool archiveChangedOnDisk(const ProgramState& state, Platform& platform);

// Whether position `indice` of the table just loaded still holds `shown`,
// the record at that position in the load noted in `before`: always when
// the file has not changed since, never when `shown` is missing.
bool sameRecordStill(const ProgramState& state, const shared::Fingerprint& before, const RecordRubrica* shown,
                     int indice);

// Tells that a record to delete is no longer the one shown.
void tellRecordChanged(Platform& platform, QWidget* parent);

// The user's texts for a refused write.
QString changedText(const ProgramState& state);
QString busyText(const QString& what, const std::string& holder);

// How long a busy lock is waited for; tests shorten it.
shared::LockOptions& lockOptions();
