#include "model/Csv.h"

namespace csv {

const char* const Header = "Nominativo;Indirizzo;CAP;Città;Provincia;Telefono;Telefax/Cellulare;Chiama;Tipo;E-mail;Web";

std::string quote(const std::string& text, char separator) {
  if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string write(const RecordTable& table) {
  std::string out = "\xEF\xBB\xBF";
  out.reserve(table.size() * 120 + 128);
  out += Header;
  out += "\r\n";
  for (const RecordRubrica& r : table) {
    const Contact c = contact::fromRecord(r);
    for (const std::string* f : {&c.name, &c.street, &c.postalCode, &c.city, &c.region, &c.phone, &c.mobile}) {
      out += quote(*f);
      out += ';';
    }
    out += c.dialMobile ? "Cellulare;" : "Telefono;";
    out += c.supplier ? "Fornitore;" : "Cliente;";
    out += quote(c.email);
    out += ';';
    out += quote(c.web);
    out += "\r\n";
  }
  return out;
}

std::optional<FormatError> parse(const std::string& s, Table& t) {
  // The separator the header line uses most, outside quotes.
  int counts[3] = {0, 0, 0};
  const char seps[3] = {';', ',', '\t'};
  bool quoted = false;
  for (std::size_t i = 0; i < s.size() && (quoted || (s[i] != '\n' && s[i] != '\r')); ++i) {
    if (s[i] == '"') quoted = !quoted;
    for (int k = 0; k < 3; ++k) counts[k] += !quoted && s[i] == seps[k] ? 1 : 0;
  }
  t.separator = counts[0] >= counts[1] && counts[0] >= counts[2] && counts[0] > 0 ? ';'
                : counts[2] > counts[1]                                          ? '\t'
                                                                                 : ',';
  int line = 1, rowLine = 1, quoteLine = 0;
  std::vector<std::string> row(1);
  bool inQuotes = false, rowHasText = false;
  auto endRow = [&] {
    // Blank lines hold no contact.
    if (rowHasText || row.size() > 1) {
      t.rows.push_back(std::move(row));
      t.lines.push_back(rowLine);
    }
    row.assign(1, std::string());
    rowHasText = false;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        if (c == '\n' || (c == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++line;
        row.back() += c;
      }
    } else if (c == '"' && row.back().empty()) {
      inQuotes = true;
      quoteLine = line;
      rowHasText = true;
    } else if (c == t.separator) {
      row.emplace_back();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      endRow();
      rowLine = ++line;
    } else {
      row.back() += c;
      rowHasText = rowHasText || c != ' ';
    }
  }
  if (inQuotes) return FormatError{quoteLine, "virgolette non chiuse"};
  endRow();
  return std::nullopt;
}

}  // namespace csv
