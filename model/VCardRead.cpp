// Reading vCard 2.1, 3.0 and 4.0: unfolding, parameters in every version's
// spelling, quoted-printable and CHARSET, escapes, grouped properties.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

#include "model/Ansi.h"
#include "model/Utf8.h"
#include "model/VCard.h"

namespace vcard {
namespace {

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

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

inline std::string_view trimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string trim(std::string_view s) { return std::string(trimView(s)); }

// The position of the first `what` outside double quotes, or npos.
std::size_t findUnquoted(std::string_view s, char what, std::size_t from = 0) {
  const std::size_t hit = s.find(what, from);
  // Most lines hold no quote before the character sought.
  if (hit == std::string_view::npos || s.substr(from, hit - from).find('"') == std::string_view::npos) return hit;
  bool quoted = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (s[i] == what && !quoted) return i;
  }
  return std::string_view::npos;
}

bool isQuotedPrintable(std::string_view text) {
  return upper(std::string(text.substr(0, findUnquoted(text, ':')))).find("QUOTED-PRINTABLE") != std::string::npos;
}

// The file's content lines one by one, folded lines joined, each with the
// number of its first line. A line that was never folded stays a view into
// the file; joined lines live in `joined`, whose elements never move.
class Unfolder {
 public:
  Unfolder(std::string_view s, std::deque<std::string>& joined)
      : s_(s), joined_(joined), crOnly_(s.find('\n') == std::string_view::npos) {}

  bool next(Line& line) {
    std::string_view text;
    do {
      if (!physical(text)) return false;
    } while (trimView(text).empty());
    line = {text, number_};
    bool copied = false;
    for (;;) {
      const bool softBreak = line.text.back() == '=' && isQuotedPrintable(line.text);
      std::string_view more;
      if (!physical(more)) break;
      const bool continued = !more.empty() && (more[0] == ' ' || more[0] == '\t');
      if (!softBreak && !continued) {
        pending_ = true;  // the start of the next content line: hand it out next time
        break;
      }
      if (!copied) joined_.emplace_back(line.text);
      copied = true;
      std::string& j = joined_.back();
      if (softBreak) {
        j.pop_back();
        j += more;
      } else {
        j += more.substr(1);
      }
      line.text = j;
    }
    return true;
  }

  std::size_t offset() const { return at_; }

 private:
  bool physical(std::string_view& text) {
    if (pending_) {
      pending_ = false;
      text = last_;
      return true;
    }
    if (at_ > s_.size()) return false;
    // Lines end in CR LF or LF; a file without any LF ends them in CR.
    std::size_t e = s_.find(crOnly_ ? '\r' : '\n', at_);
    if (e == std::string_view::npos) e = s_.size();
    if (!crOnly_ && e > at_ && s_[e - 1] == '\r') --e;
    text = s_.substr(at_, e - at_);
    ++number_;
    at_ = (e < s_.size() && s_[e] == '\r' && e + 1 < s_.size() && s_[e + 1] == '\n') ? e + 2 : e + 1;
    last_ = text;
    return true;
  }

