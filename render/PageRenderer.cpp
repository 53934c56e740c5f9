#include "render/PageRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "model/Ansi.h"
#include "model/Constants.h"
#include "render/PdfDocument.h"
#include "render/PlainGlyphs.h"

namespace {

QString text(const std::string& bytes1252) {
  // Each 1252 character is one UTF-16 unit.
  QString t(static_cast<qsizetype>(bytes1252.size()), Qt::Uninitialized);
  QChar* out = t.data();
  for (const char b : bytes1252) *out++ = QChar(static_cast<char16_t>(ansi::toUnicode(static_cast<std::uint8_t>(b))));
  return t;
}

QFont font(double points, bool bold = false) {
  // Arial, or what the system offers in its place (Liberation Sans has the
  // same widths).
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Where everything goes on a page, in device units from the top left of the
// printable area.
struct Geometry {
  double width = 0, height = 0;
  double unit = 1;  // device units in a point
  QFont title = font(16, true), subtitle = font(13), normal = font(10), archive = font(10, true);
  QFont table = font(7.5), header = font(7.5, true), footer = font(8);
  std::vector<double> headLineHeights;
  std::vector<QString> headLines;  // the letterhead's, each cut to the page
  double archiveTop = 0, headerTop = 0, rowsTop = 0, rowHeight = 0, footerTop = 0, pad = 0;
  std::vector<double> colX, colW;
};

const QFont& styleFont(const Geometry& g, printlayout::Style s) {
  switch (s) {
    case printlayout::Style::Title:
      return g.title;
    case printlayout::Style::Subtitle:
      return g.subtitle;
    case printlayout::Style::Normal:
      break;
  }
  return g.normal;
}

Geometry measureGeometry(QPagedPaintDevice& device, const PrintJob& job) {
  Geometry g;
  const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
  g.width = paint.width();
  g.height = paint.height();
  g.unit = device.logicalDpiY() / 72.0;
  double y = 0;
  for (const auto& line : job.letterhead.lines) {
    const double h = QFontMetricsF(styleFont(g, line.style), &device).lineSpacing();
    g.headLineHeights.push_back(h);
    // The second line has no length limit in the settings: cut to the page.
    const QFontMetricsF fm(styleFont(g, line.style), &device);
    const auto measure = [&fm](const std::string& s) { return fm.horizontalAdvance(text(s)); };
    g.headLines.push_back(text(printlayout::elide(line.text, g.width, measure)));
    y += h;
  }
  if (!job.letterhead.lines.empty()) y += 8 * g.unit;
  g.archiveTop = y;
  y += QFontMetricsF(g.archive, &device).lineSpacing() + 6 * g.unit;
  g.headerTop = y;
  g.rowHeight = QFontMetricsF(g.table, &device).lineSpacing() * 1.3;
  g.rowsTop = y + g.rowHeight + 2 * g.unit;
  const double footerHeight = QFontMetricsF(g.footer, &device).lineSpacing();
  g.footerTop = g.height - footerHeight;
  g.pad = 2 * g.unit;
  g.colW = printlayout::columnWidths(g.width);
  double x = 0;
  for (const double w : g.colW) {
    g.colX.push_back(x);
    x += w;
  }
  return g;
}

double roomForRows(const Geometry& g) { return g.footerTop - 6 * g.unit - g.rowsTop; }

Qt::Alignment horizontal(printlayout::Align a) {
  switch (a) {
    case printlayout::Align::Centre:
      return Qt::AlignHCenter;
    case printlayout::Align::Right:
      return Qt::AlignRight;
    case printlayout::Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

// The cells' texts, each placed in its cell as drawText would place it and
// shaped once. A text seen again (most of a long list repeats: "LE",
// "73100", the cities) is kept as glyph runs and drawn from them; one seen
// once is drawn from its layout and not kept.
class CellTexts {
 public:
  // Lines drawn at once with drawText, not as glyphs, where glyphs cost more
  // than text: a print preview records each glyph run as outlines.
  CellTexts(const Geometry& g, QPaintDevice* device, bool linesAsText)
      : g_(g), device_(device), linesAsText_(linesAsText) {}

  // Cells drawn as text on this painter, not gathered as glyphs: the print
  // preview records each glyph run as outlines and checksums every page's,
  // while a text costs it only its characters.
  void drawCellsOn(QPainter* p) { painter_ = p; }

  // The pages' glyphs and lines written to this document, not painted.
  void writeTo(PdfDocument* pdf) { pdf_ = pdf; }
  QPaintDevice* device() const { return device_; }

  // A ruled line across the page.
  void rule(QPainter* p, const QPointF& from, const QPointF& to, double width) {
    if (pdf_) {
      pdf_->rule(from, to, width);
      return;
    }
    p->setPen(QPen(Qt::black, width));
    p->drawLine(from, to);
  }

  // The cell's text, to be drawn with the rest of its row.
  void draw(const QFont& f, std::size_t column, const QPointF& cell, const std::string& bytes) {
    if (painter_) {
      drawText(f, column, cell, bytes);
      return;
    }
    key_.assign(1, &f == &g_.header ? 'h' : 't');
    key_ += static_cast<char>('0' + column);
    key_ += bytes;
    const auto it = kept_.find(key_);
    if (it != kept_.end()) {
      for (const QGlyphRun& run : it->second.runs) add(run, cell + it->second.offset);
      return;
    }
    // A text seen once leaves only a bit behind, at its hash: one that lands
    // on a bit already set is kept as glyph runs, under its whole text, and
    // still drawn right.
    const std::size_t bit = std::hash<std::string>{}(key_) % seen_.size();
    const bool once = !seen_[bit];
    seen_[bit] = true;
    if (once && addPlain(f, column, cell, bytes)) return;
    QTextLayout layout(QString(), f, device_);  // the device's resolution, not the screen's
    const QPointF offset = layOut(layout, f, column, bytes);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs) add(run, cell + offset);
    if (!once) kept_[key_] = Kept{runs, offset};
  }

  // A line of text in its box as drawText places a single line. Each slot
  // keeps its last line's glyphs: the head, the same on every page, is
  // laid out once.
  void line(QPainter* p, std::size_t slot, const QFont& f, const QRectF& box, Qt::Alignment a, const QString& t) {
    if (linesAsText_) {
      font_ = nullptr;
      p->setFont(f);
      p->drawText(box, static_cast<int>(a) | Qt::TextSingleLine, t);
      return;
    }
    if (slot >= lines_.size()) lines_.resize(slot + 1);
    KeptLine& k = lines_[slot];
    if (!k.laidOut || k.text != t || k.box != box || k.font != &f) {
      QTextLayout layout(t, f, device_);
      const double advance = lineOf(layout);
      const QTextLine l = layout.lineAt(0);
      const double height = l.ascent() + l.descent();
      QPointF at = box.topLeft();
      if (a & Qt::AlignRight) at.rx() += box.width() - advance;
      if (a & Qt::AlignHCenter) at.rx() += (box.width() - advance) / 2;
      if (a & Qt::AlignBottom) at.ry() += box.height() - height;
      if (a & Qt::AlignVCenter) at.ry() += (box.height() - height) / 2;
      k = KeptLine{true, t, box, &f, layout.glyphRuns(), at};
    }
    for (const QGlyphRun& run : k.runs) add(run, k.at);
  }

  // The page's glyphs drawn, one run per font: each run drawn costs far
  // more in a PDF than its glyphs.
  void flush(QPainter* p) {
    for (Pending& r : page_) {
      if (r.glyphs.isEmpty()) continue;
      if (pdf_) {
        pdf_->glyphs(r.font, r.glyphs, r.positions);
        r.glyphs.clear();
        r.positions.clear();
        continue;
      }
      QGlyphRun run;
      run.setRawFont(r.font);
      run.setGlyphIndexes(r.glyphs);
      run.setPositions(r.positions);
      p->drawGlyphRun(QPointF(0, 0), run);
      run = QGlyphRun();  // the lists unshared again, kept for the next page
      r.glyphs.clear();
      r.positions.clear();
    }
  }

 private:
  struct Kept {
    QList<QGlyphRun> runs;
    QPointF offset;  // from the cell's top left
  };
  struct KeptText {
    QString text;
    QPointF baseline;  // from the cell's top left
  };
  struct KeptLine {
    bool laidOut = false;
    QString text;
    QRectF box;
    const QFont* font = nullptr;
    QList<QGlyphRun> runs;
    QPointF at;
  };
  struct Pending {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
  };

  // The text cut to its column as the glyphs would be, at their baseline.
  void drawText(const QFont& f, std::size_t column, const QPointF& cell, const std::string& bytes) {
    key_.assign(1, &f == &g_.header ? 'h' : 't');
    key_ += static_cast<char>('0' + column);
    key_ += bytes;
    auto it = texts_.find(key_);
    if (it == texts_.end()) {
      QTextLayout layout(QString(), f, device_);
      const QPointF offset = layOut(layout, f, column, bytes);
      it = texts_.emplace(key_, KeptText{layout.text(), offset + QPointF(0, layout.lineAt(0).ascent())}).first;
    }
    if (font_ != &f) {
      painter_->setFont(f);
      font_ = &f;
    }
    painter_->drawText(cell + it->second.baseline, it->second.text);
  }

  static double nearest(double v) { return static_cast<double>(static_cast<long long>(v + (v < 0 ? -0.5 : 0.5))); }

  Pending& pending(const QRawFont& font) {
    auto r = std::find_if(page_.begin(), page_.end(), [&](const Pending& q) { return q.font == font; });
    if (r == page_.end()) r = page_.insert(page_.end(), Pending{font, {}, {}});
    return *r;
  }

  // Whole device units (1/1200 inch in a PDF), the cell's and the glyphs'
  // within it each rounded: the PDF writer prints every glyph's offset from
  // the previous one, and whole offsets take it fewer digits and repeat
  // wherever a text does, so its compression has far less to do.
  static void place(QPointF* to, const QPointF* from, qsizetype n, const QPointF& at) {
    const QPointF whole(nearest(at.x()), nearest(at.y()));
    for (qsizetype i = 0; i < n; ++i) to[i] = QPointF(nearest(from[i].x()), nearest(from[i].y())) + whole;
  }

  void add(const QGlyphRun& run, const QPointF& at) {
    Pending& r = pending(run.rawFont());
    r.glyphs += run.glyphIndexes();
    const QList<QPointF> from = run.positions();
    const qsizetype end = r.positions.size();
    r.positions.resize(end + from.size());
    place(r.positions.data() + end, from.constData(), from.size(), at);
  }

  // A text that fits its column, unshaped where shaping changes nothing.
  bool addPlain(const QFont& f, std::size_t column, const QPointF& cell, const std::string& bytes) {
    auto& plain = &f == &g_.header ? header_ : table_;
    if (!plain) plain = std::make_unique<PlainGlyphs>(f, device_);
    Pending& r = pending(plain->font());
    const qsizetype from = r.glyphs.size();
    double advance = 0, height = 0;
    const double inner = g_.colW[column] - 2 * g_.pad;
    if (!plain->append(text(bytes), r.glyphs, r.positions, advance, height)) return false;
    if (advance > inner) {
      r.glyphs.resize(from);
      r.positions.resize(from);
      return false;
    }
    const bool last = column + 1 == g_.colW.size();
    QPointF* at = r.positions.data() + from;
    place(at, at, r.positions.size() - from,
          cell + QPointF(last ? (inner - advance) / 2 : 0, (g_.rowHeight - height) / 2));
    return true;
  }

  // The text cut to its column on one line; where that line goes in the cell.
  QPointF layOut(QTextLayout& layout, const QFont& f, std::size_t column, const std::string& bytes) const {
    const double inner = g_.colW[column] - 2 * g_.pad;
    layout.setText(text(bytes));
    double advance = lineOf(layout);
    if (advance > inner) {
      const QFontMetricsF fm(f, device_);
      const auto measure = [&fm](const std::string& s) { return fm.horizontalAdvance(text(s)); };
      layout.setText(text(printlayout::elide(bytes, inner, measure)));
      advance = lineOf(layout);
    }
    // Centred down the row, and across the cell in the last column.
    const QTextLine line = layout.lineAt(0);
    const bool last = column + 1 == g_.colW.size();
    return QPointF(last ? (inner - advance) / 2 : 0, (g_.rowHeight - (line.ascent() + line.descent())) / 2);
  }

  double lineOf(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);  // a single line, never wrapped
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line.horizontalAdvance();
  }

  const Geometry& g_;
  QPaintDevice* device_;
  bool linesAsText_;
  std::unordered_map<std::string, Kept> kept_;
  QPainter* painter_ = nullptr;
  PdfDocument* pdf_ = nullptr;
  const QFont* font_ = nullptr;  // the painter's, when one of the cells'
  std::unordered_map<std::string, KeptText> texts_;
  std::unique_ptr<PlainGlyphs> header_, table_;
  std::vector<bool> seen_ = std::vector<bool>(std::size_t(1) << 22);  // 512 KB
  std::string key_;
  std::vector<Pending> page_;
  std::vector<KeptLine> lines_;
};

// One row of cells, each cut to its column, drawn with the rest of the page.
void paintRow(const Geometry& g, CellTexts& texts, const QFont& f, double top, const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size() && c < g.colW.size(); ++c)
    if (!cells[c].empty()) texts.draw(f, c, QPointF(g.colX[c] + g.pad, top), cells[c]);
}

void paintHead(QPainter* p, const Geometry& g, CellTexts& texts, const PrintJob& job) {
  double y = 0;
  const Qt::Alignment align = horizontal(job.letterhead.align) | Qt::AlignVCenter;
  std::size_t slot = 0;
  for (std::size_t i = 0; i < job.letterhead.lines.size(); ++i, ++slot) {
    const QFont& f = styleFont(g, job.letterhead.lines[i].style);
    texts.line(p, slot, f, QRectF(0, y, g.width, g.headLineHeights[i]), align, g.headLines[i]);
    y += g.headLineHeights[i];
  }
  const double h = QFontMetricsF(g.archive, texts.device()).lineSpacing();
  const QRectF box(0, g.archiveTop, g.width, h);
  texts.line(p, slot++, g.archive, box, Qt::AlignLeft | Qt::AlignVCenter, job.archiveName);
  texts.line(p, slot++, g.archive, box, Qt::AlignRight | Qt::AlignVCenter,
             job.date.toString(QStringLiteral("dd/MM/yyyy")));
  std::vector<std::string> titles;
  for (const auto& c : printlayout::columns()) titles.push_back(c.title);
  paintRow(g, texts, g.header, g.headerTop, titles);
  texts.rule(p, QPointF(0, g.rowsTop - g.unit), QPointF(g.width, g.rowsTop - g.unit), 0.5 * g.unit);
}

void paintPage(QPainter* p, const Geometry& g, CellTexts& texts, const PrintJob& job, const printlayout::Page& page,
               std::size_t number, std::size_t count) {
  paintHead(p, g, texts, job);
  for (std::size_t i = 0; i < page.count; ++i) {
    const RecordRubrica& r = job.records[job.rows[page.first + i]];
    paintRow(g, texts, g.table, g.rowsTop + static_cast<double>(i) * g.rowHeight, printlayout::cells(r));
  }
  const QRectF footer(0, g.footerTop, g.width, g.height - g.footerTop);
  const std::size_t slot = job.letterhead.lines.size() + 2;  // after the head's
  texts.line(p, slot, g.footer, footer, Qt::AlignHCenter | Qt::AlignBottom,
             QString::fromStdString(printlayout::pageLabel(number, count)));
  texts.line(p, slot + 1, g.footer, footer, Qt::AlignLeft | Qt::AlignBottom,
             QString::fromStdString(printlayout::kindLegend()));
  texts.flush(p);
}

// zlib's level for the pages, chosen by measurement on a full archive: 1
// and 3 cost about the same and 3 packs 3 % tighter; from 4 up each level
// costs far more for a few per cent.
constexpr int kPdfLevel = 3;

}  // namespace

