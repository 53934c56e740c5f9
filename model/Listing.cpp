#include "model/Listing.h"

#include <algorithm>
#include <cctype>

#include "model/Ansi.h"

namespace listing {

namespace {

enum class Fine { Virgola, FineRiga, FineFile };

// The bytes that end an unquoted field.
struct Separatori {
  bool tabella[256] = {};
  constexpr Separatori() {
    tabella[static_cast<unsigned char>(',')] = true;
    tabella[static_cast<unsigned char>('\r')] = true;
    tabella[static_cast<unsigned char>('\n')] = true;
  }
  bool operator()(char c) const { return tabella[static_cast<unsigned char>(c)]; }
};
constexpr Separatori kSeparatore;

// Walks the bytes one field at a time; a value is a view into the bytes,
// never a copy, so a field of any length costs nothing until it is cut.
class Lettore {
 public:
  explicit Lettore(std::string_view b) : b_(b) {}

  bool finito() const { return pos_ >= b_.size(); }

  // Blank lines between entries, and the blanks around them.
  void saltaRigheVuote() {
    while (pos_ < b_.size() && (b_[pos_] == ' ' || b_[pos_] == '\r' || b_[pos_] == '\n')) ++pos_;
  }

  // One field; false when a quoted field has no closing quote.
  bool campo(std::string_view& valore, Fine& fine) {
    while (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;
    if (pos_ < b_.size() && b_[pos_] == '"') {
      const auto chiusa = b_.find('"', pos_ + 1);
      if (chiusa == std::string_view::npos) return false;
      valore = b_.substr(pos_ + 1, chiusa - pos_ - 1);
      pos_ = chiusa + 1;
      // Whatever lies between the closing quote and the separator is dropped.
      separatore(fine);
      return true;
    }
    const std::size_t inizio = pos_;
    separatore(fine);
    valore = b_.substr(inizio, fineValore_ - inizio);
    return true;
  }

 private:
  // Moves past the next comma or line end; notes where the value stopped.
  void separatore(Fine& fine) {
    std::size_t p = pos_;
    while (p < b_.size() && !kSeparatore(b_[p])) ++p;
    if (p == b_.size()) {
      fineValore_ = pos_ = b_.size();
      fine = Fine::FineFile;
      return;
    }
    fineValore_ = p;
    pos_ = p + 1;
    if (b_[p] == ',') {
      fine = Fine::Virgola;
    } else {
      if (b_[p] == '\r' && pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
      fine = Fine::FineRiga;
    }
  }

  std::string_view b_;
  std::size_t pos_ = 0;
  std::size_t fineValore_ = 0;
};

std::string_view senzaBlank(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The 1252 upper case of every byte, looked up rather than worked out
// for each of the many bytes of a large listing.
const std::array<char, 256>& maiuscole() {
  static const std::array<char, 256> t = [] {
    std::array<char, 256> a{};
    for (int b = 0; b < 256; ++b)
      a[static_cast<std::size_t>(b)] = static_cast<char>(ansi::upper(static_cast<std::uint8_t>(b)));
    return a;
  }();
  return t;
}

// Written left-aligned, cut to the field's width, blank-filled; upper-cased
// by the 1252 rules when asked.
void metti(RecordRubrica& r, Field f, std::string_view s, bool maiuscolo = false) {
  char* d = r.bytes.data() + f.offset;
  const std::size_t n = std::min(s.size(), f.width);
  if (maiuscolo) {
    const auto& m = maiuscole();
    for (std::size_t i = 0; i < n; ++i) d[i] = m[static_cast<unsigned char>(s[i])];
  } else {
    std::copy_n(s.data(), n, d);
  }
  std::fill(d + n, d + f.width, ' ');
}

// A short text built on the stack, never longer than the field it is for.
class Corto {
 public:
  void aggiungi(std::string_view s) {
    const std::size_t n = std::min(s.size(), sizeof(b_) - n_);
    std::copy_n(s.data(), n, b_ + n_);
    n_ += n;
  }
  std::string_view view() const { return std::string_view(b_, n_); }

 private:
  char b_[32];  // wider than any field it builds
  std::size_t n_ = 0;
};

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence at `i` (overlong forms,
// surrogates and code points beyond U+10FFFF are not), 0 when there is none;
// its code point goes to `c`.
std::size_t sequenzaUtf8(std::string_view s, std::size_t i, char32_t& c) {
  const auto b = static_cast<std::uint8_t>(s[i]);
  std::size_t n = 0;
  std::uint8_t min2 = 0x80, max2 = 0xBF;  // the second byte's range
  if (b < 0x80) {
    c = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = b & 0x0Fu;
    if (b == 0xE0) min2 = 0xA0;
    if (b == 0xED) max2 = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = b & 0x07u;
    if (b == 0xF0) min2 = 0x90;
    if (b == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<std::uint8_t>(s[i + k]);
    if (t < (k == 1 ? min2 : 0x80) || t > (k == 1 ? max2 : 0xBF)) return 0;
    c = (c << 6) | (t & 0x3Fu);
  }
  return n;
}

bool utf8ConAccenti(std::string_view s) {
  bool oltreAscii = false;
  char32_t c = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<std::uint8_t>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = sequenzaUtf8(s, i, c);
    if (n == 0) return false;
    oltreAscii = true;
    i += n;
  }
  return oltreAscii;
}

}  // namespace

bool utf8ToAnsi(std::string& bytes) {
  const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (!bom && !utf8ConAccenti(bytes)) return false;
  // One byte out for every character in, so the text is rewritten where it
  // lies: no second copy of a listing of any size.
  std::size_t scritto = 0;
  char32_t c = 0;
  for (std::size_t i = bom ? 3 : 0; i < bytes.size();) {
    const std::size_t n = sequenzaUtf8(bytes, i, c);
    const auto b = n == 0 ? std::nullopt : ansi::fromUnicode(c);
    bytes[scritto++] = b ? static_cast<char>(*b) : '?';
    i += n == 0 ? 1 : n;
  }
  bytes.resize(scritto);
  return true;
}

RecordElenco makeEntry(std::string_view nome, std::string_view indirizzo, std::string_view citta,
                       std::string_view telefono) {
  RecordElenco e;
  e.Nome.assign(nome);
  e.Indirizzo.assign(indirizzo);
  e.Citta.assign(citta);
  e.Telefono.assign(telefono);
  return e;
}

std::optional<Error> parse(std::string_view bytes, ListingTable& righe) {
  righe.clear();
  // Files written by DOS programs may close with Ctrl-Z marks: not text.
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  // Every entry takes at least four bytes (",,,\n"). Room for the most it
  // can hold: pages the entries never reach are never touched, and the
  // table is not copied as it grows.
  righe.reserve(std::min<std::size_t>(MaxEntries, bytes.size() / 4 + 1));
  Lettore in(bytes);
  // After a line end (or at the start) blank lines are skipped; after a
  // comma the next field starts where it is, so ",\r\n" ends an empty field.
  // A blank line is never a field.
  Fine prima = Fine::FineRiga;
  std::string_view v[4];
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
    // Each value is cut to its width as it goes into the entry.
    RecordElenco& e = righe.emplace_back();
    e.Nome.assign(v[0]);
    e.Indirizzo.assign(v[1]);
    e.Citta.assign(v[2]);
    e.Telefono.assign(v[3]);
    if (prima == Fine::FineFile) return std::nullopt;
  }
}

std::optional<Error> read(FileSystem& fs, const std::string& percorso, ListingTable& righe) {
  righe.clear();
  std::string dati;
  if (auto e = fs.readAll(percorso, dati)) return e;
  utf8ToAnsi(dati);
  return parse(dati, righe);
}

std::int32_t countToConvert(std::size_t letti, bool tutti) {
  const auto n = static_cast<std::int32_t>(letti);
  return tutti ? n : std::min<std::int32_t>(n, 100);
}

void convertEntry(const RecordElenco& e, std::string_view cap, RecordRubrica& r) {
  constexpr bool maiuscolo = true;
  const Field nominativo = RecordRubrica::Nominativo;
  const Field indirizzo = RecordRubrica::Indirizzo;
  const std::string_view nome = e.Nome.view();
  const std::string_view via = e.Indirizzo.view();
  if (via.find_first_not_of(' ') != std::string_view::npos)
    metti(r, indirizzo, via, maiuscolo);
  else
    metti(r, indirizzo, "N.D.");

  if (nome.find_first_not_of(' ') == std::string_view::npos) {
    Corto s;
    s.aggiungi(senzaBlank(via).substr(0, nominativo.width));
    s.aggiungi("*");
    metti(r, nominativo, s.view(), maiuscolo);
  } else {
    const auto v = nome.find("v.");  // 0-based: the position counted from 1 less one
    if (v == std::string_view::npos) {
      metti(r, nominativo, nome, maiuscolo);
    } else if (v == 0) {
      metti(r, nominativo, "NON INDICATO !!!");
    } else {
      // The character just before "v." (normally a blank) is dropped.
      metti(r, nominativo, senzaBlank(nome.substr(0, v - 1)), maiuscolo);
      Corto s;
      s.aggiungi("VIA ");
      s.aggiungi(senzaBlank(nome.substr(v + 2)).substr(0, indirizzo.width));
      metti(r, indirizzo, s.view(), maiuscolo);
    }
  }

  metti(r, RecordRubrica::Cap, cap);
  metti(r, RecordRubrica::Citta, senzaBlank(e.Citta.view()), maiuscolo);
  metti(r, RecordRubrica::Prov, "LE");
  metti(r, RecordRubrica::Chiamata, "T");
  metti(r, RecordRubrica::Tipo, "C");
  Corto telefono;
  for (const char c : e.Telefono.view())
    if (c != '-') telefono.aggiungi(std::string_view(&c, 1));
  metti(r, RecordRubrica::Telefono, senzaBlank(telefono.view()));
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
  // The table is the file's bytes already: written as it lies.
  static_assert(sizeof(RecordRubrica) == RecordRubrica::Size, "records are kept back to back");
  if (tabella.empty()) return fs.replace(percorso, std::string_view());
  return fs.replace(
      percorso, std::string_view(reinterpret_cast<const char*>(tabella.data()), tabella.size() * RecordRubrica::Size));
}

}  // namespace listing
