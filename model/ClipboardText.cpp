#include "model/ClipboardText.h"

#include "model/Constants.h"
#include "model/Record.h"

namespace clipboardtext {

namespace {

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string build(const std::array<std::string, 9>& f) {
  const std::string nl = "\r\n";
  // Whether a field is filled is judged on its text as typed: blanks count.
  const std::string &nome = f[0], &indirizzo = f[1], &cap = f[2], &citta = f[3], &prov = f[4], &telefono = f[5],
                    &fax = f[6], &email = f[7], &web = f[8];
  std::string out = trimBlanks(nome) + nl + trimBlanks(indirizzo) + nl;
  // The postal code keeps its blanks: it lines the city up as typed.
  out += cap + " " + trimBlanks(citta) + " " + trimBlanks(prov) + nl;
  if (!telefono.empty() || !fax.empty()) {
    out += nl;
    if (!telefono.empty()) out += "Telefono: " + trimBlanks(telefono) + " - ";
    if (!fax.empty()) out += "Cell/Fax: " + trimBlanks(fax);
    out += nl;
  }
  if (!email.empty()) out += nl + "E-Mail: " + trimBlanks(email);
  if (!web.empty()) out += nl + "Indirizzo Web: " + trimBlanks(web);
  out += nl;
  out += std::string(costanti::NomeProgramma) + " by " + asciiLower(costanti::AutoreSigla);
  return out;
}

}  // namespace clipboardtext
