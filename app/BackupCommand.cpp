/*
 * Lists the backup copies of one archive and puts a chosen one back, writing to the two streams it
 * is given and returning an exit status. Both functions get the folder from backups::planFor and
 * the copies from backups::list, so a restore accepts the names a listing prints. A restore then
 * goes through a damage check, a fingerprint of the archive, the caller's confirmation and
 * backups::restore, in that order.
 */
#include "app/BackupCommand.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "model/Archive.h"
#include "model/Backups.h"
#include "platform/os/LocalClock.h"

namespace {

constexpr int kFailed = 1;

// Works the count out from the file's length without reading its contents; a failed stat or a
// missing file counts as 0 records.
std::uint64_t recordsNow(FileSystem& fs, const std::string& path) {
  FileStat st;
  return fs.stat(path, st) || !st.exists ? 0 : archive::countRecords(st.length);
}

}  // namespace

int listBackups(FileSystem& fs, const BackupTarget& t, std::ostream& out, std::ostream& err) {
  // Only the folder of this plan is used here.
  const backups::Plan plan = backups::planFor(fs, t.programFolder, backups::Cause::Giorno, localNow());
  const auto copies = backups::list(fs, plan.folder, t.archivePath);
  if (!copies) {
    err << "rubrica: " << plan.folder << ": " << errorText(copies.error()) << "\n";
    return kFailed;
  }
  if (copies->empty()) {
    out << "Nessuna copia di sicurezza di '" << t.archiveName << "' in " << plan.folder << "\n";
    return 0;
  }
  out << "Copie di sicurezza di '" << t.archiveName << "' in " << plan.folder << ":\n";
  for (const backups::Entry& e : *copies) {
    // setw is a minimum for the next item alone, so a name longer than 48 bytes is printed whole
    // and pushes the later columns to the right.
    out << std::left << std::setw(48) << e.name << " " << std::setw(19) << backups::whenText(e.what) << " "
        << std::setw(16) << backups::causeText(e.what) << " ";
    if (e.damaged)
      out << "danneggiata";
    else
      out << e.records << " record";
    out << "\n";
  }
  return 0;
}

int restoreBackup(FileSystem& fs, const BackupTarget& t, const std::string& name,
                  const std::function<bool(const std::string& question)>& confirmed, std::ostream& out,
                  std::ostream& err) {
  const backups::Plan plan = backups::planFor(fs, t.programFolder, backups::Cause::Ripristino, localNow());
  const auto copies = backups::list(fs, plan.folder, t.archivePath);
  const auto found =
      !copies ? copies->end()
              : std::find_if(copies->begin(), copies->end(), [&](const backups::Entry& e) { return e.name == name; });
  if (!copies || found == copies->end()) {
    err << "rubrica: '" << name << "' non è una copia di sicurezza di '" << t.archiveName << "' (vedere --backups)\n";
    return kFailed;
  }
  // Tested before the question, so nobody is asked to confirm a copy that is then refused.
  if (found->damaged) {
    err << "rubrica: la copia '" << name << "' è danneggiata: non viene ripristinata\n";
    return kFailed;
  }
  // The archive as the question shows it: a change made meanwhile stops the restore.
  shared::Fingerprint known = shared::currentFingerprint(fs, t.archivePath);
  // A no returns without a message here, because the callback that runCommandLine passes has
  // already written one.
  if (!confirmed(backups::restoreQuestion(t.archiveName, recordsNow(fs, t.archivePath), *found))) return kFailed;
  const shared::WriteOutcome w = backups::restore(fs, t.archivePath, name, plan, known);
  switch (w.kind) {
    case shared::WriteOutcome::Kind::Done:
      out << "Ripristinata la copia del " << backups::whenText(found->what) << " in '" << t.archiveName << "' ("
          << found->records << " record)\n";
      return 0;
    case shared::WriteOutcome::Kind::Changed:
      err << "rubrica: " << t.archivePath
          << ": l'archivio è stato modificato da un altro utente; nulla è stato scritto.\n";
      return kFailed;
    case shared::WriteOutcome::Kind::Busy:
      err << "rubrica: " << t.archivePath << ": l'archivio è in uso da "
          << (w.holder.empty() ? std::string("un altro utente") : w.holder) << "; riprovare tra qualche istante.\n";
      return kFailed;
    // The remaining kinds may carry no error; the text after the path is then empty.
    default:
      err << "rubrica: " << t.archivePath << ": " << (w.error ? errorText(*w.error) : std::string()) << "\n";
      return kFailed;
  }
}
