/*
 * Lays a print job out and paints it page by page, on a paged device or straight into PDF bytes.
 * The geometry is measured on the device first and then drives both the pagination and the
 * painting, so a device set up anew must be measured again. renderJob paints through a QPainter;
 * pdfBytes runs the same paintPage without one, its CellTexts writing to a PdfDocument, and turns
 * to paintedPdfBytes when a font cannot be embedded. Text kept as glyphs is only gathered while a
 * page is painted and comes out at the flush that ends it.
 */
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
#include "render/CellTexts.h"
#include "render/PageGeometry.h"
#include "render/PdfDocument.h"

namespace {

using pages::CellTexts;
using pages::Geometry;
using pages::text;

// Returns a reference into the geometry, not a copy: CellTexts tells fonts apart by their address,
// so a copied font would make it lay the same line out again.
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
  // The header row is as high as a table row, and the 2 points below it hold the ruled line, which
  // paintHead draws halfway, 1 point above the rows.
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

// What is left between the first row and a gap of 6 points above the footer. pageCount, renderJob
// and pdfBytes all paginate with it, which keeps their page counts the same.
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

// One row of cells, each cut to its column, drawn with the rest of the page.
void paintRow(const Geometry& g, CellTexts& texts, const QFont& f, double top, const std::vector<std::string>& cells) {
  // The text starts one pad inside its column; CellTexts takes two pads off the width, which
  // leaves the same gap on the right.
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
  // Measured on the device of the texts, since the painter is null when the PDF is written
  // directly.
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

// The page number counts from 1. The painter may be null here and is only handed on.
void paintPage(QPainter* p, const Geometry& g, CellTexts& texts, const PrintJob& job, const printlayout::Page& page,
               std::size_t number, std::size_t count) {
  paintHead(p, g, texts, job);
  for (std::size_t i = 0; i < page.count; ++i) {
    // Two lookups: the page gives a range of job.rows, and each row there a position in the
    // records. With page.first 40, the third line shows the record at rows[42].
    const RecordRubrica& r = job.records[job.rows[page.first + i]];
    paintRow(g, texts, g.table, g.rowsTop + static_cast<double>(i) * g.rowHeight, printlayout::cells(r));
  }
  const QRectF footer(0, g.footerTop, g.width, g.height - g.footerTop);
  const std::size_t slot = job.letterhead.lines.size() + 2;  // after the head's
  texts.line(p, slot, g.footer, footer, Qt::AlignHCenter | Qt::AlignBottom,
             QString::fromStdString(printlayout::pageLabel(number, count)));
  texts.line(p, slot + 1, g.footer, footer, Qt::AlignLeft | Qt::AlignBottom,
             QString::fromStdString(printlayout::kindLegend()));
  // Has to come before the device or the document moves on, or the glyphs gathered here would land
  // on the next page.
  texts.flush(p);
}

// zlib's level for the pages, chosen by measurement on a full archive: 1
// and 3 cost about the same and 3 packs 3 % tighter; from 4 up each level
// costs far more for a few per cent.
constexpr int kPdfLevel = 3;

}  // namespace

// The rows are positions in the records, so both must come from the same table. The filter's
// suffix also reaches the PDF's title, which is taken from the archive name.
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

// Must run before anything is measured, as the geometry follows the page layout. The units are set
// to millimetres first so that the minimum margins can be compared with 15: a device asking for 4
// on the left and 18 at the bottom gets 15 and 18.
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
  // Checked before the painter begins, so a job that cannot be paginated starts nothing on the
  // device.
  if (pages.error) return pages.error;
  auto* printer = dynamic_cast<QPrinter*>(&device);
  QPainter p;
  if (!p.begin(&device)) return makeError(errs::DeviceUnavailable);
  const std::size_t count = pages.pages.size();
  const std::size_t first = fromPage > 0 ? static_cast<std::size_t>(fromPage) : 1;
  // A last page past the end is cut to the count: pages 3 to 9 of a job of five paint 3 to 5,
  // still labelled as pages of five.
  const std::size_t last = toPage > 0 ? std::min(count, static_cast<std::size_t>(toPage)) : count;
  CellTexts texts(g, &device, p.paintEngine()->type() != QPaintEngine::Pdf);
  // A picture engine gets cells and lines as text, the PDF engine both as glyphs, and other
  // engines lines as text but cells as glyphs.
  if (p.paintEngine()->type() == QPaintEngine::Picture) texts.drawCellsOn(&p);
  for (std::size_t n = first; n <= last; ++n) {
    // Beginning the painter already opened the first page, so a new one is asked for only between
    // pages.
    if (n > first && !device.newPage()) {
      if (printer) printer->abort();
      p.end();
      return makeError(errs::DeviceIo);
    }
    paintPage(&p, g, texts, job, pages.pages[n - 1], n, count);
  }
  // Output can still fail while it is being completed, so success is reported only after the
  // painter has ended and the printer shows no error.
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
  // A failed job leaves the output empty, not holding the pages written so far.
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
  // Lines have to go as glyphs: drawn as text they would need a painter, and there is none on this
  // path.
  CellTexts texts(g, &device, false);
  // Set before the first page, because the ruled lines and the flush would otherwise go to the
  // null painter.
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
