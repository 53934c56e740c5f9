#pragma once
// Draws the lines of a list in a fixed-pitch font without shaping them: every
// character is one glyph of the same advance, so a line's glyphs are looked up
// and placed in one pass. Shaping each visible line anew was most of the time
// a long list took to appear. What the standard delegate draws around the
// text (background, selection, focus) is left to it; a chosen line, and a
// line with a character the font lacks (with its font fallback), are drawn
// by the standard delegate.
#include <QGlyphRun>
#include <QRawFont>
#include <QStyledItemDelegate>

class FixedPitchLines : public QStyledItemDelegate {
 public:
  explicit FixedPitchLines(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // Whether lines in this font can be drawn here.
  bool useFont(const QFont& font) const;
  bool drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& text) const;
  // The line's glyphs within `width` pixels; false when the font cannot show it.
  bool glyphRun(const QString& text, int width, QGlyphRun& run) const;
  mutable QFont font_;
  mutable QRawFont raw_;
  mutable bool fixed_ = false;
};
