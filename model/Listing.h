#pragma once
// A telephone directory listing: comma-separated fields, four to an entry
// (name, address, city, telephone), and the rules that turn one entry into
// an archive record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/Record.h"

// One entry of a telephone directory listing: four fixed-width texts.
struct RecordElenco {
  static constexpr std::size_t LarghezzaNome = 80;
  static constexpr std::size_t LarghezzaIndirizzo = 80;
  static constexpr std::size_t LarghezzaCitta = 14;
  static constexpr std::size_t LarghezzaTelefono = 13;

  std::string Nome;       // 80 bytes, blank-filled
  std::string Indirizzo;  // 80
  std::string Citta;      // 14
  std::string Telefono;   // 13
};

using ListingTable = std::vector<RecordElenco>;

namespace listing {

// Entries are counted in 16 bits, like archive records.
constexpr std::int32_t MaxEntries = 32767;

// The four field texts cut and blank-filled to their widths.
RecordElenco makeEntry(const std::string& nome, const std::string& indirizzo, const std::string& citta,
                       const std::string& telefono);

// Reads the listing's bytes into `righe` (emptied first). Line ends CR LF,
// LF or CR alone. A listing that stops inside an entry is error 62, an
// entry beyond MaxEntries error 6; `righe` then keeps the entries read
// completely before.
std::optional<Error> parse(const std::string& bytes, ListingTable& righe);

// Reads the file whole and parses it; a missing file is error 53.
std::optional<Error> read(FileSystem& fs, const std::string& percorso, ListingTable& righe);

// How many entries a run converts: all, or the first 100.
std::int32_t countToConvert(std::size_t letti, bool tutti);

// Fills `r` (a record just added, zero bytes) from the entry; `cap` is the
// postal code as typed. Fax, EMail and Web stay zero bytes.
void convertEntry(const RecordElenco& e, const std::string& cap, RecordRubrica& r);

// A name that stays inside the program folder: no folder part, no "..".
bool isPlainFileName(const std::string& nome);

// The converted table as the whole new content of the output file.
std::optional<Error> save(FileSystem& fs, const std::string& percorso, const RecordTable& tabella);

}  // namespace listing
