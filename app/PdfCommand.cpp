/*
 * Prints an archive's list to a PDF file from the command line. runPdfCommand sets up a Qt GUI
 * application without a display and parses what Qt leaves of the arguments; writePdf then loads
 * the archive, builds a print job from the records, the filter and the settings, renders it in
 * memory and puts the bytes in place. Messages and help go to standard error, and only the closing
 * line with pages and contacts goes to standard output.
 */
#include "app/PdfCommand.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPdfWriter>
#include <QStringList>
#include <cstring>
#include <iostream>
#include <optional>

#include "model/Archive.h"
#include "model/ArchiveNames.h"
#include "model/Settings.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "render/PageRenderer.h"

namespace {

struct Options {
  QString file;
  int archive = 1;
  printlayout::Filter filter = printlayout::Filter::All;
};

void say(const QString& text) { std::cerr << "rubrica: " << text.toStdString() << '\n'; }

// The options, or nothing after saying what is wrong.
std::optional<Options> parse(QStringList args) {
  // args is a copy, eaten from the front in pairs of option and value; the loop ends when nothing
  // is left.
  Options o;
  bool haveFile = false;
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    if (opt != QLatin1String("--pdf") && opt != QLatin1String("--archive") && opt != QLatin1String("--solo")) {
      say(QStringLiteral("opzione sconosciuta '%1'").arg(opt));
      return std::nullopt;
    }
    if (args.isEmpty()) {
      say(QStringLiteral("manca il valore di %1").arg(opt));
      return std::nullopt;
    }
    const QString value = args.takeFirst();
    if (opt == QLatin1String("--pdf")) {
      o.file = value;
      // The last --pdf decides: an empty value after a good one leaves no file name, and the
      // arguments are refused below.
      haveFile = !value.isEmpty();
    } else if (opt == QLatin1String("--archive")) {
      // 0 marks a value that is not 1, 2 or 3, and is refused just below, so an Options that is
      // returned holds a valid archive.
      o.archive = value == QLatin1String("1")   ? 1
                  : value == QLatin1String("2") ? 2
                  : value == QLatin1String("3") ? 3
                                                : 0;
      if (!o.archive) {
        say(QStringLiteral("--archive vuole 1, 2 o 3, non '%1'").arg(value));
        return std::nullopt;
      }
    } else if (value == QLatin1String("clienti")) {
      o.filter = printlayout::Filter::Customers;
    } else if (value == QLatin1String("fornitori")) {
      o.filter = printlayout::Filter::Suppliers;
    } else {
      say(QStringLiteral("--solo vuole clienti o fornitori, non '%1'").arg(value));
      return std::nullopt;
    }
  }
  if (!haveFile) {
    say(QStringLiteral("manca il nome del file PDF"));
    return std::nullopt;
  }
  return o;
}

// Every line starts as NoModem and readLines overwrites what the file supplies. With no file, or
// one that cannot be read, all lines keep that value and the printing goes on.
settings::Lines readSettings(FileSystem& files, const std::string& folder) {
  settings::Lines lines;
  lines.fill(settings::NoModem);
  std::string bytes;
  // A short or missing file prints what it has: no line is made up.
  if (files.exists(folder + settings::FileName) && !files.readAll(folder + settings::FileName, bytes))
    (void)settings::readLines(bytes, lines);
  return lines;
}

QString reportOf(const Error& e) { return QString::fromStdString(errorText(e)); }

