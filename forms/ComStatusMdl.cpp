/*
 * Keeps a row of parts, each with a right edge, a drawing type and a text, and paints them from
 * left to right. A write goes through setText, which packs part number and type into one word,
 * stores both values and announces only a changed text. Geometry isn't stored: partRect works it
 * out from the edges and the current width at each paint, so a resize needs no bookkeeping.
 * ScriviStato and LeggiStileStato wrap this for callers that may hold a null bar.
 */
#include "forms/ComStatusMdl.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "forms/Accessibility.h"

BarraStato::BarraStato(QWidget* parent, const QString& text) : QWidget(parent) {
  setObjectName(QStringLiteral("hBarraStato"));
  installAccessibleFactories();
  parts_.push_back(Part{-1, 0, text});
}

bool BarraStato::setParts(const std::vector<int>& rightEdges) {
  // At most 256 parts, because setText carries the part number in one byte (0 to 255). A refused
  // call leaves the present parts as they were.
  if (rightEdges.empty() || rightEdges.size() > 256) return false;
  std::vector<Part> parts(rightEdges.size());
  for (std::size_t i = 0; i < rightEdges.size(); ++i) {
    parts[i].right = rightEdges[i];
    // Type and text carry over by index; added parts start sunken and empty, and parts beyond the
    // new count lose their text.
    if (i < parts_.size()) {
      parts[i].type = parts_[i].type;
      parts[i].text = parts_[i].text;
    }
  }
  parts_ = std::move(parts);
  update();
  return true;
}

void BarraStato::setText(int partAndType, const QString& text) {
  // For example 0x0201 is part 1 with type 0x0200, which is 512, raised.
  const int part = partAndType & 0xFF;
  if (part >= static_cast<int>(parts_.size())) return;
  Part& p = parts_[static_cast<std::size_t>(part)];
  // Stored before the comparison, so a new type is kept even when the text is the same.
  p.type = partAndType & 0xFF00;
  if (p.text == text) return;
  p.text = text;
  // Announced only when it changes: a mouse resting on one control writes
  // the same hint again and again.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  changed.setChild(part);
  QAccessible::updateAccessibility(&changed);
  emit partTextChanged(part);
}

std::uint32_t BarraStato::textLengthAndType(int part) const {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return 0;
  const Part& p = parts_[static_cast<std::size_t>(part)];
  return (static_cast<std::uint32_t>(p.type) << 16) | static_cast<std::uint32_t>(p.text.size() & 0xFFFF);
}

QString BarraStato::text(int part) const {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return QString();
  return parts_[static_cast<std::size_t>(part)].text;
}

QRect BarraStato::partRect(int part) const {
  int left = 0;
  for (int i = 0; i < static_cast<int>(parts_.size()); ++i) {
    const int r = parts_[static_cast<std::size_t>(i)].right;
    // With edges 100, 250 and -1 in a width of 300, the parts span 0-100, 100-250 and 250-300.
    const int right = r < 0 ? width() : std::min(r, width());
    if (i == part) return QRect(left, 0, std::max(0, right - left), height());
    left = right;
  }
  return QRect();
}

void BarraStato::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  for (int i = 0; i < static_cast<int>(parts_.size()); ++i) {
    const Part& p = parts_[static_cast<std::size_t>(i)];
    const QRect r = partRect(i).adjusted(0, 2, -2, 0);
    if (r.width() <= 0) continue;
    if (p.type != NoBorders) {
      const bool raised = p.type == Raised;
      painter.setPen(raised ? palette().light().color() : palette().dark().color());
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(raised ? palette().dark().color() : palette().light().color());
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
    }
    // A text longer than its part is cut at the part's edge.
    painter.save();
    const QRect inner = r.adjusted(3, 1, -2, -1);
    painter.setClipRect(inner);
    painter.setPen(palette().windowText().color());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, p.text);
    painter.restore();
  }
}

void ScriviStato(BarraStato* hBarra, std::uint8_t parte, std::int16_t tipo, const QString& testo) {
  if (!hBarra) return;
  const std::int16_t prima = LeggiStileStato(hBarra, parte);
  // The mask keeps low bits of tipo from altering the part number.
  hBarra->setText(parte | (tipo & 0xFF00), testo);
  // Same type as before: repaint the whole bar so the new text shows at once.
  if (prima == tipo) hBarra->update();
}

std::int16_t LeggiStileStato(BarraStato* hBarra, std::uint8_t parte) {
  if (!hBarra) return 0;
  return static_cast<std::int16_t>(hBarra->textLengthAndType(parte) >> 16);
}
