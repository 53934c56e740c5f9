/*
 * Turns the header row of a contact list into one Column per cell: the field it fills, its rank
 * against other columns for the same field and, for numbered telephones, the column that tells
 * their kind. mapHeader brings a name to a common form with normal, looks it up in kKnown, and
 * only if that fails has numbered take it apart and numberedColumn judge the pieces. The result
 * keeps the order of the row, so an index into it is also an index into the cells of the rows that
 * follow.
 */
#include "model/CsvHeader.h"

#include <cstdlib>

namespace csv::header {
namespace {

// One accepted header name. The match is exact, so "nome" does not catch "nome completo", and a
// further spelling needs an entry of its own.
struct Known {
  // Compared with what normal returns: an entry with a capital, a doubled blank or a blank at
  // either end would never match.
  const char* header;  // lower case
  Target target;
  // Compared row by row among cells that hold text: "business phone" (1) beats "home phone" (5),
  // which still serves where the business cell is empty.
  int rank;
};

// This program's own header first, then the English and Italian exports of
// the usual mail programs and web contact services. Work before home.
constexpr Known kKnown[] = {
    {"nominativo", Name, 0},
    {"display name", Name, 1},
    {"nome visualizzato", Name, 1},
    {"name", Name, 2},
    {"full name", Name, 2},
    {"nome completo", Name, 2},
    {"nome e cognome", Name, 2},
    {"first name", First, 1},
    {"given name", First, 1},
    {"nome", First, 1},
    {"middle name", Middle, 1},
    {"additional name", Middle, 1},
    {"secondo nome", Middle, 1},
    {"last name", Last, 1},
    {"family name", Last, 1},
    {"surname", Last, 1},
    {"cognome", Last, 1},
    {"company", Company, 1},
    {"organization", Company, 1},
    {"organisation", Company, 1},
    {"organization 1 - name", Company, 1},
    {"organization name", Company, 1},
    {"organizzazione 1 - nome", Company, 1},
    {"società", Company, 1},
    {"azienda", Company, 1},
    {"organizzazione", Company, 1},
    {"ditta", Company, 1},
    {"ragione sociale", Company, 1},
    {"indirizzo", Street, 0},
    {"business street", Street, 1},
    {"work address", Street, 1},
    {"via (uff.)", Street, 1},
    {"indirizzo ufficio", Street, 1},
    {"indirizzo di lavoro", Street, 1},
    {"indirizzo (uff.)", Street, 1},
    {"business address", Street, 2},
    {"street", Street, 3},
    {"via", Street, 3},
    {"address", Street, 4},
    {"home street", Street, 5},
    {"home address", Street, 5},
    {"via (ab.)", Street, 5},
    {"indirizzo abitazione", Street, 5},
    {"indirizzo di casa", Street, 5},
    {"città", City, 0},
    {"citta", City, 0},
    {"business city", City, 1},
    {"work city", City, 1},
    {"città (uff.)", City, 1},
    {"città ufficio", City, 1},
    {"city", City, 3},
    {"località", City, 3},
    {"home city", City, 5},
    {"città (ab.)", City, 5},
    {"città abitazione", City, 5},
    {"città di residenza", City, 5},
    {"cap", Postal, 0},
    {"business postal code", Postal, 1},
    {"work zipcode", Postal, 1},
    {"work zip code", Postal, 1},
    {"work zip", Postal, 1},
    {"cap (uff.)", Postal, 1},
    {"cap ufficio", Postal, 1},
    {"postal code", Postal, 3},
    {"zip", Postal, 3},
    {"zip code", Postal, 3},
    {"zipcode", Postal, 3},
    {"codice postale", Postal, 3},
    {"home postal code", Postal, 5},
    {"home zipcode", Postal, 5},
    {"cap (ab.)", Postal, 5},
    {"cap abitazione", Postal, 5},
    {"cap di residenza", Postal, 5},
    {"provincia", Region, 0},
    {"prov.", Region, 0},
    {"business state", Region, 1},
    {"work state", Region, 1},
    {"provincia (uff.)", Region, 1},
    {"provincia ufficio", Region, 1},
    {"state", Region, 3},
    {"region", Region, 3},
    {"regione", Region, 3},
    {"home state", Region, 5},
    {"provincia (ab.)", Region, 5},
    {"provincia abitazione", Region, 5},
    {"provincia di residenza", Region, 5},
    {"telefono", Phone, 0},
    {"business phone", Phone, 1},
    {"work phone", Phone, 1},
    {"telefono (uff.)", Phone, 1},
    {"telefono ufficio", Phone, 1},
    {"telefono lavoro", Phone, 1},
    {"company main phone", Phone, 2},
    {"primary phone", Phone, 3},
    {"telefono principale", Phone, 3},
    {"phone", Phone, 3},
    {"business phone 2", Phone, 4},
    {"telefono (uff. 2)", Phone, 4},
    {"home phone", Phone, 5},
    {"telefono (ab.)", Phone, 5},
    {"telefono abitazione", Phone, 5},
    {"other phone", Phone, 6},
    {"altro telefono", Phone, 6},
    {"telefax/cellulare", Mobile, 0},
    {"mobile phone", Mobile, 1},
    {"mobile number", Mobile, 1},
    {"mobile", Mobile, 1},
    {"cellulare", Mobile, 1},
    {"numero cellulare", Mobile, 1},
    {"telefono cellulare", Mobile, 1},
    {"cell", Mobile, 1},
    {"business fax", Fax, 1},
    {"fax number", Fax, 1},
    {"fax (uff.)", Fax, 1},
    {"numero fax", Fax, 1},
    {"fax", Fax, 1},
    {"telefax", Fax, 1},
    {"home fax", Fax, 5},
    {"fax (ab.)", Fax, 5},
    {"e-mail", Email, 0},
    {"e-mail address", Email, 1},
    {"email address", Email, 1},
    {"primary email", Email, 1},
    {"email principale", Email, 1},
    {"indirizzo posta elettronica", Email, 1},
    {"indirizzo e-mail", Email, 1},
    {"email", Email, 1},
    {"e-mail 2 address", Email, 4},
    {"secondary email", Email, 4},
    {"email secondaria", Email, 4},
    {"web", Web, 0},
    {"web page", Web, 1},
    {"pagina web", Web, 1},
    {"web page 1", Web, 1},
    {"pagina web 1", Web, 1},
    {"sito web", Web, 1},
    {"website", Web, 1},
    {"business web page", Web, 1},
    {"web page 2", Web, 4},
    {"pagina web 2", Web, 4},
    {"personal web page", Web, 5},
    {"chiama", Dial, 0},
    {"tipo", Kind, 0},
    {"categories", Categories, 1},
    {"categorie", Categories, 1},
    {"categoria", Categories, 1},
    {"group membership", Categories, 1},
    {"gruppi", Categories, 1},
    {"gruppo", Categories, 1},
    {"labels", Categories, 1},
    {"etichette", Categories, 1},
};

}  // namespace

std::string normal(std::string_view h) {
  std::string out;
  for (std::size_t i = 0; i < h.size(); ++i) {
    char c = h[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // At the end of the text this is 0, so a lone 0xC3 as the last byte fails the range test and
    // is copied unchanged.
    const auto next = i + 1 < h.size() ? static_cast<unsigned char>(h[i + 1]) : 0U;
    // The range stops at 0x9E because C3 9F is "ß", already a small letter, which adding 0x20
    // would turn into "ÿ".
    if (c == '\xC3' && next >= 0x80 && next <= 0x9E) {
      out += c;
      // The increment uses up the second byte as well; without it the next round would append that
      // byte again.
      out += static_cast<char>(h[++i] + 0x20);  // À -> à in UTF-8
      continue;
    }
    if (c == ' ' || c == '\t') {
      // A blank is added only after some other character, which drops leading blanks and folds a
      // run of blanks and tabs into one; the single one that may remain at the end is removed
      // after the loop.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// "Phone 2 - Value" and its like: numbered columns whose kind is in another column.
bool numbered(const std::string& h, std::string& word, int& n, std::string& part) {
  // In "phone 2 - value" this finds 7 and the search for the blank before the number finds 5,
  // giving word "phone", n 2 and part "value".
  const std::size_t dash = h.find(" - ");
  if (dash == std::string::npos) return false;
  // Starting at dash - 1 passes over the blank that opens " - " itself, so "phone - value", which
  // has no number, is refused.
  const std::size_t space = h.rfind(' ', dash - 1);
  if (space == std::string::npos || space + 1 >= dash) return false;
  const std::string digits = h.substr(space + 1, dash - space - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // The outputs are set only once the whole form is confirmed; on false they keep what the caller
  // had in them.
  word = h.substr(0, space);
  n = std::atoi(digits.c_str());
  part = h.substr(dash + 3);
  return true;
}

Column numberedColumn(const std::string& word, int n, const std::string& part) {
  const bool value = part == "value" || part == "valore";
  const bool kind = part == "type" || part == "label" || part == "tipo" || part == "etichetta";
  // Starts above the ranks of kKnown (0 to 6), so a column named there wins over a numbered one,
  // and number 1 over number 2. toContact adds 10 to a plain telephone whose kind does not name
  // work: number 1 at home comes to 21, number 2 at work to 12, and the work number is taken.
  const int rank = 10 + n;
  if (word == "phone" || word == "telefono") return {value ? TypedPhone : kind ? TypeOfPhone : None, rank, -1};
  if ((word == "e-mail" || word == "email") && value) return {Email, rank, -1};
  if ((word == "website" || word == "sito web") && value) return {Web, rank, -1};
  // The kind of an address or e-mail fills nothing, but Unused keeps its column out of the ignored
  // names.
  if (kind) return {Unused, rank, -1};
  if (word == "address" || word == "indirizzo") {
    if (part == "street" || part == "via") return {Street, rank, -1};
    if (part == "city" || part == "città") return {City, rank, -1};
    if (part == "region" || part == "regione" || part == "provincia") return {Region, rank, -1};
    if (part == "postal code" || part == "codice postale" || part == "cap") return {Postal, rank, -1};
  }
  // Other parts, such as "address 1 - country", stay None and are reported as ignored.
  return {};
}

}  // namespace

std::vector<Column> mapHeader(const Row& row, std::vector<std::string>& ignored) {
  // Copied only up to count, since the fields beyond it do not belong to this row.
  const std::vector<std::string> header(row.fields.begin(),
                                        row.fields.begin() + static_cast<std::ptrdiff_t>(row.count));
  std::vector<Column> cols(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string h = normal(header[i]);
    std::string word, part;
    int n = 0;
    for (const Known& k : kKnown)
      if (h == k.header) cols[i] = {k.target, k.rank, -1};
    // The table goes first, so "organization 1 - name" keeps the target and rank it has there.
    if (cols[i].target == None && numbered(h, word, n, part)) cols[i] = numberedColumn(word, n, part);
    // The kind may stand before or after its number, so the whole header is searched. Word and
    // number must both agree: "phone 2 - type" serves "phone 2 - value" but not "phone 1 - value".
    // If none is found, typeColumn stays -1 and toContact treats the kind as empty.
    if (cols[i].target == TypedPhone) {
      // Its kind sits in the column of the same number.
      for (std::size_t j = 0; j < header.size(); ++j) {
        std::string w2, p2;
        int n2 = 0;
        if (numbered(normal(header[j]), w2, n2, p2) && w2 == word && n2 == n &&
            numberedColumn(w2, n2, p2).target == TypeOfPhone)
          cols[i].typeColumn = static_cast<int>(j);
      }
    }
    // Reports the name as the file spells it. This has to come before Unused becomes None below,
    // or those columns would be reported too.
    if (cols[i].target == None && !h.empty()) ignored.push_back(header[i]);
    if (cols[i].target == Unused) cols[i].target = None;
  }
  return cols;
}

}  // namespace csv::header
