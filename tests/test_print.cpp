// The printed list as a PDF: written by the program from the command line,
// without a display, and by the page renderer, then read back by poppler.
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "PdfReader.h"
#include "TestSupport.h"
#include "model/Ansi.h"
#include "render/PageRenderer.h"

// Lets the enum travel through the test table: letterheadAlignment has a column of this type and
// fetches it back. It must stand before that use and outside any namespace.
Q_DECLARE_METATYPE(printlayout::Align)

namespace {

// The program copied alone into a folder of its own, which is then its
// program folder, with the archives and settings a test puts there.
struct Program {
  // `folder` is built from `dir`, so `dir` must be declared first. The temporary folder and what
  // the program wrote in it go away with this object.
  QTemporaryDir dir;
  QString folder = dir.path() + QLatin1Char('/');
  QString err, out;
  Program() {
    copyProgram(QStringLiteral(RUBRICA_PROGRAM), folder + QStringLiteral("rubrica"));
    // The copy needs the right to be executed, whatever permissions the copying left on it.
    QFile(folder + QStringLiteral("rubrica")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  }
  std::string file(const char* name) const { return (folder + QString::fromLatin1(name)).toStdString(); }
  // Gives the program's exit code, or -1 when it did not finish within two minutes and -2 when it
  // crashed, so neither can be taken for one of the codes the tests expect. `err` and `out` hold
  // the output of the last run that finished.
  int run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display, and a platform that would need one: the command must not care.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    // A relative PDF name such as "elenco.pdf" is resolved against the working directory, so the
    // output lands next to the archives.
    p.setWorkingDirectory(folder);
    p.start(folder + QStringLiteral("rubrica"), args);
    if (!p.waitForFinished(120000)) return -1;
    err = QString::fromUtf8(p.readAllStandardError());
    out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }
};

// PdfFile reads the PDFs back with these two programs, so both must be on the search path.
bool toolsPresent() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// The job's PDF written as `name` in `dir`; an empty path when it failed.
QString writtenPdf(const PrintJob& job, const QTemporaryDir& dir, const char* name) {
  QByteArray bytes;
  // pdfBytes gives a true value on failure; the bytes are written to disk only when there was
  // none.
  if (pdfBytes(job, bytes)) return QString();
  const QString path = dir.filePath(QString::fromLatin1(name));
  writeBytes(path.toStdString(), bytes.toStdString());
  return path;
}

}  // namespace

