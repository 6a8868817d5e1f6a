// IBAN entry and check. An IBAN is typed into nine boxes of four characters;
// TESTIBAN joins them, checks the result and cuts the national parts out of
// Italian and Spanish IBANs. Neither function shows a message or reads a
// table: the caller tells the user.
//
// CHECKIBAN: the national check of the country where there is one (Italy:
// the check letter CIN; Spain: the two control digits), the length of every
// country of the IBAN registry (a code outside the registry is held to the
// check digits alone), then the ISO 13616 mod-97 check. Only upper-case
// letters and digits can pass.
#ifndef ZUBO_TABLES_CORE_IBAN_H_
#define ZUBO_TABLES_CORE_IBAN_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

bool CHECKIBAN(std::string_view iban);

// The IBAN length of a country of the registry ("DE" 22); nullopt for a code
// the registry does not list.
std::optional<size_t> IbanLength(std::string_view country);

struct IbanParts {
  bool ok = true;       // acceptable (an empty IBAN is)
  std::string iban;     // the boxes joined, each trimmed
  std::string abi;      // Italy: ABI; Spain: bank code; else empty
  std::string cab;      // Italy: CAB; Spain: branch code; else empty
  std::string account;  // Italy, Spain: account number; else empty
};

// `boxes`: the box texts in order (the forms pass nine). The parts are cut
// by position whether the check passed or not.
IbanParts TESTIBAN(std::span<const std::string> boxes);

// The layout of the boxes for a country code: how many are in use and how
// many characters the last one in use holds (IT 7/3, ES 6/4, other 9/2).
struct IbanLayout {
  int boxes = 9;
  int lastBoxChars = 2;
};
IbanLayout IbanLayoutOf(std::string_view country);

// A stored IBAN cut into the nine box texts of its country's layout.
std::vector<std::string> IbanBoxes(std::string_view iban);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_IBAN_H_
