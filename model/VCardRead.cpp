// Reading vCard 2.1, 3.0 and 4.0: unfolding, parameters in every version's
// spelling, quoted-printable and CHARSET, escapes, grouped properties.
#include <algorithm>
#include <cstring>

#include "model/Ansi.h"
#include "model/Utf8.h"
#include "model/VCard.h"

namespace vcard {
namespace {

constexpr int kNoPref = 1000;

struct Property {
  std::string name;                // upper case, group removed
  std::vector<std::string> types;  // upper case
  int pref = kNoPref;              // lower is preferred
  std::string encoding, charset;   // upper case
  std::string value;               // as in the file, unfolded
  int line = 0;
};

struct Line {
  std::string text;
  int number;
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The position of the first `what` outside double quotes, or npos.
std::size_t findUnquoted(const std::string& s, char what, std::size_t from = 0) {
  bool quoted = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (s[i] == what && !quoted) return i;
  }
  return std::string::npos;
}

bool isQuotedPrintable(const std::string& text) {
  const std::size_t colon = findUnquoted(text, ':');
  return upper(text.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Physical lines joined into content lines, each with the number of its first line.
std::vector<Line> unfold(const std::string& s) {
  std::vector<Line> out;
  bool softBreak = false;  // the last line ended in a quoted-printable "="
  int number = 0;
  for (std::size_t i = 0; i <= s.size();) {
    std::size_t end = s.find_first_of("\r\n", i);
    if (end == std::string::npos) end = s.size();
    std::string text = s.substr(i, end - i);
    ++number;
    i = end < s.size() && s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? end + 2 : end + 1;
    if (softBreak) {
      out.back().text.pop_back();
      out.back().text += text;
    } else if (!text.empty() && (text[0] == ' ' || text[0] == '\t') && !out.empty()) {
      out.back().text.append(text, 1, std::string::npos);
    } else if (!trim(text).empty()) {
      out.push_back({text, number});
    } else {
      continue;
    }
    softBreak = !out.back().text.empty() && out.back().text.back() == '=' && isQuotedPrintable(out.back().text);
  }
  return out;
}

void addParameter(Property& p, const std::string& param) {
  const std::size_t eq = param.find('=');
  std::string name = upper(trim(param.substr(0, eq)));
  std::string value = eq == std::string::npos ? std::string() : trim(param.substr(eq + 1));
  if (eq == std::string::npos) {
    // Version 2.1 writes bare values: an encoding or a type.
    value = name;
    name = (value == "QUOTED-PRINTABLE" || value == "BASE64" || value == "8BIT" || value == "7BIT") ? "ENCODING"
                                                                                                    : "TYPE";
  }
  value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
  if (name == "TYPE") {
    std::size_t from = 0;
    while (from <= value.size()) {
      std::size_t comma = value.find(',', from);
      if (comma == std::string::npos) comma = value.size();
      const std::string t = upper(trim(value.substr(from, comma - from)));
      if (t == "PREF") p.pref = std::min(p.pref, 1);
      else if (!t.empty()) p.types.push_back(t);
      from = comma + 1;
    }
  } else if (name == "PREF") {
    const int rank = std::atoi(value.c_str());
    p.pref = std::min(p.pref, rank > 0 ? rank : 1);
  } else if (name == "ENCODING") {
    p.encoding = upper(value);
  } else if (name == "CHARSET") {
    p.charset = upper(value);
  }
}

// "group.NAME;param;param:value"; false when the line has no ":".
bool parseLine(const Line& l, Property& p) {
  const std::size_t colon = findUnquoted(l.text, ':');
  if (colon == std::string::npos) return false;
  p.line = l.number;
  p.value = l.text.substr(colon + 1);
  const std::string head = l.text.substr(0, colon);
  std::size_t semi = findUnquoted(head, ';');
  std::string name = head.substr(0, semi);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  p.name = upper(trim(name));
  while (semi != std::string::npos) {
    const std::size_t next = findUnquoted(head, ';', semi + 1);
    addParameter(p, head.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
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

bool decodeQuotedPrintable(const std::string& in, std::string& out) {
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
std::string decodeCharset(const std::string& bytes, const std::string& charset) {
  if (charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "WINDOWS-1252" || charset == "CP1252" ||
      charset == "LATIN1")
    return ansi::decode(bytes);
  return utf8::fromUnknown(bytes);
}

// Splits on `sep` where no backslash escapes it; the escapes stay for unescape().
std::vector<std::string> split(const std::string& v, const char* seps) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      parts.back() += v[i];
      parts.back() += v[++i];
    } else if (std::strchr(seps, v[i])) {
      parts.emplace_back();
    } else {
      parts.back() += v[i];
    }
  }
  return parts;
}

std::string unescape(const std::string& v, bool version21) {
  std::string out;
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
  return out;
}

bool hasType(const Property& p, const char* t) {
  return std::find(p.types.begin(), p.types.end(), t) != p.types.end();
}

struct Card {
  std::vector<Property> props;
  bool version21 = false;
  int begin = 0;
};

std::string textOf(const Property* p, bool v21) { return p ? trim(unescape(p->value, v21)) : std::string(); }

std::string component(const std::vector<std::string>& parts, std::size_t i, bool v21) {
  return i < parts.size() ? trim(unescape(parts[i], v21)) : std::string();
}

std::string number(const Property* p, bool v21) {
  std::string t = textOf(p, v21);
  if (upper(t.substr(0, 4)) == "TEL:") t = trim(t.substr(4));
  return t;
}

// The first of its kind, or a later one of the wanted type over one without it.
void keepFirst(const Property*& kept, const Property& p, const char* betterType) {
  if (!kept || (!hasType(*kept, betterType) && hasType(p, betterType))) kept = &p;
}

std::string nameOf(const Property* fn, const Property* n, const Property* org, bool v21) {
  std::string name = textOf(fn, v21);
  if (name.empty() && n) {
    const auto parts = split(n->value, ";");
    name = trim(component(parts, 0, v21) + " " + component(parts, 1, v21));
  }
  if (name.empty() && org) name = component(split(org->value, ";"), 0, v21);
  return name;
}

Contact toContact(const Card& card) {
  const bool v21 = card.version21;
  const Property *fn = nullptr, *n = nullptr, *org = nullptr, *adr = nullptr, *phone = nullptr, *mobile = nullptr,
                 *fax = nullptr, *email = nullptr, *url = nullptr;
  Contact c;
  for (const Property& p : card.props) {
    if (p.name == "FN" && !fn) fn = &p;
    else if (p.name == "N" && !n) n = &p;
    else if (p.name == "ORG" && !org) org = &p;
    else if (p.name == "ADR") keepFirst(adr, p, "WORK");
    else if (p.name == "EMAIL" && !email) email = &p;
    else if (p.name == "URL" && !url) url = &p;
    else if (p.name == "TEL" && hasType(p, "CELL")) mobile = mobile ? mobile : &p;
    else if (p.name == "TEL" && hasType(p, "FAX")) fax = fax ? fax : &p;
    else if (p.name == "TEL" && !hasType(p, "PAGER")) keepFirst(phone, p, "WORK");
    else if (p.name == "CATEGORIES")
      for (const std::string& cat : split(p.value, ",;")) c.supplier = c.supplier || contact::namesSupplier(unescape(cat, v21));
  }
  c.name = nameOf(fn, n, org, v21);
  if (adr) {
    const auto parts = split(adr->value, ";");
    c.street = component(parts, 2, v21);
    c.city = component(parts, 3, v21);
    c.region = component(parts, 4, v21);
    c.postalCode = component(parts, 5, v21);
  }
  const Property* second = mobile ? mobile : fax;
  c.phone = number(phone, v21);
  c.mobile = number(second, v21);
  // Without a preference the call dials the telephone, as a new record does.
  c.dialMobile = second && second->pref < (phone ? phone->pref : kNoPref);
  c.email = textOf(email, v21);
  c.web = textOf(url, v21);
  return c;
}

int lineOfByte(const std::string& s, std::size_t at) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

ReadResult failure(int line, const char* what) { return ReadResult{{}, FormatError{line, what}}; }

// Decodes the value in place; false for broken quoted-printable.
bool decodeValue(Property& p) {
  if (p.encoding == "QUOTED-PRINTABLE") {
    std::string raw;
    if (!decodeQuotedPrintable(p.value, raw)) return false;
    p.value = raw;
  }
  p.value = decodeCharset(p.value, p.charset);
  return true;
}

}  // namespace

ReadResult read(const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) return failure(lineOfByte(bytes, nul), "il file non è un file di testo");
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  ReadResult r;
  Card card;
  bool inside = false, skipData = false;
  for (const Line& l : unfold(bom ? bytes.substr(3) : bytes)) {
    Property p;
    if (!parseLine(l, p)) {
      // Version 2.1 may leave the lines of a BASE64 picture unindented.
      if (inside && skipData) continue;
      return failure(l.number, "la riga non è una proprietà vCard");
    }
    const bool begin = p.name == "BEGIN" && upper(trim(p.value)) == "VCARD";
    if (!inside) {
      if (!begin) return failure(l.number, "testo fuori da una scheda vCard (manca BEGIN:VCARD)");
      card = Card{};
      card.begin = l.number;
      inside = true;
      continue;
    }
    if (begin) return failure(card.begin, "scheda senza END:VCARD");
    skipData = p.encoding == "BASE64" || p.encoding == "B";
    if (p.name == "END") {
      r.contacts.push_back(toContact(card));
      inside = false;
    } else if (p.name == "VERSION") {
      card.version21 = trim(p.value) == "2.1";
    } else if (!skipData) {
      if (!decodeValue(p)) return failure(p.line, "codifica quoted-printable non valida");
      card.props.push_back(std::move(p));
    }
  }
  if (inside) return failure(card.begin, "scheda senza END:VCARD");
  return r;
}

}  // namespace vcard