PrintJob makePrintJob(const RecordTable& table, printlayout::Filter filter, const settings::Lines& settingsLines,
                      const QString& archiveName) {
  PrintJob job;
  job.records = table;
  job.rows = printlayout::selectRecords(table, filter);
  job.letterhead = printlayout::letterhead(settingsLines);
  job.archiveName = archiveName;
  if (filter == printlayout::Filter::Customers) job.archiveName += QStringLiteral(" (solo clienti)");
  if (filter == printlayout::Filter::Suppliers) job.archiveName += QStringLiteral(" (solo fornitori)");
  job.date = QDate::currentDate();
  return job;
}

void prepareDevice(QPagedPaintDevice& device) {
  QPageLayout current = device.pageLayout();
  current.setUnits(QPageLayout::Millimeter);
  const QMarginsF minimum = current.minimumMargins();
  const QMarginsF margins(std::max(15.0, minimum.left()), std::max(15.0, minimum.top()),
                          std::max(15.0, minimum.right()), std::max(15.0, minimum.bottom()));
  device.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter, minimum));
}

std::size_t pageCount(QPagedPaintDevice& device, const PrintJob& job) {
  const Geometry g = measureGeometry(device, job);
  return printlayout::paginate(job.rows.size(), roomForRows(g), g.rowHeight).pages.size();
}

