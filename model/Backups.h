#pragma once
// Dated copies of an archive (and of "Intest.Dat"), kept in a folder of
// their own: the day's copy before the first write of each day, and one
// before every change of many records at once, so that any change can be
// undone. The names, the keeping rule and the check of a copy are pure
// rules; the copying goes through the FileSystem under the archive's lock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/GuardedWrite.h"

namespace backups {

// Why a copy was made: the day's first write, or a change of many records.
enum class Cause { Giorno, Importazione, Sincronizzazione, Conversione, Cancellazione, Ripristino };

// The word in a copy's name ("importazione", ...); empty for the day's copy.
const char* causeWord(Cause cause);

// A moment by the computer's own clock, as the names write it.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  long long dayKey() const { return (static_cast<long long>(year) * 100 + month) * 100 + day; }
  long long key() const { return (dayKey() * 100 + hour) * 10000 + minute * 100 + second; }
};

constexpr const char* DefaultFolder = "Copie";
constexpr int KeptDays = 14;    // the newest daily copies
constexpr int KeptMonths = 12;  // and the newest daily copy of each of the newest months
constexpr int KeptBulk = 20;    // the newest copies made before a change of many records

// The part of a file's name its copies begin with: "Rubrica" of
// ".../Rubrica.dat", "Intest" of "Intest.Dat"; a name of another extension
// keeps it ("Elenco.txt").
std::string baseName(const std::string& path);

// "Rubrica-2026-12-24.dat" and "Rubrica-2026-12-24-093005-importazione.dat".
std::string dayCopyName(const std::string& base, const LocalTime& when);
std::string bulkCopyName(const std::string& base, const LocalTime& when, Cause cause);

struct CopyName {
  bool bulk = false;
  LocalTime when;  // a day's copy has no time of day
  Cause cause = Cause::Giorno;
};

// What a name in the copies folder says, when it is a copy of `base`;
// nothing for any other file (a temporary file left by a copy cut short
// included).
std::optional<CopyName> parseCopyName(const std::string& name, const std::string& base);

// Of the names in the copies folder, the copies of `base` to remove once
// `justMade` is safely in place. Copies dated after `now` (a clock set
// back) are never removed and count against no limit; the copy just made
// is always kept; other files are never touched.
std::vector<std::string> toRemove(const std::vector<std::string>& names, const std::string& base,
                                  const std::vector<std::string>& justMade, const LocalTime& now);

// A copy that no archive could have been: a record cut short past what a
// load tolerates (82 bytes or more after the last whole record), or more
// records than an archive holds.
bool damaged(std::uint64_t length);

// The copies folder: the one chosen, or "Copie" in the program's folder;
// ends in the separator.
std::string folderFor(const std::string& programFolder, const std::string& chosen);

// What a write is to keep: made only when enabled, into `folder`.
struct Plan {
  bool enabled = false;
  std::string folder;  // ends in the separator
  LocalTime now;
  Cause cause = Cause::Giorno;
  // The shortest file worth a copy: for an archive, one that holds a record.
  std::uint64_t shortest = 82;
  // A day's copy that could not be made; the write goes on.
  std::function<void(const Error&)> dayCopyFailed;
};

// The plan the program's options give ("Opzioni.ini" in `programFolder`).
Plan planFor(FileSystem& fs, const std::string& programFolder, Cause cause, const LocalTime& now);

// Under the lock of `path`, before it is written (`old`: its stat): the
// day's copy when there is none yet, and for a change of many records a
// copy of its own, then the copies no longer kept removed. A missing file,
// or one shorter than the plan's shortest, has nothing to keep. An error only
// when the copy of a change of many records could not be made: then that
// change must not go on.
std::optional<Error> keepCopies(FileSystem& fs, const std::string& path, const FileStat& old, const Plan& plan);

// What follows the error's description when the copy before a change of
// many records could not be made.
constexpr const char* CopyFailedNote =
    ": la copia di sicurezza non si può fare, l'operazione non è stata eseguita e l'archivio non è stato modificato";

// The guarded write's options with the copies of `plan` made under its lock.
shared::LockOptions withCopies(shared::LockOptions options, FileSystem& fs, Plan plan);

// The copies made on their own, under the lock of `path`, before a change
// that takes longer than one write (a sync, say). Nothing else is written.
std::optional<Error> copyBeforeChange(FileSystem& fs, const std::string& path, const Plan& plan,
                                      const shared::LockOptions& options = {});

// One copy in the folder.
struct Entry {
  std::string name;
  CopyName what;
  std::uint64_t length = 0;
  std::uint64_t records = 0;
  bool damaged = false;
};

// The copies of the archive `path` in `folder`, newest first (of one day,
// the copies of changes before the day's copy). A missing folder holds none.
Result<std::vector<Entry>> list(FileSystem& fs, const std::string& folder, const std::string& path);

// "24/12/2026" or "24/12/2026 09:30:05"; the cause as the list shows it.
std::string whenText(const CopyName& c);
std::string causeText(const CopyName& c);

// The question before a restore.
std::string restoreQuestion(const std::string& archiveName, std::uint64_t recordsNow, const Entry& copy);

// Puts copy `name` of `folder` back as the archive `path`, through the same
// guarded write as a save (`known`: the archive as last seen), after a copy
// of the file as it is. A damaged copy, or a name that is no copy of this
// archive, is refused and nothing is written.
shared::WriteOutcome restore(FileSystem& fs, const std::string& path, const std::string& name, const Plan& plan,
                             shared::Fingerprint& known, const shared::LockOptions& options = {});

}  // namespace backups
