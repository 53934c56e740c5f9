#include "model/Listing.h"

#include <algorithm>
#include <cctype>

#include "model/Ansi.h"
#include "model/Archive.h"

namespace listing {

namespace {

enum class Fine { Virgola, FineRiga, FineFile };

// Walks the bytes one field at a time.
class Lettore {
 public:
  explicit Lettore(const std::string& b) : b_(b) {}

  bool finito() const { return pos_ >= b_.size(); }

  // Blank lines between entries, and the blanks around them.
  void saltaRigheVuote() {
    while (pos_ < b_.size() && (b_[pos_] == ' ' || b_[pos_] == '\r' || b_[pos_] == '\n')) ++pos_;
  }

  // One field; false when a quoted field has no closing quote.
  bool campo(std::string& valore, Fine& fine) {
    while (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;
    if (pos_ < b_.size() && b_[pos_] == '"') {
      const auto chiusa = b_.find('"', pos_ + 1);
      if (chiusa == std::string::npos) return false;
      valore.assign(b_, pos_ + 1, chiusa - pos_ - 1);
      pos_ = chiusa + 1;
      // Whatever lies between the closing quote and the separator is dropped.
      separatore(fine);
      return true;
    }
    const std::size_t inizio = pos_;
    separatore(fine);
    valore.assign(b_, inizio, fineValore_ - inizio);
    return true;
  }

 private:
  // Moves past the next comma or line end; notes where the value stopped.
  void separatore(Fine& fine) {
    std::size_t p = pos_;
    while (p < b_.size() && b_[p] != ',' && b_[p] != '\r' && b_[p] != '\n') ++p;
    if (p == b_.size()) {
      fineValore_ = pos_ = b_.size();
      fine = Fine::FineFile;
      return;
    }
    fineValore_ = p;
    if (b_[p] == ',') {
      pos_ = p + 1;
      fine = Fine::Virgola;
    } else {
      pos_ = p + 1;
      if (b_[p] == '\r' && pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
      fine = Fine::FineRiga;
    }
  }

  const std::string& b_;
  std::size_t pos_ = 0;
  std::size_t fineValore_ = 0;
};

std::string senzaTrattini(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s)
    if (c != '-') out += c;
  return out;
}

}  // namespace

RecordElenco makeEntry(const std::string& nome, const std::string& indirizzo, const std::string& citta,
                       const std::string& telefono) {
  return RecordElenco{
      fitWidth(nome, RecordElenco::LarghezzaNome), fitWidth(indirizzo, RecordElenco::LarghezzaIndirizzo),
      fitWidth(citta, RecordElenco::LarghezzaCitta), fitWidth(telefono, RecordElenco::LarghezzaTelefono)};
}

std::optional<Error> parse(const std::string& bytes, ListingTable& righe) {
  righe.clear();
  // Files written by DOS programs may close with Ctrl-Z marks: not text.
  std::size_t fine = bytes.size();
  while (fine > 0 && bytes[fine - 1] == '\x1A') --fine;
  const std::string testo = bytes.substr(0, fine);
  Lettore in(testo);
  // After a line end (or at the start) blank lines are skipped; after a
  // comma the next field starts where it is, so ",\r\n" ends an empty field.
  // A blank line is never a field.
  Fine prima = Fine::FineRiga;
  std::string v[4];
  for (;;) {
    if (prima == Fine::FineRiga) {
      in.saltaRigheVuote();
      if (in.finito()) return std::nullopt;
    }
    if (static_cast<std::int32_t>(righe.size()) >= MaxEntries) return makeError(errs::Overflow);
    for (int k = 0; k < 4; ++k) {
      if (k > 0) {
        if (prima == Fine::FineRiga) in.saltaRigheVuote();
        // Only a comma promises a field where the listing ends.
        if (prima == Fine::FineFile || (prima == Fine::FineRiga && in.finito())) return makeError(errs::InputPastEnd);
      }
      if (!in.campo(v[k], prima)) return makeError(errs::InputPastEnd);
    }
    righe.push_back(makeEntry(v[0], v[1], v[2], v[3]));
    if (prima == Fine::FineFile) return std::nullopt;
  }
}

std::optional<Error> read(FileSystem& fs, const std::string& percorso, ListingTable& righe) {
  righe.clear();
  std::string dati;
  if (auto e = fs.readAll(percorso, dati)) return e;
  return parse(dati, righe);
}

std::int32_t countToConvert(std::size_t letti, bool tutti) {
  const auto n = static_cast<std::int32_t>(letti);
  return tutti ? n : std::min<std::int32_t>(n, 100);
}

void convertEntry(const RecordElenco& e, const std::string& cap, RecordRubrica& r) {
  // Upper case goes byte by byte, so cutting to the field first gives the same bytes.
  const auto maiuscolo = [](const std::string& s, Field f) { return ansi::upperAll(s.substr(0, f.width)); };
  const Field nominativo = RecordRubrica::Nominativo;
  const Field indirizzo = RecordRubrica::Indirizzo;
  if (e.Indirizzo.find_first_not_of(' ') != std::string::npos)
    r.set(indirizzo, maiuscolo(e.Indirizzo, indirizzo));
  else
    r.set(indirizzo, "N.D.");

  if (e.Nome.find_first_not_of(' ') == std::string::npos) {
    r.set(nominativo, maiuscolo(trimBlanks(e.Indirizzo) + "*", nominativo));
  } else {
    const auto v = e.Nome.find("v.");  // 0-based: the position counted from 1 less one
    if (v == std::string::npos) {
      r.set(nominativo, maiuscolo(e.Nome, nominativo));
    } else if (v == 0) {
      r.set(nominativo, "NON INDICATO !!!");
    } else {
      // The character just before "v." (normally a blank) is dropped.
      r.set(nominativo, maiuscolo(trimBlanks(e.Nome.substr(0, v - 1)), nominativo));
      r.set(indirizzo, maiuscolo("VIA " + trimBlanks(e.Nome.substr(v + 2)), indirizzo));
    }
  }

  r.set(RecordRubrica::Cap, cap);
  r.set(RecordRubrica::Citta, ansi::upperAll(trimBlanks(e.Citta)));
  r.set(RecordRubrica::Prov, "LE");
  r.set(RecordRubrica::Chiamata, "T");
  r.set(RecordRubrica::Tipo, "C");
  r.set(RecordRubrica::Telefono, trimBlanks(senzaTrattini(e.Telefono)));
}

namespace {

// On Windows these names open a device whatever their extension: an archive
// written to "COM1.DAT" would go to the modem, one to "NUL.DAT" nowhere.
bool isDeviceName(const std::string& nome) {
  std::string base = nome.substr(0, nome.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  // The superscript digits (1252 bytes B9, B2, B3) count as digits here too.
  const auto cifra = static_cast<unsigned char>(base.size() == 4 ? base[3] : 0);
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         ((cifra >= '0' && cifra <= '9') || cifra == 0xB9 || cifra == 0xB2 || cifra == 0xB3);
}

}  // namespace

bool isPlainFileName(const std::string& nome) {
  // No folder, no drive or stream (':'), no way up, no device.
  return nome.find_first_of("/\\:") == std::string::npos && nome.find("..") == std::string::npos && nome != "." &&
         !isDeviceName(nome);
}

std::optional<Error> save(FileSystem& fs, const std::string& percorso, const RecordTable& tabella) {
  return fs.replace(percorso, archive::serialize(tabella));
}

}  // namespace listing
