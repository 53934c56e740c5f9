// Reading vCard 2.1, 3.0 and 4.0: unfolding, parameters in every version's
// spelling, quoted-printable and CHARSET, escapes, grouped properties.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

#include "model/Ansi.h"
#include "model/PhoneNumber.h"
#include "model/Utf8.h"
#include "model/VCard.h"
#include "model/VCardSyntax.h"

namespace vcard {
namespace {

using namespace syntax;

struct Card {
  std::vector<Property> props;
  bool version21 = false;
  int begin = 0;
};

void textOf(std::string& out, const Property* p, bool v21) {
  if (p)
    unescapeInto(out, p->value, v21);
  else
    out.clear();
}

void component(std::string& out, const Parts& parts, std::size_t i, bool v21) {
  if (i >= parts.size)
    out.clear();
  else if ((parts.escaped >> i & 1u) != 0)
    unescapeInto(out, parts.at[i], v21);
  else
    plainInto(out, parts.at[i]);  // the split saw no backslash in it
}

// The number as the card gives it; fitting it to the field (a tel: URI
// included) is the record's business.
void number(std::string& out, const Property* p, bool v21) {
  textOf(out, p, v21);
  if (out.size() >= 4 && sameText(std::string_view(out).substr(0, 4), "TEL:")) out = phone::fromUri(out);
}

// The first of its kind, or a later one of the wanted type over one without it.
void keepFirst(const Property*& kept, const Property& p, Type betterType) {
  if (!kept || (!hasType(*kept, betterType) && hasType(p, betterType))) kept = &p;
}

// Family name first, as the archive keeps names: N (family, given,
// additional), else FN; the organisation apart, for a contact without either.
// `part` is room for the later components, kept from card to card.
void nameOf(Contact& c, const Property* fn, const Property* n, const Property* org, bool v21, std::string& part) {
  c.name.clear();
  if (n) {
    const Parts parts = split(n->value);
    // The first component that is not empty straight into the name, the rest after a blank.
    std::size_t i = 0;
    for (; i < 3; ++i) {
      component(c.name, parts, i, v21);
      if (!c.name.empty()) break;
    }
    for (++i; i < 3; ++i) {
      component(part, parts, i, v21);
      if (part.empty()) continue;
      c.name += ' ';
      c.name += part;
    }
  }
  if (c.name.empty()) textOf(c.name, fn, v21);
  if (org)
    component(c.organisation, split(org->value), 0, v21);
  else
    c.organisation.clear();
}

bool categoriesNameSupplier(std::string_view value, bool v21, std::string& room) {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i + 1 < value.size() && value[i] == '\\') {
      ++i;
    } else if (i == value.size() || value[i] == ',' || value[i] == ';') {
      unescapeInto(room, value.substr(from, i - from), v21);
      if (contact::namesSupplier(room)) return true;
      from = i + 1;
    }
  }
  return false;
}

// The card's contact, into `c` (whose strings keep their room from card to card).
void toContact(const Card& card, Contact& c, std::string& part) {
  const bool v21 = card.version21;
  const Property *fn = nullptr, *n = nullptr, *org = nullptr, *adr = nullptr, *phone = nullptr, *mobile = nullptr,
                 *fax = nullptr, *email = nullptr, *url = nullptr;
  c.supplier = false;
  for (const Property& p : card.props) {
    const Kind k = p.kind;
    if (k == Kind::FN && !fn)
      fn = &p;
    else if (k == Kind::N && !n)
      n = &p;
    else if (k == Kind::Org && !org)
      org = &p;
    else if (k == Kind::Adr)
      keepFirst(adr, p, Work);
    else if (k == Kind::Email && !email)
      email = &p;
    else if (k == Kind::Url && !url)
      url = &p;
    else if (k == Kind::Tel && hasType(p, Cell))
      mobile = mobile ? mobile : &p;
    else if (k == Kind::Tel && hasType(p, Fax))
      fax = fax ? fax : &p;
    else if (k == Kind::Tel && !hasType(p, Pager))
      keepFirst(phone, p, Work);
    else if (k == Kind::Categories)
      c.supplier = c.supplier || categoriesNameSupplier(p.value, v21, part);
  }
  nameOf(c, fn, n, org, v21, part);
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
  std::string part;
  bool inside = false, skipData = false;
  std::deque<std::string> joined, owned;
  const std::string_view body = std::string_view(bytes).substr(bom ? 3 : 0);
  const bool utf8File = utf8::isValid(body);  // one check for all the values
  Unfolder lines(body, joined);
  Line l{};
  for (;;) {
    Property p;
    std::string_view raw;
    if (lines.nextPlain(l, p, raw)) {
      // read and parsed at once
    } else if (!lines.next(l)) {
      break;
    } else if (!parseLine(l, p, raw)) {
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
      toContact(card, contact, part);
      if (!sink(contact, lines.offset())) return std::nullopt;
      inside = false;
      // Only this card's values looked at them: the file's memory stays flat.
      joined.clear();
      owned.clear();
    } else if (p.kind == Kind::Version) {
      card.version21 = trimView(raw) == "2.1";
    } else if (!skipData && p.kind != Kind::Other) {
      if (!decodeValue(p, raw, owned, utf8File)) return failure(p.line, "codifica quoted-printable non valida");
      card.props.push_back(std::move(p));
    }
  }
  if (inside) return failure(card.begin, "scheda senza END:VCARD");
  return std::nullopt;
}

}  // namespace vcard
