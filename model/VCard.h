#pragma once
// vCard files: written as version 3.0, read in versions 2.1, 3.0 and 4.0.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Contact.h"
#include "model/Record.h"

// Where and why a file could not be read; the line counts from 1.
struct FormatError {
  int line = 0;
  std::string what;  // UTF-8, Italian
};

namespace vcard {

// One card per record, in table order: UTF-8, CRLF, folded at 75 octets.
// A record takes its UID from `uids` (by table index) where one is given and
// not taken yet, else one drawn from its name; no two cards share one.
std::string write(const RecordTable& table, const std::vector<std::string>& uids = {});
std::string writeCard(const RecordRubrica& r);

// Every card of the file; an error for damaged input, and then no contacts.
struct ReadResult {
  std::vector<Contact> contacts;
  std::optional<FormatError> error;
};
ReadResult read(const std::string& bytes);
// The same, each card handed over as it is read with the offset reached in
// the file; the sink gives false to stop. After an error what was handed over is to be dropped.
std::optional<FormatError> read(const std::string& bytes, const contact::Sink& sink);
// The same, each card handed over as views (see ContactView).
std::optional<FormatError> readViews(const std::string& bytes, const contact::ViewSink& sink);

// A content line folded at 75 octets, never inside a character, CRLF after each part.
std::string fold(const std::string& line);

// "urn:uuid:" and the 128 bits of a and b laid out as a UUID of this
// version (4 random, 5 derived from a name).
std::string uuidText(std::uint64_t a, std::uint64_t b, unsigned version);

}  // namespace vcard
