// Laying a record's edited fields onto a fetched card. The properties are
// picked by the same rules the card reader uses to fill the record, so what
// is written is what the next read finds; everything else is left alone.
#include <algorithm>
#include <vector>

#include "model/Ansi.h"
#include "model/CardText.h"
#include "model/CardProps.h"
#include "model/CardValue.h"
#include "model/Contact.h"
#include "model/PhoneNumber.h"
#include "model/VCard.h"
#include "model/VCardSyntax.h"

namespace cardtext {
namespace {

using props::Prop;
using vcard::syntax::findUnquoted;
using vcard::syntax::upper;

// A field's text as a version 3.0 value: backslash, comma, semicolon and line breaks escaped.
std::string escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The semicolon must be escaped even in single values, because the same text also goes into
    // ADR and N, where a bare one would start the next component.
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n' || c == '\r')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Decoded from the record's ANSI bytes first, then escaped, so the result is ready to go into a
// card line.
std::string text(const RecordRubrica& r, Field f) { return escape(ansi::decode(std::string(r.textView(f)))); }
bool differs(const RecordRubrica& a, const RecordRubrica& b, Field f) { return a.textView(f) != b.textView(f); }

// Splits a structured value on unescaped semicolons, escapes kept.
std::vector<std::string> components(const std::string& v) {
  // Starts with one part, so an empty value gives one empty component and never an empty list.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      // The pair is taken together and the index moved past both: "a\;b;c" gives "a\;b" and "c". A
      // backslash at the very end is kept as an ordinary character.
      parts.back() += v.substr(i++, 2);
    } else if (v[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += v[i];
    }
  }
  return parts;
}

// A card taken apart for editing. The methods hand out pointers into `props`, so nothing may be
// inserted there while they are in use; new properties wait in `added` until write. A property is
// deleted by its `removed` flag, which the searches and write pass over.
struct Card {
  std::vector<Prop> props;
  std::vector<Prop> added;
  bool version4 = false;

