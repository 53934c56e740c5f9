// The PDF the program writes itself, read back by poppler beside the same
// pages painted through Qt's PDF engine (as a printer gets them): the same
// text, every word in the same place, the same pixels, the fonts embedded,
// and nothing poppler would warn about.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "PdfReader.h"
#include "TestSupport.h"
#include "render/PageRenderer.h"

// Tables and settings built by the helpers become a PrintJob, which pdfBytes and paintedPdfBytes
// turn into bytes; these are written to a temporary folder where PdfFile and the command-line
// tools read them. One test compares both outputs, the other two look only at the program's own.
// The tools are looked for first, and if one is missing no test runs. QTest carries the records as
// a column of its data table, which is why RecordTable has to be a Qt metatype.
Q_DECLARE_METATYPE(RecordTable)

namespace {

// The code stays -1 when the program did not start or did not finish in time, and is -2 after a
// crash, so a comparison with 0 catches these along with ordinary failures.
struct Run {
  int code = -1;
  QByteArray out, err;
};

// Waits up to two minutes. On a timeout the early return destroys the QProcess, which kills the
// program, and the output so far is not kept.
Run run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  Run r;
  if (!p.waitForFinished(120000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// The file lives only as long as dir, so the folder must outlast each use of the returned path.
QString written(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  writeBytes(path.toStdString(), bytes.toStdString());
  return path;
}

// Each column filled, some cut: names and streets too long for theirs.
RecordTable everyColumn() {
  RecordTable t;
  for (int i = 0; i < 70; ++i) {
    const std::string n = std::to_string(i);
    t.push_back(makeRecord((i % 4 ? "ROSSI MARIO " : "DELL'ANTONIO GIANFRANCESCO MASSIMILIANO ") + n,
                           "VIA VITTORIO EMANUELE II N. " + n, "0832/" + n, 'T', i % 2 ? 'C' : 'F'));
    // One final digit keeps the code at five characters: record 37 gets 73107.
    t.back().set(RecordRubrica::Cap, "7310" + std::to_string(i % 10));
    t.back().set(RecordRubrica::Citta, i % 3 ? "LECCE" : "SAN PIETRO VERNOTICO");
    t.back().set(RecordRubrica::Prov, "LE");
    t.back().set(RecordRubrica::Fax, "333 12345" + n);
  }
  return t;
}

// The texts are single bytes of Windows-1252, as in \xC8 for an accented E and \x80 for the euro
// sign. A hex escape swallows each hex digit after it, so a letter from A to F right behind one
// would change the byte.
RecordTable accents() {
  RecordTable t;
  for (int i = 0; i < 120; ++i) {
    t.push_back(makeRecord("CAFF\xC8 N\xB0 " + std::to_string(100 + i), "VIA DELL\x92ULIVO \x80 5", "0832", 'T', 'C'));
    t.back().set(RecordRubrica::Citta, i % 2 ? std::string("FORL\xCC") : "CANT\xD9 " + std::to_string(i));
  }
  return t;
}

settings::Lines parsed(const std::string& text) {
  settings::Lines s;
  s.fill("0");
  std::size_t at = 0;
  for (std::string& line : s) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    line = text.substr(at, end - at);
    at = end + 2;
  }
  return s;
}

// The filter is All whatever the name says, so the row titled "(solo clienti)" still prints its
// whole table.
PrintJob job(const RecordTable& t, const settings::Lines& s, const QString& name) {
  return makePrintJob(t, printlayout::Filter::All, s, name);
}

// The pixels that differ by more than a letter edge's smoothing.
qint64 differing(const QImage& a, const QImage& b) {
  // Two images that both failed to load have equal sizes, hence the separate null test. The -1
  // keeps a failed comparison apart from 0, which means no difference.
  if (a.size() != b.size() || a.isNull()) return -1;
  qint64 off = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96) ++off;
  return off;
}

}  // namespace

