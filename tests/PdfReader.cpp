/*
 * Reads a PDF back through external command-line tools and builds the sample data that a printout
 * is compared with. Each query on a PdfFile starts a fresh process and parses its output, so
 * nothing is cached between calls. A tool that fails yields an empty string, which the queries
 * turn into -1, an empty list or false. The sample archive and the expected names come from the
 * same base names and supplier rule, and must change together.
 */
#include "PdfReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "TestSupport.h"
#include "model/Ansi.h"

namespace {

// Waits up to 60 seconds. A program that cannot start, runs too long or exits with a nonzero code
// gives an empty string, so callers need no separate error path.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Kept in the order the sorted printout is expected to have, with accents and case not separating
// names; sampleNames walks this array as it stands.
const char* const kBaseNames[10] = {"ABATE",    "ÀLVARO",  "bianchi",    "CITTÀ NUOVA", "CITTADINI",
                                    "D'ANGELO", "DE LUCA", "DELL'ACQUA", "ÉRCOLI",      "ESPOSITO"};

bool isSupplier(int number) { return number % 3 == 0; }

}  // namespace

QString PdfFile::layoutText() const { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"}); }

int PdfFile::pages() const {
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

double PdfFile::pageWidth() const {
  const auto m =
      QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x")).match(run(QStringLiteral("pdfinfo"), {path}));
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The page number is not an attribute of a word, so it is counted from the page elements passed on
// the way.
QList<PdfWord> PdfFile::words() const {
  QList<PdfWord> out;
  QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, "-"}));
  int page = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("page")) ++page;
    if (xml.name() != QLatin1String("word")) continue;
    PdfWord w;
    w.page = page;
    w.xMin = xml.attributes().value(QLatin1String("xMin")).toDouble();
    w.xMax = xml.attributes().value(QLatin1String("xMax")).toDouble();
    w.yMin = xml.attributes().value(QLatin1String("yMin")).toDouble();
    // Reading the text moves the reader on to the closing tag, so the attributes have to be taken
    // before this.
    w.text = xml.readElementText();
    out << w;
  }
  return out;
}

bool PdfFile::lineSpan(const QString& first, const QString& last, int page, double& xMin, double& xMax) const {
  const QList<PdfWord> all = words();
  for (const PdfWord& a : all) {
    if (a.page != page || a.text != first) continue;
    for (const PdfWord& z : all) {
      // Words count as being on one line when their tops differ by less than 0.5. If no matching
      // last word follows this occurrence of the first, the next occurrence is tried; xMin and
      // xMax are written only on success.
      if (z.page == page && z.text == last && qAbs(z.yMin - a.yMin) < 0.5 && z.xMax >= a.xMin) {
        xMin = a.xMin;
        xMax = z.xMax;
        return true;
      }
    }
  }
  return false;
}

bool namesInOrder(const QString& text, const QStringList& names, QString& why) {
  qsizetype previous = -1;
  for (const QString& n : names) {
    // The name must be bounded by white space or a line end, so that it is not found inside a
    // longer word; escaping makes its characters literal.
    const QRegularExpression re(QStringLiteral("(^|\\s)") + QRegularExpression::escape(n) + QStringLiteral("(\\s|$)"),
                                QRegularExpression::MultilineOption);
    qsizetype count = 0, at = -1;
    for (auto it = re.globalMatch(text); it.hasNext(); ++count) at = it.next().capturedStart();
    if (count != 1) {
      why = QStringLiteral("'%1' found %2 times").arg(n).arg(count);
      return false;
    }
    if (at < previous) {
      why = QStringLiteral("'%1' out of order").arg(n);
      return false;
    }
    previous = at;
  }
  return true;
}

RecordTable sampleArchive() {
  RecordTable t(150);
  for (int i = 0; i < 150; ++i) {
    // Fifteen numbers go to each base name: i = 31 gives base 2 and number 2, hence "bianchi 02",
    // stored at slot 31 * 7 % 150 = 67.
    const int base = i / 15, number = i % 15 + 1;
    const std::string name =
        *ansi::encode(std::string(kBaseNames[base]) + " " + (number < 10 ? "0" : "") + std::to_string(number));
    RecordRubrica r =
        makeRecord(name, "VIA ROMA " + std::to_string(i), "0832123456", 'T', isSupplier(number) ? 'F' : 'C');
    r.set(RecordRubrica::Cap, "73100");
    r.set(RecordRubrica::Citta, "LECCE");
    r.set(RecordRubrica::Prov, "LE");
    r.set(RecordRubrica::Fax, "3331234567");
    t[static_cast<std::size_t>(i * 7 % 150)] = r;  // 7 and 150 share no factor: a shuffle
  }
  return t;
}

// Uses the same supplier rule as the archive: numbers 3, 6, 9, 12 and 15 of each base, which makes
// 50 suppliers and 100 customers out of 150.
QStringList sampleNames(Kind kind) {
  QStringList out;
  for (const char* base : kBaseNames)
    for (int number = 1; number <= 15; ++number) {
      if (kind == Kind::Customers && isSupplier(number)) continue;
      if (kind == Kind::Suppliers && !isSupplier(number)) continue;
      out << QString::fromUtf8(base) + QStringLiteral(" %1").arg(number, 2, 10, QLatin1Char('0'));
    }
  return out;
}

std::string sampleSettings(const std::string& line9) {
  const std::string lines[11] = {"INTESTAZIONE", "SECONDORIGO", "VIAGARIBALDI", "73100", "LECCE", "LE",
                                 "0832111",      "0832222",     line9,          "0",     "0"};
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}