// Two routes lead to a PDF here. The command line tests run a copy of the program as a separate
// process and check its exit code, its messages and the files it leaves: 0 for success, 1 for
// nothing to print, 2 for wrong arguments, 3 for a file that cannot be written. The others build a
// PrintJob and render it within the test. On both routes the PDF is read back as text, word
// positions or a page count.
class TestPrint : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // A failure in initTestCase keeps Qt Test from running the test functions, so a missing tool
    // shows up as one clear message instead of many odd ones.
    if (!toolsPresent()) QFAIL("pdftotext and pdfinfo are needed (Debian package poppler-utils)");
  }

  void commandLineList() {
    Program prog;
    writeBytes(prog.file("Rubrica2.dat"), recordsBytes(sampleArchive()));
    writeBytes(prog.file("Intest.Dat"), sampleSettings("0"));
    QCOMPARE(prog.run({"--archive", "2", "--pdf", "elenco.pdf"}), 0);
    const PdfFile pdf{prog.folder + QStringLiteral("elenco.pdf")};
    QCOMPARE(pdf.pages(), 3);
    // A4 is 210 mm wide, which is 595.28 points, hence the rounding.
    QCOMPARE(qRound(pdf.pageWidth()), 595);  // A4 portrait
    const QString text = pdf.layoutText();
    QString why;
    // namesInOrder explains a mismatch in `why`, which becomes the failure message.
    QVERIFY2(namesInOrder(text, sampleNames(Kind::All), why), qPrintable(why));
    for (int n = 1; n <= 3; ++n) QCOMPARE(text.count(QStringLiteral("Pagina %1 di 3").arg(n)), 1);
    // Letterhead, archive name and header on every page.
    QCOMPARE(text.count(QStringLiteral("INTESTAZIONE")), 3);
    QCOMPARE(text.count(QStringLiteral("Rubrica Due")), 3);
    QCOMPARE(text.count(QStringLiteral("Cognome e nome")), 3);
    QCOMPARE(text.count(QStringLiteral("73100 LECCE (LE)")), 3);
    QCOMPARE(text.count(QStringLiteral("Tel. 0832111 - Fax 0832222")), 3);
    QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // Nothing made up: no archive file created for the others.
    QVERIFY(!QFile::exists(prog.folder + QStringLiteral("Rubrica.dat")));
  }

  // One line on success, with the pages the file really has and the
  // numbers written the Italian way.
  void commandLineSaysWhatItWrote_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");  // %1: the pages pdfinfo counts
    // The two rows cover singular and plural of page, contact and "scritto", and the point that
    // separates the thousands.
    QTest::newRow("one") << 1 << "uno.pdf" << "%1 pagina, 1 contatto scritto in uno.pdf";
    QTest::newRow("a thousand") << 1000 << "mille.pdf" << "%1 pagine, 1.000 contatti scritti in mille.pdf";
  }
  void commandLineSaysWhatItWrote() {
    QFETCH(int, records);
    QFETCH(QString, file);
    QFETCH(QString, line);
    Program prog;
    RecordTable t;
    // Counting from 100000 gives distinct names of equal length.
    for (int i = 0; i < records; ++i) t.push_back(makeRecord("CLIENTE " + std::to_string(100000 + i), "VIA ROMA", "0832"));
    writeBytes(prog.file("Rubrica.dat"), recordsBytes(t));
    QCOMPARE(prog.run({"--pdf", file}), 0);
    const int pages = PdfFile{prog.folder + file}.pages();
    // The large archive must really need more than one page, or the expected "pagine" would not
    // fit the number put before it.
    QVERIFY(records == 1 ? pages == 1 : pages > 1);
    // Compared whole, so a second line or a missing line end fails as well. The first row expects
    // "1 pagina, 1 contatto scritto in uno.pdf".
    QCOMPARE(prog.out, line.arg(pages) + QLatin1Char('\n'));
  }

  void letterheadAlignment_data() {
    QTest::addColumn<QString>("line9");
    QTest::addColumn<printlayout::Align>("align");
    QTest::newRow("0 left") << "0" << printlayout::Align::Left;
    QTest::newRow("1 centred") << "1" << printlayout::Align::Centre;
    QTest::newRow("2 right") << "2" << printlayout::Align::Right;
    // An alignment other than 0, 1 or 2 prints at the left.
    QTest::newRow("7: left") << "7" << printlayout::Align::Left;
  }
  void letterheadAlignment() {
    QFETCH(QString, line9);
    QFETCH(printlayout::Align, align);
    Program prog;
    writeBytes(prog.file("Rubrica.dat"), recordsBytes(sampleArchive()));
    writeBytes(prog.file("Intest.Dat"), sampleSettings(line9.toStdString()));
    QCOMPARE(prog.run({"--pdf", "a.pdf"}), 0);
    const PdfFile pdf{prog.folder + QStringLiteral("a.pdf")};
    // The margin of 15 mm in points: 15 / 25.4 * 72 is about 42.5.
    const double width = pdf.pageWidth(), margin = 15 / 25.4 * 72;
    // The first and last word of each letterhead line, from which lineSpan finds where the line
    // starts and ends on the page. A line of a single word names it twice.
    const QList<QPair<QString, QString>> lines = {{"INTESTAZIONE", "INTESTAZIONE"},
                                                  {"SECONDORIGO", "SECONDORIGO"},
                                                  {"VIAGARIBALDI", "VIAGARIBALDI"},
                                                  {"73100", "(LE)"},
                                                  {"Tel.", "0832222"}};
    for (int page = 1; page <= 3; ++page) {
      for (const auto& [first, last] : lines) {
        double x0 = 0, x1 = 0;
        QVERIFY2(pdf.lineSpan(first, last, page, x0, x1), qPrintable(first));
        // Despite its name this is the distance from the right place, ideally 0: from the left
        // margin to the start, from the end to the right margin, or between the middle of the page
        // and that of the line. On a page 595 wide, a centred line from 250 to 345 gives 297.5 -
        // 297.5 = 0.
        const double expected = align == printlayout::Align::Left    ? margin - x0
                                : align == printlayout::Align::Right ? width - margin - x1
                                                                     : width / 2 - (x0 + x1) / 2;
        QVERIFY2(qAbs(expected) < 1.0,
                 qPrintable(QStringLiteral("%1 on page %2: %3 - %4").arg(first).arg(page).arg(x0).arg(x1)));
      }
    }
  }

  void onlyCustomersOrSuppliers_data() {
    QTest::addColumn<QString>("solo");
    // Kind goes through the table as an int and is cast back where it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("other");
    QTest::newRow("clienti") << "clienti" << int(Kind::Customers) << int(Kind::Suppliers);
    QTest::newRow("fornitori") << "fornitori" << int(Kind::Suppliers) << int(Kind::Customers);
  }
  void onlyCustomersOrSuppliers() {
    QFETCH(QString, solo);
    QFETCH(int, kind);
    QFETCH(int, other);
    Program prog;
    writeBytes(prog.file("Rubrica3.dat"), recordsBytes(sampleArchive()));
    QCOMPARE(prog.run({"--pdf", "s.pdf", "--archive", "3", "--solo", solo}), 0);
    const QString text = PdfFile{prog.folder + QStringLiteral("s.pdf")}.layoutText();
    QString why;
    QVERIFY2(namesInOrder(text, sampleNames(Kind(kind)), why), qPrintable(why));
    // The blank after the name keeps a short name from being found inside a longer one that begins
    // the same way.
    for (const QString& n : sampleNames(Kind(other))) QVERIFY2(!text.contains(n + QLatin1Char(' ')), qPrintable(n));
    QVERIFY(text.contains(QStringLiteral("Rubrica Tre (solo %1)").arg(solo)));
    // No "Intest.Dat": no letterhead, the page starts with the archive's name.
    QVERIFY(text.trimmed().startsWith(QStringLiteral("Rubrica Tre")));
  }

  void nothingToPrint_data() {
    // A missing file and an empty one are separate cases with the same message, so the absent file
    // needs a marker of its own.
    QTest::addColumn<QByteArray>("archive");  // "missing" for no file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString empty = QString::fromUtf8("L'archivio 'Rubrica' è vuoto!");
    QTest::newRow("no archive file") << QByteArray("missing") << QStringList{"--pdf", "x.pdf"} << empty;
    QTest::newRow("empty file") << QByteArray() << QStringList{"--pdf", "x.pdf"} << empty;
    // A file too short for one whole record counts as empty.
    QTest::newRow("81 bytes: no record") << QByteArray(81, 'A') << QStringList{"--pdf", "x.pdf"} << empty;
    // The archive holds a single supplier. It is not empty, so asking for customers must give the
    // other message, which names what is lacking.
    const std::string suppliers = recordsBytes({makeRecord("ROSSI", "", "", 'T', 'F')});
    QTest::newRow("no customers") << QByteArray::fromStdString(suppliers)
                                  << QStringList{"--pdf", "x.pdf", "--solo", "clienti"}
                                  << QStringLiteral("Nell'archivio 'Rubrica' non ci sono clienti!");
  }
  void nothingToPrint() {
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Program prog;
    if (archive != "missing") writeBytes(prog.file("Rubrica.dat"), archive.toStdString());
    QCOMPARE(prog.run(args), 1);
    QVERIFY2(prog.err.contains(message), qPrintable(prog.err));
    QVERIFY(!QFile::exists(prog.folder + QStringLiteral("x.pdf")));
    // The run leaves the archive as it found it: a missing one is not created and an existing one
    // is not removed.
    QCOMPARE(QFile::exists(prog.folder + QStringLiteral("Rubrica.dat")), archive != "missing");
  }

  void wrongArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // A missing value and an empty one are told apart: the first row ends after the option, the
    // second passes an empty string.
    QTest::newRow("no file name") << QStringList{"--pdf"} << "manca il valore di --pdf";
    QTest::newRow("empty file name") << QStringList{"--pdf", ""} << "manca il nome del file PDF";
    QTest::newRow("archive 4") << QStringList{"--pdf", "x.pdf", "--archive", "4"} << "--archive vuole 1, 2 o 3";
    QTest::newRow("solo tutti") << QStringList{"--pdf", "x.pdf", "--solo", "tutti"}
                                << "--solo vuole clienti o fornitori";
    QTest::newRow("unknown option") << QStringList{"--pdf", "x.pdf", "--colore"} << "opzione sconosciuta '--colore'";
  }
  void wrongArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Program prog;
    // A good archive is in place, so the run can fail only because of its arguments.
    writeBytes(prog.file("Rubrica.dat"), recordsBytes(sampleArchive()));
    QCOMPARE(prog.run(args), 2);
    QVERIFY2(prog.err.contains(message), qPrintable(prog.err));
    // The usage line comes along with the specific message, whichever argument was wrong.
    QVERIFY(prog.err.contains(QStringLiteral("rubrica --pdf FILE [--archive 1|2|3] [--solo clienti|fornitori]")));
    // Most rows name a valid PDF before the wrong argument, so the arguments must all be checked
    // before anything is written.
    QVERIFY(!QFile::exists(prog.folder + QStringLiteral("x.pdf")));
  }

  void fileReplacedWholeOrKept() {
    Program prog;
    writeBytes(prog.file("Rubrica.dat"), recordsBytes(sampleArchive()));
    // The old file is no PDF, so reading three pages afterwards shows that its content was
    // replaced and not added to.
    writeBytes(prog.file("old.pdf"), "old");
    QCOMPARE(prog.run({"--pdf", "old.pdf"}), 0);
    QCOMPARE(PdfFile{prog.folder + QStringLiteral("old.pdf")}.pages(), 3);
    // A folder that is not there: reported, and nothing left behind.
    QCOMPARE(prog.run({"--pdf", "mancante/x.pdf"}), 3);
    // Only the start of the message is checked; the error number that follows is left open.
    QVERIFY2(prog.err.contains(QStringLiteral("Errore N.ro ")), qPrintable(prog.err));
    QVERIFY(!QFileInfo::exists(prog.folder + QStringLiteral("mancante")));
  }

  void longTextsStayInTheirColumn() {
    // W and M are among the widest letters, so name, address and city all outgrow their columns
    // and have to be cut.
    RecordTable t = {makeRecord(std::string(25, 'W'), std::string(25, 'M'), "", 'T', 'C')};
    t[0].set(RecordRubrica::Citta, std::string(15, 'W'));
    settings::Lines s;
    s.fill("0");
    s[1] = std::string(150, 'W');  // the second letterhead line has no limit
    const PrintJob job = makePrintJob(t, printlayout::Filter::All, s, QStringLiteral("Rubrica"));
    QTemporaryDir dir;
    const QString path = writtenPdf(job, dir, "w.pdf");
    QVERIFY(!path.isEmpty());
    const PdfFile pdf{path};
    // The printable width, with the margin of 15 mm taken off on both sides. The column widths are
    // computed from it.
    const double width = pdf.pageWidth() - 2 * (15 / 25.4 * 72);
    const auto cols = printlayout::columnWidths(width);
    double edge = 15 / 25.4 * 72;
    QList<double> ends;
    // Adds up the widths from the left margin on, so `ends` holds the right edge of each column in
    // page coordinates.
    for (const double w : cols) ends << (edge += w);
    int checked = 0;
    for (const PdfWord& w : pdf.words()) {
      // A text that was cut ends in an ellipsis; the other words are of no interest here.
      if (!w.text.endsWith(QString::fromUtf8("…"))) continue;
      ++checked;
      // Length tells the letterhead from the cells: a cell here has at most 25 characters plus the
      // ellipsis, far below 30.
      if (w.text.size() > 30) {  // the letterhead line, cut to the page
        QVERIFY(w.xMax <= ends.last() + 0.5);
        continue;
      }
      // Each cut text ends inside the column it starts in.
      for (const double end : ends)
        if (w.xMin < end) {
          QVERIFY2(w.xMax <= end, qPrintable(w.text));
          break;
        }
    }
    // Name, address, city and the letterhead line. The count also keeps the loop from passing when
    // no cut text is found at all.
    QCOMPARE(checked, 4);
  }

  // A cell's text keeps the shaper's kerning however it is drawn: seen once,
  // seen again (from the kept glyphs) or next to a different text.
  void cellsKeepTheirKerning() {
    RecordTable t;
    for (int i = 0; i < 3; ++i) {
      t.push_back(makeRecord(i == 0 ? "AVAVAVA" : "NOME " + std::to_string(i), "VIA ROMA", "", 'T', 'C'));
      // The same word is the first record's name and the city of all three, so it is drawn in two
      // columns and then repeated: four times in all, as counted at the end.
      t.back().set(RecordRubrica::Citta, "AVAVAVA");
    }
    settings::Lines s;
    s.fill("0");
    const PrintJob job = makePrintJob(t, printlayout::Filter::All, s, QStringLiteral("Rubrica"));
    QTemporaryDir dir;
    const QString path = writtenPdf(job, dir, "k.pdf");
    QVERIFY(!path.isEmpty());

    // This writer serves only for measuring. It is prepared like the printing device, and the font
    // below must match that of the cells, or the widths could not be compared.
    QPdfWriter writer(dir.filePath(QStringLiteral("probe.pdf")));
    prepareDevice(writer);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(7.5);
    const QFontMetricsF fm(f, &writer);
    const QString word = QStringLiteral("AVAVAVA");
    // Font metrics come in device units, while the words read back are measured in points, 72 to
    // the inch.
    const double toPoints = 72.0 / writer.logicalDpiX();
    const double kerned = fm.horizontalAdvance(word) * toPoints;
    double apart = 0;
    // Each letter is measured alone, so this sum is the width the word would have without kerning.
    for (const QChar c : word) apart += fm.horizontalAdvance(QString(c)) * toPoints;
    QVERIFY2(apart - kerned > 1, "the font kerns AV");  // else this test shows nothing
    int seen = 0;
    for (const PdfWord& w : PdfFile{path}.words()) {
      if (w.text != word) continue;
      ++seen;
      // The tolerance is a quarter of what kerning saves. With 36 kerned and 40 apart, a width
      // must lie within 1 of 36, so an unkerned word cannot pass.
      QVERIFY2(std::abs((w.xMax - w.xMin) - kerned) < (apart - kerned) / 4,
               qPrintable(QStringLiteral("%1 wide, kerned %2, apart %3").arg(w.xMax - w.xMin).arg(kerned).arg(apart)));
    }
    QCOMPARE(seen, 4);
  }

  // Windows-1252 letters and the euro sign read back as they are on every
  // page: in the letterhead, the archive's name, cells seen once and cells
  // seen again, and the page's foot, which changes from page to page.
  void accentsAndEuroOnEveryPage() {
    RecordTable t;
    for (int i = 0; i < 150; ++i) {
      // The record's bytes are Windows-1252: C8 is È, B0 the degree sign, 92 the curly apostrophe
      // and 80 the euro.
      t.push_back(makeRecord("CAFF\xC8 N\xB0 " + std::to_string(100 + i), "VIA DELL\x92ULIVO \x80 5", "0832", 'T', 'C'));
      // Odd records share one city, which gives the 75 repeated cells counted below. Even ones
      // carry their number, so each of those texts appears in one cell only.
      t.back().set(RecordRubrica::Citta, i % 2 ? std::string("FORL\xCC") : "CANT\xD9 " + std::to_string(i));
    }
    settings::Lines s;
    s.fill("0");
    s[0] = "PERCI\xD2 SRL";
    s[1] = "Prezzi in \x80, sconti \xE0 tutti";
    // The archive's name is passed as Unicode text, unlike the settings and records, which are
    // Windows-1252 bytes.
    const PrintJob job = makePrintJob(t, printlayout::Filter::All, s, QString::fromUtf8("Rubrica Citt\u00e0"));
    QTemporaryDir dir;
    const QString path = writtenPdf(job, dir, "a.pdf");
    QVERIFY(!path.isEmpty());
    const PdfFile pdf{path};
    const int pages = pdf.pages();
    // At least three pages are needed to have a first, a middle and a last one.
    QVERIFY(pages >= 3);
    const QString text = pdf.layoutText();
    const auto count = [&text](const char* utf8) { return static_cast<int>(text.count(QString::fromUtf8(utf8))); };
    QCOMPARE(count("PERCI\u00d2 SRL"), pages);
    QCOMPARE(count("Prezzi in \u20ac, sconti \u00e0 tutti"), pages);
    QCOMPARE(count("Rubrica Citt\u00e0"), pages);
    // Twice a page: once in the archive's name and once as the heading of the city column.
    QCOMPARE(count("Citt\u00e0 "), 2 * pages);  // the header's column too
    QCOMPARE(count("VIA DELL\u2019ULIVO \u20ac 5"), 150);
    QCOMPARE(count("FORL\u00cc"), 75);
    for (int i = 0; i < 150; i += 2)
      QVERIFY2(text.contains(QString::fromUtf8("CANT\u00d9 %1").arg(i)), qPrintable(QString::number(i)));
    // The numbers 100 to 249 all have three digits and a blank follows, so none is found within
    // another and each record must be printed exactly once.
    for (int i = 0; i < 150; ++i) QCOMPARE(text.count(QString::fromUtf8("CAFF\u00c8 N\u00b0 %1 ").arg(100 + i)), 1);
    for (int n = 1; n <= pages; ++n) QCOMPARE(text.count(QStringLiteral("Pagina %1 di %2").arg(n).arg(pages)), 1);
  }

  void pageCountAgreesWithThePdf() {
    RecordTable t;
    // Enough records for a list of many pages, where a difference between the two counts would
    // show.
    for (int i = 0; i < 1000; ++i) t.push_back(makeRecord("NOME " + std::to_string(i)));
    settings::Lines s;
    s.fill("0");
    const PrintJob job = makePrintJob(t, printlayout::Filter::All, s, QStringLiteral("Rubrica"));
    QTemporaryDir dir;
    const QString path = writtenPdf(job, dir, "n.pdf");
    QVERIFY(!path.isEmpty());
    QPdfWriter writer(dir.filePath(QStringLiteral("probe.pdf")));
    // pageCount lays the list out for the device it is given, so the probe must be set up like the
    // one that wrote the PDF.
    prepareDevice(writer);
    const int pages = PdfFile{path}.pages();
    QCOMPARE(static_cast<int>(pageCount(writer, job)), pages);
    // The foot of the last page gives the same number twice, so the total printed on the pages is
    // checked along with the count.
    QVERIFY(PdfFile{path}.layoutText().contains(QStringLiteral("Pagina %1 di %1").arg(pages)));
  }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
