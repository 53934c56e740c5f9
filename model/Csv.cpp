#include "model/Csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/Ansi.h"

namespace csv {

const char* const Header = "Nominativo;Indirizzo;CAP;Città;Provincia;Telefono;Telefax/Cellulare;Chiama;Tipo;E-mail;Web";

std::string quote(const std::string& text, char separator) {
  bool needed = false;
  for (char c : text) needed = needed || c == '"' || c == '\r' || c == '\n' || c == separator;
  if (!needed) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

bool telephoneNumber(std::string_view t) {
  bool digit = false;
  for (const char c : t) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ' ' && c != '-' && c != '.' && c != '/' && c != '(' && c != ')')
      return false;
  }
  return digit;
}

}  // namespace

bool needsMark(std::string_view t) {
  if (t.empty()) return false;
  switch (t[0]) {
    case '=':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '+':
    case '-':
      return !telephoneNumber(t.substr(1));
    case '\'':
      return needsMark(t.substr(1));
    default:
      return false;
  }
}

std::string_view unmarked(std::string_view t) {
  return !t.empty() && t[0] == '\'' && needsMark(t.substr(1)) ? t.substr(1) : t;
}

namespace {

// The field's 1252 bytes as UTF-8, quoted when they hold ";", a quote or a
// line break, marked when a spreadsheet would run it as a formula.
// The bytes a field may hold to be written as they are: ASCII but the quote,
// the line breaks and ";".
struct PlainBytes {
  std::array<bool, 256> is{};
  constexpr PlainBytes() {
    for (std::size_t b = 0; b < 0x80; ++b) is[b] = b != '"' && b != '\r' && b != '\n' && b != ';';
  }
};
constexpr PlainBytes kPlain;

void appendField(std::string& out, std::string_view bytes) {
  bool plain = true;
  for (const char c : bytes) plain &= kPlain.is[static_cast<unsigned char>(c)];
  if (plain && !needsMark(bytes)) {
    out.append(bytes.data(), bytes.size());
    return;
  }
  bool needed = false;
  for (char c : bytes) needed = needed || c == '"' || c == '\r' || c == '\n' || c == ';';
  if (needed) out += '"';
  if (needsMark(bytes)) out += '\'';
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      if (c == '"') out += '"';
      out += c;
      continue;
    }
    const char32_t cp = ansi::toUnicode(b);
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  if (needed) out += '"';
}

}  // namespace

std::string write(const RecordTable& table) {
  using R = RecordRubrica;
  std::string out = "\xEF\xBB\xBF";
  out.reserve(table.size() * 160 + 128);
  out += Header;
  out += "\r\n";
  for (const RecordRubrica& r : table) {
    for (const Field& f : {R::Nominativo, R::Indirizzo, R::Cap, R::Citta, R::Prov, R::Telefono, R::Fax}) {
      appendField(out, r.textView(f));
      out += ';';
    }
    out += r.dialsTelephone() ? "Telefono;" : "Cellulare;";
    out += r.isSupplier() ? "Fornitore;" : "Cliente;";
    appendField(out, r.textView(R::EMail));
    out += ';';
    appendField(out, r.textView(R::Web));
    out += "\r\n";
  }
  return out;
}

char detectSeparator(std::string_view s) {
  // The one the header line uses most, outside quotes.
  int counts[3] = {0, 0, 0};
  const char seps[3] = {';', ',', '\t'};
  bool quoted = false;
  for (std::size_t i = 0; i < s.size() && (quoted || (s[i] != '\n' && s[i] != '\r')); ++i) {
    if (s[i] == '"') quoted = !quoted;
    for (int k = 0; k < 3; ++k) counts[k] += !quoted && s[i] == seps[k] ? 1 : 0;
  }
  if (counts[0] > 0 && counts[0] >= counts[1] && counts[0] >= counts[2]) return ';';
  return counts[2] > counts[1] ? '\t' : ',';
}

namespace {

// Where the quotes, line ends and separators are, 64 bytes at a time, as bit
// masks: the parser then goes from one to the next without looking at the
// bytes between, which are most of the file.
class Specials {
 public:
  Specials(std::string_view s, char separator) : s_(s), separator_(separator) {}
  // The first quote or line end at or after `i` and, outside quotes, separator; the end when none.
  std::size_t next(std::size_t i, bool inQuotes) {
    while (i < s_.size()) {
      const std::size_t block = i & ~std::size_t(63);
      if (block != block_) load(block);
      if (const std::uint64_t m = (inQuotes ? marks_ : marks_ | separators_) >> (i & 63)) {
        return i + static_cast<std::size_t>(__builtin_ctzll(m));
      }
      i = block + 64;
    }
    return s_.size();
  }

