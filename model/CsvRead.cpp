// Reading CSV contact lists: the separator and the encoding detected, the
// columns found by their header names.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "model/Csv.h"
#include "model/CsvHeader.h"
#include "model/Record.h"
#include "model/Utf8.h"

namespace csv {
namespace {

using namespace header;

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

std::string_view trimView(std::string_view s) { return trimSpace(s); }

std::string trim(const std::string& s) { return std::string(trimSpace(s)); }

// A cell of a web contact service may hold several values, ":::" between them.
constexpr std::string_view kValues = ":::";

std::string_view firstValue(std::string_view v, std::vector<std::string_view>* rest) {
  std::size_t at = v.find(kValues);
  if (at == std::string_view::npos) return v;
  const std::string_view first = trimView(v.substr(0, at));
  while (rest && at != std::string_view::npos) {
    v = v.substr(at + kValues.size());
    at = v.find(kValues);
    const std::string_view one = trimView(v.substr(0, at));
    if (!one.empty()) rest->push_back(one);
  }
  return first;
}

bool supplierIn(const std::string& categories) {
  std::string item;
  for (std::size_t i = 0; i <= categories.size(); ++i) {
    const char c = i < categories.size() ? categories[i] : ',';
    if (c == ',' || c == ';' || c == ':') {
      std::string t = trim(item);
      while (!t.empty() && t[0] == '*') t = trim(t.substr(1));
      if (contact::namesSupplier(t)) return true;
      item.clear();
    } else {
      item += c;
    }
  }
  return false;
}

// What the "Chiama", "Tipo" and categories texts of the last rows meant:
// the rows of a file mostly repeat a handful, so each is read once.
class Seen {
 public:
  template <class Mean>
  bool meaning(std::string_view a, std::string_view b, Mean mean) {
    for (const Entry& e : entries_)
      if (e.used && e.a == a && e.b == b) return e.value;
    Entry& e = entries_[next_++ % entries_.size()];
    e.a = a;
    e.b = b;
    e.used = true;
    e.value = mean(a, b);
    return e.value;
  }

 private:
  struct Entry {
    std::string a, b;
    bool value = false, used = false;
  };
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

bool dialsMobile(std::string_view text) {
  const std::string dial = text.empty() ? std::string() : normal(text);
  // Without a "Chiama" column the call dials the telephone, as a new record does.
  return !dial.empty() && !(dial == "telefono" || dial == "t" || dial == "phone" || dial == "telephone");
}

bool namesSupplierIn(std::string_view kindText, std::string_view categories) {
  const std::string kind = kindText.empty() ? std::string() : normal(kindText);
  return kind == "f" || contact::namesSupplier(kind) || supplierIn(std::string(categories));
}

// A column whose cells may fill a field, and where it stands in the row.
struct Filling {
  std::size_t at;
  Column col;
};

// The columns that fill fields, in the order of the row.
std::vector<Filling> fillings(const std::vector<Column>& cols) {
  std::vector<Filling> out;
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i].target != None && cols[i].target != TypeOfPhone) out.push_back({i, cols[i]});
  return out;
}

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The cell without its blanks and formula mark; most have neither, and are seen at a glance.
std::string_view cellText(std::string_view cell) {
  if (cell.empty()) return cell;
  if (blank(cell.front()) || blank(cell.back())) cell = trimView(cell);
  return !cell.empty() && cell.front() == '\'' ? unmarked(cell) : cell;
}

// The cell's first value; the others into `rest`. `colons`: whether the file has a ":" at all.
std::string_view firstOf(std::string_view cell, std::vector<std::string_view>& rest, bool colons) {
  rest.clear();
  return colons && !cell.empty() && std::memchr(cell.data(), ':', cell.size()) ? firstValue(cell, &rest) : cell;
}

// The text each field takes from a row, the lowest rank winning; kept from
// row to row, a field counting only once this row has set it.
class Best {
 public:
  void clear() { have_ = 0; }
  // Whether a cell of this rank would take the field.
  bool wins(Target t, int rank) const { return rank < (have_ >> t & 1U ? rank_[t] : 1 << 20); }
  void take(Target t, int rank, std::string_view text) {
    have_ |= 1U << t;
    rank_[t] = rank;
    text_[t] = text;
  }
  std::string_view operator[](Target t) const { return have_ >> t & 1U ? text_[t] : std::string_view(); }

