#pragma once
// The content lines of a vCard file: unfolding, the property's name and
// parameters in every version's spelling, quoted-printable and CHARSET,
// escapes. What a card means is read elsewhere.
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace vcard::syntax {

constexpr int kNoPref = 1000;

// The properties the mapping reads; the rest are passed over.
enum class Kind { Other, Begin, End, Version, FN, N, Org, Adr, Tel, Email, Url, Categories };

// The TYPE values the mapping looks at, as bits.
enum Type : unsigned { Work = 1, Cell = 2, Fax = 4, Pager = 8 };

struct Property {
  Kind kind = Kind::Other;
  unsigned types = 0;
  int pref = kNoPref;  // lower is preferred
  bool quotedPrintable = false, base64 = false;
  std::string_view charset;  // upper case expected; compared without case
  std::string_view value;    // decoded to UTF-8, escapes still in
  int line = 0;
};

struct Line {
  std::string_view text;
  int number;
};

inline bool hasType(const Property& p, Type t) { return (p.types & t) != 0; }

// Equal, the first in any case, the second in upper case.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

inline std::string_view trimView(std::string_view s) {
  // Most texts neither start nor end with a blank: two looks. Else by index,
  // the view made once, not once per blank.
  if (s.empty() || (s.front() > ' ' && s.back() > ' ')) return s;
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string_view(s.data() + b, e - b);
}

inline std::string trim(std::string_view s) { return std::string(trimView(s)); }

// The file's content lines one by one, folded lines joined, each with the
// number of its first line. A line that was never folded stays a view into
// the file; joined lines live in `joined`, whose elements never move. The
// line after a content line is looked at by its first byte only, and read
// when it goes on the one before.
class Unfolder {
 public:
  Unfolder(std::string_view s, std::deque<std::string>& joined)
      : s_(s), joined_(joined), crOnly_(s.find('\n') == std::string_view::npos) {}
  // The next content line; false at the end of the file.
  bool next(Line& line);
  // The next content line when it is one physical line that needs no
  // joining and whose head has neither group, quotes nor blanks (most
  // lines), read and parsed in one look at its head as next() and
  // parseLine() would; false, with nothing read, for any other line.
  bool nextPlain(Line& line, Property& p, std::string_view& raw);
  // How far the reading has got, in bytes.
  std::size_t offset() const { return at_; }

 private:
  // The next physical line, without its end; false after the last. Here,
  // so that it is read in place where the content lines are.
  bool physical(std::string_view& text) {
    if (at_ > s_.size()) return false;
    // Lines end in CR LF or LF; a file without any LF ends them in CR.
    const char* const start = s_.data() + at_;
    const std::size_t left = s_.size() - at_;
    const void* found = left ? std::memchr(start, crOnly_ ? '\r' : '\n', left) : nullptr;
    std::size_t e = found ? static_cast<std::size_t>(static_cast<const char*>(found) - s_.data()) : s_.size();
    if (!crOnly_ && e > at_ && s_[e - 1] == '\r') --e;
    text = std::string_view(start, e - at_);
    ++number_;
    at_ = (e < s_.size() && s_[e] == '\r' && e + 1 < s_.size() && s_[e + 1] == '\n') ? e + 2 : e + 1;
    return true;
  }

  // Whether the physical line from at_ on starts with a blank (folded onto the last).
  bool continues() const { return at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'); }

  std::string_view s_;
  std::deque<std::string>& joined_;
  std::size_t at_ = 0;
  int number_ = 0;
  bool crOnly_;
};

// "group.NAME;param;param:value"; false when the line has no ":". The value
// stays undecoded in `raw`.
bool parseLine(const Line& l, Property& p, std::string_view& raw);

// ASCII letters upper-cased (property and parameter names).
std::string upper(std::string s);
// The position of the first `what` outside double quotes, or npos.
std::size_t findUnquoted(std::string_view s, char what, std::size_t from = 0);

// The value as UTF-8 text; false for broken quoted-printable. Values that
// are UTF-8 as they stand stay views into the file; others are decoded
// into `owned`, whose elements never move. `inUtf8File`: the raw value is
// part of a file checked whole to be UTF-8, so it is not checked again.
bool decodeValueInto(Property& p, std::string_view raw, std::deque<std::string>& owned, bool inUtf8File);
inline bool decodeValue(Property& p, std::string_view raw, std::deque<std::string>& owned, bool inUtf8File = false) {
  // Most values: plain bytes of a UTF-8 file, taken as they stand, without a call.
  if (inUtf8File && !p.quotedPrintable && p.charset.empty()) {
    p.value = raw;
    return true;
  }
  return decodeValueInto(p, raw, owned, inUtf8File);
}

// Up to eight parts split on ";" where no backslash escapes it (the last
// part keeps the rest); the escapes stay for unescape().
struct Parts {
  std::array<std::string_view, 8> at;
  std::size_t size = 0;
  unsigned escaped = 0;  // bit i set: part i may hold a backslash
};
Parts split(std::string_view v);

// The text with its escapes taken out, its blanks trimmed, into `out`
// (whose room is kept from one card to the next).
void unescapeInto(std::string& out, std::string_view v, bool version21);
// The same for a text known to hold no backslash: trimmed only.
void plainInto(std::string& out, std::string_view v);
std::string unescape(std::string_view v, bool version21);

}  // namespace vcard::syntax
