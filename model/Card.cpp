#include "model/Card.h"

#include "model/Constants.h"

namespace card {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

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
  std::string out = trimmed(nome) + nl + trimmed(indirizzo) + nl;
  // The postal code keeps its blanks: it lines the city up as typed.
  out += cap + " " + trimmed(citta) + " " + trimmed(prov) + nl;
  if (!telefono.empty() || !fax.empty()) {
    out += nl;
    if (!telefono.empty()) out += "Telefono: " + trimmed(telefono) + " - ";
    if (!fax.empty()) out += "Cell/Fax: " + trimmed(fax);
    out += nl;
  }
  if (!email.empty()) out += nl + "E-Mail: " + trimmed(email);
  if (!web.empty()) out += nl + "Indirizzo Web: " + trimmed(web);
  out += nl;
  out += std::string(costanti::NomeProgramma) + " by " + asciiLower(costanti::AutoreSigla);
  return out;
}

}  // namespace card
