/*
 * Turns a province name into its two-letter code by exact lookup on a simplified spelling. codeOf
 * takes a text of two plain letters as the code at once, without asking the table. Other text goes
 * through matchingForm, which uses plainLetter for accented letters, and the result is compared
 * with the rows of kNames one after another. Nothing is matched by similarity, so a short form or
 * foreign name is found only if it has a row of its own.
 */
#include "model/Provinces.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "model/Utf8.h"

namespace provinces {
namespace {

// A row typed with a capital, an accent or an apostrophe would never be found, since no such
// character comes out of matchingForm. Several rows may share a code.
struct Name {
  const char* code;
  const char* name;  // in the matching form: lower case, no accents, single blanks
};

// Every province and metropolitan city with its official name, then the
// other names it goes by (bilingual names, short forms, the usual English
// names of the largest cities).
constexpr Name kNames[] = {
    {"AG", "agrigento"},
    {"AL", "alessandria"},
    {"AN", "ancona"},
    {"AO", "aosta"},
    {"AO", "valle d aosta"},
    {"AO", "vallee d aoste"},
    {"AR", "arezzo"},
    {"AP", "ascoli piceno"},
    {"AP", "ascoli"},
    {"AT", "asti"},
    {"AV", "avellino"},
    {"BA", "bari"},
    {"BT", "barletta andria trani"},
    {"BT", "barletta"},
    {"BT", "andria"},
    {"BT", "trani"},
    {"BL", "belluno"},
    {"BN", "benevento"},
    {"BG", "bergamo"},
    {"BI", "biella"},
    {"BO", "bologna"},
    {"BZ", "bolzano"},
    {"BZ", "bozen"},
    {"BZ", "bolzano bozen"},
    {"BZ", "alto adige"},
    {"BZ", "sudtirol"},
    {"BS", "brescia"},
    {"BR", "brindisi"},
    {"CA", "cagliari"},
    {"CL", "caltanissetta"},
    {"CB", "campobasso"},
    {"CE", "caserta"},
    {"CT", "catania"},
    {"CZ", "catanzaro"},
    {"CH", "chieti"},
    {"CO", "como"},
    {"CS", "cosenza"},
    {"CR", "cremona"},
    {"KR", "crotone"},
    {"CN", "cuneo"},
    {"EN", "enna"},
    {"FM", "fermo"},
    {"FE", "ferrara"},
    {"FI", "firenze"},
    {"FI", "florence"},
    {"FG", "foggia"},
    {"FC", "forli cesena"},
    {"FC", "forli"},
    {"FC", "cesena"},
    {"FR", "frosinone"},
    {"GE", "genova"},
    {"GE", "genoa"},
    {"GO", "gorizia"},
    {"GR", "grosseto"},
    {"IM", "imperia"},
    {"IS", "isernia"},
    {"SP", "la spezia"},
    {"SP", "spezia"},
    {"AQ", "l aquila"},
    {"AQ", "aquila"},
    {"LT", "latina"},
    {"LE", "lecce"},
    {"LC", "lecco"},
    {"LI", "livorno"},
    {"LO", "lodi"},
    {"LU", "lucca"},
    {"MC", "macerata"},
    {"MN", "mantova"},
    {"MN", "mantua"},
    {"MS", "massa carrara"},
    {"MS", "massa"},
    {"MS", "carrara"},
    {"MT", "matera"},
    {"ME", "messina"},
    {"MI", "milano"},
    {"MI", "milan"},
    {"MO", "modena"},
    {"MB", "monza e della brianza"},
    {"MB", "monza e brianza"},
    {"MB", "monza brianza"},
    {"MB", "monza"},
    {"NA", "napoli"},
    {"NA", "naples"},
    {"NO", "novara"},
    {"NU", "nuoro"},
    {"OR", "oristano"},
    {"PD", "padova"},
    {"PD", "padua"},
    {"PA", "palermo"},
    {"PR", "parma"},
    {"PV", "pavia"},
    {"PG", "perugia"},
    {"PU", "pesaro e urbino"},
    {"PU", "pesaro urbino"},
    {"PU", "pesaro"},
    {"PU", "urbino"},
    {"PE", "pescara"},
    {"PC", "piacenza"},
    {"PI", "pisa"},
    {"PT", "pistoia"},
    {"PN", "pordenone"},
    {"PZ", "potenza"},
    {"PO", "prato"},
    {"RG", "ragusa"},
    {"RA", "ravenna"},
    {"RC", "reggio di calabria"},
    {"RC", "reggio calabria"},
    {"RE", "reggio nell emilia"},
    {"RE", "reggio emilia"},
    {"RI", "rieti"},
    {"RN", "rimini"},
    {"RM", "roma"},
    {"RM", "rome"},
    {"RO", "rovigo"},
    {"SA", "salerno"},
    {"SS", "sassari"},
    {"SV", "savona"},
    {"SI", "siena"},
    {"SR", "siracusa"},
    {"SR", "syracuse"},
    {"SO", "sondrio"},
    {"SU", "sud sardegna"},
    {"TA", "taranto"},
    {"TE", "teramo"},
    {"TR", "terni"},
    {"TO", "torino"},
    {"TO", "turin"},
    {"TP", "trapani"},
    {"TN", "trento"},
    {"TN", "trient"},
    {"TV", "treviso"},
    {"TS", "trieste"},
    {"UD", "udine"},
    {"VA", "varese"},
    {"VE", "venezia"},
    {"VE", "venice"},
    {"VB", "verbano cusio ossola"},
    {"VB", "verbania"},
    {"VC", "vercelli"},
    {"VR", "verona"},
    {"VV", "vibo valentia"},
    {"VV", "vibo"},
    {"VI", "vicenza"},
    {"VT", "viterbo"},
};

// The letters of the accented Latin-1 range, without their accents.
char plainLetter(char32_t c) {
  // One character for each code from 0xE0 to 0xFF, 32 in all, so no position may shift. The slash
  // holds the place of the division sign, which is no letter.
  static constexpr char kLatin1[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // from U+00E0
  // Capitals lie 0x20 below their small letters: 0xC8 becomes 0xE8 and gives 'e'. The
  // multiplication sign, 0xD7, lands on the slash.
  if (c >= 0xC0 && c <= 0xDE) c += 0x20;
  if (c >= 0xE0 && c <= 0xFF) return kLatin1[c - 0xE0];
  return '\0';
}

// Lower case, accents gone, every run of other characters one blank; the
// words "provincia di", "citta metropolitana di" and the like left out.
std::string matchingForm(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // The call moves i past the character read, which is why the loop header has no step.
    const char32_t c = utf8::next(text, i);
    char letter = '\0';
    if (c >= 'A' && c <= 'Z')
      letter = static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      letter = static_cast<char>(c);
    else
      letter = plainLetter(c);
    // A blank is added only after a letter or digit, so none leads and runs collapse: "Forlì -
    // Cesena" becomes "forli cesena".
    if (letter != '\0' && letter != '/')
      out += letter;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The order matters: "prov di " stands before "prov ", or "prov di lecce" would leave "di
  // lecce". Each lead ends in a blank and the text no longer does, so something remains after the
  // cut.
  for (const char* lead : {"citta metropolitana di ", "provincia autonoma di ", "provincia di ", "provincia del ",
                           "provincia della ", "prov di ", "prov "})
    if (out.rfind(lead, 0) == 0) return out.substr(std::char_traits<char>::length(lead));
  return out;
}

}  // namespace

std::string codeOf(std::string_view utf8Text) {
  // Two plain letters, as most files give it: the code itself.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Clearing bit 0x20 makes an ASCII letter a capital: 'r', 0x72, becomes 'R', 0x52. The code is
  // not looked up, so any two letters pass.
  if (utf8Text.size() == 2 && letter(utf8Text[0]) && letter(utf8Text[1]))
    return {static_cast<char>(utf8Text[0] & ~0x20), static_cast<char>(utf8Text[1] & ~0x20)};
  const std::string form = matchingForm(utf8Text);
  // Catches a code wrapped in other characters, such as "(RM)" or "prov. LE". Digits fail isalpha,
  // so "12" goes on to the table and comes back empty.
  if (form.size() == 2 && std::isalpha(static_cast<unsigned char>(form[0])) != 0 &&
      std::isalpha(static_cast<unsigned char>(form[1])) != 0)
    return {static_cast<char>(form[0] - 'a' + 'A'), static_cast<char>(form[1] - 'a' + 'A')};
  // "Provincia di Roma" arrives here as "roma" and gives RM; an empty form equals no row and gives
  // an empty string.
  const auto hit = std::find_if(std::begin(kNames), std::end(kNames), [&](const Name& n) { return form == n.name; });
  return hit == std::end(kNames) ? std::string() : std::string(hit->code);
}

}  // namespace provinces