  Prop* first(const char* name) {
    for (Prop& p : props)
      if (p.name == name && !p.removed) return &p;
    return nullptr;
  }
  // The first of its kind, a later one of the better type over one without it.
  Prop* preferring(const char* name, const char* better, const char* const* skip) {
    Prop* kept = nullptr;
    for (Prop& p : props) {
      if (p.name != name || p.removed) continue;
      bool skipped = false;
      for (const char* const* s = skip; *s; ++s) skipped = skipped || p.has(*s);
      if (skipped) continue;
      // Of HOME, WORK, WORK the second is chosen when WORK is the better type; with no WORK at all
      // the first stays.
      if (!kept || (!kept->has(better) && p.has(better))) kept = &p;
    }
    return kept;
  }
  Prop* phone() {
    static const char* const skip[] = {"CELL", "FAX", "PAGER", nullptr};
    return preferring("TEL", "WORK", skip);
  }
  Prop* second() {
    // The kinds are the outer loop, so a CELL anywhere in the card comes before a FAX listed above
    // it.
    for (const char* kind : {"CELL", "FAX"})
      for (Prop& p : props)
        if (p.name == "TEL" && !p.removed && p.has(kind)) return &p;
    return nullptr;
  }
  void add(const std::string& line) {
    Prop p;
    props::parseHead(p, line);
    // Makes write build the line from its parts instead of from the raw lines of a fetched card.
    p.changed = true;
    added.push_back(p);
  }
  // Sets, removes (empty value) or adds the property.
  void put(Prop* p, const std::string& value, const std::string& newLine) {
    // An empty value with no property does nothing, so clearing a field never adds an empty line.
    if (p && value.empty())
      p->removed = true;
    else if (p)
      p->setValue(value);
    else if (!value.empty())
      add(newLine + value);
  }
  std::string write() const {
    std::string out;
    auto emit = [&out](const Prop& p) {
      if (p.removed) return;
      // Only a changed property is built and folded anew; the others go out with their raw lines,
      // which keeps the server's own folding and spelling.
      if (p.changed) {
        out += vcard::fold(p.line());
        return;
      }
      for (const std::string& l : p.raw) out += l + "\r\n";
    };
    for (const Prop& p : props) {
      // Additions must come before END to belong to the card.
      if (p.name == "END")
        for (const Prop& a : added) emit(a);
      emit(p);
    }
    return out;
  }
};

void dropPref(Prop& p) {
  std::vector<std::string> kept;
  for (const std::string& param : p.params) {
    const std::size_t eq = param.find('=');
    const std::string key = upper(param.substr(0, eq));
    // Covers both "PREF=1" and a bare "PREF": without an equals sign the key is the whole
    // parameter.
    if (key == "PREF") continue;
    if (key != "TYPE" || eq == std::string::npos) {
      kept.push_back(param);
      continue;
    }
    std::string v = param.substr(eq + 1), out;
    std::size_t from = 0;
    // Runs until `from` has passed the end, so the last word is handled too. "TYPE=WORK,PREF"
    // becomes "TYPE=WORK", and a lone "TYPE=PREF" disappears altogether.
    while (from <= v.size()) {
      const std::size_t comma = std::min(v.find(',', from), v.size());
      const std::string t = v.substr(from, comma - from);
      if (upper(t) != "PREF" && upper(t) != "\"PREF\"") out += (out.empty() ? "" : ",") + t;
      from = comma + 1;
    }
    if (!out.empty()) kept.push_back(param.substr(0, eq + 1) + out);
  }
  p.params = kept;
  p.changed = true;
}

void setPref(Card& c, Prop& p) {
  // An old mark goes first, so the property never carries two.
  dropPref(p);
  p.params.push_back(c.version4 ? "PREF=1" : "TYPE=PREF");
}

void writeCalls(Card& c, const RecordRubrica& now) {
  Prop* phone = c.phone();
  Prop* second = c.second();
  // The reader dials the second number only when it alone is preferred.
  const bool dialsSecond = second && second->has("PREF") && !(phone && phone->has("PREF"));
  // When the card already says what the record says, its marks stay as they are. Otherwise both
  // numbers lose theirs before one gets it, or the reader could still find the telephone
  // preferred.
  if (dialsSecond == !now.dialsTelephone()) return;
  if (phone) dropPref(*phone);
  if (second) dropPref(*second);
  Prop* dialled = now.dialsTelephone() ? phone : second;
  if (dialled) setPref(c, *dialled);
}

void writeCategory(Card& c, const RecordRubrica& now) {
  Prop* target = nullptr;
  for (Prop& p : c.props) {
    if (p.name != "CATEGORIES" || p.removed) continue;
    std::string kept;
    for (const std::string& cat : components(p.value)) {
      std::size_t from = 0;
      while (from <= cat.size()) {
        std::size_t comma = from;
        while (comma < cat.size() && !(cat[comma] == ',' && (comma == 0 || cat[comma - 1] != '\\'))) ++comma;
        const std::string one = cat.substr(from, comma - from);
        const std::string low = upper(one);
        // Names that mean customer or supplier are dropped and the new one is appended below, so
        // the two roles never stand together. For a record turned supplier "Amici,Cliente" becomes
        // "Amici" and then "Amici,Fornitore".
        if (!one.empty() && !contact::namesCustomer(one) && !contact::namesSupplier(one))
          kept += (kept.empty() ? "" : ",") + one;
        from = comma + 1;
      }
    }
    p.setValue(kept);
    // A line that held nothing but role names is marked removed; if it is the first one it is
    // revived below with the new role.
    if (kept.empty()) p.removed = true;
    if (!target) target = &p;
  }
  const std::string mine = now.isSupplier() ? "Fornitore" : "Cliente";
  if (target && !target->value.empty()) {
    target->value += "," + mine;
    target->removed = false;
  } else if (target) {
    target->setValue(mine);
    target->removed = false;
  } else {
    c.add("CATEGORIES:" + mine);
  }
}

// Which fields to write: those edited here whose text the card does not
// already give (read as the record would store it).
struct Edits {
  // References to the caller's records, which must outlive this object.
  const RecordRubrica &now, &before;
  // What the card itself gives, read before any change. When it is empty, every field edited here
  // is written.
  std::optional<RecordRubrica> server;
  bool operator()(Field f) const {
    // If the same number was entered here and on the server, the card's property is left
    // untouched, in the form it already has.
    return differs(now, before, f) && !(server && server->textView(f) == now.textView(f));
  }
};

// Only the components whose field changed; the others keep the card's text.
void writeAddress(Card& c, const RecordRubrica& now, const Edits& edited) {
  using R = RecordRubrica;
  static const char* const none[] = {nullptr};
  // Each pair is a place in the address value, counted from 0, and the field that fills it; the
  // new line built below follows the same order.
  static const std::pair<std::size_t, Field> kParts[] = {{2, R::Indirizzo}, {3, R::Citta}, {4, R::Prov}, {5, R::Cap}};
  Prop* adr = c.preferring("ADR", "WORK", none);
  if (!adr) {
    // A new address takes all four fields, edited or not, since there is no text of the card to
    // keep.
    const std::string street = text(now, R::Indirizzo), city = text(now, R::Citta), region = text(now, R::Prov),
                      code = text(now, R::Cap);
    if (!(street.empty() && city.empty() && region.empty() && code.empty()))
      c.add("ADR;TYPE=WORK:;;" + street + ";" + city + ";" + region + ";" + code + ";");
    return;
  }
  // Decoded by the property's own parameters before it is split, so that separators are looked for
  // in the real text.
  std::vector<std::string> parts = components(cardvalue::decoded(adr->params, adr->value));
  // Makes the indices up to 5 valid for a short value, while components beyond the seventh are
  // kept.
  parts.resize(std::max<std::size_t>(parts.size(), 7));
  bool any = false;
  for (const auto& [index, field] : kParts)
    if (edited(field)) parts[index] = text(now, field), any = true;
  // Without an edited component the property is not marked as changed, and its raw lines go out as
  // they came.
  if (!any) return;
  std::string v;
  bool anything = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    v += (i ? ";" : "") + parts[i];
    anything = anything || !parts[i].empty();
  }
  // An address with every component empty is removed instead of being written as bare semicolons.
  if (anything)
    adr->setValue(v);
  else
    adr->removed = true;
}

