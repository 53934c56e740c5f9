#include "forms/FixedPitchLines.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

void FixedPitchLines::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // A chosen line's text takes the colour its style gives it (Windows' own
  // style keeps it dark on a light panel): the standard delegate draws it.
  const bool plain = opt.features == QStyleOptionViewItem::HasDisplay &&
                     !(opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) &&
                     opt.direction == Qt::LeftToRight && !(opt.state & QStyle::State_Selected) && useFont(opt.font);
  if (plain) {
    // The panel, the selection and the focus as the standard delegate draws them.
    const QString text = opt.text;
    opt.text.clear();
    opt.features = QStyleOptionViewItem::None;
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    // A line neither chosen, focused, hovered nor coloured has no panel to
    // draw: most lines of a long list, each of them at every repaint.
    const bool bare = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
                      opt.backgroundBrush.style() == Qt::NoBrush;
    if (!bare) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (drawText(painter, opt, text)) return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

bool FixedPitchLines::useFont(const QFont& font) const {
  // Looked up once per font, not once per line.
  if (!raw_.isValid() || font_ != font) {
    font_ = font;
    raw_ = QRawFont::fromFont(font_);
    fixed_ = QFontInfo(font_).fixedPitch();
  }
  return raw_.isValid() && fixed_;
}

bool FixedPitchLines::drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& text) const {
  if (text.isEmpty()) return true;
  const QWidget* w = opt.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
  const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
  QGlyphRun run;
  if (!glyphRun(text, box.width(), run)) return false;

  const QSize lineSize(box.width(), static_cast<int>(raw_.ascent() + raw_.descent()));
  const QRect line = QStyle::alignedRect(opt.direction, opt.displayAlignment, lineSize, box);
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  painter->save();
  painter->setPen(opt.palette.color(group, QPalette::Text));
  painter->setClipRect(box, Qt::IntersectClip);
  painter->drawGlyphRun(line.topLeft(), run);
  painter->restore();
  return true;
}

bool FixedPitchLines::glyphRun(const QString& text, int width, QGlyphRun& run) const {
  int count = static_cast<int>(text.size());
  QList<quint32> glyphs(count);
  if (!raw_.glyphIndexesForChars(text.constData(), count, glyphs.data(), &count) || count != text.size())
    return false;
  // A glyph the font lacks: the standard delegate's fallback font draws the line.
  if (glyphs.contains(0u)) return false;
  QList<QPointF> advances(count);
  if (!raw_.advancesForGlyphIndexes(glyphs.constData(), advances.data(), count)) return false;

  // What does not fit ends in an ellipsis, as the standard delegate does.
  qreal total = 0;
  for (const QPointF& a : advances) total += a.x();
  if (total > width) {
    const QChar dots(0x2026);
    quint32 dotsGlyph = 0;
    int one = 1;
    if (!raw_.glyphIndexesForChars(&dots, 1, &dotsGlyph, &one) || dotsGlyph == 0) return false;
    QPointF dotsAdvance;
    raw_.advancesForGlyphIndexes(&dotsGlyph, &dotsAdvance, 1);
    qreal used = dotsAdvance.x();
    qsizetype kept = 0;
    while (kept < count && used + advances[kept].x() <= width) used += advances[kept++].x();
    glyphs.resize(kept + 1);
    advances.resize(kept + 1);
    glyphs[kept] = dotsGlyph;
    advances[kept] = dotsAdvance;
  }

  // One after the other on the baseline of a line that starts at the top.
  QList<QPointF> positions(glyphs.size());
  qreal x = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    positions[i] = QPointF(x, raw_.ascent());
    x += advances[i].x();
  }
  run.setRawFont(raw_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  return true;
}
