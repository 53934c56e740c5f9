#pragma once
// The search by the first letters of the name, and the result line.
#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "model/Record.h"

namespace search {

// "0001 NAME ADDRESS": the position in four digits (five from 10000 on),
// the trimmed name and the trimmed address; error 5 for a position below 1.
Result<std::string> resultLine(int position, const RecordRubrica& r);

// The records whose trimmed name, cut to the text's length as given (blanks
// included), equals the trimmed text; the comparison is exact. Positions
// from 1, in archive order, up to the last record; error 9 for an empty
// table.
Result<std::vector<int>> find(const RecordTable& table, const std::string& text);

// The full list: every position, 1 to the last; error 9 for an empty table.
Result<std::vector<int>> listAll(const RecordTable& table);
// What keeps the full list from being given (error 9 for an empty table),
// for a caller that goes through the table's positions itself.
std::optional<Error> listAllRefused(const RecordTable& table);

// The position a line begins with (its leading digits, at most five); 0
// when none.
int positionOf(const std::string& line);

}  // namespace search
