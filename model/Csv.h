#pragma once
// CSV files: written for spreadsheets (";", UTF-8 with a byte order mark,
// CRLF, RFC 4180 quoting); read from this program and from the contact
// exports of the usual mail programs and web services.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Contact.h"
#include "model/Record.h"
#include "model/VCard.h"

namespace csv {

// The header row this program writes (UTF-8, without its line end).
extern const char* const Header;

std::string write(const RecordTable& table);
// One field, quoted when it holds the separator, a quote or a line break.
std::string quote(const std::string& text, char separator = ';');

// Whether a spreadsheet would take the text for a formula: it begins with
// "=", "@", a tab or a carriage return, or with "+" or "-" followed by
// anything but a telephone number (digits, blanks, "-", ".", "/", "(", ")");
// or it begins with an apostrophe followed by such a text, so that the mark
// below can always be told from the text's own apostrophe.
bool needsMark(std::string_view text);
// The export writes such a text with an apostrophe before it (the spreadsheet
// then shows it as text); the import takes that apostrophe away again.
std::string_view unmarked(std::string_view text);

struct ReadResult {
  std::vector<Contact> contacts;
  std::vector<std::string> ignoredColumns;  // header names no field takes
  std::optional<FormatError> error;
};
ReadResult read(const std::string& bytes);
// The same, each contact handed over as it is read; `ignored` takes the
// header names no field takes. After an error what was handed over is to be dropped.
std::optional<FormatError> read(const std::string& bytes, const contact::Sink& sink, std::vector<std::string>& ignored);
std::optional<FormatError> readViews(const std::string& bytes, const contact::ViewSink& sink,
                                     std::vector<std::string>& ignored);

// One row of cells, the first `count` of `fields`: views into the text
// parsed or, for a cell whose quotes had to be taken out, into the parser's
// own room; they hold while the handler runs. The rest are left over.
struct Row {
  std::vector<std::string_view> fields;
  std::size_t count = 0;
  int line = 0;            // the line the row starts on
  std::size_t offset = 0;  // where the row ends in the text
};
using RowHandler = std::function<void(const Row& row)>;

// The separator (";", "," or tab) the header line uses most.
char detectSeparator(std::string_view text);
// Every row that holds anything, in order; an error for unbalanced quotes.
std::optional<FormatError> parse(std::string_view text, char separator, const RowHandler& handle);

}  // namespace csv