std::optional<Error> renderJob(QPagedPaintDevice& device, const PrintJob& job, int fromPage, int toPage) {
  const Geometry g = measureGeometry(device, job);
  const printlayout::Pages pages = printlayout::paginate(job.rows.size(), roomForRows(g), g.rowHeight);
  if (pages.error) return pages.error;
  auto* printer = dynamic_cast<QPrinter*>(&device);
  QPainter p;
  if (!p.begin(&device)) return makeError(errs::DeviceUnavailable);
  const std::size_t count = pages.pages.size();
  const std::size_t first = fromPage > 0 ? static_cast<std::size_t>(fromPage) : 1;
  const std::size_t last = toPage > 0 ? std::min(count, static_cast<std::size_t>(toPage)) : count;
  CellTexts texts(g, &device, p.paintEngine()->type() != QPaintEngine::Pdf);
  if (p.paintEngine()->type() == QPaintEngine::Picture) texts.drawCellsOn(&p);
  for (std::size_t n = first; n <= last; ++n) {
    if (n > first && !device.newPage()) {
      if (printer) printer->abort();
      p.end();
      return makeError(errs::DeviceIo);
    }
    paintPage(&p, g, texts, job, pages.pages[n - 1], n, count);
  }
  const bool ended = p.end();
  if (!ended || (printer && printer->printerState() == QPrinter::Error)) return makeError(errs::DeviceIo);
  return std::nullopt;
}

