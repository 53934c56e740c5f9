#pragma once
// A telephone directory listing: comma-separated fields, four to an entry
// (name, address, city, telephone), and the rules that turn one entry into
// an archive record.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/Record.h"

// A blank-filled text of exactly N bytes, kept inside its entry so that a
// listing of many entries costs no allocation per field.
template <std::size_t N>
struct FixedText {
  std::array<char, N> bytes;

  FixedText() { bytes.fill(' '); }
  // Cut to N bytes, blank-filled.
  void assign(std::string_view s) {
    const std::size_t n = s.size() < N ? s.size() : N;
    if (n > 0) std::memcpy(bytes.data(), s.data(), n);
    std::memset(bytes.data() + n, ' ', N - n);
  }
  std::string_view view() const { return std::string_view(bytes.data(), N); }
  operator std::string() const { return std::string(bytes.data(), N); }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.bytes == b.bytes; }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator!=(const FixedText& a, const FixedText& b) { return !(a == b); }
  friend bool operator!=(const FixedText& a, std::string_view b) { return !(a == b); }
};

// One entry of a telephone directory listing: four fixed-width texts.
struct RecordElenco {
  static constexpr std::size_t LarghezzaNome = 80;
  static constexpr std::size_t LarghezzaIndirizzo = 80;
  static constexpr std::size_t LarghezzaCitta = 14;
  static constexpr std::size_t LarghezzaTelefono = 13;

  FixedText<LarghezzaNome> Nome;
  FixedText<LarghezzaIndirizzo> Indirizzo;
  FixedText<LarghezzaCitta> Citta;
  FixedText<LarghezzaTelefono> Telefono;
};

using ListingTable = std::vector<RecordElenco>;

namespace listing {

// Entries are counted in 16 bits, like archive records.
constexpr std::int32_t MaxEntries = 32767;

// The four field texts cut and blank-filled to their widths.
RecordElenco makeEntry(std::string_view nome, std::string_view indirizzo, std::string_view citta,
                       std::string_view telefono);

// Reads the listing's bytes (Windows-1252) into `righe` (emptied first).
// Line ends CR LF, LF or CR alone. A listing that stops inside an entry is
// error 62, an entry beyond MaxEntries error 6; `righe` then keeps the
// entries read completely before.
std::optional<Error> parse(std::string_view bytes, ListingTable& righe);

// A listing that starts with the UTF-8 byte order mark, or is valid UTF-8
// holding at least one character beyond ASCII, is rewritten in place as
// Windows-1252 (a character it lacks becomes "?"); true when it was. Any
// other listing is left as it is.
bool utf8ToAnsi(std::string& bytes);

// Reads the file whole and parses it; a missing file is error 53.
std::optional<Error> read(FileSystem& fs, const std::string& percorso, ListingTable& righe);

// How many entries a run converts: all, or the first 100.
std::int32_t countToConvert(std::size_t letti, bool tutti);

// Fills `r` (a record just added, zero bytes) from the entry; `cap` is the
// postal code as typed. Fax, EMail and Web stay zero bytes.
void convertEntry(const RecordElenco& e, std::string_view cap, RecordRubrica& r);

// A name that stays inside the program folder: no folder part, no "..".
bool isPlainFileName(const std::string& nome);

// The converted table as the whole new content of the output file.
std::optional<Error> save(FileSystem& fs, const std::string& percorso, const RecordTable& tabella);

}  // namespace listing
