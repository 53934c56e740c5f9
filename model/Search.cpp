#include "model/Search.h"

#include <cstdio>

namespace search {

std::optional<std::string> resultLine(int position, const RecordRubrica& r, Error* error) {
  if (position < 1 || position > 9999) {
    if (error) *error = makeError(errs::InvalidArgument);
    return std::nullopt;
  }
  char num[8];
  std::snprintf(num, sizeof num, "%04d", position);
  std::string line(num);
  line += ' ';
  line += r.text(RecordRubrica::Nominativo);
  line += ' ';
  line += r.text(RecordRubrica::Indirizzo);
  return line;
}

bool matches(const std::string& text, const std::string& trimmedName) {
  return trimBlanks(text) == trimmedName.substr(0, text.size());
}

Hits find(const RecordTable& table, const std::string& text) {
  Hits h;
  if (table.empty()) {
    h.error = makeError(errs::SubscriptOutOfRange);
    return h;
  }
  const std::string wanted = trimBlanks(text);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string name = table[i].text(RecordRubrica::Nominativo);
    if (wanted != name.substr(0, n)) continue;
    Error e;
    auto line = resultLine(static_cast<int>(i + 1), table[i], &e);
    if (!line) {
      h.error = e;
      return h;
    }
    h.lines.push_back(std::move(*line));
  }
  return h;
}

Hits listAll(const RecordTable& table) {
  Hits h;
  if (table.empty()) {
    h.error = makeError(errs::SubscriptOutOfRange);
    return h;
  }
  h.lines.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    Error e;
    auto line = resultLine(static_cast<int>(i + 1), table[i], &e);
    if (!line) {
      h.error = e;
      return h;
    }
    h.lines.push_back(std::move(*line));
  }
  return h;
}

int positionOf(const std::string& line) {
  int v = 0;
  for (std::size_t i = 0; i < 4 && i < line.size(); ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return v;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace search
