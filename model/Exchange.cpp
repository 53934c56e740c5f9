/*
 * Carries contacts between an archive's record table and vCard or CSV text, and words the Italian
 * messages shown along the way. An import settles the format, reads the bytes, fills an ImportPlan
 * without changing the archive, and then appends the plan's records and saves. The plan is what
 * these steps share: planFromFile fills it, appendAndSave takes its records and the message
 * functions read its counts, so it must be filled before a question or report is built. An export
 * turns the table into text, with card UIDs from the sync state when the archive's path is given.
 */
#include "model/Exchange.h"

#include <algorithm>

#include "model/Archive.h"
#include "model/Csv.h"
#include "model/SyncPlan.h"
#include "model/SyncState.h"

namespace exchange {
namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of accented UTF-8 letters in a
// path pass through untouched.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool endsWith(const std::string& s, const char* suffix) {
  const std::string x(suffix);
  // The size test comes first: with a path shorter than the suffix the subtraction would wrap
  // round to a huge position and compare would throw.
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Zero takes the plural, as in "0 contatti"; the singular is for exactly 1.
std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Up to ten of the named items, then how many more.
std::string named(const std::vector<std::string>& items) {
  constexpr std::size_t kNamed = 10;
  std::string s;
  for (std::size_t i = 0; i < items.size() && i < kNamed; ++i) s += (i ? ", " : "") + items[i];
  if (items.size() > kNamed) s += " e altri " + std::to_string(items.size() - kNamed);
  return s;
}

// What is left out, after the count of what goes in.
std::string details(const contact::ImportPlan& p) {
  // These two counts are written even when they are 0, so the text after the colon is not empty;
  // the later parts appear only above zero and bring their own comma.
  std::string s = std::to_string(p.alreadyPresent) + " già presenti, " + std::to_string(p.withoutName) + " senza nome";
  if (p.duplicates > 0) s += ", " + count(p.duplicates, "doppione", "doppioni") + " nel file";
  if (p.namedAfterOther > 0)
    s += ", " + count(p.namedAfterOther, "chiamato", "chiamati") + " come l'organizzazione, l'e-mail o il numero (" +
         (p.namedAfterOther == 1 ? "non aveva" : "non avevano") + " nome)";
  if (p.cut > 0) s += ", " + count(p.cut, "tagliato", "tagliati") + " alla larghezza dei campi";
  if (p.leftOut > 0)
    s += ", " + count(p.leftOut, "escluso", "esclusi") + " oltre il limite di " + std::to_string(archive::MaxRecords) +
         " record";
  return s;
}

std::string ignored(const contact::ImportPlan& p) {
  if (p.ignoredColumns.empty()) return std::string();
  constexpr std::size_t kNamed = 10;
  std::string s = "colonne ignorate: ";
  for (std::size_t i = 0; i < p.ignoredColumns.size() && i < kNamed; ++i) s += (i ? ", " : "") + p.ignoredColumns[i];
  // Feminine "altre" agrees with "colonne", which is why this list is not built by named(): 12
  // columns give ten names and " e altre 2".
  if (p.ignoredColumns.size() > kNamed) s += " e altre " + std::to_string(p.ignoredColumns.size() - kNamed);
  return s;
}

// The numbers cut and the provinces left empty, each with its contact; empty when none.
std::string notes(const contact::ImportPlan& p, const char* between) {
  std::string s;
  // Each part puts `between` before itself, so the result starts with the separator. report and
  // nothingToImport can append it as it is, while question has to take the first one off.
  if (!p.cutNumbers.empty()) s += between + std::string("numeri troppo lunghi, tagliati: ") + named(p.cutNumbers);
  if (!p.unknownProvinces.empty())
    s += between + std::string("province non riconosciute, lasciate vuote: ") + named(p.unknownProvinces);
  return s;
}

}  // namespace

// The whole path is lowered, but only its end is compared, so "RUBRICA.VCF" gives VCard and a name
// with no known extension gives nothing.
std::optional<Format> formatOf(const std::string& path) {
  const std::string p = lower(path);
  if (endsWith(p, ".vcf") || endsWith(p, ".vcard")) return Format::VCard;
  if (endsWith(p, ".csv") || endsWith(p, ".txt")) return Format::Csv;
  return std::nullopt;
}

Format formatToRead(const std::string& path, const std::string& bytes) {
  if (const auto f = formatOf(path)) return *f;
  // Skips a UTF-8 byte order mark and leading blanks or line ends, taken as a set of bytes in
  // whatever order they come.
  const std::size_t start = bytes.find_first_not_of("\xEF\xBB\xBF \t\r\n");
  // The 11 characters are the length of "begin:vcard". An empty or blank file gives npos, and
  // testing that first keeps substr from throwing; such a file counts as CSV.
  return start != std::string::npos && lower(bytes.substr(start, 11)) == "begin:vcard" ? Format::VCard : Format::Csv;
}

std::string exportText(const RecordTable& table, Format format) {
  return format == Format::VCard ? vcard::write(table) : csv::write(table);
}