  std::string_view s_;
  std::deque<std::string>& joined_;
  std::size_t at_ = 0;
  int number_ = 0;
  bool crOnly_;
  std::string_view last_;  // the last physical line read
  bool pending_ = false;   // read ahead, and not yet handed out
};

void addTypes(Property& p, std::string_view value) {
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    const std::string_view t = trimView(value.substr(0, comma));
    if (sameText(t, "PREF")) p.pref = std::min(p.pref, 1);
    else if (sameText(t, "WORK")) p.types |= Work;
    else if (sameText(t, "CELL")) p.types |= Cell;
    else if (sameText(t, "FAX")) p.types |= Fax;
    else if (sameText(t, "PAGER")) p.types |= Pager;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
}

void addParameter(Property& p, std::string_view param) {
  const std::size_t eq = param.find('=');
  const std::string_view name = trimView(param.substr(0, eq));
  std::string_view value = eq == std::string_view::npos ? name : trimView(param.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  const bool encoding = eq == std::string_view::npos
                            // Version 2.1 writes bare values: an encoding or a type.
                            ? sameText(name, "QUOTED-PRINTABLE") || sameText(name, "BASE64") ||
                                  sameText(name, "8BIT") || sameText(name, "7BIT")
                            : sameText(name, "ENCODING");
  if (encoding) {
    p.quotedPrintable = sameText(value, "QUOTED-PRINTABLE");
    p.base64 = sameText(value, "BASE64") || sameText(value, "B");
  } else if (eq == std::string_view::npos || sameText(name, "TYPE")) {
    addTypes(p, value);
  } else if (sameText(name, "PREF")) {
    const int rank = std::atoi(std::string(value).c_str());
    p.pref = std::min(p.pref, rank > 0 ? rank : 1);
  } else if (sameText(name, "CHARSET")) {
    p.charset = value;
  }
}

Kind kindOf(std::string_view name) {
  static constexpr std::pair<std::string_view, Kind> kinds[] = {
      {"BEGIN", Kind::Begin}, {"END", Kind::End}, {"VERSION", Kind::Version}, {"FN", Kind::FN},
      {"N", Kind::N},         {"ORG", Kind::Org}, {"ADR", Kind::Adr},         {"TEL", Kind::Tel},
      {"EMAIL", Kind::Email}, {"URL", Kind::Url}, {"CATEGORIES", Kind::Categories}};
  if (name.empty()) return Kind::Other;
  const char first = static_cast<char>(name[0] >= 'a' && name[0] <= 'z' ? name[0] - 'a' + 'A' : name[0]);
  for (const auto& k : kinds)
    if (k.first[0] == first && sameText(name, k.first)) return k.second;
  return Kind::Other;
}

// "group.NAME;param;param:value"; false when the line has no ":". The value
// stays undecoded in `raw`.
bool parseLine(const Line& l, Property& p, std::string_view& raw) {
  const std::size_t colon = findUnquoted(l.text, ':');
  if (colon == std::string_view::npos) return false;
  p.line = l.number;
  raw = l.text.substr(colon + 1);
  const std::string_view head = l.text.substr(0, colon);
  std::size_t semi = findUnquoted(head, ';');
  std::string_view name = head.substr(0, semi);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(dot + 1);
  p.kind = kindOf(trimView(name));
  while (semi != std::string_view::npos) {
    const std::size_t next = findUnquoted(head, ';', semi + 1);
    addParameter(p, head.substr(semi + 1, next == std::string_view::npos ? std::string_view::npos : next - semi - 1));
    semi = next;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decodeQuotedPrintable(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '=') {
      out += in[i];
      continue;
    }
    if (i + 1 == in.size()) break;  // a soft break at the very end
    if (i + 2 >= in.size() || hexValue(in[i + 1]) < 0 || hexValue(in[i + 2]) < 0) return false;
    out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
    i += 2;
  }
  return true;
}

// The value's bytes as UTF-8, by its CHARSET or, without one, by what they are.
std::string decodeCharset(std::string_view bytes, std::string_view charset) {
  for (const char* single : {"ISO-8859-1", "ISO-8859-15", "WINDOWS-1252", "CP1252", "LATIN1"})
    if (sameText(charset, single)) return ansi::decode(std::string(bytes));
  return utf8::fromUnknown(bytes);
}

// Up to eight parts split on ";" where no backslash escapes it (the last
// part keeps the rest); the escapes stay for unescape().
struct Parts {
  std::array<std::string_view, 8> at;
  std::size_t size = 0;
};
Parts split(std::string_view v) {
  Parts parts;
  std::size_t from = 0;
  for (std::size_t i = 0; i < v.size() && parts.size + 1 < parts.at.size(); ++i) {
    if (v[i] == '\\') {
      ++i;
    } else if (v[i] == ';') {
      parts.at[parts.size++] = v.substr(from, i - from);
      from = i + 1;
    }
  }
  parts.at[parts.size++] = v.substr(from);
  return parts;
}

// The text with its escapes taken out, its blanks trimmed, into `out`
// (whose room is kept from one card to the next).
void unescapeInto(std::string& out, std::string_view v, bool version21) {
  v = trimView(v);
  out.clear();
  if (v.find('\\') == std::string_view::npos) {
    out.assign(v.data(), v.size());
    return;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char n = v[i + 1];
    if (version21 ? (n == ';' || n == ',') : (n == '\\' || n == ',' || n == ';' || n == ':')) {
      out += n;
      ++i;
    } else if (!version21 && (n == 'n' || n == 'N')) {
      out += '\n';
      ++i;
    } else {
      out += v[i];
    }
  }
  const std::string_view t = trimView(out);
  if (t.size() != out.size()) out = std::string(t);
}

std::string unescape(std::string_view v, bool version21) {
  std::string out;
  unescapeInto(out, v, version21);
  return out;
}

bool hasType(const Property& p, Type t) { return (p.types & t) != 0; }

struct Card {
  std::vector<Property> props;
  bool version21 = false;
  int begin = 0;
};

void textOf(std::string& out, const Property* p, bool v21) {
  if (p) unescapeInto(out, p->value, v21);
  else out.clear();
}

void component(std::string& out, const Parts& parts, std::size_t i, bool v21) {
  if (i < parts.size) unescapeInto(out, parts.at[i], v21);
  else out.clear();
}

void number(std::string& out, const Property* p, bool v21) {
  textOf(out, p, v21);
  if (out.size() >= 4 && sameText(std::string_view(out).substr(0, 4), "TEL:")) out = trim(std::string_view(out).substr(4));
}

// The first of its kind, or a later one of the wanted type over one without it.
void keepFirst(const Property*& kept, const Property& p, Type betterType) {
  if (!kept || (!hasType(*kept, betterType) && hasType(p, betterType))) kept = &p;
}

void nameOf(std::string& name, const Property* fn, const Property* n, const Property* org, bool v21) {
  textOf(name, fn, v21);
  if (name.empty() && n) {
    const Parts parts = split(n->value);
    std::string given;
    component(name, parts, 0, v21);
    component(given, parts, 1, v21);
    name = trim(name + " " + given);
  }
  if (name.empty() && org) component(name, split(org->value), 0, v21);
}

bool categoriesNameSupplier(std::string_view value, bool v21) {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i + 1 < value.size() && value[i] == '\\') {
      ++i;
    } else if (i == value.size() || value[i] == ',' || value[i] == ';') {
      if (contact::namesSupplier(unescape(value.substr(from, i - from), v21))) return true;
      from = i + 1;
    }
  }
  return false;
}

