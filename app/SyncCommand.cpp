/*
 * Synchronises one archive with its CardDAV address book, unattended. The arguments choose the
 * archive and whether large deletions are agreed to in advance; the account comes from the saved
 * settings and the password from the environment or the secret store. Two callbacks in the request
 * answer syncservice::run in place of a person, and the report decides the exit status: 0
 * complete, 1 failed, 2 conflicts, 3 declined, 4 done in part.
 */
#include "app/SyncCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/Ansi.h"
#include "model/ArchiveNames.h"
#include "model/SyncTexts.h"
#include "platform/SecretStore.h"
#include "platform/SyncService.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/ProgramFolder.h"

namespace {

struct Arguments {
  int archive = 1;
  bool confirm = false;
  std::string problem;
};

// Stops at the first argument it cannot use, and problem is then not empty. An --archive in last
// place has no value and is reported as an unknown argument.
Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--sync") continue;
    if (arg == "--conferma") {
      a.confirm = true;
      continue;
    }
    // Both "--archive 2" and "--archive=2" work; the second is cut at 10, the length of
    // "--archive=".
    if (arg == "--archive" && i + 1 < argc)
      value = argv[++i];
    else if (arg.rfind("--archive=", 0) == 0)
      value = arg.substr(10);
    else
      return a.problem = "Argomento sconosciuto: " + arg, a;
    // The comma operator stores the problem first and then returns a with it.
    if (value != "1" && value != "2" && value != "3") return a.problem = "--archive vuole 1, 2 o 3", a;
    a.archive = value[0] - '0';
  }
  return a;
}

int failWith(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace

bool isSyncCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--sync") == 0) return true;
  return false;
}

namespace {

// The result line, then one line on standard error for each conflict, cut
// number and refused address; the exit status says how complete the sync was.
int reportDone(const syncrun::Report& r) {
  std::printf("%s\n", syncrun::resultLine(r).c_str());
  for (const syncplan::Conflict& c : r.conflicts)
    std::fprintf(stderr, "Conflitto: %s (%s)\n", synctext::nameOf(c).c_str(), synctext::kindOf(c.kind).c_str());
  for (const std::string& n : r.cutNumbers) std::fprintf(stderr, "Numero troppo lungo, tagliato: %s\n", n.c_str());
  for (const std::string& href : r.refused)
    std::fprintf(stderr, "Indirizzo fuori dalla rubrica, rifiutato: %s\n", href.c_str());
  // Conflicts outrank an incomplete sync: one conflict and three unsent contacts give 2, while one
  // refused address without conflicts gives 4. Cut numbers alone leave the status at 0.
  if (!r.conflicts.empty()) return 2;
  // Done only in part: a script must not take it for a full sync.
  return r.notSent > 0 || !r.refused.empty() ? 4 : 0;
}

}  // namespace

int runSyncCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Arguments args = parse(argc, argv);
  if (!args.problem.empty()) return failWith(args.problem);
  OsFileSystem fs;
  const std::string folder = programFolder();
  const auto accounts = syncsettings::load(fs, folder + syncsettings::FileName);
  if (!accounts) return failWith(errorText(accounts.error()));
  // parse allows only 1 to 3, so the index is 0 to 2. This is a reference into accounts, which has
  // to stay alive while the callbacks below use it.
  const SyncAccount& account = (*accounts)[static_cast<std::size_t>(args.archive - 1)];
  const std::string name = kArchivi[args.archive - 1].caption;
  // An account without a server was never set up, which is reported apart from one that is
  // switched off.
  if (account.server.empty())
    return failWith("Sincronizzazione non impostata per '" + name + "': usare Contatti > Sincronizza...");
  if (!account.enabled) return failWith("La sincronizzazione di '" + name + "' è spenta");
  syncservice::Request request;
  request.account = account;
  // The variable goes before the stored password; set but empty, it counts as not set.
  if (const char* env = std::getenv("RUBRICA_PASSWORD"); env && *env) {
    request.password = QString::fromUtf8(env);
  } else if (auto kept = secretstore::read(
                 secretstore::keyFor(QString::fromStdString(account.server), QString::fromStdString(account.user)))) {
    request.password = *kept;
  } else {
    return failWith("Nessuna password: salvarla dalla finestra Sincronizzazione o darla in RUBRICA_PASSWORD");
  }
  request.archivePath = folder + kArchivi[args.archive - 1].file;
  // The two counts are ignored: --conferma alone answers, whatever the number of deletions.
  request.options.confirmDeletes = [&args](std::size_t, std::size_t) { return args.confirm; };
  // Unattended, an emptied side is never mirrored without --conferma, nor filled
  // again: that question is the window's.
  std::string emptied;
  // Names the side that is empty: the archive, or for the server its collection address, or the
  // server itself when that address is blank. The lambda captures locals by reference, so it may
  // run only within this function.
  request.options.emptySide = [&](const synctext::EmptySide& e) {
    const std::string book = syncservice::collectionUrl(account).toStdString();
    const std::string where = !e.serverEmpty ? name : book.empty() ? account.server : book;
    const std::string text = synctext::restoreQuestion(e, "“" + where + "”");
    // Keeps the first line of the question, for the message below; without a line break it keeps
    // the whole text.
    emptied = text.substr(0, text.find("\r\n"));
    return args.confirm ? syncrun::EmptyAnswer::Mirror : syncrun::EmptyAnswer::Stop;
  };
  const syncservice::Result result = syncservice::run(fs, request);
  const syncrun::Report& r = result.report;
  // A text in emptied shows that the question about an empty side was asked; a refusal without it
  // is reported as the one about too many deletions. Both return 3 and come before the test for an
  // error.
  if (r.declined && !emptied.empty()) {
    std::fprintf(stderr,
                 "%s\nNulla è cambiato. Per riavere i contatti usare la finestra Sincronizzazione; per eliminarli "
                 "anche dall'altra parte ripetere con --conferma.\n",
                 emptied.c_str());
    return 3;
  }
  if (r.declined) {
    std::fprintf(stderr,
                 "La sincronizzazione eliminerebbe più della metà dei contatti: nulla è cambiato. "
                 "Ripetere con --conferma per procedere.\n");
    return 3;
  }
  if (r.error) {
    std::string text = "Sincronizzazione non riuscita: " + r.error->description;
    // A fingerprint in the result means the certificate was not accepted, so the message points to
    // the window where that can be done.
    if (!result.untrustedFingerprint.isEmpty()) text += "\nAccettare il certificato dalla finestra Sincronizzazione.";
    return failWith(text);
  }
  return reportDone(r);
}
