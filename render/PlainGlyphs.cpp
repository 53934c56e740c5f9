/*
 * Sets a line glyph by glyph without shaping it, provided that the shaper would place the glyphs
 * the same way. append() asks glyph() for each character and shift() for each neighbouring pair;
 * both measure through shaped() the first time and remember the answer, refusals included. One
 * refusal makes append() fail, and the line is left to be shaped. The remembered answers hold for
 * this one font and device.
 */
#include "render/PlainGlyphs.h"

#include <QTextLayout>
#include <cmath>
#include <limits>

PlainGlyphs::PlainGlyphs(const QFont& f, QPaintDevice* device)
    : font_(f),
      device_(device),
      raw_(QRawFont::fromFont(QFont(f, device))),
      top_(raw_.isValid() ? raw_.ascent() : 0),
      latinPairs_(std::size_t(1) << 16, std::numeric_limits<float>::quiet_NaN()) {}

bool PlainGlyphs::append(const QString& t, QList<quint32>& glyphs, QList<QPointF>& positions, double& advance,
                         double& height) {
  const int n = static_cast<int>(t.size());
  if (n == 0 || !raw_.isValid()) return false;
  // Both lists must have the same length on entry, as this one offset serves both, also for
  // cutting them back on failure.
  const qsizetype from = glyphs.size();
  glyphs.resize(from + n);
  positions.resize(from + n);
  quint32* index = glyphs.data() + from;
  QPointF* at = positions.data() + from;
  qreal x = 0;
  for (int i = 0; i < n; ++i) {
    const std::optional<Glyph> g = glyph(t[i].unicode());
    // The last character has no neighbour: its shift is its own, 0.
    const std::optional<qreal> pair = i + 1 < n ? shift(t[i].unicode(), t[i + 1].unicode()) : 0;
    if (!g || !pair) {
      glyphs.resize(from);
      positions.resize(from);
      return false;
    }
    index[i] = g->index;
    at[i] = QPointF(x, top_);
    // With an advance of 8 and a shift of -0.5 the next glyph sits at 7.5.
    x += g->advance + *pair;
  }
  advance = x;
  height = ascent_ + descent_;
  return true;
}

std::optional<PlainGlyphs::Glyph> PlainGlyphs::glyph(char16_t c) {
  std::optional<Glyph>* known = nullptr;
  if (c < latinGlyphs_.size()) {
    // An empty entry may mean refused or not yet measured; the bit tells which.
    if (latinMeasured_[c]) return latinGlyphs_[c];
    known = &latinGlyphs_[c];
  } else if (const auto it = glyphs_.find(c); it != glyphs_.end()) {
    return it->second;
  }
  std::optional<Glyph> g;
  const QChar ch(c);
  quint32 index = 0;
  int count = 1;
  QPointF advance;
  // A shift of 0 passes here, because the optional is tested and not its value.
  if (shift(c, 0) && raw_.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1 &&
      raw_.advancesForGlyphIndexes(&index, &advance, 1))
    g = Glyph{index, advance.x()};
  if (known) {
    *known = g;
    latinMeasured_[c] = true;
  } else {
    glyphs_.emplace(c, g);
  }
  return g;
}

std::optional<qreal> PlainGlyphs::shift(char16_t a, char16_t b) {
  const bool latin = a < 256 && b < 256;
  float* known = latin ? &latinPairs_[(std::size_t(a) << 8) | b] : nullptr;
  if (known && !std::isnan(*known)) {
    if (std::isinf(*known)) return std::nullopt;
    return *known;
  }
  const quint32 key = (quint32(a) << 16) | b;
  if (!known) {
    const auto it = measured_.find(key);
    if (it != measured_.end()) return it->second;
  }
  QString t{QChar(a)};
  if (b) t += QChar(b);
  const std::optional<qreal> s = shaped(t);
  if (known)
    *known = s ? static_cast<float>(*s) : std::numeric_limits<float>::infinity();
  else
    measured_.emplace(key, s);
  return s;
}

std::optional<qreal> PlainGlyphs::shaped(const QString& t) {
  const int n = static_cast<int>(t.size());
  QList<quint32> glyphs(n);
  int count = n;
  // Glyph 0 means the face lacks the character, so its glyphs alone cannot set the text.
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
  // A ligature, a substituted glyph or a fallback font shows up here as other ids, a second run or
  // another face.
  if (runs.size() != 1 || runs[0].glyphIndexes() != glyphs || runs[0].rawFont() != raw_) return std::nullopt;
  const QList<QPointF> at = runs[0].positions();
  if (at[0] != QPointF(0, raw_.ascent()) || at[n - 1].y() != raw_.ascent()) return std::nullopt;
  const qreal kern = n == 2 ? at[1].x() - advances[0].x() : 0;
  qreal total = 0;
  for (const QPointF& adv : advances) total += adv.x();
  // Catches a shaper that also changed the last glyph's own advance, which the positions alone do
  // not show.
  if (line.horizontalAdvance() != total + kern) return std::nullopt;
  // Stored only by a measurement that passed; append() takes its height from them.
  ascent_ = line.ascent();
  descent_ = line.descent();
  return kern;
}
