/*
 * Serves the two options that look up a contact. --find is carried out here: the archive is
 * loaded, indexed and searched, and the hits are printed one a line. For --caller the arguments
 * are only parsed and checked, and the result is left to whoever shows the record. Both rely on
 * parseOne, which accepts the one option and --archive and refuses anything else.
 */
#include "app/LookupCommand.h"

#include <cstring>
#include <iostream>

#include "model/ArchiveNames.h"
#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/CallerId.h"
#include "model/FindAll.h"
#include "model/Utf8.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Terminal.h"

namespace {

constexpr int kNoneFound = 1;
constexpr int kUsage = 2;

bool hasOption(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

// "--OPTION VALUE [--archive N]" in either order; an error text, or empty.
std::string parseOne(const std::vector<std::string>& args, const std::string& option, std::string& value,
                     int& archive) {
  bool seen = false;
  // Arguments go in pairs and a value is taken unseen: "--find --archive 2" reads "--archive" as
  // the text, then refuses "2" as an unknown option.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != option && a != "--archive") return "opzione sconosciuta: " + a;
    if (i + 1 >= args.size()) return "manca il valore di " + a;
    const std::string& v = args[++i];
    if (a == "--archive") {
      if (v != "1" && v != "2" && v != "3") return "--archive vuole 1, 2 o 3, non '" + v + "'";
      // Without --archive the caller's own default stays: 1 from runFind, 0 from parseCaller.
      // Given twice, the last one counts.
      archive = v[0] - '0';
    } else {
      if (seen) return option + " una volta sola";
      seen = true;
      value = v;
    }
  }
  if (!seen) return "manca " + option;
  return std::string();
}

std::string withSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

}  // namespace

bool isFindCommand(int argc, char** argv) { return hasOption(argc, argv, "--find"); }

int runFind(const std::vector<std::string>& args, const std::string& folder, std::ostream& out, std::ostream& err) {
  std::string text;
  int archive = 1;
  const std::string problem = parseOne(args, "--find", text, archive);
  if (!problem.empty()) {
    err << "rubrica: " << problem << "\nProvare 'rubrica --help'.\n";
    return kUsage;
  }
  OsFileSystem fs;
  const std::string path = withSeparator(folder) + kArchivi[archive - 1].file;
  RecordTable t;
  // A missing archive has no records; a script that only reads creates nothing.
  if (fs.exists(path)) {
    std::int16_t n = 0;
    const auto r = archive::load(fs, path, t, n);
    if (!r) {
      err << "rubrica: " << path << ": " << errorText(r.error()) << "\n";
      // Shares status 1 with a search that found nothing; the message on err tells them apart.
      return kNoneFound;
    }
  }
  // The typed text is brought to ANSI before it is parsed, and the result lines are decoded again
  // for printing. Hits are positions counted from 1, so hit 5 is t[4].
  const std::vector<int> hits = findall::Index(t).find(findall::parse(utf8::toAnsiLossy(utf8::fromUnknown(text))));
  for (const int p : hits) out << ansi::decode(findall::resultLine(p, t[static_cast<std::size_t>(p) - 1])) << "\n";
  return hits.empty() ? kNoneFound : 0;
}

int runFindCommand(int argc, char** argv) {
  useParentConsole();
  return runFind(std::vector<std::string>(argv + 1, argv + argc), programFolder(), std::cout, std::cerr);
}

bool isCallerCommand(int argc, char** argv) { return hasOption(argc, argv, "--caller"); }

// The number is tested only when the arguments parsed, so an earlier problem is not overwritten.
// Callers must look at problem before they use number.
CallerArguments parseCaller(const std::vector<std::string>& args) {
  CallerArguments c;
  c.problem = parseOne(args, "--caller", c.number, c.archive);
  if (c.problem.empty() && !callerid::plausibleNumber(c.number))
    c.problem = "il numero '" + c.number + "' non è un numero di telefono";
  return c;
}
