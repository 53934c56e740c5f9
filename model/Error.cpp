/*
 * Gives error numbers their Italian texts and puts an error into the form a report shows; the
 * texts live in makeError, and notPlainFile extends one of them.
 */
#include "model/Error.h"

Error makeError(int number) {
  // Stays in place for a number without a case below, such as 1001, so the description is never
  // empty.
  const char* testo = "Errore definito dall'applicazione o dall'oggetto";
  switch (number) {
    case 5:
      testo = "Chiamata di routine o argomento non validi";
      break;
    case 6:
      testo = "Overflow";
      break;
    case 9:
      testo = "Indice non compreso nell'intervallo";
      break;
    case 52:
      testo = "Nome o numero di file non valido";
      break;
    case 53:
      testo = "Impossibile trovare il file";
      break;
    case 57:
      testo = "Errore di I/O della periferica";
      break;
    case 58:
      testo = "File già esistente";
      break;
    case 61:
      testo = "Disco pieno";
      break;
    case 62:
      testo = "Input oltre la fine del file";
      break;
    case 68:
      testo = "Periferica non disponibile";
      break;
    case 70:
      testo = "Autorizzazione negata";
      break;
    case 75:
      testo = "Errore di accesso al percorso o al file";
      break;
    case 76:
      testo = "Impossibile trovare il percorso";
      break;
    default:
      break;
  }
  return Error{number, testo};
}

// makeError(53) comes out as "Errore N.ro 53 Impossibile trovare il file".
std::string errorText(const Error& e) { return "Errore N.ro " + std::to_string(e.number) + " " + e.description; }

Error notPlainFile() {
  // The number stays 75, so a caller testing it sees a path or file access error; only the
  // description grows, to name the cause.
  return Error{errs::PathFileAccess, makeError(errs::PathFileAccess).description +
                                         ": non è un file normale ma una pipe o una periferica"};
}
