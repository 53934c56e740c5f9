#pragma once
// The search in every field: a record matches when each typed word is found
// in one of its nine text fields, case and accents set aside as the printed
// list's order sets them aside; a number matches the digits of the telephone
// and fax fields whatever separators they were written with, and with or
// without the Italian prefix (+39, 0039).
#include <string>
#include <string_view>
#include <vector>

#include "model/Record.h"

namespace findall {

// The digits of a telephone number, separators left out, and a leading +39
// or 0039 too when something follows it.
std::string phoneDigits(std::string_view number1252);

// What was typed, read once: the folded words, and the numbers made of
// neighbouring words of digits and separators ("+39 0832 123456").
struct Query {
  struct Word {
    std::string folded;  // as the fields are folded
    int number = -1;     // the number this word belongs to, if any
  };
  std::vector<Word> words;
  std::vector<std::string> numbers;  // phoneDigits of each number

  bool empty() const { return words.empty(); }
};
Query parse(std::string_view text1252);

// Every record folded once into one text, so that each keystroke costs one
// pass over it: the fields folded, then the digits of telephone and fax.
class Index {
 public:
  explicit Index(const RecordTable& table);

  // Positions from 1, in archive order; every record for an empty query.
  std::vector<int> find(const Query& q) const;
  // The same among these positions only (the matches of a text that this
  // query's text narrows, see narrows()).
  std::vector<int> refine(const Query& q, const std::vector<int>& among) const;
  std::size_t size() const { return starts_.size(); }

 private:
  bool matches(std::size_t record, const Query& q) const;
  std::string_view slice(std::size_t record) const;
  // The word found in the record's text (fields or digits).
  bool has(std::string_view text, const Query::Word& w) const;

  std::string text_;                 // every record's folded text, one after the other
  std::vector<std::size_t> starts_;  // where each record's text begins
  std::vector<std::size_t> digits_;  // where each record's telephone digits begin
};

// Whether every record matching `now` also matches `before`, so that the
// matches of `now` are found among those of `before`: `now` goes on from
// `before`, which holds no number and no word that a digit would make one
// (a digit typed after "+39" widens the number it ends).
bool narrows(std::string_view before, const Query& beforeQuery, std::string_view now);

// The matches of text typed key by key: a text seen a moment ago (a key
// taken back) is answered from memory, a text that narrows an earlier one is
// searched among that one's matches, any other over the whole index.
class AsYouType {
 public:
  explicit AsYouType(const Index& index) : index_(index) {}
  std::vector<int> find(const std::string& text1252);

 private:
  struct Seen {
    std::string text;
    Query query;
    std::vector<int> hits;
  };
  static constexpr std::size_t kKept = 32;  // texts remembered, the oldest forgotten first
  const Index& index_;
  std::vector<Seen> seen_;
};

// The same rule for one record and one text.
bool matches(const RecordRubrica& r, std::string_view text1252);

// The records whose telephone or fax is this number under the same digits
// rule; positions from 1.
std::vector<int> sameNumber(const RecordTable& table, std::string_view number1252);

// "0001 NAME, CITY, TELEPHONE": the position in four digits (five from
// 10000 on), then the trimmed fields, the empty ones left out.
std::string resultLine(int position, const RecordRubrica& r);

}  // namespace findall
