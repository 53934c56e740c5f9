/*
 * Matches names by their beginning and turns table positions into text lines and back. Nothing is
 * kept between calls, so positions hold only for the table they were taken from. They count from 1
 * while the table is indexed from 0, hence each i + 1.
 */
#include "model/Search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace search {

Result<std::string> resultLine(int position, const RecordRubrica& r) {
  // The upper bound matches the five digits positionOf reads back: 100000 would return as 10000.
  if (position < 1 || position > 99999) return makeError(errs::InvalidArgument);
  char num[8];
  std::snprintf(num, sizeof num, "%04d", position);
  std::string line(num);
  line += ' ';
  line += r.textView(RecordRubrica::Nominativo);
  line += ' ';
  line += r.textView(RecordRubrica::Indirizzo);
  return line;
}

Result<std::vector<int>> find(const RecordTable& table, const std::string& text) {
  if (table.empty()) return makeError(errs::SubscriptOutOfRange);
  std::vector<int> hits;
  const std::string wanted = trimBlanks(text);
  // The length before trimming, so blanks narrow the search: for "AB " wanted is "AB" but n is 3,
  // and "ABC" cut to three letters no longer equals it. An empty text hits each record.
  const std::size_t n = text.size();
  const Field f = RecordRubrica::Nominativo;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Every hit's trimmed name begins with the trimmed text: reject the
    // others on their first bytes before trimming anything.
    const char* p = table[i].bytes.data() + f.offset;
    const char* end = p + f.width;
    while (p < end && *p == ' ') ++p;
    // Also keeps p[k] below inside the field.
    if (end - p < static_cast<std::ptrdiff_t>(wanted.size())) continue;
    std::size_t k = 0;
    while (k < wanted.size() && p[k] == wanted[k]) ++k;
    if (k < wanted.size()) continue;
    const std::string_view name = table[i].textView(f);
    if (std::string_view(wanted) != name.substr(0, n)) continue;
    hits.push_back(static_cast<int>(i + 1));
  }
  return hits;
}

std::optional<Error> listAllRefused(const RecordTable& table) {
  if (table.empty()) return makeError(errs::SubscriptOutOfRange);
  return std::nullopt;
}

Result<std::vector<int>> listAll(const RecordTable& table) {
  if (auto refused = listAllRefused(table)) return *refused;
  std::vector<int> all(table.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i + 1);
  return all;
}

int positionOf(const std::string& line) {
  int v = 0;
  // Five digits at most keep v far from overflowing.
  for (std::size_t i = 0; i < 5 && i < line.size(); ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return v;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace search
