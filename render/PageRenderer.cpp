#include "render/PageRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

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

// One row of cells, each cut to its column.
void paintRow(QPainter& p, const Geometry& g, const QFont& f, double top, const std::vector<std::string>& cells) {
  p.setFont(f);
  const QFontMetricsF fm(f, p.device());
  const auto measure = [&fm](const std::string& s) { return fm.horizontalAdvance(text(s)); };
  for (std::size_t c = 0; c < cells.size() && c < g.colW.size(); ++c) {
    const double inner = g.colW[c] - 2 * g.pad;
    const bool last = c + 1 == cells.size();
    const QRectF cell(g.colX[c] + g.pad, top, inner, g.rowHeight);
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter | (last ? Qt::AlignHCenter : Qt::AlignLeft);
    p.drawText(cell, flags, text(printlayout::elide(cells[c], inner, measure)));
  }
}

void paintHead(QPainter& p, const Geometry& g, const PrintJob& job) {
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
  paintRow(p, g, g.header, g.headerTop, titles);
  p.setPen(QPen(Qt::black, 0.5 * g.unit));
  p.drawLine(QPointF(0, g.rowsTop - g.unit), QPointF(g.width, g.rowsTop - g.unit));
}

void paintPage(QPainter& p, const Geometry& g, const PrintJob& job, const printlayout::Page& page, std::size_t number,
               std::size_t count) {
  paintHead(p, g, job);
  for (std::size_t i = 0; i < page.count; ++i) {
    const RecordRubrica& r = job.records[job.rows[page.first + i]];
    paintRow(p, g, g.table, g.rowsTop + static_cast<double>(i) * g.rowHeight, printlayout::cells(r));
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
  for (std::size_t n = first; n <= last; ++n) {
    if (n > first && !device.newPage()) {
      if (printer) printer->abort();
      p.end();
      return makeError(errs::DeviceIo);
    }
    paintPage(p, g, job, pages.pages[n - 1], n, count);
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
