/*
 * Finds the records that hold all the typed words and telephone numbers. parse turns the text into
 * folded words and joined numbers; Index folds the table once into a single string, and its find
 * and refine test each record's slice of it against the query. AsYouType remembers recent texts,
 * so that a longer text can search the hits of a shorter one. An Index does not follow later
 * changes to its table: after an edit both it and the AsYouType that refers to it must be built
 * anew. sameNumber compares whole numbers straight from the table.
 */
#include "model/FindAll.h"

#include <array>
#include <cstdio>

#include "model/Collation.h"

namespace findall {

namespace {

constexpr char kFieldEnd = '\x01';  // folding drops control codes, so no word holds one

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

// Digits and what people write between them; a word of these with a digit
// in it is (part of) a telephone number.
bool numberLike(std::string_view w) {
  bool digit = false;
  for (const char c : w) {
    if (isDigit(c))
      digit = true;
    else if (c != '+' && c != '.' && c != '-' && c != '/' && c != '(' && c != ')')
      return false;
  }
  // False for separators alone, so "+" or "(" is an ordinary word until a digit joins it.
  return digit;
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    // Blanks at the end of the text leave i equal to start; without the test they would add an
    // empty word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

void appendRecord(std::string& out, const RecordRubrica& r, std::vector<std::size_t>& digits) {
  for (const Field& f : RecordRubrica::TextFields) {
    out += collation::fold(r.textView(f));
    // Ends each field so that a word cannot match across two of them, the end of one and the start
    // of the next.
    out += kFieldEnd;
  }
  // Noted between the fields and the digits, so that matches() can look a number up in the
  // telephone and fax digits alone.
  digits.push_back(out.size());
  out += phoneDigits(r.textView(RecordRubrica::Telefono));
  out += kFieldEnd;
  out += phoneDigits(r.textView(RecordRubrica::Fax));
  out += kFieldEnd;
}

}  // namespace

namespace {

// phoneDigits into `d`, whose room is used again from one call to the next.
void phoneDigitsInto(std::string_view n, std::string& d) {
  d.clear();
  std::size_t i = 0;
  while (i < n.size() && isBlank(n[i])) ++i;
  std::string_view rest = n.substr(i);
  for (const std::string_view prefix : {std::string_view("+39"), std::string_view("0039")}) {
    if (rest.substr(0, prefix.size()) != prefix) continue;
    const std::string_view after = rest.substr(prefix.size());
    bool digitFollows = false;
    for (const char c : after) digitFollows = digitFollows || isDigit(c);
    // The prefix goes only when a digit comes after it: "+39 0832 123456" gives "0832123456", but
    // "+39" alone gives "39", so a number still being typed is not empty.
    if (digitFollows) rest = after;
    // At most one prefix is taken off.
    break;
  }
  for (const char c : rest)
    if (isDigit(c)) d += c;
}

}  // namespace

std::string phoneDigits(std::string_view n) {
  std::string d;
  d.reserve(n.size());
  phoneDigitsInto(n, d);
  return d;
}

Query parse(std::string_view text) {
  Query q;
  const std::vector<std::string_view> words = splitWords(text);
  std::string number;  // the raw words of the number being read
  for (std::size_t k = 0; k < words.size(); ++k) {
    const bool inNumber = numberLike(words[k]);
    Query::Word w{collation::fold(words[k]), -1};
    if (inNumber) {
      if (number.empty()) q.numbers.emplace_back();
      w.number = static_cast<int>(q.numbers.size()) - 1;
      // The raw words are joined and read again from the start, because a prefix may stand in a
      // word of its own: "+39" first gives "39", then "+39" with "0832" gives "0832". Both words
      // carry the same number index.
      number += words[k];
      q.numbers.back() = phoneDigits(number);
    } else {
      // A word that is not number-like closes the number, so digits after it begin another one.
      number.clear();
    }
    if (!w.folded.empty()) q.words.push_back(std::move(w));
  }
  return q;
}

Index::Index(const RecordTable& table) {
  starts_.reserve(table.size());
  digits_.reserve(table.size());
  // A guess of 200 bytes a record to save reallocations, not a limit.
  text_.reserve(table.size() * 200);
  for (const RecordRubrica& r : table) {
    starts_.push_back(text_.size());
    appendRecord(text_, r, digits_);
  }
}

std::string_view Index::slice(std::size_t k) const {
  // A record ends where the next begins; the last one has no next start and ends with the text.
  const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : text_.size();
  return std::string_view(text_).substr(starts_[k], end - starts_[k]);
}

bool Index::has(std::string_view text, const Query::Word& w) const {
  return text.find(w.folded) != std::string_view::npos;
}

bool Index::matches(std::size_t k, const Query& q) const {
  const std::string_view all = slice(k);
  // digits_ counts from the start of the whole text, the slice from its record, hence the
  // subtraction.
  const std::string_view digits = all.substr(digits_[k] - starts_[k]);
  // A number is found whole in the telephone or the fax, or else word by word
  // like any other text (a house number, a postal code). Each number is
  // looked up once per record, when a word of it first needs it.
  constexpr std::size_t kKept = 16;
  std::array<signed char, kKept> numberFound{};  // 0 not yet looked, 1 found, -1 not found
  for (const Query::Word& w : q.words) {
    if (w.number >= 0) {
      const auto n = static_cast<std::size_t>(w.number);
      // Numbers past the sixteenth have no place in the array and are looked up again for each of
      // their words; the result is the same.
      signed char found = n < kKept ? numberFound[n] : 0;
      if (found == 0) {
        // The test for an empty number is needed because find() of an empty string succeeds in
        // every record.
        found = !q.numbers[n].empty() && digits.find(q.numbers[n]) != std::string_view::npos ? 1 : -1;
        if (n < kKept) numberFound[n] = found;
      }
      // The number found whole settles this word; otherwise the word itself must be in the
      // record's text, as any other.
      if (found > 0) continue;
    }
    if (!has(all, w)) return false;
  }
  return true;
}

std::vector<int> Index::refine(const Query& q, const std::vector<int>& among) const {
  std::vector<int> hits;
  hits.reserve(among.size());
  for (const int p : among)
    if (p >= 1 && static_cast<std::size_t>(p) <= starts_.size() && matches(static_cast<std::size_t>(p) - 1, q))
      hits.push_back(p);
  return hits;
}

bool narrows(std::string_view before, const Query& beforeQuery, std::string_view now) {
  // A longer number may lose its prefix and match other records: "+39" looks for "39", "+39 0832"
  // for "0832". Hits of the first would then miss some of the second.
  if (!beforeQuery.numbers.empty() || now.substr(0, before.size()) != before) return false;
  // A word of separators alone ("+", "(") becomes a number with the next digit.
  for (const Query::Word& w : beforeQuery.words)
    if (w.folded.find_first_not_of("0123456789+./()") == std::string::npos) return false;
  return true;
}

std::vector<int> Index::find(const Query& q) const {
  std::vector<int> hits;
  if (q.empty()) {
    hits.reserve(starts_.size());
    for (std::size_t k = 0; k < starts_.size(); ++k) hits.push_back(static_cast<int>(k) + 1);
    return hits;
  }
  for (std::size_t k = 0; k < starts_.size(); ++k)
    if (matches(k, q)) hits.push_back(static_cast<int>(k) + 1);
  return hits;
}

std::vector<int> AsYouType::find(const std::string& text) {
  const Seen* base = nullptr;
  // An exact text returns at once; otherwise the longest usable text is kept, as it leaves the
  // fewest records to test. After "r" and "ro", "ros" searches the hits of "ro".
  for (const Seen& s : seen_) {
    if (s.text == text) return s.hits;
    if (narrows(s.text, s.query, text) && (!base || s.text.size() > base->text.size())) base = &s;
  }
  Query q = parse(text);
  // Must come before the erase and push_back below, which may move or destroy the entry `base`
  // points to.
  std::vector<int> hits = base ? index_.refine(q, base->hits) : index_.find(q);
  if (seen_.size() >= kKept) seen_.erase(seen_.begin());
  seen_.push_back(Seen{text, std::move(q), hits});
  return hits;
}

bool matches(const RecordRubrica& r, std::string_view text) {
  RecordTable one;
  one.push_back(r);
  return !Index(one).find(parse(text)).empty();
}

std::vector<int> sameNumber(const RecordTable& table, std::string_view number) {
  std::vector<int> hits;
  const std::string wanted = phoneDigits(number);
  // Without this, a wanted text with no digits would equal the empty telephone or fax of every
  // record that lacks one.
  if (wanted.empty()) return hits;
  std::string digits;
  digits.reserve(RecordRubrica::Telefono.width);
  for (std::size_t k = 0; k < table.size(); ++k) {
    const RecordRubrica& r = table[k];
    phoneDigitsInto(r.textView(RecordRubrica::Telefono), digits);
    // The whole number must be equal here, while a typed search accepts a part of it.
    bool same = digits == wanted;
    if (!same) {
      phoneDigitsInto(r.textView(RecordRubrica::Fax), digits);
      same = digits == wanted;
    }
    if (same) hits.push_back(static_cast<int>(k) + 1);
  }
  return hits;
}

std::string resultLine(int position, const RecordRubrica& r) {
  char num[16];
  std::snprintf(num, sizeof num, "%04d", position);
  std::string line(num);
  // A space before the first field written, a comma before the others, so empty fields leave no
  // stray comma: with no city, "0007 NAME, 0832 123456".
  const char* sep = " ";
  for (const Field f : {RecordRubrica::Nominativo, RecordRubrica::Citta, RecordRubrica::Telefono}) {
    const std::string_view t = r.textView(f);
    if (t.empty()) continue;
    line.append(sep).append(t);
    sep = ", ";
  }
  return line;
}

}  // namespace findall