bool isUri(const Prop& p) {
  for (const std::string& param : p.params)
    if (upper(param) == "VALUE=URI") return true;
  return false;
}

// The type follows the number's meaning: CELL for a mobile, FAX for any other.
void retype(Prop& p, bool mobile) {
  const std::string from = mobile ? "FAX" : "CELL", to = mobile ? "CELL" : "FAX";
  for (std::string& param : p.params) {
    const std::size_t eq = param.find('=');
    // A parameter without an equals sign, such as a bare "CELL", is taken as a type from its first
    // character on.
    const std::size_t start = eq == std::string::npos ? 0 : eq + 1;
    if (eq != std::string::npos && upper(param.substr(0, eq)) != "TYPE") continue;
    std::string v = param.substr(start), out;
    std::size_t from0 = 0;
    while (from0 <= v.size()) {
      const std::size_t comma = std::min(v.find(',', from0), v.size());
      std::string t = v.substr(from0, comma - from0);
      std::string bare = t;
      // A quoted list such as "cell,voice" is split at its commas, which leaves a quote on the
      // first and last word; the comparison has to ignore it.
      bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
      if (upper(bare) == from) {
        const bool lower = !bare.empty() && bare[0] >= 'a' && bare[0] <= 'z';
        std::string word = to;
        if (lower)
          for (char& ch : word) ch = static_cast<char>(ch - 'A' + 'a');
        // Replaces only the word inside `t`, so quotes around it survive, and lower case stays
        // lower: "cell" becomes "fax".
        t.replace(t.find(bare), bare.size(), word);
      }
      out += (out.empty() ? "" : ",") + t;
      from0 = comma + 1;
    }
    param = param.substr(0, start) + out;
  }
  p.changed = true;
}

