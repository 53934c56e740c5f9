#include "app/CommandLine.h"

#include <iostream>

#include "forms/ArchiveNames.h"
#include "model/Archive.h"
#include "model/Exchange.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Terminal.h"

namespace {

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
    "                      di oltre metà dei contatti)\n"
    "  --find TESTO        mostra i contatti con TESTO in un campo qualsiasi, maiuscole e accenti a parte;\n"
    "                      le cifre cercano nel telefono e nel fax (uscita 0: trovati, 1: nessuno)\n"
    "  --caller NUMERO     mostra nella finestra aperta (o in una nuova) il contatto con questo numero\n"
    "                      di telefono o fax; se non c'è, propone di aggiungerlo\n"
    "  --help              mostra questo aiuto\n"
    "\n"
    "Gli archivi sono nella stessa cartella usata dalla finestra.\n";

struct Options {
  std::string exportFile, importFile;
  int archive = 1;
  bool yes = false;
  bool help = false;
};

// An error text for arguments that cannot be used, empty when they can.
std::string parse(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--export" || a == "--import" || a == "--archive";
    if (takesValue && i + 1 >= args.size()) return "manca il valore di " + a;
    if (a == "--export")
      o.exportFile = args[++i];
    else if (a == "--import")
      o.importFile = args[++i];
    else if (a == "--archive") {
      const std::string& n = args[++i];
      if (n != "1" && n != "2" && n != "3") return "--archive vuole 1, 2 o 3, non '" + n + "'";
      o.archive = n[0] - '0';
    } else if (a == "--yes")
      o.yes = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else
      return "opzione sconosciuta: " + a;
  }
  if (!o.exportFile.empty() && !o.importFile.empty()) return "--export e --import non vanno insieme";
  if (!o.help && o.exportFile.empty() && o.importFile.empty()) return "manca --export o --import";
  return std::string();
}

bool asksForUs(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--export" || a == "--import" || a == "--help" || a == "-h") return true;
  return false;
}

struct Run {
  const Options& o;
  bool terminal;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  OsFileSystem fs;
  std::string archivePath, archiveName;
  shared::Fingerprint loaded;  // of the archive as the last load read it

  // "Sì" from --yes or from the person at the terminal; without either, no.
  bool confirmed(const std::string& question, const char* refusal) {
    if (o.yes) return true;
    if (!terminal) {
      err << "rubrica: " << refusal << " (senza un terminale serve --yes)\n";
      return false;
    }
    out << question << " [s/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    if (answer == "s" || answer == "S" || answer == "si" || answer == "sì" || answer == "Sì" || answer == "y")
      return true;
    err << "rubrica: operazione annullata\n";
    return false;
  }

  bool load(RecordTable& t) {
    // A missing archive is empty; a script that only reads creates nothing.
    if (!fs.exists(archivePath)) return true;
    std::int16_t n = 0;
    std::optional<Error> failed;
    loaded = shared::fingerprintOfReading(fs, archivePath, [&] {
      const auto r = archive::load(fs, archivePath, t, n);
      if (!r) failed = r.error();
      return r.ok();
    });
    if (!failed) return true;
    err << "rubrica: " << archivePath << ": " << errorText(*failed) << "\n";
    return false;
  }

  int exportArchive() {
    const auto format = exchange::formatOf(o.exportFile);
    if (!format) {
      err << "rubrica: " << o.exportFile << ": estensione non riconosciuta, usare .vcf o .csv\n";
      return kUsage;
    }
    if (fs.exists(o.exportFile) &&
        !confirmed("Il file '" + o.exportFile + "' esiste già. Vuoi sostituirlo?", "il file esiste già"))
      return kFailed;
    RecordTable t;
    if (!load(t)) return kFailed;
    if (auto e = fs.replace(o.exportFile, exchange::exportText(t, *format))) {
      err << "rubrica: " << o.exportFile << ": " << errorText(*e) << "\n";
      return kFailed;
    }
    out << "Esportati " << t.size() << (t.size() == 1 ? " contatto" : " contatti") << " da '" << archiveName << "' in "
        << o.exportFile << "\n";
    return 0;
  }

  int importIntoArchive() {
    std::string bytes;
    if (auto e = fs.readAll(o.importFile, bytes)) {
      err << "rubrica: " << o.importFile << ": " << errorText(*e) << "\n";
      return kFailed;
    }
    RecordTable t;
    if (!load(t)) return kFailed;
    contact::ImportPlan plan;
    const exchange::Planned planned =
        exchange::planFromFile(t, bytes, exchange::formatToRead(o.importFile, bytes), plan);
    if (planned.damaged) {
      err << "rubrica: " << o.importFile << ": " << exchange::damagedText(*planned.damaged)
          << " L'archivio non è stato modificato.\n";
      return kFailed;
    }
    if (plan.records.empty()) {
      out << exchange::nothingToImport(plan, archiveName) << "\n";
      return 0;
    }
    std::string question = exchange::question(plan, archiveName);
    for (char& ch : question)
      if (ch == '\r' || ch == '\n') ch = ' ';
    if (!confirmed(question, "importazione rifiutata")) return kFailed;
    const shared::WriteOutcome w = exchange::appendAndSave(fs, archivePath, loaded, t, plan);
    if (w.kind == shared::WriteOutcome::Kind::Changed) {
      err << "rubrica: " << archivePath
          << ": l'archivio è stato modificato da un altro utente durante l'importazione; nulla è stato scritto.\n";
      return kFailed;
    }
    if (w.kind == shared::WriteOutcome::Kind::Busy) {
      err << "rubrica: " << archivePath << ": l'archivio è in uso da "
          << (w.holder.empty() ? std::string("un altro utente") : w.holder) << " ; riprovare tra qualche istante.\n";
      return kFailed;
    }
    if (w.kind == shared::WriteOutcome::Kind::Failed) {
      err << "rubrica: " << archivePath << ": " << errorText(*w.error) << "\n";
      return kFailed;
    }
    out << exchange::report(plan, archiveName) << "\n";
    return 0;
  }
};

}  // namespace

std::optional<int> runCommandLine(const std::vector<std::string>& args, const std::string& folder, bool terminal,
                                  std::istream& in, std::ostream& out, std::ostream& err) {
  if (!asksForUs(args)) return std::nullopt;
  Options o;
  const std::string problem = parse(args, o);
  if (o.help) {
    out << kHelp;
    return problem.empty() || problem == "manca --export o --import" ? 0 : kUsage;
  }
  if (!problem.empty()) {
    err << "rubrica: " << problem << "\n"
        << "Provare 'rubrica --help'.\n";
    return kUsage;
  }
  Run run{o, terminal, in, out, err, OsFileSystem(), std::string(), kArchivi[o.archive - 1].caption, {}};
  std::string dir = folder;
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  run.archivePath = dir + kArchivi[o.archive - 1].file;
  return o.exportFile.empty() ? run.importIntoArchive() : run.exportArchive();
}

std::optional<int> runCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!asksForUs(args)) return std::nullopt;
  useParentConsole();
  return runCommandLine(args, programFolder(), inputIsTerminal(), std::cin, std::cout, std::cerr);
}
