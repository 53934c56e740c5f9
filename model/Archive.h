#pragma once
// Loading, saving, emptying and deleting in an archive file of 163-byte
// records back to back.
#include <cstdint>
#include <optional>
#include <string>

#include "model/FileSystem.h"
#include "model/Record.h"

namespace archive {

constexpr std::int16_t MaxRecords = 32767;

// Records in a file of that length: whole records, plus one when 82 or
// more bytes follow the last whole one.
std::uint64_t countRecords(std::uint64_t lunghezza);

// What a load found; Failed is for the routines that report the error.
enum class LoadResult { Empty, Loaded, Failed };

// Empties the table and fills it from the file (created empty when missing).
// numRecord takes the count only when records were found. After a failure
// the table is empty.
Result<LoadResult> load(FileSystem& fs, const std::string& percorso, RecordTable& tabella, std::int16_t& numRecord);

// The table as the file's first records; later records of a longer file
// stay in place.
std::optional<Error> save(FileSystem& fs, const std::string& percorso, const RecordTable& tabella);

// The file created or cut to length 0.
std::optional<Error> truncate(FileSystem& fs, const std::string& percorso);

// The table's bytes, records 1 to its size.
std::string serialize(const RecordTable& tabella);

// Removes position `indice` (from 1) of the table by moving the last record
// into it. Nothing when the index lies outside the table (the index error).
bool removeRecord(RecordTable& tabella, int indice);

// What a save writes over the file: the table, then whatever of the file
// lies beyond it.
std::optional<Error> saveBytes(FileSystem& fs, const std::string& percorso, const RecordTable& tabella,
                               std::string& dati);

// A blank record for "Aggiungi" after a load: an empty archive becomes one
// blank record at position 1 (the count is left as it was); otherwise the
// count grows by one and the blank record takes that position. Error 6 when
// the archive already holds MaxRecords.
Result<int> appendBlank(RecordTable& tabella, LoadResult caricato, std::int16_t& numRecord);

}  // namespace archive