std::optional<Error> paintedPdfBytes(const PrintJob& job, QByteArray& out) {
  out.clear();
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setTitle(job.archiveName);
  writer.setCreator(QString::fromUtf8(costanti::NomeProgramma));
  prepareDevice(writer);
  auto e = renderJob(writer, job);
  buffer.close();
  if (e) out.clear();
  return e;
}

std::optional<Error> pdfBytes(const PrintJob& job, QByteArray& out) {
  out.clear();
  // The PDF device measures the pages as the printer path would; its own
  // engine is never started.
  QBuffer nowhere;
  nowhere.open(QIODevice::WriteOnly);
  QPdfWriter device(&nowhere);
  prepareDevice(device);
  const Geometry g = measureGeometry(device, job);
  const printlayout::Pages pages = printlayout::paginate(job.rows.size(), roomForRows(g), g.rowHeight);
  if (pages.error) return pages.error;
  const QPageLayout layout = device.pageLayout();
  // Where Qt's engine puts the printable area: at whole device units.
  const QPointF origin = QPointF(layout.paintRectPixels(device.resolution()).topLeft()) * 72.0 / device.resolution();
  PdfDocument pdf(QSizeF(layout.fullRectPoints().size()), origin, device.resolution(), kPdfLevel);
  CellTexts texts(g, &device, false);
  texts.writeTo(&pdf);
  const std::size_t count = pages.pages.size();
  for (std::size_t n = 1; n <= count; ++n) {
    paintPage(nullptr, g, texts, job, pages.pages[n - 1], n, count);
    pdf.endPage();
  }
  // A face without TrueType outlines (a system's Arial stand-in may have
  // others) goes through Qt's engine, which embeds any.
  if (!pdf.embeddable()) return paintedPdfBytes(job, out);
  out = pdf.finish(job.archiveName, QString::fromUtf8(costanti::NomeProgramma));
  return std::nullopt;
}
