#pragma once
// CSV files: written for spreadsheets (";", UTF-8 with a byte order mark,
// CRLF, RFC 4180 quoting); read from this program and from the contact
// exports of the usual mail programs and web services.
#include <string>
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

struct ReadResult {
  std::vector<Contact> contacts;
  std::vector<std::string> ignoredColumns;  // header names no field takes
  std::optional<FormatError> error;
};
ReadResult read(const std::string& bytes);

// Rows split into fields; the separator is detected from the header line.
struct Table {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // the line each row starts on
  char separator = ',';
};
std::optional<FormatError> parse(const std::string& text, Table& table);

}  // namespace csv