class TestPdfDocument : public QObject {
  Q_OBJECT
 private slots:
  // QFAIL leaves this method at the first tool not found, and QTest then skips the tests instead
  // of failing each one for the same reason.
  void initTestCase() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts", "pdftoppm"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QFAIL("poppler's tools are needed (Debian package poppler-utils)");
  }

  void samePagesAsPainted_data() {
    QTest::addColumn<RecordTable>("records");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("name");
    settings::Lines cut;
    cut.fill("0");
    // 150 wide letters cannot fit on one line of the page, so both outputs have to cut the text at
    // the same place.
    cut[1] = std::string(150, 'W');
    RecordTable wide = {makeRecord(std::string(25, 'W'), std::string(25, 'M'), "", 'T', 'C')};
    wide[0].set(RecordRubrica::Citta, std::string(15, 'W'));
    // The reverse of parsed: each line gets its line end, the last one too, so parsed gives back
    // the same array.
    const auto lines = [](const settings::Lines& s) {
      std::string t;
      for (const auto& l : s) t += l + "\r\n";
      return QByteArray::fromStdString(t);
    };
    settings::Lines euro;
    euro.fill("0");
    euro[0] = "PERCI\xD2 SRL";
    euro[1] = "Prezzi in \x80, sconti \xE0 tutti";
    QTest::newRow("accents and euro") << accents() << lines(euro) << QString::fromUtf8("Rubrica Citt\u00e0");
    QTest::newRow("long texts cut") << wide << lines(cut) << QStringLiteral("Rubrica");
    QTest::newRow("every column") << everyColumn() << QByteArray::fromStdString(sampleSettings("0"))
                                  << QStringLiteral("Rubrica Due");
    QTest::newRow("letterhead right") << sampleArchive() << QByteArray::fromStdString(sampleSettings("2"))
                                      << QStringLiteral("Rubrica");
    QTest::newRow("letterhead centred") << sampleArchive() << QByteArray::fromStdString(sampleSettings("1"))
                                        << QStringLiteral("Rubrica (solo clienti)");
  }

  void samePagesAsPainted() {
    QFETCH(RecordTable, records);
    QFETCH(QByteArray, settings);
    QFETCH(QString, name);
    const PrintJob j = job(records, parsed(settings.toStdString()), name);
    QByteArray ours, painted;
    QVERIFY(!pdfBytes(j, ours));
    QVERIFY(!paintedPdfBytes(j, painted));
    QTemporaryDir dir;
    const PdfFile a{written(dir, "ours.pdf", ours)}, b{written(dir, "painted.pdf", painted)};
    QCOMPARE(a.pages(), b.pages());
    QCOMPARE(a.pageWidth(), b.pageWidth());
    QCOMPARE(a.layoutText(), b.layoutText());
    const QList<PdfWord> wa = a.words(), wb = b.words();
    // Equal sizes are checked first because the loop uses one index for both lists.
    QCOMPARE(wa.size(), wb.size());
    for (qsizetype i = 0; i < wa.size(); ++i) {
      QCOMPARE(wa[i].text, wb[i].text);
      QCOMPARE(wa[i].page, wb[i].page);
      // The largest shift of the left, right and top edges, in points: 0.04 passes, 0.06 does not.
      const double moved = std::max({std::abs(wa[i].xMin - wb[i].xMin), std::abs(wa[i].xMax - wb[i].xMax),
                                     std::abs(wa[i].yMin - wb[i].yMin)});
      QVERIFY2(moved <= 0.05, qPrintable(QStringLiteral("%1 moved %2 pt").arg(wa[i].text).arg(moved)));
    }
    // The pages look the same; only the smoothing at letter edges may differ.
    for (const char* file : {"ours", "painted"})
      QCOMPARE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                QStringLiteral("-gray"), dir.filePath(QString::fromLatin1(file)) +
                                                QStringLiteral(".pdf"), dir.filePath(QString::fromLatin1(file))})
                   .code,
               0);
    // pdftoppm adds the page number to the name, padded according to the page count (ours-1.pgm or
    // ours-01.pgm), so the file is found by pattern.
    const QStringList pa = QDir(dir.path()).entryList({QStringLiteral("ours*.pgm")});
    const QStringList pb = QDir(dir.path()).entryList({QStringLiteral("painted*.pgm")});
    QCOMPARE(pa.size(), 1);
    QCOMPARE(pb.size(), 1);
    const qint64 off = differing(QImage(dir.filePath(pa[0])), QImage(dir.filePath(pb[0])));
    // The lower bound matters: -1, for images missing or of different size, would otherwise pass
    // as fewer than 10. Up to nine pixels may differ, out of nearly a million on an A4 page at 100
    // dpi.
    QVERIFY2(off >= 0 && off < 10, qPrintable(QString::number(off)));
  }

  // Every font embedded as a subset with its characters; poppler reads the
  // file without a word on its error output.
  void fontsEmbeddedAndNoWarnings() {
    settings::Lines s = parsed(sampleSettings("0"));
    QByteArray bytes;
    QVERIFY(!pdfBytes(job(accents(), s, QStringLiteral("Rubrica")), bytes));
    QTemporaryDir dir;
    const QString path = written(dir, "f.pdf", bytes);
    const Run fonts = run(QStringLiteral("pdffonts"), {path});
    QCOMPARE(fonts.code, 0);
    QVERIFY2(fonts.err.isEmpty(), fonts.err.constData());
    // pdffonts prints two heading lines before the fonts.
    const QList<QByteArray> rows = fonts.out.split('\n').mid(2);
    // Without this count an empty font list would pass, as the checks in the loop would never run.
    int seen = 0;
    for (const QByteArray& row : rows) {
      if (row.trimmed().isEmpty()) continue;
      ++seen;
      QVERIFY2(row.contains("CID TrueType") && row.contains("Identity-H"), row.constData());
      // emb, sub and uni all "yes"
      QVERIFY2(row.simplified().contains("yes yes yes"), row.constData());
    }
    QCOMPARE(seen, 2);  // regular and bold
    // A list of one argument goes to pdfinfo, the longer ones to pdftotext, whose final "-" sends
    // the text to standard output instead of a file.
    for (const QStringList& args : {QStringList{path}, QStringList{QStringLiteral("-layout"), path, "-"},
                                    QStringList{QStringLiteral("-bbox"), path, "-"}}) {
      const Run r = run(args.size() == 1 ? QStringLiteral("pdfinfo") : QStringLiteral("pdftotext"), args);
      QCOMPARE(r.code, 0);
      QVERIFY2(r.err.isEmpty(), r.err.constData());
    }
    // No page range is given, so every page is drawn; the low resolution keeps that quick.
    const Run pixels = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), path,
                                                        dir.filePath(QStringLiteral("p"))});
    QCOMPARE(pixels.code, 0);
    QVERIFY2(pixels.err.isEmpty(), pixels.err.constData());
  }

  // An A4 page each, as many as the pages say, the last one "Pagina n di n".
  void pageCountAndSize() {
    RecordTable t;
    for (int i = 0; i < 1000; ++i) t.push_back(makeRecord("NOME " + std::to_string(i)));
    settings::Lines s;
    s.fill("0");
    const PrintJob j = job(t, s, QStringLiteral("Rubrica"));
    QByteArray bytes;
    QVERIFY(!pdfBytes(j, bytes));
    QTemporaryDir dir;
    const QString path = written(dir, "n.pdf", bytes);
    // pdfinfo gives a size for each page only when asked for a range. 999 lies past the end, and
    // pdfinfo stops at the last page.
    const QByteArray info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("999"), path})
                                .out;
    const PdfFile pdf{path};
    const int pages = pdf.pages();
    // Makes sure that the table really runs over many pages, so the checks below also meet a page
    // number of two digits.
    QVERIFY(pages > 10);
    QCOMPARE(static_cast<int>(info.count("595 x 842 pts (A4)")), pages);
    // One arg call fills both places of %1: with 20 pages the text sought is "Pagina 20 di 20".
    QVERIFY(pdf.layoutText().contains(QStringLiteral("Pagina %1 di %1").arg(pages)));
    // The run of blanks is pdfinfo's own column alignment, and the title is the name given to the
    // job.
    QVERIFY(info.contains("Title:           Rubrica"));
  }
};

QTEST_MAIN(TestPdfDocument)
#include "test_pdfdocument.moc"
