/*
 * Runs export, import, backup listing and restore from the command line, without a window. The
 * arguments first pass asksForUs, which decides between this code and the window; parse then fills
 * an Options, and a single action runs. A Run holds the options, streams, file system and opened
 * archive which that action works with. Export and import are its methods, while listing and
 * restoring go to BackupCommand with the same folder and archive path. The status is 0 when the
 * action is done, 1 when it fails or is refused, 2 for arguments that cannot be used.
 */
#include "app/CommandLine.h"

#include <iostream>

#include "app/BackupCommand.h"
#include "model/Archive.h"
#include "model/ArchiveNames.h"
#include "model/ArchiveSession.h"
#include "model/Backups.h"
#include "model/Exchange.h"
#include "platform/os/LocalClock.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Terminal.h"

namespace {

// Covers a question answered with no as well as errors.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kHelp =
    "Uso: rubrica [opzioni]\n"
    "Senza opzioni si apre la finestra del programma.\n"
    "\n"
    "  --export FILE       esporta l'archivio nel FILE (.vcf: vCard 3.0; .csv: CSV per fogli di calcolo)\n"
    "  --import FILE       importa nell'archivio i contatti del FILE (.vcf o .csv)\n"
    "  --archive 1|2|3     l'archivio: 1 Rubrica (predefinito), 2 Rubrica Due, 3 Rubrica Tre\n"
    "  --yes               risponde Sì alla domanda di conferma (necessario senza un terminale)\n"
    "  --pdf FILE          stampa l'archivio nel FILE PDF (--solo clienti|fornitori: solo quelli)\n"
    "  --sync              sincronizza l'archivio con la rubrica CardDAV impostata in 'Sincronizza...'\n"
    "                      (password da RUBRICA_PASSWORD o dal portachiavi; --conferma per le cancellazioni\n"
    "                      di oltre metà dei contatti e per svuotare anche l'altra parte quando una è vuota)\n"
    "  --backups           elenca le copie di sicurezza dell'archivio (--archive), la più recente prima\n"
    "  --restore NOME      rimette al posto dell'archivio la copia NOME (come la elenca --backups), dopo\n"
    "                      averne fatto una copia; chiede conferma (--yes per non chiedere)\n"
    "  --find TESTO        mostra i contatti con TESTO in un campo qualsiasi, maiuscole e accenti a parte;\n"
    "                      le cifre cercano nel telefono e nel fax (uscita 0: trovati, 1: nessuno)\n"
    "  --caller NUMERO     mostra nella finestra aperta (o in una nuova) il contatto con questo numero\n"
    "                      di telefono o fax; se non c'è, propone di aggiungerlo\n"
    "  --help              mostra questo aiuto\n"
    "\n"
    "Gli archivi sono nella stessa cartella usata dalla finestra.\n";

// An empty string means the option was not given, so an empty value counts as absent too. archive
// stays within 1 to 3, which the index into kArchivi relies on.
struct Options {
  std::string exportFile, importFile, restoreName;
  bool backups = false;
  int archive = 1;
  bool yes = false;
  bool help = false;
};

// An error text for arguments that cannot be used, empty when they can.
std::string parse(const std::vector<std::string>& args, Options& o) {
  // A value is consumed by args[++i] and taken as it stands: "--export --yes" sets exportFile to
  // "--yes" and leaves yes false. The test for a missing value has to come before those reads, or
  // they would run past the end.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--export" || a == "--import" || a == "--archive" || a == "--restore";
    if (takesValue && i + 1 >= args.size()) return "manca il valore di " + a;
    if (a == "--export")
      o.exportFile = args[++i];
    else if (a == "--import")
      o.importFile = args[++i];
    else if (a == "--archive") {
      const std::string& n = args[++i];
      if (n != "1" && n != "2" && n != "3") return "--archive vuole 1, 2 o 3, non '" + n + "'";
      // The test above leaves a single digit, so '2' - '0' gives 2.
      o.archive = n[0] - '0';
    } else if (a == "--restore")
      o.restoreName = args[++i];
    else if (a == "--backups")
      o.backups = true;
    else if (a == "--yes")
      o.yes = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else
      return "opzione sconosciuta: " + a;
  }
  // Each test counts as 0 or 1: "--export a.csv --backups" adds up to 2 and is refused. --archive
  // and --yes only modify an action and are not counted.
  const int actions = !o.exportFile.empty() + !o.importFile.empty() + o.backups + !o.restoreName.empty();
  if (actions > 1) return "--export, --import, --backups e --restore non vanno insieme";
  if (!o.help && actions == 0) return "manca --export o --import";
  return std::string();
}

