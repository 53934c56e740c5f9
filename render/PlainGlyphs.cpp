#include "render/PlainGlyphs.h"

#include <QTextLayout>

PlainGlyphs::PlainGlyphs(const QFont& f, QPaintDevice* device)
    : font_(f), device_(device), raw_(QRawFont::fromFont(QFont(f, device))) {}

bool PlainGlyphs::run(const QString& t, QGlyphRun& out, double& advance, double& height) {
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

std::optional<qreal> PlainGlyphs::shift(char16_t a, char16_t b) {
  const quint32 key = (quint32(a) << 16) | b;
  const auto it = measured_.find(key);
  if (it != measured_.end()) return it->second;
  QString t{QChar(a)};
  if (b) t += QChar(b);
  const std::optional<qreal> s = shaped(t);
  measured_.emplace(key, s);
  return s;
}

std::optional<qreal> PlainGlyphs::shaped(const QString& t) {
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
