#pragma once
// The measures of a printed list's page and its fonts, shared by the page
// drawing and the cache of its cells' texts.
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Ansi.h"

namespace pages {

inline QString text(const std::string& bytes1252) {
  // Each 1252 character is one UTF-16 unit.
  QString t(static_cast<qsizetype>(bytes1252.size()), Qt::Uninitialized);
  QChar* out = t.data();
  for (const char b : bytes1252) *out++ = QChar(static_cast<char16_t>(ansi::toUnicode(static_cast<std::uint8_t>(b))));
  return t;
}

inline QFont font(double points, bool bold = false) {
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
  std::vector<QString> headLines;  // the letterhead's, each cut to the page
  double archiveTop = 0, headerTop = 0, rowsTop = 0, rowHeight = 0, footerTop = 0, pad = 0;
  std::vector<double> colX, colW;
};

}  // namespace pages
