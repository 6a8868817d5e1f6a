// PDC: the chart of accounts of one business year ("pdc.tdz" in the year
// folder). Every record is an account carrying its full code and the three
// descriptions of master, sub-master and account; a master or sub-master
// exists as long as one account under it does. No amounts are kept here:
// balances are always summed from the journal lines.
//
// Account code: master (2), ".", sub-master (2), ".", number (5), each part
// right-aligned with blanks: master 5, sub-master 1, account 12 is
// " 5. 1.   12". The 2- and 5-character prefixes name a master and a
// sub-master.
//
// Orders: CODICE (PE+CODICE, selected on opening: profit-and-loss accounts
// "E" before balance-sheet accounts "P"), COD (CODICE), DESCRI
// (PE+DES_MASTRO+DES_STRINO+DES_SUBCON), MASTRO, STRINO, SUBCON (the three
// descriptions), TIPO.
//
// The table opens in the working year's folder unless `file` names another
// folder: code that works on another year passes that year's folder and
// never moves the program-wide one. The class never locks: writers go
// through data::AppendRecord/UpdateRecord/DeleteRecord.
#ifndef ZUBO_ACCOUNTS_PDC_H_
#define ZUBO_ACCOUNTS_PDC_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"

namespace accounts {

inline constexpr size_t kCodeWidth = 11;     // full account code
inline constexpr size_t kSubMasterWidth = 5;  // " 5. 1"
inline constexpr size_t kMasterWidth = 2;     // " 5"
inline constexpr size_t kDesWidth = 30;       // each of the three descriptions

class PDC : public data::DataTable {
 public:
  explicit PDC(std::string_view file = {}, bool shared = true, bool readOnly = false);

  // Selects order COD and seeks `code`. With `exact` the code is padded to
  // the full width, so only that account is found; without it the first
  // account whose code begins with `code` is (a master or sub-master prefix
  // finds the first account under it). False and the table at its end when
  // none is found.
  bool SeekCode(std::string_view code, bool exact);

  std::string PE() const { return Text("PE"); }
  bool PE(std::string_view v) { return PutText("PE", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string DES_MASTRO() const { return Text("DES_MASTRO"); }
  bool DES_MASTRO(std::string_view v) { return PutText("DES_MASTRO", v); }
  std::string DES_STRINO() const { return Text("DES_STRINO"); }
  bool DES_STRINO(std::string_view v) { return PutText("DES_STRINO", v); }
  std::string DES_SUBCON() const { return Text("DES_SUBCON"); }
  bool DES_SUBCON(std::string_view v) { return PutText("DES_SUBCON", v); }
  std::string COD_CLIFOR() const { return Text("COD_CLIFOR"); }
  bool COD_CLIFOR(std::string_view v) { return PutText("COD_CLIFOR", v); }
  std::string CONTOA() const { return Text("CONTOA"); }
  bool CONTOA(std::string_view v) { return PutText("CONTOA", v); }
  std::string CONTOP() const { return Text("CONTOP"); }
  bool CONTOP(std::string_view v) { return PutText("CONTOP", v); }
};

// CCONTO: a typed account code in the code format, as far as its parts were
// typed: "5.1.12" -> " 5. 1.   12", "5.1" -> " 5. 1", "5" -> " 5". Each part
// keeps its first characters when too long ("123" -> "12"); what follows the
// five characters after the second dot is dropped. A leading zero stays
// ("05" is another master than " 5").
std::string CCONTO(std::string_view typed);

// Master and sub-master prefixes of a full or partial code.
std::string MasterOf(std::string_view code);
std::string SubMasterOf(std::string_view code);

// DESPDC: {PE, DES_MASTRO, DES_STRINO, DES_SUBCON} of the first account whose
// code begins with `code`, the descriptions without trailing blanks; empty
// when there is none or the code is blank (the table is not opened then).
// `folder` names the year folder ("" the working year's).
std::vector<std::string> DESPDC(std::string_view code, std::string_view folder = {});

// CODCON2DES: DES_SUBCON (as stored, 30 characters) of the first account
// whose code begins with `code`; nullopt when no account does or the code is
// blank, so that a caller never mistakes a missing account for one with a
// blank name.
std::optional<std::string> CODCON2DES(std::string_view code, std::string_view folder = {});

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_PDC_H_