// "586 pagine, 32.767 contatti scritti in elenco.pdf": the pages as the PDF
// lays them out, the numbers as an Italian reader writes them.
QString doneLine(const PrintJob& job, const QString& file) {
  // The job is laid out on a second PDF writer whose output is thrown away, prepared by
  // prepareDevice, just to count the pages.
  QBuffer nowhere;
  nowhere.open(QIODevice::WriteOnly);
  QPdfWriter writer(&nowhere);
  prepareDevice(writer);
  const std::size_t pages = pageCount(writer, job);
  const std::size_t rows = job.rows.size();
  const QLocale italian(QLocale::Italian, QLocale::Italy);
  // All five values go into a single arg call, which replaces the markers in one pass; chained
  // calls would also replace a "%1" that happens to be in the file name.
  return QStringLiteral("%1 %2, %3 %4 in %5")
      .arg(italian.toString(qulonglong(pages)), pages == 1 ? QStringLiteral("pagina") : QStringLiteral("pagine"),
           italian.toString(qulonglong(rows)),
           rows == 1 ? QStringLiteral("contatto scritto") : QStringLiteral("contatti scritti"), file);
}

int writePdf(const Options& o) {
  OsFileSystem files;
  const std::string folder = programFolder();
  const ArchiveName& which = kArchivi[o.archive - 1];
  const QString name = QString::fromUtf8(which.caption);
  const std::string path = folder + which.file;
  RecordTable table;
  // Required by archive::load; the code below works from the load result and the table.
  std::int16_t count = 0;
  // A missing archive is empty; nothing is created for it.
  const Result<archive::LoadResult> loaded = files.exists(path)
                                                 ? archive::load(files, path, table, count)
                                                 : Result<archive::LoadResult>(archive::LoadResult::Empty);
  if (!loaded) {
    say(reportOf(loaded.error()));
    return 3;
  }
  // A missing archive ends here as well, with status 1 and no file written, while one that cannot
  // be read has already returned 3.
  if (*loaded == archive::LoadResult::Empty) {
    say(QString::fromUtf8("L'archivio '%1' è vuoto!").arg(name));
    return 1;
  }
  const PrintJob job = makePrintJob(table, o.filter, readSettings(files, folder), name);
  // The archive has records but the filter kept none, for example --solo clienti where all are
  // suppliers: status 1 again, and no file.
  if (job.rows.empty()) {
    const bool customers = o.filter == printlayout::Filter::Customers;
    say(QString::fromUtf8("Nell'archivio '%1' non ci sono %2!")
            .arg(name, customers ? QStringLiteral("clienti") : QStringLiteral("fornitori")));
    return 1;
  }
  QByteArray bytes;
  // The whole PDF is built in memory first, so an error in rendering leaves a file already at that
  // path untouched.
  std::optional<Error> e = pdfBytes(job, bytes);
  // A relative name is resolved against the current directory before it reaches the file system.
  if (!e) e = files.replace(QFile::encodeName(QFileInfo(o.file).absoluteFilePath()).toStdString(), bytes.toStdString());
  if (e) {
    say(reportOf(*e));
    return 3;
  }
  std::cout << doneLine(job, o.file).toStdString() << '\n';
  return 0;
}

}  // namespace

bool isPdfCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--pdf") == 0) return true;
  return false;
}

int runPdfCommand(int argc, char** argv) {
  // Fonts need a GUI application; the offscreen platform needs no display.
  // Windows' own platform needs none either, and finds the system's fonts.
#ifndef _WIN32
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // Must come after the platform is set, which Qt reads while constructing it, and must live until
  // writePdf returns, since the fonts depend on it.
  QGuiApplication app(argc, argv);
  // Qt has already taken its own start-up options out of this list; the first entry is the
  // program's name and is dropped before parsing.
  QStringList args = QGuiApplication::arguments();
  args.removeFirst();
  const std::optional<Options> o = parse(args);
  // parse has already said what is wrong, so only the help follows.
  if (!o) {
    std::cerr << pdfCommandHelp();
    return 2;
  }
  return writePdf(*o);
}

std::string pdfCommandHelp() {
  return "  rubrica --pdf FILE [--archive 1|2|3] [--solo clienti|fornitori]\n"
         "      scrive in FILE l'elenco stampato dell'archivio (1 Rubrica, 2 Rubrica Due,\n"
         "      3 Rubrica Tre; in mancanza 1), tutto o solo i clienti o i fornitori,\n"
         "      con l'intestazione di Intest.Dat; senza finestre.\n";
}
