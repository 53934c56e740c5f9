#pragma once
// The open archive and its one owner: the file, the table as last read or
// written, its count and the file's fingerprint then. The window, the
// conversion, the import, the sync and the command line load and write an
// archive only through here, so the table, NumRecord and the fingerprint
// never disagree, and each outcome comes back as an Error whose text the
// user reads.
#include <cstdint>
#include <optional>
#include <string>

#include "model/Archive.h"
#include "model/Error.h"
#include "model/GuardedWrite.h"
#include "model/Record.h"
#include "model/RecordPlace.h"

class FileSystem;

// The archive's file as one read found it, apart from the open table (for a
// job that appends to what is on disk whatever the window holds).
struct ArchiveSnapshot {
  RecordTable table;
  shared::Fingerprint fingerprint;
};

// What a write came to. Done leaves no error; the others carry the text:
// Changed (another instance wrote the file since it was read), Busy (the
// lock stayed taken), Failed (the file system's error).
struct ArchiveWrite {
  shared::WriteOutcome::Kind kind = shared::WriteOutcome::Kind::Failed;
  std::optional<Error> error;

  bool done() const { return kind == shared::WriteOutcome::Kind::Done; }
};

// One record's change as the window holds it: the record the user started
// from and what they made of it.
struct RecordEdit {
  enum class Action { Put, Append, Delete };
  Action action = Action::Put;
  int posizione = 0;          // from 1, in the table as it was read
  std::size_t countRead = 0;  // records in that table
  RecordRubrica asRead;       // the record there then (Put, Delete)
  RecordRubrica edited;       // what the user made of it (Put, Append)
};

// A record's write: Changed when that very record was changed or deleted by
// another instance (then `place` says which, `theirs` is their version when
// changed, and nothing was written).
struct RecordWrite : ArchiveWrite {
  RecordPlace place;
  RecordRubrica theirs;
  int posizione = 0;  // where the record lies in the table written (Put, Append)
};

// The fields keep the program's own names and stay public, so that a test
// sets up a table in one line; the program's code changes them only through
// the members below.
struct ArchiveSession {
  std::string FileRubrica;            // full path of the current archive
  std::string NomeRubrica;            // display name (UTF-8)
  RecordTable Archivio;               // record 1 is element 0
  std::int16_t NumRecord = 0;         // follows the table (kept when a load finds none)
  shared::Fingerprint archiveOnDisk;  // the file as this instance last read or wrote it
  shared::LockOptions lockOptions;    // how long a busy lock is waited for; tests shorten it

  // Another archive current: its file and name; nothing is known of it yet.
  void open(const std::string& path, const std::string& name);

  // The file into the table (created empty when missing) and its
  // fingerprint. After a failure the table is empty and the fingerprint
  // matches no file, so no later write goes ahead on a guess.
  Result<archive::LoadResult> load(FileSystem& fs);
  // The file as it is now with the fingerprint of that read; the session
  // is left as it is. `createMissing` false: a missing file reads as empty
  // and nothing is created.
  Result<ArchiveSnapshot> read(FileSystem& fs, bool createMissing = true) const;

  // The table over the file's first records (later ones stay).
  ArchiveWrite save(FileSystem& fs);
  // The file emptied; a file that holds no record is emptied whoever changed it.
  ArchiveWrite erase(FileSystem& fs);
  // Position `indice` (from 1) deleted by moving the last record into it,
  // the file rewritten whole. Error 9 when the position lies outside the
  // table. A write that did not happen leaves the fingerprint matching no
  // file: the table lacks a record the file still holds.
  ArchiveWrite remove(FileSystem& fs, int indice);
  // `added` after the records of `from`, in one write made only while the
  // file is still the one `from` read; when done the session holds the result.
  ArchiveWrite append(FileSystem& fs, ArchiveSnapshot from, const RecordTable& added);
  // The file becomes `table` whole, only while it is still the one `from`
  // was taken of; when done the session holds `table`.
  ArchiveWrite replace(FileSystem& fs, const shared::Fingerprint& from, RecordTable table);
  // One record's change applied to the file as it is now, read again under
  // the lock: an edit or a deletion of a record another instance left as it
  // was (at its place or moved), an addition always. The session then holds
  // the file as written; after a refusal, as it was read under the lock.
  RecordWrite writeRecord(FileSystem& fs, const RecordEdit& edit);
  // The table written whole to another file (`path`) under that file's lock,
  // replacing whatever it held; over the current archive the fingerprint follows.
  // `options` in place of the session's own (copies kept first, say).
  ArchiveWrite writeTo(FileSystem& fs, const std::string& path, const shared::LockOptions* options = nullptr);
  // The record at `posizione` (from 1) as the window edited it; nothing
  // outside the table.
  void putRecord(int posizione, const RecordRubrica& r);
  // A table made elsewhere becomes the open one.
  void adopt(RecordTable table);
  // The table emptied, room made for `expected` records, then grown one
  // record at a time (a conversion's records, shown while they come).
  void startTable(std::size_t expected);
  RecordRubrica& addRecord();

  // A blank record for "Aggiungi" after a load (see archive::appendBlank).
  Result<int> appendBlank(archive::LoadResult caricato);

  // Whether another instance changed the file since this one last read or wrote it.
  bool changedOnDisk(FileSystem& fs) const;
  // Whether position `indice` of the table just loaded still holds `shown`,
  // the record there in the load noted in `before`.
  bool stillHolds(const shared::Fingerprint& before, const RecordRubrica* shown, int indice) const;

 private:
  ArchiveWrite guarded(FileSystem& fs, shared::Fingerprint& from, const shared::Compose& compose,
                       shared::StillFine stillFine = nullptr);
  void forget();
};

namespace archivetext {
// "L'archivio 'Rubrica' è stato modificato da un altro utente." (without the
// name when it is empty).
std::string changed(const std::string& name);
// "L'archivio è in uso da PC2; riprovare tra qualche istante." `what`
// names the file ("L'archivio", "Il file 'Intest.Dat'").
std::string busy(const std::string& what, const std::string& holder);
}  // namespace archivetext
