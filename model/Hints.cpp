/*
 * Finds Italian hint and tooltip texts in one constant map keyed by a control's Tag as text.
 * hintFor and tooltipFor each search it once and return a new string, empty when the Tag is
 * absent; phoneAppCallHint returns a fixed text and never consults the map.
 */
#include "model/Hints.h"

#include <map>

namespace hints {
namespace {

// Both members point at string literals, which last as long as the program, so nothing here is
// owned or freed.
struct Entry {
  const char* hint;
  const char* tooltip;
};

const std::map<std::string, Entry>& table() {
  // Built on the first call and shared by later ones. Keys match exactly as text: "07" does not
  // find "7".
  static const std::map<std::string, Entry> t = {
      {"0", {"Esce dalla funzione", "Esci"}},
      {"1", {"Aggiunge un record all'archivio", "Aggiungi"}},
      {"2", {"Salva Record e/o Modifiche", "Salva modifiche"}},
      {"3", {"Cerca nell'archivio il record specificato", "Cerca"}},
      {"4", {"Cancella il Record corrente", "Cancella"}},
      {"5", {"Avvia sessione di Modifica sul record corrente", "Modifica"}},
      {"6", {"Annulla l'operazione corrente", "Annulla"}},
      {"7", {"Elenco nominativi in ", "Elenco"}},
      {"8", {"Copia negli appunti di Windows", "Clipboard"}},
      {"9", {"Invia un messaggio di Posta Elettronica", "E-mail"}},
      {"10", {"Visita il sito Web del Cliente/Fornitore", "Internet"}},
      {"11", {"Effettua chiamata telefonica (se è presente il Modem...)", "Chiama"}},
      {"12", {"Cognome e nome per Max. 25 caratteri", ""}},
      {"13", {"Indirizzo e numero civico per Max. 25 caratteri", ""}},
      {"14", {"Specifica dove effettuare la chiamata.", ""}},
      {"15", {"Indica se il nominativo è Cliente o Fornitore", ""}},
      {"16", {"E-Mail nel formato: mario.rossi@esempio.it, rispettando MAIUSCOLE/minuscole", ""}},
      {"17", {"URL nel formato: www.esempio.it, rispettando MAIUSCOLE/minuscole", ""}},
      {"18", {"Finestra dei suggerimenti...", ""}},
      {"21", {"Sigla della Provincia", ""}},
      {"22", {"C.A.P. della città (solo numeri)", ""}},
      {"23", {"Inserire la città... (Max 15 caratt.)", ""}},
      {"50", {"Inserire Telefono e Fax completi di Prefisso", ""}},
      {"91", {"Incolla dagli appunti di Windows", "Clipboard"}},
  };
  return t;
}

}  // namespace

std::string hintFor(const std::string& tag, const std::string& nomeRubrica) {
  const auto it = table().find(tag);
  if (it == table().end()) return std::string();
  std::string h = it->second.hint;
  // The table's text ends in a blank, so "Clienti" gives "Elenco nominativi in Clienti"; h is a
  // copy, so the entry stays unchanged.
  if (tag == "7") h += nomeRubrica;
  return h;
}

std::string phoneAppCallHint() { return "Chiama: con l'applicazione telefono"; }

std::string tooltipFor(const std::string& tag) {
  const auto it = table().find(tag);
  // Empty also for a Tag whose entry has no tooltip, such as "12", so callers cannot tell that
  // from an unknown Tag.
  return it == table().end() ? std::string() : std::string(it->second.tooltip);
}

}  // namespace hints
