#include "model/Csv.h"

#include <array>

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

// Where a run of plain bytes from `i` ends: at a quote, a line end or, outside quotes, the separator.
struct RunEnds {
  std::array<bool, 256> quoted{}, plain{};
  explicit RunEnds(char separator) {
    for (const char c : {'"', '\r', '\n'}) quoted[static_cast<unsigned char>(c)] = true;
    plain = quoted;
    plain[static_cast<unsigned char>(separator)] = true;
  }
  std::size_t end(std::string_view s, std::size_t i, bool inQuotes) const {
    const bool* ends = inQuotes ? quoted.data() : plain.data();
    while (i < s.size() && !ends[static_cast<unsigned char>(s[i])]) ++i;
    return i;
  }
};

}  // namespace

std::optional<FormatError> parse(std::string_view s, char separator, const RowHandler& handle) {
  int line = 1, quoteLine = 0;
  Row row;
  row.fields.resize(16);
  row.count = 1;
  row.line = 1;
  bool inQuotes = false, rowHasText = false;
  auto field = [&]() -> std::string& { return row.fields[row.count - 1]; };
  auto endRow = [&] {
    // Blank lines hold no contact.
    if (rowHasText || row.count > 1) handle(row);
    row.count = 1;
    row.fields[0].clear();
    rowHasText = false;
  };
  const RunEnds runs(separator);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (const std::size_t e = runs.end(s, i, inQuotes); e > i) {
      field().append(s, i, e - i);
      rowHasText = rowHasText || s.find_first_not_of(' ', i) < e;
      i = e - 1;
    } else if (inQuotes) {
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        field() += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        if (c == '\n' || (c == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++line;
        field() += c;
      }
    } else if (c == '"' && field().empty()) {
      inQuotes = true;
      quoteLine = line;
      rowHasText = true;
    } else if (c == separator) {
      if (++row.count > row.fields.size()) row.fields.emplace_back();
      field().clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      row.offset = i + 1;
      endRow();
      row.line = ++line;
    } else {
      field() += c;  // a quote inside an unquoted field is taken as it is
    }
  }
  if (inQuotes) return FormatError{quoteLine, "virgolette non chiuse"};
  row.offset = s.size();
  endRow();
  return std::nullopt;
}

}  // namespace csv
