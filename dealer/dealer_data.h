// The dealer data of the library, read once from "dlrinfo.ini" beside the
// library and held for the life of the process.
#pragma once

#include <string>

namespace dealer {

struct DealerData {
  int language = 1;
  std::string dealerName;
  std::string contactLines;  // lines separated by CR
  std::string footerLine;
  std::string displayName = "zubo+";
};

// The data of the file at `path`: a missing file or key keeps the default,
// a language other than 2 reads 1, "[CR]" in a text is a line break.
DealerData ReadDealerData(const std::string& path);

// The folder of this library, with a trailing "/".
std::string LibraryFolder();

// The data of the shipped file, read on first use.
const DealerData& Dealer();

}  // namespace dealer
