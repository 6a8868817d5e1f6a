// The reads of the entry form and the journal list on the tables of one
// year folder: the chart of accounts (PDC), the accounting reasons (CAUCON_S
// and their template lines CAUCON), the cost centres (CECO) and the VAT
// codes (IVA). Each read opens its table shared and read-only in the folder
// given, reads through a tag and closes it; nothing is cached.
//
// The folder is the entry's own year folder: an entry dated in another year
// reads that year's tables without moving the program's working year.
#ifndef ZUBO_JOURNAL_CORE_YEAR_TABLES_H_
#define ZUBO_JOURNAL_CORE_YEAR_TABLES_H_

#include <optional>
#include <string>
#include <vector>

#include "journal/core/entry_lines.h"

namespace journal {

struct TemplateLine {
  std::string causale;  // reason name, 30
  std::string ordine;
  std::string conto;
  std::string desc;
  std::string da;
  std::string tc;  // kind: blank ordinary, "C" subject of a cash reason, a VAT letter
};

class YearTables {
 public:
  explicit YearTables(std::string folder) : folder_(std::move(folder)) {}
  const std::string& Folder() const { return folder_; }

  // The account of a complete code (11 characters), exactly.
  std::optional<Account> FindAccount(const std::string& code) const;
  // The picker's node for a code that is not complete: PE + master text +
  // sub-master text of the sub-master typed, else PE + master text of the
  // master typed, else "".
  std::string AccountNode(const std::string& code) const;
  // The description of an account code (trailing blanks off); "" when the chart has none.
  std::string AccountDescription(const std::string& code) const;
  // The balance-sheet accounts (PE "P") in code order.
  std::vector<Account> BalanceSheetAccounts() const;
  // Every account description of the chart, in the chart's description order.
  std::vector<std::string> AccountDescriptions() const;

  // Reason names in name order, each once.
  std::vector<std::string> ReasonNames() const;
  // The type letter of a reason named exactly (trailing blanks aside);
  // "" when there is none.
  std::string ReasonType(const std::string& name) const;
  // The template lines of a reason in their order.
  std::vector<TemplateLine> Template(const std::string& name) const;
  // The template lines whose kind + side + account begin with `key`, in the
  // order of that key.
  std::vector<TemplateLine> TemplatesByKey(const std::string& key) const;

  // "--------------" then every cost centre's description, in table order.
  std::vector<std::string> CostCentres() const;

  // A VAT code exactly as stored (case and leading blanks as typed aside).
  std::optional<VatCode> FindVat(const std::string& code) const;

 private:
  std::string folder_;
};

inline constexpr const char* kNoCostCentre = "--------------";

}  // namespace journal

#endif  // ZUBO_JOURNAL_CORE_YEAR_TABLES_H_
