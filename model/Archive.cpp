/*
 * Turns an archive file into a table of records and back, and edits that table in memory. load
 * sizes the table from the file's length before the bytes arrive; save builds the complete new
 * contents through saveBytes and replaces the file with them in one call.
 */
#include "model/Archive.h"

#include <algorithm>
#include <cstring>

namespace archive {

std::uint64_t countRecords(std::uint64_t lunghezza) {
  // Adding 81 before dividing by 163 rounds to the nearest count: 81 stray bytes give 162 / 163 =
  // 0, 82 give 163 / 163 = 1.
  return (lunghezza + RecordRubrica::Size / 2) / RecordRubrica::Size;
}

Result<LoadResult> load(FileSystem& fs, const std::string& percorso, RecordTable& tabella, std::int16_t& numRecord) {
  static_assert(sizeof(RecordRubrica) == RecordRubrica::Size, "records are stored back to back");
  // The table keeps its capacity: loading the same archive again reuses it.
  tabella.clear();
  // Kept outside posto because a null pointer is returned both for no records and for too many;
  // the count tells them apart afterwards.
  std::uint64_t conta = 0;
  auto posto = [&](std::uint64_t lunghezza, std::uint64_t& quanti) -> char* {
    conta = countRecords(lunghezza);
    if (conta == 0 || conta > static_cast<std::uint64_t>(MaxRecords)) return nullptr;
    // A record cut short by the end of the file keeps zero bytes where its
    // bytes are missing; bytes past the last counted record are ignored.
    tabella.resize(static_cast<std::size_t>(conta));
    quanti = std::min<std::uint64_t>(quanti, conta * RecordRubrica::Size);
    return reinterpret_cast<char*>(tabella.data());
  };
  if (auto e = fs.openReadInto(percorso, posto)) {
    tabella.clear();
    return *e;
  }
  if (conta > static_cast<std::uint64_t>(MaxRecords)) return makeError(errs::Overflow);
  if (conta == 0) return LoadResult::Empty;
  numRecord = static_cast<std::int16_t>(conta);
  return LoadResult::Loaded;
}

std::string serialize(const RecordTable& tabella) {
  std::string out;
  out.resize(tabella.size() * RecordRubrica::Size);
  for (std::size_t i = 0; i < tabella.size(); ++i)
    std::memcpy(&out[i * RecordRubrica::Size], tabella[i].bytes.data(), RecordRubrica::Size);
  return out;
}

std::optional<Error> save(FileSystem& fs, const std::string& percorso, const RecordTable& tabella) {
  std::string dati;
  if (auto e = saveBytes(fs, percorso, tabella, dati)) return e;
  return fs.replace(percorso, dati);
}

std::optional<Error> truncate(FileSystem& fs, const std::string& percorso) {
  return fs.replace(percorso, std::string());
}

bool removeRecord(RecordTable& tabella, int indice) {
  if (tabella.empty() || indice < 1 || static_cast<std::size_t>(indice) > tabella.size()) return false;
  // Order is not kept: deleting 2 of 5 puts record 5 at position 2. Deleting the last one copies
  // it onto itself and drops it.
  tabella[static_cast<std::size_t>(indice) - 1] = tabella.back();
  tabella.pop_back();
  return true;
}

std::optional<Error> saveBytes(FileSystem& fs, const std::string& percorso, const RecordTable& tabella,
                               std::string& dati) {
  dati = serialize(tabella);
  // Writing never shortens the file: keep whatever lies beyond the table.
  std::string coda;
  std::uint64_t lunghezza = 0;
  // Reads on from the first byte after the table: with 2 records the tail starts at offset 326.
  if (auto e = fs.openRead(percorso, dati.size(), UINT64_MAX, coda, lunghezza)) return e;
  dati += coda;
  return std::nullopt;
}

Result<int> appendBlank(RecordTable& tabella, LoadResult caricato, std::int16_t& numRecord) {
  if (caricato == LoadResult::Empty) {
    tabella.assign(1, RecordRubrica());
    return 1;
  }
  if (numRecord >= MaxRecords) return makeError(errs::Overflow);
  numRecord = static_cast<std::int16_t>(numRecord + 1);
  // The size follows the count, not the table, so numRecord must equal the table's size on entry,
  // or records are dropped or several blanks added.
  tabella.resize(static_cast<std::size_t>(numRecord));
  return static_cast<int>(numRecord);
}

}  // namespace archive
