#include "model/Archive.h"

#include <cstring>

namespace archive {

std::uint64_t countRecords(std::uint64_t lunghezza) {
  return (lunghezza + RecordRubrica::Size / 2) / RecordRubrica::Size;
}

Load load(FileSystem& fs, const std::string& percorso, RecordTable& tabella,
                   std::int16_t& numRecord) {
  tabella.clear();
  tabella.shrink_to_fit();
  // Read no more than the largest archive could need, so a huge file fails
  // on its count without being read.
  const std::uint64_t massimo =
      static_cast<std::uint64_t>(MaxRecords) * RecordRubrica::Size;
  std::string dati;
  std::uint64_t lunghezza = 0;
  if (auto e = fs.openRead(percorso, 0, massimo, dati, lunghezza)) return {LoadResult::Failed, e};
  const std::uint64_t conta = countRecords(lunghezza);
  if (conta > static_cast<std::uint64_t>(MaxRecords))
    return {LoadResult::Failed, makeError(errs::Overflow)};
  if (conta == 0) return {LoadResult::Empty, std::nullopt};
  tabella.resize(static_cast<std::size_t>(conta));
  for (std::size_t i = 0; i < tabella.size(); ++i) {
    const std::size_t da = i * RecordRubrica::Size;
    const std::size_t n = std::min<std::size_t>(RecordRubrica::Size, dati.size() - da);
    // A record cut short by the end of the file keeps zero bytes where its
    // bytes are missing.
    std::memcpy(tabella[i].bytes.data(), dati.data() + da, n);
  }
  numRecord = static_cast<std::int16_t>(conta);
  return {LoadResult::Loaded, std::nullopt};
}

std::string serialize(const RecordTable& tabella) {
  std::string out;
  out.resize(tabella.size() * RecordRubrica::Size);
  for (std::size_t i = 0; i < tabella.size(); ++i)
    std::memcpy(&out[i * RecordRubrica::Size], tabella[i].bytes.data(),
                RecordRubrica::Size);
  return out;
}

std::optional<Error> save(FileSystem& fs, const std::string& percorso,
                            const RecordTable& tabella) {
  std::string dati = serialize(tabella);
  // Writing never shortens the file: keep whatever lies beyond the table.
  std::string coda;
  std::uint64_t lunghezza = 0;
  if (auto e = fs.openRead(percorso, dati.size(), UINT64_MAX, coda, lunghezza)) return e;
  dati += coda;
  return fs.replace(percorso, dati);
}

std::optional<Error> truncate(FileSystem& fs, const std::string& percorso) {
  return fs.replace(percorso, std::string());
}

bool removeRecord(RecordTable& tabella, int indice) {
  if (tabella.empty() || indice < 1 || static_cast<std::size_t>(indice) > tabella.size())
    return false;
  tabella[static_cast<std::size_t>(indice) - 1] = tabella.back();
  tabella.pop_back();
  return true;
}

}  // namespace archive