// A number into its property, in the card's own form: a tel: URI where the
// property takes one.
void putNumber(Card& c, Prop* p, const std::string& number, const std::string& newLine) {
  if (p && !number.empty() && isUri(*p)) {
    p->setValue(cardvalue::telUri(number));
  } else if (!p && !number.empty() && c.version4) {
    // `newLine` must begin with "TEL;" and end with a colon: both are cut off here, 4 characters
    // in front and 1 behind.
    std::string head = newLine.substr(4, newLine.size() - 5);  // "TYPE=WORK,VOICE": 4.0 writes the values in lower case
    for (std::size_t i = head.find('=') + 1; i < head.size(); ++i)
      if (head[i] >= 'A' && head[i] <= 'Z') head[i] = static_cast<char>(head[i] - 'A' + 'a');
    c.add("TEL;" + head + ";VALUE=uri:" + cardvalue::telUri(number));
  } else {
    // Takes what is left: an empty number, which removes the property, a property holding plain
    // text, and a new line for an older card.
    c.put(p, number, newLine);
  }
}

void writeNumbers(Card& c, const RecordRubrica& now, const RecordRubrica& before, const Edits& edited) {
  using R = RecordRubrica;
  if (edited(R::Telefono)) putNumber(c, c.phone(), text(now, R::Telefono), "TEL;TYPE=WORK,VOICE:");
  if (edited(R::Fax)) {
    const std::string number = text(now, R::Fax);
    // Judged on the new number; it picks the type of a new line and decides whether an existing
    // one must change.
    const bool mobile = contact::isMobileNumber(number);
    Prop* second = c.second();
    // The type changes only when the edit crosses between mobile and other numbers. One landline
    // number replaced by another leaves the card's type alone, and a cleared number has none to
    // give.
    if (second && !number.empty() && mobile != contact::isMobileNumber(std::string(before.textView(R::Fax))) &&
        second->has(mobile ? "FAX" : "CELL"))
      retype(*second, mobile);
    putNumber(c, second, number, mobile ? "TEL;TYPE=CELL:" : "TEL;TYPE=FAX:");
  }
}

// Every card the sync changes says when.
void stamp(Card& c) {
  const std::string rev = cardvalue::revisionNow();
  // The old parameters described the old value, so they go with it.
  if (Prop* p = c.first("REV"))
    p->setValue(rev), p->params.clear();
  else
    c.add("REV:" + rev);
}

}  // namespace

std::string merge(const std::string& card, const RecordRubrica& now, const RecordRubrica& before) {
  Card c;
  c.props = props::parse(card);
  // Decides how new numbers and the preferred mark are written; a card without VERSION is treated
  // as older than 4.0.
  if (Prop* version = c.first("VERSION")) c.version4 = version->value.rfind("4", 0) == 0;
  using R = RecordRubrica;
  // Must come before the first change: it reads the card as fetched, to tell which edits it
  // already holds.
  const Edits edited{now, before, toRecord(card)};
  if (edited(R::Nominativo)) {
    const std::string name = text(now, R::Nominativo);
    // FN is required: it stays, empty if need be.
    if (Prop* fn = c.first("FN"))
      fn->setValue(name);
    else
      c.add("FN:" + name);
    // The record has a single name, so it goes whole into the first component and the other four
    // are emptied. A card without N does not get one.
    if (Prop* n = c.first("N")) n->setValue(name + ";;;;");
  }
  if (edited(R::Indirizzo) || edited(R::Cap) || edited(R::Citta) || edited(R::Prov)) writeAddress(c, now, edited);
  // Before writeCalls, which looks the numbers up again and must find them with their new types,
  // without those just removed.
  writeNumbers(c, now, before, edited);
  // Compared with the old record only, not with the card: a number the card already has can still
  // need its preferred mark moved.
  const bool phoneChanged = differs(now, before, R::Telefono), secondChanged = differs(now, before, R::Fax);
  if (phoneChanged || secondChanged || now.dialsTelephone() != before.dialsTelephone()) writeCalls(c, now);
  // Tied to a change made here, so a role changed only on the server is not overwritten.
  if (now.isSupplier() != before.isSupplier()) writeCategory(c, now);
  if (edited(R::EMail)) c.put(c.first("EMAIL"), text(now, R::EMail), "EMAIL;TYPE=INTERNET:");
  if (edited(R::Web)) c.put(c.first("URL"), text(now, R::Web), "URL:");
  stamp(c);
  return c.write();
}

}  // namespace cardtext
