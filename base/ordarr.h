// ORDARR: sorts the rows of a matrix on a range of its columns.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace shell {

using Matrix = std::vector<std::vector<rt::Value>>;

// Sorts the rows ascending on columns first..last (1-based) compared one
// after the other; rows equal on all of them keep their order. Values compare
// as the runtime compares them: texts by their Windows-1252 bytes, numbers,
// dates and logicals by value; a missing element sorts first. An empty
// matrix is left alone; a matrix of one row, or whose first row is shorter
// than the last column, is left unsorted and the events log gets
// "Matrice " + the matrix as text + " 1 riga" / " con 1 colonna".
// True when the matrix was sorted (or empty).
bool ORDARR(Matrix& matrix, int firstColumn, int lastColumn);

}  // namespace shell
