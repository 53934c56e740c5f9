#pragma once
// One TrueType face as a PDF draws it: glyph ids as they are in the face
// (two bytes each), their advances for the widths array, the characters
// they stand for (so the text can be copied out), and the face cut down to
// the glyphs used for embedding.
#include <QByteArray>
#include <QRawFont>
#include <vector>

class PdfFont {
 public:
  explicit PdfFont(const QRawFont& raw);

  // The glyph's advance in thousandths of the em, as the widths array says.
  int width(quint32 glyph) const { return glyph < widths_.size() ? widths_[glyph] : 0; }
  void use(quint32 glyph) {
    if (glyph < used_.size()) used_[glyph] = true;
  }
  // Whether the face has TrueType outlines this class can cut down.
  bool embeddable() const { return outlines_ && unitsPerEm_ > 0 && numGlyphs_ > 0; }

  // The font's PDF name without its subset tag, e.g. "LiberationSans-Bold".
  QByteArray postscriptName() const;
  // The descendant font's /W array: [first [w w ...] ...] for the glyphs used.
  QByteArray widthsArray() const;
  // The ToUnicode CMap of the glyphs used.
  QByteArray toUnicode() const;
  // The face as a TrueType file with every glyph not used (nor part of one
  // used) emptied; glyph ids stay as they are.
  QByteArray subsetFile() const;
  // The descriptor's entries (flags, box, ascent, ...), without << >>.
  QByteArray descriptorEntries() const;

 private:
  QByteArray table(const char* tag) const;
  std::vector<char32_t> characters() const;

  QRawFont raw_;
  QByteArray hmtx_;
  int unitsPerEm_ = 0, numGlyphs_ = 0, hMetrics_ = 0;
  bool outlines_ = false;
  std::vector<bool> used_;
  std::vector<int> widths_;  // by glyph
};