std::optional<Error> readImportFile(FileSystem& fs, const std::string& path, std::string& bytes) {
  // readInput has two ways of saying no: an error, or a refusal with no error. Both leave here as
  // an Error, so the caller has one result to check before using `bytes`.
  FileSystem::Refusal refusal = FileSystem::Refusal::None;
  if (auto e = fs.readInput(path, kMaxImportBytes, bytes, refusal)) return e;
  if (refusal == FileSystem::Refusal::NotRegular)
    return Error{errs::PathFileAccess, "'" + path +
                                           "' non è un file normale (è una pipe o un dispositivo): si importano solo "
                                           "file vCard o CSV."};
  // The shift by 20 turns bytes into the MB shown: 64 << 20 bytes gives back 64.
  if (refusal == FileSystem::Refusal::TooLarge)
    return Error{errs::PathFileAccess, "'" + path + "' è più grande di " + std::to_string(kMaxImportBytes >> 20) +
                                           " MB: non è un elenco di contatti che un archivio possa contenere."};
  return std::nullopt;
}

std::string exportText(FileSystem& fs, const std::string& archivePath, const RecordTable& table, Format format) {
  // The sync state matters to vCard alone, so a CSV export does not read it.
  if (format != Format::VCard) return exportText(table, format);
  // One place for each record, in table order. A place left empty means that no sync entry was
  // matched to that record.
  std::vector<std::string> uids(table.size());
  // No state, or one that cannot be read: the UIDs drawn from the names.
  const auto state = syncstate::load(fs, syncstate::pathFor(archivePath));
  if (state) {
    // matches[e] is the table index of the record that goes with state entry e, negative when
    // there is none: matches[2] == 5 puts the UID of entry 2 in uids[5].
    const std::vector<int> matches = syncplan::match(table, state->entries);
    for (std::size_t e = 0; e < matches.size(); ++e)
      if (matches[e] >= 0) uids[static_cast<std::size_t>(matches[e])] = state->entries[e].uid;
  }
  return vcard::write(table, uids);
}

Planned planFromFile(const RecordTable& archive, const std::string& bytes, Format format, contact::ImportPlan& plan,
                     const contact::Progress& progress) {
  Planned result;
  // The planner works on the caller's `plan` by way of the archive, so the plan holds the contacts
  // taken so far even if the reading ends early.
  contact::Planner planner(archive, plan);
  std::size_t count = 0;
  // Called by the reader for each contact; false asks it to go no further. With `progress` set,
  // the callback is asked at the 256th contact, the 512th and so on, after the contact has been
  // added. Its refusal stays in result.stopped.
  const auto sink = [&](const ContactView& c, std::size_t offset) {
    planner.add(c);
    // Now and then: often enough for a bar, rarely enough to cost nothing.
    if (progress && ++count % 256 == 0 && !progress(offset, bytes.size())) result.stopped = true;
    return !result.stopped;
  };
  // A guess of one contact for each 128 bytes, to save reallocations: 12,800 bytes reserve 101
  // places. The cap matters for big files, since 64 MB would otherwise reserve 524,289.
  plan.records.reserve(std::min<std::size_t>(bytes.size() / 128 + 1, archive::MaxRecords));
  // Only the CSV reader is given ignoredColumns to fill; a vCard import leaves that list as it was
  // passed in.
  result.damaged = format == Format::VCard ? vcard::readViews(bytes, sink) : csv::readViews(bytes, sink, plan.ignoredColumns);
  // Brings the bar to its end, as the last contact seldom falls on a multiple of 256. The answer
  // is not looked at because nothing is left to stop.
  if (progress && !result.stopped && !result.damaged) progress(bytes.size(), bytes.size());
  return result;
}

std::string appendedBytes(const RecordTable& archive, const contact::ImportPlan& plan) {
  // The file as it will be: the archive's records, then the new ones.
  std::string bytes;
  // Room for the final size at once, so the appends below do not move the bytes again.
  bytes.reserve((archive.size() + plan.records.size()) * RecordRubrica::Size);
  for (const RecordTable* t : std::initializer_list<const RecordTable*>{&archive, &plan.records})
    for (const RecordRubrica& r : *t) bytes.append(r.bytes.data(), r.bytes.size());
  return bytes;
}

shared::WriteOutcome appendAndSave(FileSystem& fs, const std::string& archivePath, shared::Fingerprint& known,
                                   RecordTable& archive, const contact::ImportPlan& plan,
                                   const shared::LockOptions& options) {
  // The new records go into the table first, which is then written from
  // where it lies, as a save writes it: no copy of the file's bytes. Taken
  // out again when nothing was written.
  static_assert(sizeof(RecordRubrica) == RecordRubrica::Size, "records are kept back to back");
  // The size to go back to; the new records lie after it, so cutting the table there restores what
  // was loaded.
  const std::size_t before = archive.size();
  archive.insert(archive.end(), plan.records.begin(), plan.records.end());
  const shared::WriteOutcome r = shared::guardedWrite(
      fs, archivePath, known,
      [&]() -> std::optional<Error> {
        // A view of the table's own memory, taken when the write runs and thus with the new
        // records in it. The table must not grow or shrink until replace returns, or the view
        // would point to freed memory.
        return fs.replace(archivePath, std::string_view(reinterpret_cast<const char*>(archive.data()),
                                                        archive.size() * RecordRubrica::Size));
      },
      options);
  // Any outcome other than Done, not just an error, takes the new records out, so the table does
  // not show contacts that the file lacks.
  if (r.kind != shared::WriteOutcome::Kind::Done) archive.resize(before);
  return r;
}

