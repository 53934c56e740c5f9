#include "model/Search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

Hits find(const RecordTable& table, const std::string& text) {
  Hits h;
  if (table.empty()) {
    h.error = makeError(errs::SubscriptOutOfRange);
    return h;
  }
  const std::string wanted = trimBlanks(text);
  const std::size_t n = text.size();
  const Field f = RecordRubrica::Nominativo;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Every hit's trimmed name begins with the trimmed text: reject the
    // others on their first bytes before trimming anything.
    const char* p = table[i].bytes.data() + f.offset;
    const char* end = p + f.width;
    while (p < end && *p == ' ') ++p;
    if (end - p < static_cast<std::ptrdiff_t>(wanted.size())) continue;
    std::size_t k = 0;
    while (k < wanted.size() && p[k] == wanted[k]) ++k;
    if (k < wanted.size()) continue;
    const std::string_view name = table[i].textView(f);
    if (std::string_view(wanted) != name.substr(0, n)) continue;
    if (i + 1 > 9999) {
      h.error = makeError(errs::InvalidArgument);
      return h;
    }
    h.positions.push_back(static_cast<int>(i + 1));
  }
  return h;
}

Hits listAll(const RecordTable& table) {
  Hits h;
  if (table.empty()) {
    h.error = makeError(errs::SubscriptOutOfRange);
    return h;
  }
  const std::size_t shown = std::min<std::size_t>(table.size(), 9999);
  h.positions.resize(shown);
  for (std::size_t i = 0; i < shown; ++i) h.positions[i] = static_cast<int>(i + 1);
  if (table.size() > shown) h.error = makeError(errs::InvalidArgument);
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
