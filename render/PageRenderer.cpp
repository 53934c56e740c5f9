#include "render/PageRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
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

namespace {

QString text(const std::string& bytes1252) { return QString::fromStdString(ansi::decode(bytes1252)); }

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

// Text that shaping would only set glyph after glyph, drawn without shaping
// it: a line whose characters each have a glyph of their own, and whose
// neighbours the shaper only moves closer or apart in pairs (kerning; no
// ligature, no other glyph), is its glyphs at their advances with each
// pair's kerning. Each character and each pair is measured once against the
// shaper itself; any other line is shaped.
class PlainGlyphs {
 public:
  PlainGlyphs(const QFont& f, QPaintDevice* device)
      : font_(f), device_(device), raw_(QRawFont::fromFont(QFont(f, device))) {}

  // The line's glyph run, from its left end at the top; its advance and height.
  bool run(const QString& t, QGlyphRun& out, double& advance, double& height) {
    const int n = static_cast<int>(t.size());
    if (n == 0 || !raw_.isValid()) return false;
    QList<qreal> kerning(n);
    for (int i = 0; i < n; ++i) {
      const std::optional<qreal> alone = shift(t[i].unicode(), 0);
      const std::optional<qreal> pair = i + 1 < n ? shift(t[i].unicode(), t[i + 1].unicode()) : alone;
      if (!alone || !pair) return false;
      kerning[i] = *pair;
    }
    QList<quint32> glyphs(n);
    int count = n;
    if (!raw_.glyphIndexesForChars(t.constData(), n, glyphs.data(), &count) || count != n) return false;
    QList<QPointF> advances(n);
    if (!raw_.advancesForGlyphIndexes(glyphs.constData(), advances.data(), n)) return false;
    QList<QPointF> positions(n);
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
      positions[i] = QPointF(x, raw_.ascent());
      x += advances[i].x() + kerning[i];
    }
    out.setRawFont(raw_);
    out.setGlyphIndexes(glyphs);
    out.setPositions(positions);
    advance = x;
    height = ascent_ + descent_;
    return true;
  }

 private:
  // How far the shaper moves the second glyph of a pair from where the
  // first one's advance puts it (0 for a character alone); none when it does
  // anything else.
  std::optional<qreal> shift(char16_t a, char16_t b) {
    const quint32 key = (quint32(a) << 16) | b;
    const auto it = measured_.find(key);
    if (it != measured_.end()) return it->second;
    QString t{QChar(a)};
    if (b) t += QChar(b);
    const std::optional<qreal> s = shaped(t);
    measured_.emplace(key, s);
    return s;
  }
  std::optional<qreal> shaped(const QString& t) {
    const int n = static_cast<int>(t.size());
    QList<quint32> glyphs(n);
    int count = n;
    if (!raw_.glyphIndexesForChars(t.constData(), n, glyphs.data(), &count) || count != n || glyphs.contains(0u))
      return std::nullopt;
    QList<QPointF> advances(n);
    if (!raw_.advancesForGlyphIndexes(glyphs.constData(), advances.data(), n)) return std::nullopt;
    QTextLayout layout(t, font_, device_);  // as the cells are laid out
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes() != glyphs || runs[0].rawFont() != raw_) return std::nullopt;
    const QList<QPointF> at = runs[0].positions();
    if (at[0] != QPointF(0, raw_.ascent()) || at[n - 1].y() != raw_.ascent()) return std::nullopt;
    const qreal kern = n == 2 ? at[1].x() - advances[0].x() : 0;
    qreal total = 0;
    for (const QPointF& adv : advances) total += adv.x();
    if (line.horizontalAdvance() != total + kern) return std::nullopt;
    ascent_ = line.ascent();
    descent_ = line.descent();
    return kern;
  }

  QFont font_;
  QPaintDevice* device_;
  QRawFont raw_;
  std::unordered_map<quint32, std::optional<qreal>> measured_;
  qreal ascent_ = 0, descent_ = 0;
};

// The cells' texts, each placed in its cell as drawText would place it and
// shaped once. A text seen again (most of a long list repeats: "LE",
// "73100", the cities) is kept as glyph runs and drawn from them; one seen
// once is drawn from its layout and not kept.
class CellTexts {
 public:
  CellTexts(const Geometry& g, QPaintDevice* device) : g_(g), device_(device) {}

