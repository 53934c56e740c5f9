/*
 * Builds the Italian sentences shown for sync conflicts and for the questions asked before
 * contacts are deleted. The functions only turn their arguments into text, so the caller works out
 * the counts and acts on the answer. A conflict may lack the record of either side, and the
 * functions that read one allow for that.
 */
#include "model/SyncTexts.h"

#include "model/Ansi.h"

namespace synctext {
namespace {

struct Labelled {
  const char* label;
  Field field;
};
// The order here is the order of the rows in differences, where the kind and the number to dial
// come after these.
const Labelled kTexts[] = {
    {"Cognome e nome", RecordRubrica::Nominativo},
    {"Indirizzo", RecordRubrica::Indirizzo},
    {"C.A.P.", RecordRubrica::Cap},
    {"Città", RecordRubrica::Citta},
    {"Prov.", RecordRubrica::Prov},
    {"Telefono", RecordRubrica::Telefono},
    {"Telefax/Cellulare", RecordRubrica::Fax},
    {"E-mail", RecordRubrica::EMail},
    {"Sito web", RecordRubrica::Web},
};

std::string shown(const RecordRubrica& r, Field f) { return ansi::decode(r.text(f)); }
std::string kindText(const RecordRubrica& r) { return r.isSupplier() ? "fornitore" : "cliente"; }
std::string dialText(const RecordRubrica& r) { return r.dialsTelephone() ? "telefono" : "telefax"; }

std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string kindOf(syncplan::ConflictKind kind) {
  switch (kind) {
    case syncplan::ConflictKind::BothChanged:
      return "modificato qui e sul server";
    case syncplan::ConflictKind::DeletedHere:
      return "eliminato qui, modificato sul server";
    // Takes in each remaining kind, so a kind added to the enum would silently get this text.
    default:
      return "modificato qui, eliminato sul server";
  }
}

std::string nameOf(const syncplan::Conflict& c) {
  const auto& r = c.local ? c.local : c.server;
  return r ? shown(*r, RecordRubrica::Nominativo) : c.href;
}

std::string lineOf(const syncplan::Conflict& c) { return nameOf(c) + ": " + kindOf(c.kind); }

std::vector<Difference> differences(const syncplan::Conflict& c) {
  // Stands for each field of a missing record, so fields that are empty on the other side are
  // listed too.
  const std::string gone = "(eliminato)";
  std::vector<Difference> out;
  auto add = [&](const char* label, auto text) {
    const std::string here = c.local ? text(*c.local) : gone;
    const std::string server = c.server ? text(*c.server) : gone;
    if (here != server) out.push_back({label, here, server});
  };
  for (const Labelled& l : kTexts) add(l.label, [&l](const RecordRubrica& r) { return shown(r, l.field); });
  add("Tipo", kindText);
  add("Chiamata", dialText);
  return out;
}

// Says "più della metà" without checking it: the caller must have compared the counts. A side with
// 0 deletions is left out, so 30, 50, 0, 80 speaks only of 30 contacts out of 50 here.
std::string deletesQuestion(std::size_t here, std::size_t records, std::size_t there, std::size_t serverCards) {
  std::string text = "Questa sincronizzazione eliminerebbe";
  if (here > 0)
    text += " in questo archivio " + std::to_string(here) + " contatti su " + std::to_string(records) +
            " (eliminati sul server)";
  if (here > 0 && there > 0) text += " e";
  if (there > 0)
    text += " sul server " + std::to_string(there) + " contatti su " + std::to_string(serverCards) +
            " (eliminati in questo archivio)";
  return text + ", più della metà.\r\nContinuare? Con “No” non cambia nulla, né qui né sul server.";
}

std::string restoreQuestion(const EmptySide& e, const std::string& where) {
  // The place named is the emptied side, while the number to send again comes from the side that
  // still has contacts.
  if (e.serverEmpty)
    return "L'indirizzo " + where + " non contiene più nessun contatto (alla sincronizzazione precedente ne aveva " +
           std::to_string(e.before) + ").\r\nInviare di nuovo " +
           (e.other == 1 ? std::string("il contatto") : "i " + std::to_string(e.other) + " contatti") +
           " di questo archivio?";
  return "L'archivio " + where + " non contiene più nessun contatto (alla sincronizzazione precedente ne aveva " +
         std::to_string(e.before) + ").\r\nRicevere di nuovo " +
         (e.other == 1 ? std::string("il contatto") : "i " + std::to_string(e.other) + " contatti") + " del server?";
}

std::string mirrorQuestion(const EmptySide& e) {
  // The deletion falls on the side that still has contacts, so an empty server means deleting in
  // the archive.
  if (e.serverEmpty)
    return "Eliminare " + count(e.other, "contatto", "contatti") +
           " anche in questo archivio, come sul server?\r\nCon “No” non cambia nulla, né qui né sul server.";
  return "Eliminare " + count(e.other, "contatto", "contatti") +
         " anche sul server, come in questo archivio?\r\nCon “No” non cambia nulla, né qui né sul server.";
}

}  // namespace synctext
