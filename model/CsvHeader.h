#pragma once
// The columns of a CSV contact list, found by their header names: this
// program's own and those of the usual mail programs and web contact
// services, in English and Italian.
#include <string>
#include <string_view>
#include <vector>

#include "model/Csv.h"

namespace csv::header {

enum Target {
  None,
  Name,
  First,
  Middle,
  Last,
  Company,
  Street,
  City,
  Postal,
  Region,
  Phone,
  Mobile,
  Fax,
  Email,
  Web,
  Dial,
  Kind,
  Categories,
  TypedPhone,
  TypeOfPhone,
  Unused,  // known, and of no use to a record: not reported as ignored
  TargetCount
};

struct Column {
  Target target = None;
  int rank = 0;  // lower wins when several columns fill one field
  int typeColumn = -1;
};

// Lower case (ASCII and the accented capitals of Italian), blanks trimmed and collapsed.
std::string normal(std::string_view h);

// What each column of the header row holds; `ignored` takes the names no field takes.
std::vector<Column> mapHeader(const Row& row, std::vector<std::string>& ignored);

}  // namespace csv::header
