/*
 * Holds one open archive in memory and writes it back with a check for changes another user saved
 * meanwhile. load fills Archivio and notes in archiveOnDisk the fingerprint of the file it came
 * from; save, erase, remove, replace and append go through guarded, which turns the outcome of the
 * shared write into an error with a text. writeRecord goes another way: it reads the file again
 * under the lock and applies one edit to that. open comes first, since it sets the path.
 */
#include "model/ArchiveSession.h"

#include <utility>

#include "model/FileSystem.h"
#include "model/Listing.h"

namespace {

// A file whose stat cannot be had gets a value that matches no file, so a failure counts as a
// change rather than as agreement.
FileStat statOf(FileSystem& fs, const std::string& path) {
  FileStat st;
  if (fs.stat(path, st)) st = shared::Unmatchable;
  return st;
}

std::optional<Error> noError() { return std::nullopt; }

}  // namespace

namespace archivetext {

std::string changed(const std::string& name) {
  const std::string which = name.empty() ? std::string("L'archivio") : "L'archivio '" + name + "'";
  return which + " è stato modificato da un altro utente.";
}

std::string busy(const std::string& what, const std::string& holder) {
  return what + " è in uso da " + (holder.empty() ? std::string("un altro utente") : holder) +
         "; riprovare tra qualche istante.";
}

}  // namespace archivetext

void ArchiveSession::open(const std::string& path, const std::string& name) {
  // Opening the same path again keeps the fingerprint. Archivio is not emptied here, so the table
  // belongs to a new path only after a load.
  if (path != FileRubrica) archiveOnDisk = shared::Fingerprint();
  FileRubrica = path;
  NomeRubrica = name;
}

void ArchiveSession::forget() {
  // Matches no file: the next write finds a change and loads again.
  archiveOnDisk.path = FileRubrica;
  archiveOnDisk.stat = shared::Unmatchable;
}

Result<archive::LoadResult> ArchiveSession::load(FileSystem& fs) {
  // The file's state is taken before and after the reading, so that fingerprintOfRead has both to
  // judge from.
  const FileStat before = statOf(fs, FileRubrica);
  const Result<archive::LoadResult> r = archive::load(fs, FileRubrica, Archivio, NumRecord);
  if (!r) {
    forget();
    return r;
  }
  archiveOnDisk = shared::fingerprintOfRead(FileRubrica, before, statOf(fs, FileRubrica));
  return r;
}

Result<ArchiveSnapshot> ArchiveSession::read(FileSystem& fs, bool createMissing) const {
  ArchiveSnapshot s;
  // A missing file gives an empty table and a default fingerprint, and is not created;
  // archive::load would create it.
  if (!createMissing && !fs.exists(FileRubrica)) return s;
  std::optional<Error> failed;
  s.fingerprint = shared::fingerprintOfReading(fs, FileRubrica, [&] {
    std::int16_t count = 0;
    const auto r = archive::load(fs, FileRubrica, s.table, count);
    if (!r) failed = r.error();
    return r.ok();
  });
  if (failed) return *failed;
  return s;
}

// The fingerprint goes in as the state to check against and comes out as the state after the
// write, which replace then keeps in archiveOnDisk.
ArchiveWrite ArchiveSession::guarded(FileSystem& fs, shared::Fingerprint& from, const shared::Compose& compose,
                                     shared::StillFine stillFine) {
  // A fingerprint of another archive says nothing about this one; without
  // one (nothing loaded here yet) the write is only serialised by the lock.
  if (from.path != FileRubrica) from = shared::Fingerprint();
  const shared::WriteOutcome w = shared::guardedReplace(fs, FileRubrica, from, compose, lockOptions, stillFine);
  ArchiveWrite out;
  out.kind = w.kind;
  switch (w.kind) {
    case shared::WriteOutcome::Kind::Done:
      break;
    case shared::WriteOutcome::Kind::Changed:
      out.error = Error{errs::FileChanged, archivetext::changed(NomeRubrica)};
      break;
    case shared::WriteOutcome::Kind::Busy:
      out.error = Error{errs::FileBusy, archivetext::busy("L'archivio", w.holder)};
      break;
    case shared::WriteOutcome::Kind::Failed:
      out.error = w.error ? *w.error : makeError(errs::DeviceIo);
      break;
  }
  return out;
}

ArchiveWrite ArchiveSession::save(FileSystem& fs) {
  const std::string path = FileRubrica;
  return guarded(fs, archiveOnDisk, [&](std::string& dati) { return archive::saveBytes(fs, path, Archivio, dati); });
}

