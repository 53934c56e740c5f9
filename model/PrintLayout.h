#pragma once
// The printed list of an archive as data: which records, in which order, on
// which page, in which columns, under which letterhead. Texts are
// Windows-1252 bytes; lengths are in whatever unit the caller measures in.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/Record.h"
#include "model/Settings.h"

namespace printlayout {

enum class Filter { All, Customers, Suppliers };
enum class Align { Left, Centre, Right };

// Positions in the table (from 0) of the records the filter keeps, sorted by
// name in the Italian order; records of the same name keep the archive's order.
std::vector<std::size_t> selectRecords(const RecordTable& table, Filter filter);

// The letterhead: line 1 (largest, bold), line 2 (large), then the street,
// the postal code with town and province, the telephone and fax. A settings
// line that is "0" or empty is left out, and so is a combined line when
// nothing of it is left: "73100 Lecce (LE)", "Tel. 0832 1 - Fax 0832 2".
enum class Style { Title, Subtitle, Normal };
struct HeadLine {
  std::string text;
  Style style;
};
struct Letterhead {
  Align align = Align::Left;
  std::vector<HeadLine> lines;  // none: the page starts with the archive's name
};
Letterhead letterhead(const settings::Lines& lines);

// Line 9: 0 left, 1 centred, 2 right; anything else prints on the left.
Align alignmentOf(const std::string& line9);

// The columns of the table, in order.
struct Column {
  std::string title;
  Field field;
  double share;  // part of the table's width
};
const std::vector<Column>& columns();
// Each column's width for a table this wide.
std::vector<double> columnWidths(double tableWidth);

// A record's texts, one per column: trimmed, bytes that have no glyph shown
// as blanks, the kind as "C" or "F".
std::vector<std::string> cells(const RecordRubrica& r);

using Measure = std::function<double(const std::string& text1252)>;
// The text as it fits the width: whole when it does, otherwise its longest
// start followed by the ellipsis "…" (0x85) that does; empty when not even
// the ellipsis fits.
std::string elide(const std::string& text, double width, const Measure& measure);

// The rows of each page: every page repeats the letterhead and the table's
// header, so each has the same room for rows, and a row is never split.
struct Page {
  std::size_t first = 0;  // index into the selected rows
  std::size_t count = 0;
};
struct Pages {
  std::vector<Page> pages;     // none when there are no rows
  std::optional<Error> error;  // the room holds not one row (error 5)
};
Pages paginate(std::size_t rows, double roomForRows, double rowHeight);

// What "C" and "F" of the "Tipo" column stand for, in each page's foot.
std::string kindLegend();

// "Pagina N di M".
std::string pageLabel(std::size_t page, std::size_t pageCount);

}  // namespace printlayout