// Every "--" option the program or Qt's own start-up takes; any other is a
// mistake, refused before a window or a display is touched.
bool knownOption(const std::string& a) {
  static const char* const kKnown[] = {
      "--export", "--import", "--archive", "--yes", "--help", "--pdf", "--solo", "--sync", "--conferma", "--backups",
      "--restore", "--find", "--caller",
      // Qt's start-up options, which it also takes with two dashes.
      "--platform", "--platformpluginpath", "--platformtheme", "--plugin", "--qwindowgeometry", "--qwindowicon",
      "--qwindowtitle", "--reverse", "--session", "--style", "--stylesheet", "--widgetcount", "--display",
      "--geometry", "--name", "--title", "--visual", "--nograb", "--dograb"};
  // Looks up the part before '=', so "--style=fusion" is found as "--style". Without '=' find
  // returns npos and substr keeps the whole argument.
  const std::string name = a.substr(0, a.find('='));
  for (const char* k : kKnown)
    if (name == k) return true;
  return a == "--";
}

// One matching argument is enough, wherever it stands. --archive or --yes alone does not match and
// leaves the window to start, while an unknown "--" word does match, so that parse gets to refuse
// it.
bool asksForUs(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--export" || a == "--import" || a == "--backups" || a == "--restore" || a == "--help" || a == "-h" ||
        (a.rfind("--", 0) == 0 && !knownOption(a)))
      return true;
  return false;
}

// Keeps references to the options and streams, so it must not outlive the runCommandLine call that
// builds it. It is initialised as an aggregate: the order of the members must match the braces
// there.
struct Run {
  const Options& o;
  bool terminal;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  OsFileSystem fs;
  ArchiveSession archive;  // its path and name; the archive as the last read found it
  std::string folder;      // the program's, ending in the separator

  // "Sì" from --yes or from the person at the terminal; without either, no.
  bool confirmed(const std::string& question, const char* refusal) {
    if (o.yes) return true;
    if (!terminal) {
      err << "rubrica: " << refusal << " (senza un terminale serve --yes)\n";
      return false;
    }
    // Flushed so that the question is visible before the wait for input. At the end of input
    // getline leaves the answer empty, which counts as no.
    out << question << " [s/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    if (answer == "s" || answer == "S" || answer == "si" || answer == "sì" || answer == "Sì" || answer == "y")
      return true;
    err << "rubrica: operazione annullata\n";
    return false;
  }

  // On success the snapshot is moved into t; on failure the message is already written and the
  // caller only has to return its status.
  bool load(ArchiveSnapshot& t) {
    // A missing archive is empty; a script that only reads creates nothing.
    auto r = archive.read(fs, false);
    if (r) {
      t = std::move(r.value());
      return true;
    }
    err << "rubrica: " << archive.FileRubrica << ": " << errorText(r.error()) << "\n";
    return false;
  }

  // The extension and the overwrite question come before the archive is read, so a wrong name or a
  // no ends the run early. A missing archive is exported as 0 contacts.
  int exportArchive() {
    const auto format = exchange::formatOf(o.exportFile);
    if (!format) {
      err << "rubrica: " << o.exportFile << ": estensione non riconosciuta, usare .vcf o .csv\n";
      return kUsage;
    }
    if (fs.exists(o.exportFile) &&
        !confirmed("Il file '" + o.exportFile + "' esiste già. Vuoi sostituirlo?", "il file esiste già"))
      return kFailed;
    ArchiveSnapshot read;
    if (!load(read)) return kFailed;
    const RecordTable& t = read.table;
    if (auto e = fs.replace(o.exportFile, exchange::exportText(fs, archive.FileRubrica, t, *format))) {
      err << "rubrica: " << o.exportFile << ": " << errorText(*e) << "\n";
      return kFailed;
    }
    out << "Esportati " << t.size() << (t.size() == 1 ? " contatto" : " contatti") << " da '" << archive.NomeRubrica
        << "' in " << o.exportFile << "\n";
    return 0;
  }