ArchiveWrite ArchiveSession::erase(FileSystem& fs) {
  const auto vuoto = [](std::string& dati) {
    dati.clear();
    return noError();
  };
  // Emptying a file that holds no record loses nothing, whoever changed it.
  const auto senzaRecord = [](const FileStat& ora) { return archive::countRecords(ora.length) == 0; };
  // senzaRecord counts 81 bytes or fewer as no record, so such a file may be emptied even if its
  // fingerprint differs.
  return guarded(fs, archiveOnDisk, vuoto, senzaRecord);
}

ArchiveWrite ArchiveSession::remove(FileSystem& fs, int indice) {
  if (!archive::removeRecord(Archivio, indice))
    return ArchiveWrite{shared::WriteOutcome::Kind::Failed, makeError(errs::SubscriptOutOfRange)};
  // The file becomes exactly the remaining records in one step (never
  // empty in between): not save, whose tail would keep the old last record.
  ArchiveWrite w = guarded(fs, archiveOnDisk, [this](std::string& dati) {
    // With 3 records of 163 bytes, a deletion leaves 326; saveBytes would append bytes 326 to 488
    // of the old file again.
    dati = archive::serialize(Archivio);
    return noError();
  });
  // The record has already left Archivio while the file may still hold it. After forget the next
  // save meets a change instead of writing the shortened table.
  if (w.kind == shared::WriteOutcome::Kind::Busy || w.kind == shared::WriteOutcome::Kind::Failed) forget();
  return w;
}

ArchiveWrite ArchiveSession::replace(FileSystem& fs, const shared::Fingerprint& from, RecordTable table) {
  shared::Fingerprint known = from;
  ArchiveWrite w = guarded(fs, known, [&table](std::string& dati) {
    dati = archive::serialize(table);
    return noError();
  });
  if (!w.done()) return w;
  Archivio = std::move(table);
  // An empty table leaves NumRecord at its old value, as a load that finds no records does.
  if (!Archivio.empty()) NumRecord = static_cast<std::int16_t>(Archivio.size());
  archiveOnDisk = known;
  return w;
}

ArchiveWrite ArchiveSession::append(FileSystem& fs, ArchiveSnapshot from, const RecordTable& added) {
  // The records go after those of the snapshot, not of Archivio, and replace checks the file
  // against that same snapshot's fingerprint.
  from.table.insert(from.table.end(), added.begin(), added.end());
  return replace(fs, from.fingerprint, std::move(from.table));
}

ArchiveWrite ArchiveSession::writeTo(FileSystem& fs, const std::string& path, const shared::LockOptions* options) {
  // The output replaces whatever the file held, as the user asked: nothing to check.
  shared::Fingerprint written;
  const shared::WriteOutcome w = shared::guardedWrite(
      fs, path, written, [&] { return listing::save(fs, path, Archivio); }, options ? *options : lockOptions);
  ArchiveWrite out;
  out.kind = w.kind;
  if (w.kind == shared::WriteOutcome::Kind::Busy)
    out.error = Error{errs::FileBusy, archivetext::busy("L'archivio", w.holder)};
  else if (!out.done())
    out.error = w.error ? *w.error : makeError(errs::DeviceIo);
  else if (path == FileRubrica)
    archiveOnDisk = written;  // the table in memory is that file now
  return out;
}

void ArchiveSession::putRecord(int posizione, const RecordRubrica& r) {
  if (posizione >= 1 && static_cast<std::size_t>(posizione) <= Archivio.size())
    Archivio[static_cast<std::size_t>(posizione) - 1] = r;
}

void ArchiveSession::adopt(RecordTable table) { Archivio = std::move(table); }

void ArchiveSession::startTable(std::size_t expected) {
  Archivio.clear();
  Archivio.reserve(expected);
}

// The returned reference lasts until the table grows past its capacity, which startTable reserves
// for the expected number of records.
RecordRubrica& ArchiveSession::addRecord() { return Archivio.emplace_back(); }

Result<int> ArchiveSession::appendBlank(archive::LoadResult caricato) {
  return archive::appendBlank(Archivio, caricato, NumRecord);
}

bool ArchiveSession::changedOnDisk(FileSystem& fs) const {
  return archiveOnDisk.path == FileRubrica && shared::changedSince(fs, archiveOnDisk);
}

