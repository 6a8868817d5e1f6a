// PARADOC: the layout settings of printed sales documents, section [Doc] of
// the shared INI, as the 14 elements the invoice library takes (numbers as
// text): orientation, logo size, company-name place, font size and width,
// additional note, advertising text with its place, size, width, font and
// style. Read at every call.
//
// Sound readings where the settings are missing or malformed: an empty
// orientation is portrait ("p"); a size without its "x" gives 0 for the
// missing part; advertising values that are missing are 0 or empty.
#pragma once

#include <array>
#include <string>

namespace documents {

using LayoutArray = std::array<std::string, 14>;

// From the seven values of "Lay", "Logo", "PRag", "ChRag", "ANote", "TPub1",
// "TPub2" (trimmed).
LayoutArray LayoutFromValues(const std::array<std::string, 7>& values);

// From the shared INI file.
LayoutArray PARADOC();

}  // namespace documents
