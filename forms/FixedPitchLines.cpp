#include "forms/FixedPitchLines.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QVarLengthArray>

void FixedPitchLines::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = opt.text;
  const bool plain = opt.features == QStyleOptionViewItem::HasDisplay && QFontInfo(opt.font).fixedPitch() &&
                     !(opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) &&
                     opt.direction == Qt::LeftToRight;
  if (plain) {
    // The panel, the selection and the focus as the standard delegate draws them.
    opt.text.clear();
    opt.features = QStyleOptionViewItem::None;
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    opt.features = QStyleOptionViewItem::HasDisplay;
    if (drawText(painter, opt, text)) return;
    opt.text = text;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

bool FixedPitchLines::drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& text) const {
  if (!raw_.isValid() || font_ != opt.font) {
    font_ = opt.font;
    raw_ = QRawFont::fromFont(font_);
    if (!raw_.isValid()) return false;
  }
  const QWidget* w = opt.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
  const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);

  if (text.isEmpty()) return true;
  QVarLengthArray<quint32, 128> glyphs(text.size());
  int count = static_cast<int>(text.size());
  if (!raw_.glyphIndexesForChars(text.constData(), count, glyphs.data(), &count) || count != text.size())
    return false;
  for (int i = 0; i < count; ++i)
    if (glyphs[i] == 0) return false;  // not in this font: the fallback font draws it
  QVarLengthArray<QPointF, 128> advances(count);
  if (!raw_.advancesForGlyphIndexes(glyphs.data(), advances.data(), count)) return false;

  // What does not fit ends in an ellipsis, as the standard delegate does.
  qreal width = 0;
  for (int i = 0; i < count; ++i) width += advances[i].x();
  if (width > box.width()) {
    const QChar dots(0x2026);
    quint32 dotsGlyph = 0;
    int one = 1;
    if (!raw_.glyphIndexesForChars(&dots, 1, &dotsGlyph, &one) || dotsGlyph == 0) return false;
    QPointF dotsAdvance;
    raw_.advancesForGlyphIndexes(&dotsGlyph, &dotsAdvance, 1);
    qreal used = dotsAdvance.x();
    int kept = 0;
    while (kept < count && used + advances[kept].x() <= box.width()) used += advances[kept++].x();
    glyphs[kept] = dotsGlyph;
    advances[kept] = dotsAdvance;
    count = kept + 1;
  }

  QVarLengthArray<QPointF, 128> positions(count);
  const qreal lineHeight = raw_.ascent() + raw_.descent();
  const QSize layoutSize(box.width(), static_cast<int>(lineHeight));
  const QRect line = QStyle::alignedRect(opt.direction, opt.displayAlignment, layoutSize, box);
  qreal x = 0;
  for (int i = 0; i < count; ++i) {
    positions[i] = QPointF(x, raw_.ascent());
    x += advances[i].x();
  }
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.begin() + count));
  run.setPositions(QList<QPointF>(positions.begin(), positions.end()));

  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  painter->save();
  painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                : QPalette::Text));
  painter->setClipRect(box, Qt::IntersectClip);
  painter->drawGlyphRun(line.topLeft(), run);
  painter->restore();
  return true;
}