// The card's contact, into `c` (whose strings keep their room from card to card).
void toContact(const Card& card, Contact& c) {
  const bool v21 = card.version21;
  const Property *fn = nullptr, *n = nullptr, *org = nullptr, *adr = nullptr, *phone = nullptr, *mobile = nullptr,
                 *fax = nullptr, *email = nullptr, *url = nullptr;
  c.supplier = false;
  for (const Property& p : card.props) {
    const Kind k = p.kind;
    if (k == Kind::FN && !fn) fn = &p;
    else if (k == Kind::N && !n) n = &p;
    else if (k == Kind::Org && !org) org = &p;
    else if (k == Kind::Adr) keepFirst(adr, p, Work);
    else if (k == Kind::Email && !email) email = &p;
    else if (k == Kind::Url && !url) url = &p;
    else if (k == Kind::Tel && hasType(p, Cell)) mobile = mobile ? mobile : &p;
    else if (k == Kind::Tel && hasType(p, Fax)) fax = fax ? fax : &p;
    else if (k == Kind::Tel && !hasType(p, Pager)) keepFirst(phone, p, Work);
    else if (k == Kind::Categories)
      c.supplier = c.supplier || categoriesNameSupplier(p.value, v21);
  }
  nameOf(c.name, fn, n, org, v21);
  const Parts parts = adr ? split(adr->value) : Parts();
  component(c.street, parts, 2, v21);
  component(c.city, parts, 3, v21);
  component(c.region, parts, 4, v21);
  component(c.postalCode, parts, 5, v21);
  const Property* second = mobile ? mobile : fax;
  number(c.phone, phone, v21);
  number(c.mobile, second, v21);
  // Without a preference the call dials the telephone, as a new record does.
  c.dialMobile = second && second->pref < (phone ? phone->pref : kNoPref);
  textOf(c.email, email, v21);
  textOf(c.web, url, v21);
}