  // The plan is made from the file and the archive as just read, before anything is asked. Damaged
  // input, an empty plan, a no or a failed backup all return before append, the one step here that
  // writes the records.
  int importIntoArchive() {
    std::string bytes;
    if (auto e = exchange::readImportFile(fs, o.importFile, bytes)) {
      err << "rubrica: " << o.importFile << ": " << errorText(*e) << "\n";
      return kFailed;
    }
    ArchiveSnapshot read;
    if (!load(read)) return kFailed;
    contact::ImportPlan plan;
    const exchange::Planned planned =
        exchange::planFromFile(read.table, bytes, exchange::formatToRead(o.importFile, bytes), plan);
    if (planned.damaged) {
      err << "rubrica: " << o.importFile << ": " << exchange::damagedText(*planned.damaged)
          << " L'archivio non è stato modificato.\n";
      return kFailed;
    }
    if (plan.records.empty()) {
      out << exchange::nothingToImport(plan, archive.NomeRubrica) << "\n";
      return 0;
    }
    std::string question = exchange::question(plan, archive.NomeRubrica);
    // Each line-break character becomes a space, so the prompt stays on one line; "\r\n" turns
    // into two spaces.
    for (char& ch : question)
      if (ch == '\r' || ch == '\n') ch = ' ';
    if (!confirmed(question, "importazione rifiutata")) return kFailed;
    // Made after the yes and before the append: without a backup the import stops here. An error
    // whose number is 0 is shown by its description alone.
    if (auto e = backups::copyBeforeChange(fs, archive.FileRubrica,
                                           backups::planFor(fs, folder, backups::Cause::Importazione, localNow()))) {
      err << "rubrica: " << archive.FileRubrica << ": " << (e->number ? errorText(*e) : e->description) << "\n";
      return kFailed;
    }
    // The snapshot the plan was made from is handed over by move, so read must not be used after
    // this line.
    const ArchiveWrite w = archive.append(fs, std::move(read), plan.records);
    if (!w.done()) {
      err << "rubrica: " << archive.FileRubrica << ": "
          << (w.kind == shared::WriteOutcome::Kind::Failed ? errorText(*w.error) : w.error->description);
      if (w.kind == shared::WriteOutcome::Kind::Changed) err << " Nulla è stato scritto.";
      err << "\n";
      return kFailed;
    }
    out << exchange::report(plan, archive.NomeRubrica) << "\n";
    // Shortened numbers are only warnings: the contacts are in the archive and the status stays 0.
    for (const std::string& n : plan.cutNumbers) err << "rubrica: numero troppo lungo, tagliato: " << n << "\n";
    return 0;
  }
};

}  // namespace

std::optional<int> runCommandLine(const std::vector<std::string>& args, const std::string& folder, bool terminal,
                                  std::istream& in, std::ostream& out, std::ostream& err) {
  if (!asksForUs(args)) return std::nullopt;
  Options o;
  const std::string problem = parse(args, o);
  // Help goes before any problem but does not hide it: "--help --foo" prints the help and returns
  // 2. With "--foo --help" parse stops before it sees --help, so the error comes out first, on
  // err.
  if (o.help) {
    out << kHelp;
    return problem.empty() || problem == "manca --export o --import" ? 0 : kUsage;
  }
  if (!problem.empty()) {
    err << "rubrica: " << problem << "\n";
    if (problem.rfind("opzione sconosciuta", 0) == 0)
      err << "\n" << kHelp;
    else
      err << "Provare 'rubrica --help'.\n";
    return kUsage;
  }
  Run run{o, terminal, in, out, err, OsFileSystem(), {}, {}};
  std::string dir = folder;
  // File names are appended directly to dir, so it has to end in a separator; either slash is
  // accepted.
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  run.archive.open(dir + kArchivi[o.archive - 1].file, kArchivi[o.archive - 1].caption);
  run.folder = dir;
  // Copies the path and name out of run.archive, which therefore has to be opened first.
  const BackupTarget target{dir, run.archive.FileRubrica, run.archive.NomeRubrica};
  if (o.backups) return listBackups(run.fs, target, out, err);
  if (!o.restoreName.empty())
    return restoreBackup(
        run.fs, target, o.restoreName, [&run](const std::string& q) { return run.confirmed(q, "ripristino rifiutato"); },
        out, err);
  // parse let exactly one action through and two are handled above, so no export file means an
  // import.
  return o.exportFile.empty() ? run.importIntoArchive() : run.exportArchive();
}

std::optional<int> runCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asked before useParentConsole, so a start of the window leaves the console alone. The overload
  // below asks again for callers that enter there.
  if (!asksForUs(args)) return std::nullopt;
  useParentConsole();
  return runCommandLine(args, programFolder(), inputIsTerminal(), std::cin, std::cout, std::cerr);
}
