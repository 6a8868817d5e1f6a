// The term dictionary: 255 rows of an Italian and a Spanish term, read by a
// fixed row number and the run's language number (1 Italian, 2 Spanish).
//
// Empty until SETDIZ builds it at start-up; constant afterwards. Rows with
// no term (and rows outside 1-255) read as "". A language number other than
// 2 reads the Italian column.
#pragma once

#include <string>

namespace shell {

inline constexpr int kTermRows = 255;

// Builds the whole table in one step; a second call rebuilds the same table.
void SETDIZ();

// The term of a row in a language.
const std::string& Term(int row, int language);

// The term of a row in the run's language number.
const std::string& Term(int row);

}  // namespace shell