int lineOfByte(const std::string& s, std::size_t at) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

FormatError failure(int line, const char* what) { return FormatError{line, what}; }

// The value as UTF-8 text; false for broken quoted-printable. Values that
// are UTF-8 as they stand stay views into the file; others are decoded
// into `owned`, whose elements never move.
bool decodeValue(Property& p, std::string_view raw, std::deque<std::string>& owned) {
  std::string bytes;
  if (p.quotedPrintable) {
    if (!decodeQuotedPrintable(raw, bytes)) return false;
    raw = bytes;
  }
  const bool asIs = p.charset.empty() || sameText(p.charset, "UTF-8");
  if (asIs && utf8::isValid(raw)) {
    if (!p.quotedPrintable) {
      p.value = raw;
      return true;
    }
    owned.push_back(std::move(bytes));
  } else {
    owned.push_back(decodeCharset(raw, p.charset));
  }
  p.value = owned.back();
  return true;
}

}  // namespace

ReadResult read(const std::string& bytes) {
  ReadResult r;
  r.contacts.reserve(bytes.size() / 256 + 1);
  r.error = read(bytes, [&](const Contact& c, std::size_t) {
    r.contacts.push_back(c);
    return true;
  });
  if (r.error) r.contacts.clear();
  return r;
}

std::optional<FormatError> read(const std::string& bytes, const contact::Sink& sink) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) return failure(lineOfByte(bytes, nul), "il file non è un file di testo");
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  Card card;
  Contact contact;
  bool inside = false, skipData = false;
  std::deque<std::string> joined, owned;
  Unfolder lines(std::string_view(bytes).substr(bom ? 3 : 0), joined);
  Line l{};
  while (lines.next(l)) {
    Property p;
    std::string_view raw;
    if (!parseLine(l, p, raw)) {
      // Version 2.1 may leave the lines of a BASE64 picture unindented.
      if (inside && skipData) continue;
      return failure(l.number, "la riga non è una proprietà vCard");
    }
    const bool begin = p.kind == Kind::Begin && sameText(trimView(raw), "VCARD");
    if (!inside) {
      if (!begin) return failure(l.number, "testo fuori da una scheda vCard (manca BEGIN:VCARD)");
      card.props.clear();  // keeps its room for the next card
      card.version21 = false;
      card.begin = l.number;
      inside = true;
      continue;
    }
    if (begin) return failure(card.begin, "scheda senza END:VCARD");
    skipData = p.base64;
    if (p.kind == Kind::End) {
      toContact(card, contact);
      if (!sink(contact, lines.offset())) return std::nullopt;
      inside = false;
    } else if (p.kind == Kind::Version) {
      card.version21 = trimView(raw) == "2.1";
    } else if (!skipData && p.kind != Kind::Other) {
      if (!decodeValue(p, raw, owned)) return failure(p.line, "codifica quoted-printable non valida");
      card.props.push_back(std::move(p));
    }
  }
  if (inside) return failure(card.begin, "scheda senza END:VCARD");
  return std::nullopt;
}

}  // namespace vcard
