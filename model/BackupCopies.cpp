// The copies made, listed and put back, through the FileSystem.
#include <algorithm>

#include "model/Archive.h"
#include "model/Backups.h"
#include "model/Options.h"

namespace backups {

namespace {

// Cuts after the last slash of either kind. restore compares the result with its input, so a name
// with a folder in it shows up as a difference.
std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A copy's name not yet taken: a second change within the same second
// takes the next second's name instead of writing over the first copy.
std::string freeBulkName(FileSystem& fs, const std::string& folder, const std::string& base, const Plan& plan) {
  LocalTime t = plan.now;
  std::string name = bulkCopyName(base, t, plan.cause);
  // With 09:30:59 taken the next try is 09:31:00. The bound keeps the search from running on
  // without end in a crowded folder.
  for (int step = 0; step < 3600 && fs.exists(folder + name); ++step) {
    if (++t.second == 60) t.second = 0, t.minute = (t.minute + 1) % 60;
    name = bulkCopyName(base, t, plan.cause);
  }
  return name;
}

// The note tells the user that the operation was not carried out, so this wraps only errors that
// stop the change.
Error copyFailed(const Error& e) { return Error{e.number, e.description + CopyFailedNote}; }

void removeOld(FileSystem& fs, const std::string& folder, const std::string& base,
               const std::vector<std::string>& justMade, const LocalTime& now) {
  std::vector<std::string> names;
  // listFolder returns an error or nothing; without a list of names no copy is chosen for removal.
  if (fs.listFolder(folder, names)) return;
  // A copy that cannot be removed stays: one too many loses nothing.
  for (const std::string& n : toRemove(names, base, justMade, now)) fs.remove(folder + n);
}

}  // namespace

Plan planFor(FileSystem& fs, const std::string& programFolder, Cause cause, const LocalTime& now) {
  std::string text;
  // A non-empty result of readAll is an error: options that cannot be read give the defaults
  // instead of stopping the write. `shortest` and `dayCopyFailed` stay at the plan's own defaults.
  const options::Options o =
      fs.readAll(programFolder + options::FileName, text) ? options::Options() : options::parse(text);
  Plan p;
  p.enabled = o.makeCopies;
  p.folder = folderFor(programFolder, o.copiesFolder);
  p.now = now;
  p.cause = cause;
  return p;
}

std::optional<Error> keepCopies(FileSystem& fs, const std::string& path, const FileStat& old, const Plan& plan) {
  // With the default of 82 a file of 81 bytes is passed over and one of 82 is copied.
  if (!plan.enabled || !old.exists || old.length < plan.shortest) return std::nullopt;
  const bool bulk = plan.cause != Cause::Giorno;
  const std::string base = baseName(path);
  const std::string day = dayCopyName(base, plan.now);
  // A change of many records can be the day's first write too; then both copies are made here.
  const bool needDay = !fs.exists(plan.folder + day);
  if (!needDay && !bulk) return std::nullopt;
  // A failure stops only a change of many records. For an ordinary write it is reported through
  // the plan's callback, when there is one, and the empty result lets the write go on.
  const auto failed = [&](const Error& e) -> std::optional<Error> {
    if (bulk) return copyFailed(e);
    if (plan.dayCopyFailed) plan.dayCopyFailed(e);
    return std::nullopt;
  };
  if (!fs.exists(plan.folder))
    if (auto e = fs.makeFolder(plan.folder)) return failed(*e);
  std::string bytes;
  // Read once, so that both copies hold the same bytes.
  if (auto e = fs.readAll(path, bytes)) return failed(*e);
  std::vector<std::string> made;
  // This copy comes first because the change depends on it: if it fails, the return leaves the
  // older copies untouched.
  if (bulk) {
    const std::string name = freeBulkName(fs, plan.folder, base, plan);
    if (auto e = fs.replace(plan.folder + name, bytes)) return failed(*e);
    made.push_back(name);
  }
  if (needDay) {
    // Here even a change of many records goes on after a failure, since its own copy already holds
    // the same bytes.
    if (auto e = fs.replace(plan.folder + day, bytes)) {
      if (plan.dayCopyFailed) plan.dayCopyFailed(*e);
    } else {
      made.push_back(day);
    }
  }
  // Old copies go only after a new one is in place, so a failed copy never reduces what is kept.
  if (!made.empty()) removeOld(fs, plan.folder, base, made, plan.now);
  return std::nullopt;
}

shared::LockOptions withCopies(shared::LockOptions options, FileSystem& fs, Plan plan) {
  // Takes the place of any hook the options already had. The plan is moved into the hook but `fs`
  // is held by reference, so it must outlive the options returned.
  options.beforeWrite = [&fs, plan = std::move(plan)](const std::string& path, const FileStat& old) {
    return keepCopies(fs, path, old, plan);
  };
  return options;
}

std::optional<Error> copyBeforeChange(FileSystem& fs, const std::string& path, const Plan& plan,
                                      const shared::LockOptions& options) {
  if (!plan.enabled) return std::nullopt;
  // Held until the function returns, so the stat and the copy see the same file.
  shared::FileLock lock(fs, path, options);
  if (lock.result() == shared::FileLock::Result::Failed)
    return copyFailed(lock.error() ? *lock.error() : makeError(errs::PathFileAccess));
  if (lock.result() == shared::FileLock::Result::Busy)
    return Error{0, "L'archivio è in uso da " +
                        (lock.holder().empty() ? std::string("un altro utente") : lock.holder()) +
                        "; riprovare tra qualche istante"};
  FileStat old;
  if (auto e = fs.stat(path, old)) return copyFailed(*e);
  return keepCopies(fs, path, old, plan);
}

Result<std::vector<Entry>> list(FileSystem& fs, const std::string& folder, const std::string& path) {
  std::vector<Entry> out;
  if (!fs.exists(folder)) return out;
  std::vector<std::string> names;
  if (auto e = fs.listFolder(folder, names)) return *e;
  const std::string base = baseName(path);
  for (const std::string& n : names) {
    const auto c = parseCopyName(n, base);
    FileStat st;
    // A file that is no copy of this archive, or that cannot be examined, is left out without
    // failing the whole list.
    if (!c || fs.stat(folder + n, st) || !st.exists) continue;
    Entry en;
    en.name = n;
    en.what = *c;
    en.length = st.length;
    en.damaged = damaged(st.length);
    en.records = en.damaged ? 0 : archive::countRecords(st.length);
    out.push_back(en);
  }
  // Of one day the day's copy came first: it goes below that day's others.
  const auto key = [](const Entry& e) { return e.what.bulk ? e.what.when.key() : e.what.when.dayKey() * 1000000 - 1; };
  // The day's copy of 2026-12-24 gets 20261223999999: just below 20261224000000, a change at
  // midnight, and above 20261223235959, the last second of the day before.
  std::sort(out.begin(), out.end(), [&](const Entry& a, const Entry& b) { return key(a) > key(b); });
  return out;
}

shared::WriteOutcome restore(FileSystem& fs, const std::string& path, const std::string& name, const Plan& plan,
                             shared::Fingerprint& known, const shared::LockOptions& options) {
  shared::WriteOutcome out;
  // Only a copy's own name: nothing given from outside may lead elsewhere.
  if (nameOf(name) != name || !parseCopyName(name, baseName(path))) {
    out.error = Error{errs::BadFileName, "'" + name + "' non è una copia di sicurezza di questo archivio"};
    return out;
  }
  // Read whole before the write: the copy made first also clears out old ones, and the copy being
  // restored may be among them.
  std::string bytes;
  if (auto e = fs.readAll(plan.folder + name, bytes)) {
    out.error = e;
    return out;
  }
  if (damaged(bytes.size())) {
    out.error = Error{errs::InvalidArgument, "La copia '" + name + "' è danneggiata: non viene ripristinata"};
    return out;
  }
  Plan before = plan;
  // Any cause but Giorno makes a failed copy an error, so the restore does not start unless the
  // present file has been kept.
  before.cause = Cause::Ripristino;
  before.enabled = true;  // a restore can always be undone
  return shared::guardedReplace(
      fs, path, known,
      [&bytes](std::string& data) -> std::optional<Error> {
        data = bytes;
        return std::nullopt;
      },
      withCopies(options, fs, before));
}

}  // namespace backups
