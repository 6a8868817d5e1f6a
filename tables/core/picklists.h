// Code-table pick lists: the entries a form puts into a combo box, built
// afresh from the table on every call. Readers open their table shared and
// read-only; BOXIVA also creates the VAT code of a rate that has none.
//
// Texts are the stored field values with their trailing blanks.
#ifndef ZUBO_TABLES_CORE_PICKLISTS_H_
#define ZUBO_TABLES_CORE_PICKLISTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace tables {

// An entry shown with one text and returning a code.
struct PickPair {
  std::string text;
  std::string code;
  friend bool operator==(const PickPair&, const PickPair&) = default;
};

inline constexpr std::string_view kNessuna = "  ----- Nessuna -----";

// Categories by code, after the heading of term row 95 ("Tutte le Categorie").
std::vector<std::string> BOXCAT();
// Item types by code, after " -- Tutti i Tipi -- ".
std::vector<std::string> BOXTIPO();
// Descriptions of the payment terms of a kind (" " invoice terms, "X"
// counter-sale methods, "" both, invoice terms first), after "CREDITO" when
// `creditMark` is not empty.
std::vector<std::string> BOXPAG(std::string_view kind = {}, std::string_view creditMark = {});
// Descriptions of the service items (kind "P") beginning "SPESE" (exact
// case), after kNessuna.
std::vector<std::string> BOXSPESE();
// The movement reasons that can close an other movement of `causale`, after
// the document kind that closes it instead (see the table in the source).
std::vector<PickPair> BOXCAUSALTRI(std::string_view causale);
// Names of the operators whose rights letter is `letter` or "M".
std::vector<std::string> BOXUSER(std::string_view letter);
// The VAT codes of a rate (100: every code, by description), {DESCRIZ,
// COD_IVA}. When a rate other than 100 has no code, the code is created:
// "22" "IVA 22 %" for a rate, "ES15" for rate 0 with nature "N1", the nature
// itself for another nature. Nothing is created, and the list is empty, for
// rate 0 without a nature or when the new code is already taken by another
// rate; a code created by two workstations at once is kept once.
std::vector<PickPair> BOXIVA(double rate, std::string_view nature);

// One of the firm's own bank relationships.
struct OwnBank {
  std::string account;  // characters 16-27 of the IBAN
  std::string line;     // DES trimmed + " Ag. " + AGENZIA trimmed
  std::string iban;
  std::string abi;
  std::string cab;
  std::string pdc;
};
// The firm's own banks in order of name and branch.
std::vector<OwnBank> MYBANK();

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_PICKLISTS_H_
