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

// The text with its escapes taken out and its blanks trimmed: a view of the
// value itself where it has no backslash, else of `room`.
std::string_view unescapedView(std::string& room, std::string_view v, bool v21) {
  v = trimView(v);
  if (v.empty() || !std::memchr(v.data(), '\\', v.size())) return v;
  unescapeInto(room, v, v21);
  return room;
}

std::string_view textOf(std::string& room, const Property* p, bool v21) {
  return p ? unescapedView(room, p->value, v21) : std::string_view();
}

std::string_view component(std::string& room, const Parts& parts, std::size_t i, bool v21) {
  if (i >= parts.size) return std::string_view();
  if ((parts.escaped >> i & 1u) != 0) return unescapedView(room, parts.at[i], v21);
  return trimView(parts.at[i]);  // the split saw no backslash in it
}

// The number as the card gives it; fitting it to the field (a tel: URI
// included) is the record's business.
std::string_view number(std::string& room, const Property* p, bool v21) {
  const std::string_view t = textOf(room, p, v21);
  if (t.size() < 4 || !sameText(t.substr(0, 4), "TEL:")) return t;
  std::string uri = phone::fromUri(t);
  room.swap(uri);
  return room;
}

// The first of its kind, or a later one of the wanted type over one without it.
void keepFirst(const Property*& kept, const Property& p, Type betterType) {
  if (!kept || (!hasType(*kept, betterType) && hasType(p, betterType))) kept = &p;
}

// Family name first, as the archive keeps names: N (family, given,
// additional), else FN; the organisation apart, for a contact without either.
// `rooms` holds what had to be unescaped or joined; `part` is room for the
// later components, kept from card to card.
void nameOf(ContactView& c, Contact& rooms, const Property* fn, const Property* n, const Property* org, bool v21,
            std::string& part) {
  c.name = std::string_view();
  if (n) {
    const Parts parts = split(n->value);
    // The first component that is not empty, the rest after a blank.
    std::size_t i = 0;
    for (; i < 3; ++i) {
      c.name = component(rooms.name, parts, i, v21);
      if (!c.name.empty()) break;
    }
    for (++i; i < 3; ++i) {
      const std::string_view more = component(part, parts, i, v21);
      if (more.empty()) continue;
      if (c.name.data() != rooms.name.data()) rooms.name.assign(c.name.data(), c.name.size());
      rooms.name += ' ';
      rooms.name += more;
      c.name = rooms.name;
    }
  }
  if (c.name.empty()) c.name = textOf(rooms.name, fn, v21);
  c.organisation = org ? component(rooms.organisation, split(org->value), 0, v21) : std::string_view();
}

// The bytes that end a category or escape the next byte.
struct CategoryMarks {
  std::array<bool, 256> is{};
  constexpr CategoryMarks() {
    for (const char c : {',', ';', '\\'}) is[static_cast<unsigned char>(c)] = true;
  }
};
constexpr CategoryMarks kCategoryMarks;

bool categoriesNameSupplier(std::string_view value, bool v21, std::string& room) {
  const char* const s = value.data();
  const std::size_t n = value.size();
  std::size_t from = 0, i = 0;
  for (;;) {
    // One look per byte up to the next mark.
    while (i < n && !kCategoryMarks.is[static_cast<unsigned char>(s[i])]) ++i;
    if (i < n && s[i] == '\\') {
      i += i + 1 < n ? 2 : 1;  // the escaped byte is no separator; a final backslash is a byte
      continue;
    }
    if (contact::namesSupplier(unescapedView(room, value.substr(from, i - from), v21))) return true;
    if (i == n) return false;
    from = ++i;
  }
}

// The card's contact, into `c`: views of the card's values and of `rooms`
// (whose strings keep their room from card to card).
void toContact(const Card& card, ContactView& c, Contact& rooms, std::string& part) {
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
  nameOf(c, rooms, fn, n, org, v21, part);
  const Parts parts = adr ? split(adr->value) : Parts();
  c.street = component(rooms.street, parts, 2, v21);
  c.city = component(rooms.city, parts, 3, v21);
  c.region = component(rooms.region, parts, 4, v21);
  c.postalCode = component(rooms.postalCode, parts, 5, v21);
  const Property* second = mobile ? mobile : fax;
  c.phone = number(rooms.phone, phone, v21);
  c.mobile = number(rooms.mobile, second, v21);
  // Without a preference the call dials the telephone, as a new record does.
  c.dialMobile = second && second->pref < (phone ? phone->pref : kNoPref);
  c.email = textOf(rooms.email, email, v21);
  c.web = textOf(rooms.web, url, v21);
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
  Contact c;
  return readViews(bytes, [&](const ContactView& v, std::size_t offset) {
    contact::assign(c, v);
    return sink(c, offset);
  });
}

std::optional<FormatError> readViews(const std::string& bytes, const contact::ViewSink& sink) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) return failure(lineOfByte(bytes, nul), "il file non è un file di testo");
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  Card card;
  ContactView contact;
  Contact rooms;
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
      toContact(card, contact, rooms, part);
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