  // The cell's text, to be drawn with the rest of its row.
  void draw(const QFont& f, std::size_t column, const QPointF& cell, const std::string& bytes) {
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

  // The row's glyphs drawn, one run per font: each run drawn costs far more
  // in a PDF than its glyphs.
  void flush(QPainter& p) {
    for (Pending& r : row_) {
      QGlyphRun run;
      run.setRawFont(r.font);
      run.setGlyphIndexes(r.glyphs);
      run.setPositions(r.positions);
      p.drawGlyphRun(QPointF(0, 0), run);
    }
    row_.clear();
  }

 private:
  struct Kept {
    QList<QGlyphRun> runs;
    QPointF offset;  // from the cell's top left
  };
  struct Pending {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
  };

  void add(const QGlyphRun& run, const QPointF& at) {
    auto r = std::find_if(row_.begin(), row_.end(), [&](const Pending& q) { return q.font == run.rawFont(); });
    if (r == row_.end()) r = row_.insert(row_.end(), Pending{run.rawFont(), {}, {}});
    r->glyphs += run.glyphIndexes();
    for (const QPointF& pos : run.positions()) r->positions.push_back(pos + at);
  }

  // A text that fits its column, unshaped where shaping changes nothing.
  bool addPlain(const QFont& f, std::size_t column, const QPointF& cell, const std::string& bytes) {
    auto& plain = &f == &g_.header ? header_ : table_;
    if (!plain) plain = std::make_unique<PlainGlyphs>(f, device_);
    QGlyphRun run;
    double advance = 0, height = 0;
    const double inner = g_.colW[column] - 2 * g_.pad;
    if (!plain->run(text(bytes), run, advance, height) || advance > inner) return false;
    const bool last = column + 1 == g_.colW.size();
    add(run, cell + QPointF(last ? (inner - advance) / 2 : 0, (g_.rowHeight - height) / 2));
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
  std::unordered_map<std::string, Kept> kept_;
  std::unique_ptr<PlainGlyphs> header_, table_;
  std::vector<bool> seen_ = std::vector<bool>(std::size_t(1) << 22);  // 512 KB
  std::string key_;
  std::vector<Pending> row_;
};

// One row of cells, each cut to its column.
void paintRow(QPainter& p, const Geometry& g, CellTexts& texts, const QFont& f, double top,
              const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size() && c < g.colW.size(); ++c)
    if (!cells[c].empty()) texts.draw(f, c, QPointF(g.colX[c] + g.pad, top), cells[c]);
  texts.flush(p);
}

void paintHead(QPainter& p, const Geometry& g, CellTexts& texts, const PrintJob& job) {
  double y = 0;
  const int align = static_cast<int>(horizontal(job.letterhead.align)) | Qt::AlignVCenter | Qt::TextSingleLine;
  for (std::size_t i = 0; i < job.letterhead.lines.size(); ++i) {
    const auto& line = job.letterhead.lines[i];
    p.setFont(styleFont(g, line.style));
    // The second line has no length limit in the settings: cut to the page.
    const QFontMetricsF fm(p.font(), p.device());
    const auto measure = [&fm](const std::string& s) { return fm.horizontalAdvance(text(s)); };
    p.drawText(QRectF(0, y, g.width, g.headLineHeights[i]), align,
               text(printlayout::elide(line.text, g.width, measure)));
    y += g.headLineHeights[i];
  }
  p.setFont(g.archive);
  const double h = QFontMetricsF(g.archive, p.device()).lineSpacing();
  p.drawText(QRectF(0, g.archiveTop, g.width, h), Qt::AlignLeft | Qt::AlignVCenter, job.archiveName);
  p.drawText(QRectF(0, g.archiveTop, g.width, h), Qt::AlignRight | Qt::AlignVCenter,
             job.date.toString(QStringLiteral("dd/MM/yyyy")));
  std::vector<std::string> titles;
  for (const auto& c : printlayout::columns()) titles.push_back(c.title);
  paintRow(p, g, texts, g.header, g.headerTop, titles);
  p.setPen(QPen(Qt::black, 0.5 * g.unit));
  p.drawLine(QPointF(0, g.rowsTop - g.unit), QPointF(g.width, g.rowsTop - g.unit));
}

void paintPage(QPainter& p, const Geometry& g, CellTexts& texts, const PrintJob& job, const printlayout::Page& page,
               std::size_t number, std::size_t count) {
  paintHead(p, g, texts, job);
  for (std::size_t i = 0; i < page.count; ++i) {
    const RecordRubrica& r = job.records[job.rows[page.first + i]];
    paintRow(p, g, texts, g.table, g.rowsTop + static_cast<double>(i) * g.rowHeight, printlayout::cells(r));
  }
  p.setFont(g.footer);
  p.drawText(QRectF(0, g.footerTop, g.width, g.height - g.footerTop), Qt::AlignHCenter | Qt::AlignBottom,
             QString::fromStdString(printlayout::pageLabel(number, count)));
  p.drawText(QRectF(0, g.footerTop, g.width, g.height - g.footerTop), Qt::AlignLeft | Qt::AlignBottom,
             QString::fromStdString(printlayout::kindLegend()));
}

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
  CellTexts texts(g, &device);
  for (std::size_t n = first; n <= last; ++n) {
    if (n > first && !device.newPage()) {
      if (printer) printer->abort();
      p.end();
      return makeError(errs::DeviceIo);
    }
    paintPage(p, g, texts, job, pages.pages[n - 1], n, count);
  }
  const bool ended = p.end();
  if (!ended || (printer && printer->printerState() == QPrinter::Error)) return makeError(errs::DeviceIo);
  return std::nullopt;
}

std::optional<Error> pdfBytes(const PrintJob& job, QByteArray& out) {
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
