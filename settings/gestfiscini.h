// GESTFISCINI: the company's registry data in section "Contabilita" of the
// shared "zubo.ini", read and written only through this function (the
// company page, the document printing and the electronic-invoice writer).
//
// Keys: PerFis and UniN "1"/"0" (yes only when the trimmed value is "1"),
// Cognome, Nome, NREA (two-character office followed by the number) and
// CapSoc, text trimmed when read. A missing key reads empty (or no).
#pragma once

#include <string>
#include <string_view>

namespace settings {

struct FiscalData {
  bool naturalPerson = false;  // element 1
  std::string surname;         // element 2
  std::string firstName;       // element 3
  std::string rea;             // element 4: office then number
  std::string shareCapital;    // element 5
  bool soleShareholder = false;  // element 6
  friend bool operator==(const FiscalData&, const FiscalData&) = default;
};

// read true: the six values of the shared INI (`data` ignored). read false:
// writes them, in key order, in one replacement of the file, and returns
// `data` unchanged. `ok`, when given, tells whether a write reached the disk.
FiscalData GESTFISCINI(bool read, const FiscalData& data = {}, bool* ok = nullptr);

// The REA as stored from the office and the number typed on the company
// page. An office of one character is padded with a blank so that the load,
// which always splits after the second character, gives back what was typed.
std::string JoinRea(std::string_view office, std::string_view number);
// Office (first two characters) and number (from the third) of a stored REA.
std::pair<std::string, std::string> SplitRea(std::string_view rea);

}  // namespace settings
