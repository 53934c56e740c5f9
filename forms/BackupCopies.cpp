/*
 * Joins the backup rules of the model to the windows: it builds a plan from the program's folder,
 * the cause and the local time, and wraps it into the lock options that a write uses. A failed
 * day's copy ends as a line in the status bar, while a failed copy before a bulk change is shown
 * in a message and stops the caller.
 */
#include "forms/BackupCopies.h"

#include <QWidget>

#include "forms/ComStatusMdl.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"
#include "platform/os/LocalClock.h"

namespace {

void tellInStatusBar(QWidget* parent, const Error& e) {
  BarraStato* bar = parent ? parent->window()->findChild<BarraStato*>() : nullptr;
  if (!bar) return;
  ScriviStato(bar, 0, 0, QString::fromUtf8("Copia del giorno non riuscita: ") + QString::fromStdString(errorText(e)));
}

}  // namespace

backups::Plan backupPlan(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause) {
  backups::Plan plan = backups::planFor(platform.files(), state.PercorsoProgramma, cause, localNow());
  const std::string day = backups::dayCopyName(std::string(), plan.now);
  // Holds state by reference and parent as a bare pointer, so the plan must not outlive either.
  // The day is copied in, and a second failure on that day finds it in dayCopyToldFor and stays
  // silent.
  plan.dayCopyFailed = [&state, parent, day](const Error& e) {
    if (state.dayCopyToldFor == day) return;  // told once a day is enough
    state.dayCopyToldFor = day;
    tellInStatusBar(parent, e);
  };
  return plan;
}

ArchiveWrite withDayCopy(ProgramState& state, Platform& platform, QWidget* parent,
                         const std::function<ArchiveWrite()>& write) {
  // write() takes no options, so they are lent to it through the state. The old ones are saved
  // first and put back after, or later writes would go on making these copies.
  const shared::LockOptions kept = state.lockOptions;
  state.lockOptions = bulkCopyOptions(state, platform, parent, backups::Cause::Giorno);
  ArchiveWrite w = write();
  state.lockOptions = kept;
  return w;
}

shared::LockOptions bulkCopyOptions(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause) {
  return backups::withCopies(state.lockOptions, platform.files(), backupPlan(state, platform, parent, cause));
}

shared::LockOptions settingsWriteOptions(const shared::LockOptions& base, Platform& platform, QWidget* parent,
                                         const std::string& path) {
  // Either kind of slash counts, and it stays on the folder: "dati/Intest.Dat" gives "dati/". A
  // bare file name gives an empty folder.
  const auto slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  backups::Plan plan = backups::planFor(platform.files(), folder, backups::Cause::Giorno, localNow());
  plan.shortest = 1;  // settings lines are short
  // No program state is at hand here to remember the day, so each failure is told.
  plan.dayCopyFailed = [parent](const Error& e) { tellInStatusBar(parent, e); };
  return backups::withCopies(base, platform.files(), plan);
}

bool copyBeforeChange(ProgramState& state, Platform& platform, QWidget* parent, backups::Cause cause,
                      const QString& caption) {
  const auto e = backups::copyBeforeChange(platform.files(), state.FileRubrica,
                                           backupPlan(state, platform, parent, cause), state.lockOptions);
  if (!e) return true;
  // Number 0: the lock stayed busy, which is no run-time error.
  if (e->number == 0)
    platform.messageBox(parent, QString::fromStdString(e->description) + QStringLiteral("."), MsgButtons::Ok,
                        MsgIcon::Exclamation, QStringLiteral("Attenzione"));
  else
    showError(platform, parent, *e, caption);
  return false;
}

std::optional<Error> checkCopiesFolder(FileSystem& fs, const std::string& folder) {
  if (!fs.exists(folder))
    if (auto e = fs.makeFolder(folder)) return e;
  // The name is appended directly, so the folder must end with its separator. The process number
  // keeps two running programs from sharing a probe.
  const std::string probe = folder + ".prova-scrittura-" + std::to_string(fs.processId());
  if (auto e = fs.replace(probe, "copie")) return e;
  // A failed removal is returned as well, so a folder where files can be written but not deleted
  // is refused.
  return fs.remove(probe);
}
