/*
 * Prepares a printed list as plain data, without drawing anything: row order, heading, columns,
 * cell texts and page breaks. selectRecords gives table positions, and paginate cuts a row count
 * into runs of first and count, so a page's rows are looked up through the selection and not
 * straight in the table. columnWidths and cells both walk the list from columns, which keeps
 * widths and texts in step. Text sizes come from the caller's measure function.
 */
#include "model/PrintLayout.h"

#include <algorithm>
#include <cmath>

#include "model/Collation.h"

namespace printlayout {

namespace {

constexpr char kEllipsis = '\x85';

// A settings line as printed: trimmed; nothing when it is "0" or empty.
std::string present(const std::string& line) {
  const std::string t = trimBlanks(line);
  return t == "0" ? std::string() : t;
}

std::string joined(std::initializer_list<std::string> parts, const char* separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

bool hasGlyph(unsigned char b) {
  return b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

}  // namespace

std::vector<std::size_t> selectRecords(const RecordTable& table, Filter filter) {
  struct Entry {
    std::string key;
    std::size_t position;
  };
  std::vector<Entry> entries;
  entries.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RecordRubrica& r = table[i];
    if (filter == Filter::Customers && r.isSupplier()) continue;
    if (filter == Filter::Suppliers && !r.isSupplier()) continue;
    // The key is computed once per record here, so the sort compares ready strings instead of
    // building keys at each comparison.
    entries.push_back({collation::sortKey(r.textView(RecordRubrica::Nominativo)), i});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<std::size_t> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.position);
  return out;
}

Align alignmentOf(const std::string& line9) {
  const auto value = settings::alignmentOf(line9);
  if (value == 1) return Align::Centre;
  if (value == 2) return Align::Right;
  return Align::Left;
}

Letterhead letterhead(const settings::Lines& l) {
  Letterhead h;
  h.align = alignmentOf(l[8]);
  const std::string town = joined({present(l[3]), present(l[4])}, " ");
  const std::string province = present(l[5]);
  // Empty parts add no separator: with no town and province LE the line is "(LE)"; with neither it
  // is empty and the loop below drops it.
  const std::string place = joined({town, province.empty() ? std::string() : "(" + province + ")"}, " ");
  const std::string telephone = present(l[6]).empty() ? std::string() : "Tel. " + present(l[6]);
  const std::string fax = present(l[7]).empty() ? std::string() : "Fax " + present(l[7]);
  const HeadLine all[] = {{present(l[0]), Style::Title},
                          {present(l[1]), Style::Subtitle},
                          {present(l[2]), Style::Normal},
                          {place, Style::Normal},
                          {joined({telephone, fax}, " - "), Style::Normal}};
  for (const HeadLine& line : all)
    if (!line.text.empty()) h.lines.push_back(line);
  return h;
}

const std::vector<Column>& columns() {
  // Shares from the widest text each column takes at the table's size.
  static const std::vector<Column> c = {
      {"Cognome e nome", RecordRubrica::Nominativo, 24.5},
      {"Indirizzo", RecordRubrica::Indirizzo, 24},
      {"C.A.P.", RecordRubrica::Cap, 5.5},
      {"Citt\xE0", RecordRubrica::Citta, 15.5},
      {"Prov.", RecordRubrica::Prov, 4.7},
      {"Telefono", RecordRubrica::Telefono, 10.6},
      {"Fax/Cellulare", RecordRubrica::Fax, 11},
      // "C" or "F" below a header that says what they are, spelt out in the page's foot.
      {"Tipo", RecordRubrica::Tipo, 4.2},
  };
  return c;
}

std::vector<double> columnWidths(double tableWidth) {
  double total = 0;
  for (const Column& c : columns()) total += c.share;
  std::vector<double> w;
  // Dividing by the total makes the widths add up to the table's even if the shares stop summing
  // to 100; now a share of 24.5 in a table 200 wide gives 49.
  for (const Column& c : columns()) w.push_back(tableWidth * c.share / total);
  return w;
}

std::vector<std::string> cells(const RecordRubrica& r) {
  std::vector<std::string> out;
  for (const Column& c : columns()) {
    if (c.field.offset == RecordRubrica::Tipo.offset) {
      out.push_back(r.isSupplier() ? "F" : "C");
      continue;
    }
    std::string t(r.textView(c.field));
    for (char& ch : t)
      if (!hasGlyph(static_cast<unsigned char>(ch))) ch = ' ';
    // Blanks put in for bytes without a glyph can now stand at either end, where textView had not
    // trimmed them.
    out.push_back(trimBlanks(t));
  }
  return out;
}

std::string elide(const std::string& text, double width, const Measure& measure) {
  if (text.empty() || measure(text) <= width) return text;
  // The longest start that fits with the ellipsis; widths grow with length.
  std::size_t lo = 0, hi = text.size();  // start of length lo fits (or lo == 0), hi does not
  auto fits = [&](std::size_t n) { return measure(trimBlanks(text.substr(0, n)) + kEllipsis) <= width; };
  // Tested first because the loop below takes lo = 0 as fitting without checking it.
  if (!fits(0)) return std::string();
  // With 10 characters of which 6 fit, lo and hi go 0/10, 5/10, 5/7, 6/7, and the first 6 are
  // kept.
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return trimBlanks(text.substr(0, lo)) + kEllipsis;
}

Pages paginate(std::size_t rows, double roomForRows, double rowHeight) {
  Pages p;
  if (rows == 0) return p;
  // Written as negations so that a NaN, which fails both comparisons, is refused too. Past this
  // test a page holds at least one row, so the loop below moves forward.
  if (!(rowHeight > 0) || !(roomForRows >= rowHeight)) {
    p.error = makeError(errs::InvalidArgument);
    return p;
  }
  // A hair of tolerance: a room of exactly n rows computed in floating point
  // still holds n rows.
  const auto perPage = static_cast<std::size_t>(std::floor(roomForRows / rowHeight + 1e-9));
  // 65 rows at 30 per page give {0, 30}, {30, 30} and {60, 5}.
  for (std::size_t first = 0; first < rows; first += perPage)
    p.pages.push_back({first, std::min(perPage, rows - first)});
  return p;
}

std::string kindLegend() { return "Tipo: C = cliente, F = fornitore"; }

std::string pageLabel(std::size_t page, std::size_t pageCount) {
  return "Pagina " + std::to_string(page) + " di " + std::to_string(pageCount);
}

}  // namespace printlayout