 private:
  static_assert(TargetCount <= 32, "one bit a field");
  std::array<std::string_view, TargetCount> text_{};
  std::array<int, TargetCount> rank_{};
  std::uint32_t have_ = 0;
};

// Into `c`, views into the row's cells and into `name`, which keeps its room from row to row.
void toContact(const std::vector<Filling>& cols, bool colons, const Row& row, Best& best, ContactView& c,
               std::string& name, Seen& dial, Seen& kind) {
  best.clear();
  std::vector<std::string_view> moreNumbers, rest;  // the further values of the number chosen, of this cell
  for (const Filling& f : cols) {
    if (f.at >= row.count) break;
    Column col = f.col;
    const std::string_view cell = cellText(row.fields[f.at]);
    const std::string_view v = col.target == Categories ? cell : firstOf(cell, rest, colons);
    if (v.empty()) continue;
    if (col.target == TypedPhone) {
      const std::string kind = col.typeColumn >= 0 && static_cast<std::size_t>(col.typeColumn) < row.count
                                   ? normal(row.fields[static_cast<std::size_t>(col.typeColumn)])
                                   : std::string();
      if (contains(kind, "fax"))
        col.target = Fax;
      else if (contains(kind, "mobile") || contains(kind, "cell"))
        col.target = Mobile;
      else
        col.target = Phone,
        col.rank += contains(kind, "work") || contains(kind, "lavoro") || contains(kind, "uff") ? 0 : 10;
    }
    if (best.wins(col.target, col.rank)) {
      best.take(col.target, col.rank, v);
      if (col.target == Phone) moreNumbers = rest;
    }
  }
  // Family name first, as the archive keeps names; the display name only without them.
  c.name = std::string_view();
  for (const std::string_view part : {best[Last], best[First], best[Middle]}) {
    const std::string_view t = part.empty() ? part : trimView(part);
    if (t.empty()) continue;
    if (c.name.empty()) {
      c.name = t;  // one part, as most rows give it: no copy
      continue;
    }
    if (c.name.data() != name.data()) name.assign(c.name.data(), c.name.size());
    name += ' ';
    name += t;
    c.name = name;
  }
  if (c.name.empty()) c.name = best[Name];
  c.organisation = best[Company];
  c.street = best[Street];
  c.city = best[City];
  c.postalCode = best[Postal];
  c.region = best[Region];
  c.phone = best[Phone];
  c.mobile = best[Mobile].empty() ? best[Fax] : best[Mobile];
  if (c.mobile.empty() && !moreNumbers.empty()) c.mobile = moreNumbers.front();
  c.email = best[Email];
  c.web = best[Web];
  c.dialMobile = dial.meaning(best[Dial], std::string_view(), [](std::string_view a, std::string_view) {
    return dialsMobile(a);
  });
  c.supplier = kind.meaning(best[Kind], best[Categories], namesSupplierIn);
}

FormatError failure(int line, const char* what) { return FormatError{line, what}; }

}  // namespace

ReadResult read(const std::string& bytes) {
  ReadResult r;
  r.error = read(
      bytes,
      [&](const Contact& c, std::size_t) {
        r.contacts.push_back(c);
        return true;
      },
      r.ignoredColumns);
  if (r.error) r.contacts.clear();
  return r;
}

std::optional<FormatError> read(const std::string& bytes, const contact::Sink& sink,
                                std::vector<std::string>& ignored) {
  Contact c;
  return readViews(
      bytes,
      [&](const ContactView& v, std::size_t offset) {
        contact::assign(c, v);
        return sink(c, offset);
      },
      ignored);
}

std::optional<FormatError> readViews(const std::string& bytes, const contact::ViewSink& sink,
                                     std::vector<std::string>& ignored) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos)
    return failure(
        1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n')),
        "il file non è un file di testo");
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // Read in place when it is UTF-8 already (as most files are): no copy of the whole file.
  const std::string_view body = std::string_view(bytes).substr(bom ? 3 : 0);
  const bool isUtf8 = utf8::isValid(body);
  const std::string decoded = isUtf8 ? std::string() : utf8::fromUnknown(body);
  const std::string_view text = isUtf8 ? body : std::string_view(decoded);
  std::vector<Column> cols;
  std::vector<Filling> filling;
  // Cells are made of the file's bytes: without a ":" in it, no cell holds several values.
  const bool colons = text.find(':') != std::string_view::npos;
  bool header = true, hasName = false, stopped = false;
  ContactView contact;
  std::string name;
  Seen dial, kind;
  Best best;
  int headerLine = 1;
  const auto e = parse(text, detectSeparator(text), [&](const Row& row) {
    if (header) {
      header = false;
      headerLine = row.line;
      cols = mapHeader(row, ignored);
      filling = fillings(cols);
      hasName = std::any_of(cols.begin(), cols.end(), [](const Column& c) {
        return c.target == Name || c.target == First || c.target == Last || c.target == Company;
      });
    } else if (hasName && !stopped) {
      // The offset in the text read, close enough to the file's for a progress bar.
      toContact(filling, colons, row, best, contact, name, dial, kind);
      stopped = !sink(contact, row.offset);
    }
  });
  if (e) return failure(e->line, e->what.c_str());
  if (!header && !hasName) return failure(headerLine, "l'intestazione non ha una colonna con il nome");
  return std::nullopt;
}

}  // namespace csv