std::string question(const contact::ImportPlan& p, const std::string& archiveName) {
  // One sentence for each part that is not imported as it is, only those that apply.
  const auto part = [](std::size_t n, const char* one, const char* many) {
    // Brings its own leading space and full stop, so the parts can be joined in a row and a count
    // of zero leaves no gap.
    return n == 0 ? std::string() : " " + std::to_string(n) + " " + (n == 1 ? one : many) + ".";
  };
  std::string s = "Importare " + count(p.records.size(), "contatto", "contatti") + " in '" + archiveName + "'?";
  s += part(p.alreadyPresent, "è già presente e non sarà importato", "sono già presenti e non saranno importati");
  s += part(p.duplicates, "è ripetuto nel file e sarà importato una volta sola",
            "sono ripetuti nel file e saranno importati una volta sola");
  s += part(p.withoutName, "non ha né nome né numero e non sarà importato",
            "non hanno né nome né numero e non saranno importati");
  s += part(p.namedAfterOther, "non ha nome e prenderà quello dell'organizzazione, dell'e-mail o del numero",
            "non hanno nome e prenderanno quello dell'organizzazione, dell'e-mail o del numero");
  s += part(p.cut, "ha testi più lunghi dei campi, che saranno tagliati",
            "hanno testi più lunghi dei campi, che saranno tagliati");
  // Built at run time because it holds MaxRecords. The strings joined from it below live until the
  // end of their statement, so the pointers from c_str() stay valid during the call to part.
  const std::string limit = "oltre il limite di " + std::to_string(archive::MaxRecords) + " record";
  s += part(p.leftOut, ("è " + limit + " e non sarà importato").c_str(),
            ("sono " + limit + " e non saranno importati").c_str());
  std::string more = ignored(p) + notes(p, "\r\n");
  if (!more.empty()) {
    if (!p.ignoredColumns.empty()) more[0] = 'C';  // "colonne ignorate" opens a line of its own
    // With no ignored columns `more` already opens with the line break from notes(); it is taken
    // off so that one break, not two, follows the question.
    s += "\r\n" + (more.rfind("\r\n", 0) == 0 ? more.substr(2) : more);
  }
  return s;
}

// ignored() has no separator of its own and needs the "; " here, while notes() puts one before
// each of its parts.
std::string report(const contact::ImportPlan& p, const std::string& archiveName) {
  std::string s =
      "Importati " + count(p.records.size(), "contatto", "contatti") + " in '" + archiveName + "': " + details(p);
  if (!p.ignoredColumns.empty()) s += "; " + ignored(p);
  return s + notes(p, "; ");
}

// Ends like report() and differs in its opening; a change to the order of the parts belongs in
// both.
std::string nothingToImport(const contact::ImportPlan& p, const std::string& archiveName) {
  std::string s = "Nessun contatto da importare in '" + archiveName + "': " + details(p);
  if (!p.ignoredColumns.empty()) s += "; " + ignored(p);
  return s + notes(p, "; ");
}

std::string damagedText(const FormatError& e) {
  return "Il file è danneggiato alla riga " + std::to_string(e.line) + ": " + e.what + ".";
}

// Each reason is a full sentence with its advice and its full stop, since the text ends right
// after it.
std::string writeFailedText(const Error& e, const std::string& fileName, const std::string& folder) {
  std::string why;
  switch (e.number) {
    case errs::PermissionDenied:
      why = "la cartella è in sola lettura. Sceglierne un'altra.";
      break;
    case errs::DiskFull:
      why = "il disco è pieno. Liberare spazio o scegliere un'altra cartella.";
      break;
    case errs::PathNotFound:
    case errs::FileNotFound:
      why = "la cartella non esiste. Sceglierne un'altra.";
      break;
    case errs::PathFileAccess:
      why = "con quel nome c'è già una cartella o una periferica. Scegliere un altro nome.";
      break;
    case errs::BadFileName:
      why = "il nome del file non è valido. Sceglierne un altro.";
      break;
    case errs::DeviceIo:
    case errs::DeviceUnavailable:
      why = "il disco non risponde. Controllare che sia collegato o scegliere un'altra cartella.";
      break;
    // An error with no wording here keeps its number and description, so the user still has
    // something to report.
    default:
      why = "errore N.ro " + std::to_string(e.number) + " (" + e.description +
            "). Riprovare o scegliere un'altra cartella.";
      break;
  }
  return "Impossibile scrivere '" + fileName + "' in '" + folder + "': " + why;
}

}  // namespace exchange