bool ArchiveSession::stillHolds(const shared::Fingerprint& before, const RecordRubrica* shown, int indice) const {
  if (before.path != FileRubrica) return true;  // nothing known to compare with
  // An unchanged file settles it; otherwise the record at that position must equal the one shown,
  // byte for byte, even if other records differ.
  if (shared::sameFile(before, archiveOnDisk.stat)) return true;
  if (!shown || indice < 1 || static_cast<std::size_t>(indice) > Archivio.size()) return false;
  return Archivio[static_cast<std::size_t>(indice) - 1].bytes == shown->bytes;
}

namespace {

// The table after `edit`, with `out` saying where the record went; false
// (nothing to write) when that very record is no longer as it was read.
bool applyEdit(RecordTable& t, const RecordEdit& edit, RecordWrite& out) {
  if (edit.action == RecordEdit::Action::Append) {
    t.push_back(edit.edited);
    out.posizione = static_cast<int>(t.size());
    return true;
  }
  // The record may have moved since it was read, for instance when a deletion put the last one
  // elsewhere, so the edit uses the place found here, not edit.posizione.
  out.place = locateRecord(t, edit.asRead, edit.posizione, edit.countRead);
  if (out.place.kind == RecordPlace::Kind::Changed) out.theirs = t[static_cast<std::size_t>(out.place.posizione) - 1];
  if (!out.place.found()) return false;
  if (edit.action == RecordEdit::Action::Delete) return archive::removeRecord(t, out.place.posizione);
  out.posizione = out.place.posizione;
  t[static_cast<std::size_t>(out.posizione) - 1] = edit.edited;
  return true;
}

}  // namespace

RecordWrite ArchiveSession::writeRecord(FileSystem& fs, const RecordEdit& edit) {
  RecordWrite out;
  RecordTable t;
  shared::Fingerprint seen;
  // Tells a refused edit from a write that failed: the callback returns an error for both, and the
  // kind is set from this afterwards.
  bool refused = false;
  const std::string path = FileRubrica;
  // No fingerprint to match: the file is read again under the lock, so
  // whatever another instance saved before is kept.
  shared::Fingerprint known;
  const shared::WriteOutcome w = shared::guardedWrite(
      fs, path, known,
      [&]() -> std::optional<Error> {
        std::optional<Error> failed;
        seen = shared::fingerprintOfReading(fs, path, [&] {
          std::int16_t count = 0;
          const auto r = archive::load(fs, path, t, count);
          if (!r) failed = r.error();
          return r.ok();
        });
        if (failed) return failed;
        // Checked on the table just read, since others may have added records: at 32,767 an append
        // is refused.
        if (edit.action == RecordEdit::Action::Append && t.size() >= static_cast<std::size_t>(archive::MaxRecords))
          return makeError(errs::Overflow);
        if (!applyEdit(t, edit, out)) {
          refused = true;
          return Error{errs::FileChanged, archivetext::changed(NomeRubrica)};
        }
        std::string dati;
        if (edit.action == RecordEdit::Action::Delete)
          dati = archive::serialize(t);  // exactly the remaining records, as a deletion writes
        else if (auto e = archive::saveBytes(fs, path, t, dati))
          return e;
        return fs.replace(path, dati);
      },
      lockOptions);
  out.kind = refused ? shared::WriteOutcome::Kind::Changed : w.kind;
  if (out.kind == shared::WriteOutcome::Kind::Changed) {
    // The file as read under the lock becomes the open table.
    out.error = Error{errs::FileChanged, archivetext::changed(NomeRubrica)};
    Archivio = std::move(t);
    if (!Archivio.empty()) NumRecord = static_cast<std::int16_t>(Archivio.size());
    // seen describes the file as read, which is what t still holds: applyEdit returns false
    // without altering the table.
    archiveOnDisk = seen;
  } else if (out.kind == shared::WriteOutcome::Kind::Busy) {
    out.error = Error{errs::FileBusy, archivetext::busy("L'archivio", w.holder)};
  } else if (!out.done()) {
    out.error = w.error ? *w.error : makeError(errs::DeviceIo);
    // Archivio stays as it was, but the file's state is in doubt, so a later save must meet a
    // change first.
    forget();
  } else {
    Archivio = std::move(t);
    if (!Archivio.empty()) NumRecord = static_cast<std::int16_t>(Archivio.size());
    // known was filled by the write; seen describes the file before it and would make the
    // session's own edit look like another user's.
    archiveOnDisk = known;
  }
  return out;
}
