#pragma once
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/PrintLayout.h"
#include "render/PageGeometry.h"
#include "render/PdfDocument.h"
#include "render/PlainGlyphs.h"

namespace pages {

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

}  // namespace pages
