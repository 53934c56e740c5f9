#pragma once
// The steps the window and the command line share when an archive goes out
// to a vCard or CSV file or contacts come in from one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Contact.h"
#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/GuardedWrite.h"
#include "model/VCard.h"

namespace exchange {

enum class Format { VCard, Csv };

// By the file's extension (.vcf, .vcard, .csv, .txt; any case); nothing for others.
std::optional<Format> formatOf(const std::string& path);
// For a file to read: by its extension, else a vCard when it starts like one, else CSV.
Format formatToRead(const std::string& path, const std::string& bytes);

std::string exportText(const RecordTable& table, Format format);
// The same for the archive at `archivePath`: a record the last sync linked
// to a card keeps that card's UID in a vCard file.
std::string exportText(FileSystem& fs, const std::string& archivePath, const RecordTable& table, Format format);

// The largest file the import reads: far more than an archive's 32,767
// contacts take in any format, far less than would strain the memory.
constexpr std::uint64_t kMaxImportBytes = 64ull << 20;

// The file to import, whole; refused with a clear text, before anything is
// read, when it is not a regular file or is beyond kMaxImportBytes.
std::optional<Error> readImportFile(FileSystem& fs, const std::string& path, std::string& bytes);

// Reads the file's contacts straight into the plan for `archive`;
// `progress` gets (bytes read, file size) now and then and may stop it.
struct Planned {
  std::optional<FormatError> damaged;  // the plan is then to be dropped
  bool stopped = false;
};
Planned planFromFile(const RecordTable& archive, const std::string& bytes, Format format, contact::ImportPlan& plan,
                     const contact::Progress& progress = nullptr);

// The archive's records, then the plan's: the file as the import leaves it.
std::string appendedBytes(const RecordTable& archive, const contact::ImportPlan& plan);

// appendedBytes in one crash-safe write, under the lock and only while the
// file is still the one `known` was taken of; the archive table gets the
// new records when it is Done.
shared::WriteOutcome appendAndSave(FileSystem& fs, const std::string& archivePath, shared::Fingerprint& known,
                                   RecordTable& archive, const contact::ImportPlan& plan,
                                   const shared::LockOptions& options = {});

// The texts the user reads (UTF-8); `archiveName` is the archive's display name.
// "Importare 35 contatti in 'Rubrica Due'? 2 sono già presenti e non saranno importati."
std::string question(const contact::ImportPlan& plan, const std::string& archiveName);
// The same facts as one line, once the import is done.
std::string report(const contact::ImportPlan& plan, const std::string& archiveName);
// When nothing is left to add: "Nessun contatto da importare in 'Rubrica': 3 già presenti, 0 senza nome"
std::string nothingToImport(const contact::ImportPlan& plan, const std::string& archiveName);
// "Il file è danneggiato alla riga 12: ..."
std::string damagedText(const FormatError& e);

// A file of ours that could not be written, named with its folder, with
// what went wrong and what to do (UTF-8): "Impossibile scrivere
// 'contatti.vcf' in '/media/chiave': la cartella è in sola lettura.
// Sceglierne un'altra." By the error's number; an unknown one keeps its own text.
std::string writeFailedText(const Error& e, const std::string& fileName, const std::string& folder);

}  // namespace exchange