 private:
  void load(std::size_t block) {
    block_ = block;
    const std::size_t n = std::min<std::size_t>(64, s_.size() - block);
    const char* p = s_.data() + block;
    char padded[64] = {};
    if (n < 64) p = static_cast<const char*>(std::memcpy(padded, p, n));  // the file's last bytes
    marks_ = separators_ = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                  sep = _mm_set1_epi8(separator_);
    for (int k = 0; k < 4; ++k) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i m = _mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf)));
      marks_ |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(m))) << (16 * k);
      separators_ |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, sep))))
                     << (16 * k);
    }
#else
    for (std::size_t k = 0; k < 64; ++k) {
      const char c = p[k];
      marks_ |= static_cast<std::uint64_t>(c == '"' || c == '\r' || c == '\n') << k;
      separators_ |= static_cast<std::uint64_t>(c == separator_) << k;
    }
#endif
    if (n < 64) {  // nothing past the end
      marks_ &= (std::uint64_t(1) << n) - 1;
      separators_ &= (std::uint64_t(1) << n) - 1;
    }
  }

  std::string_view s_;
  char separator_;
  std::size_t block_ = static_cast<std::size_t>(-1);
  std::uint64_t marks_ = 0, separators_ = 0;
};

// The row being read. A cell is a view into the text while its bytes lie
// there back to back (nearly always, quoted cells included); one whose
// quotes break it up is put together in the scratch, and pointed at there
// once the row is complete, as the scratch may still move while it grows.
class RowCells {
 public:
  RowCells() {
    row_.fields.resize(16);
    row_.count = 1;
    row_.line = 1;
  }
  bool cellEmpty() const { return !inScratch_ && cell_.empty(); }
  void append(const char* p, std::size_t n) {
    if (inScratch_) {
      scratch_.append(p, n);
    } else if (cell_.empty()) {
      cell_ = std::string_view(p, n);
    } else if (cell_.data() + cell_.size() == p) {
      cell_ = std::string_view(cell_.data(), cell_.size() + n);
    } else {
      inScratch_ = true;
      from_ = scratch_.size();
      scratch_.append(cell_.data(), cell_.size());
      scratch_.append(p, n);
    }
  }
  // A cell of one run, the cell so far being empty.
  void endCell(std::string_view run) {
    row_.fields[row_.count - 1] = run;
    if (++row_.count > row_.fields.size()) row_.fields.emplace_back();
  }
  void endCell() {
    if (inScratch_) pieced_.push_back({row_.count - 1, from_, scratch_.size()});
    row_.fields[row_.count - 1] = cell_;
    cell_ = std::string_view();
    inScratch_ = false;
    if (++row_.count > row_.fields.size()) row_.fields.emplace_back();
  }
  // The complete row, its last cell included; `rowHasText` says whether it counts.
  void endRow(bool rowHasText, std::size_t offset, const RowHandler& handle) {
    endCell();
    --row_.count;
    for (const Pieced& c : pieced_) row_.fields[c.cell] = std::string_view(scratch_.data() + c.from, c.to - c.from);
    row_.offset = offset;
    // Blank lines hold no contact.
    if (rowHasText || row_.count > 1) handle(row_);
    row_.count = 1;
    pieced_.clear();
    scratch_.clear();
  }
  int& line() { return row_.line; }

 private:
  struct Pieced {
    std::size_t cell, from, to;
  };
  Row row_;
  std::string_view cell_;
  bool inScratch_ = false;
  std::size_t from_ = 0;
  std::string scratch_;
  std::vector<Pieced> pieced_;
};

}  // namespace

std::optional<FormatError> parse(std::string_view s, char separator, const RowHandler& handle) {
  int line = 1, quoteLine = 0;
  RowCells row;
  bool inQuotes = false, rowHasText = false;
  Specials specials(s, separator);
  const char* const text = s.data();
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (const std::size_t e = specials.next(i, inQuotes); e > i) {
      rowHasText = rowHasText || s.find_first_not_of(' ', i) < e;
      if (!inQuotes && e < n && text[e] == separator && row.cellEmpty()) {  // most cells: a plain run
        row.endCell(std::string_view(text + i, e - i));
        i = e;
        continue;
      }
      row.append(text + i, e - i);
      i = e;
      if (i == n) break;
    }
    // The byte that ended the run.
    const char c = text[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < n && text[i + 1] == '"') {
        row.append(text + i, 1);
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        if (c == '\n' || (c == '\r' && (i + 1 == n || text[i + 1] != '\n'))) ++line;
        row.append(text + i, 1);
      }
    } else if (c == '"' && row.cellEmpty()) {
      inQuotes = true;
      quoteLine = line;
      rowHasText = true;
    } else if (c == separator) {
      row.endCell();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      row.endRow(rowHasText, i + 1, handle);
      rowHasText = false;
      row.line() = ++line;
    } else {
      row.append(text + i, 1);  // a quote inside an unquoted field is taken as it is
    }
  }
  if (inQuotes) return FormatError{quoteLine, "virgolette non chiuse"};
  row.endRow(rowHasText, n, handle);
  return std::nullopt;
}

}  // namespace csv
