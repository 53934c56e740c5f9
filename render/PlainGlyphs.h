#pragma once
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <bitset>
#include <optional>
#include <unordered_map>
#include <vector>

class QPaintDevice;

// Text that shaping would only set glyph after glyph, drawn without shaping
// it: a line whose characters each have a glyph of their own, and whose
// neighbours the shaper only moves closer or apart in pairs (kerning; no
// ligature, no other glyph), is its glyphs at their advances with each
// pair's kerning. Each character and each pair is measured once against the
// shaper itself; any other line is shaped.
class PlainGlyphs {
 public:
  PlainGlyphs(const QFont& f, QPaintDevice* device);

  // The line's glyphs added to glyphs, with their positions from its left
  // end at the top; its advance and height. Nothing is added to a line that
  // must be shaped.
  bool append(const QString& t, QList<quint32>& glyphs, QList<QPointF>& positions, double& advance, double& height);
  const QRawFont& font() const { return raw_; }

 private:
  // How far the shaper moves the second glyph of a pair from where the
  // first one's advance puts it (0 for a character alone); none when it does
  // anything else.
  std::optional<qreal> shift(char16_t a, char16_t b);
  std::optional<qreal> shaped(const QString& t);
  // A character's glyph and advance; none when it is not set alone.
  struct Glyph {
    quint32 index = 0;
    qreal advance = 0;
  };
  std::optional<Glyph> glyph(char16_t c);

  QFont font_;
  QPaintDevice* device_;
  QRawFont raw_;
  qreal top_ = 0;  // the glyphs' baseline
  std::unordered_map<quint32, std::optional<qreal>> measured_;
  // The same for the pairs of the first 256 characters (all but a few of
  // Windows-1252's letters), looked up at once: not yet measured (NaN), not
  // plain (infinity) or the shift, which is in 64ths of a unit and exact;
  // their glyphs likewise.
  std::vector<float> latinPairs_;
  std::array<std::optional<Glyph>, 256> latinGlyphs_;
  std::bitset<256> latinMeasured_;
  std::unordered_map<char16_t, std::optional<Glyph>> glyphs_;
  qreal ascent_ = 0, descent_ = 0;
};
