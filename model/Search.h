#pragma once
// The search by the first letters of the name, and the result line.
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/Record.h"

namespace search {

// "0001 NAME ADDRESS": the position in four digits, the trimmed name and the
// trimmed address; error 5 for a position that four digits cannot hold.
std::optional<std::string> resultLine(int position, const RecordRubrica& r, Error* error = nullptr);

struct Hits {
  std::vector<int> positions;  // from 1, in archive order
  std::optional<Error> error;  // 9 for an empty table, 5 at position 10000
};
// The records whose trimmed name, cut to the text's length as given (blanks
// included), equals the trimmed text; the comparison is exact.
Hits find(const RecordTable& table, const std::string& text);

// The full list: every record, stopping with error 5 at position 10000.
Hits listAll(const RecordTable& table);

// The position written in a line's first four characters; 0 when none.
int positionOf(const std::string& line);

}  // namespace search
