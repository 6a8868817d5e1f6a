/*
 * Draws one block for each registry subject, from the current record until Eof, into a PDF. STPDF
 * must store the title suffix before the first page, since HEADER prints it, and reads from it
 * whether customer or supplier figures are wanted. Subject then moves the discount and yearly
 * tables onto the subject by name, so the order and scope those tables had before are not kept.
 */
#include "registry/preco.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/nstr.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/prana.h"
#include "tables/core/scadpag.h"

namespace registry {

// The base is built before env_, so fontFolder is read while env still holds it; the move comes
// after.
PRECO::PRECO(ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRECO::HEADER(bool) {
  SetFont("Arial", "BI", 16);
  Cell(0, 10, "Condizioni economiche" + CTITOLO, 0, 1, "C");
  Ln(5);
}

void PRECO::Footer() { RegistryFooter(*this, env_); }

bool PRECO::STPDF(const std::string& file, ANAGRAFI& registry, ANAFATTP& totals, data::DataTable* discounts,
                  const std::string& titleSuffix) {
  CTITOLO = titleSuffix;
  // Positions count from 1: " Clienti" gives "C" and " Fornitori" gives "F", so the suffix needs
  // its leading blank.
  const bool customers = rt::SubStr(CTITOLO, 2, 1) == "C";
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    for (; !registry.Eof(); registry.Skip(1)) Subject(registry, totals, discounts, customers);
    Output(file);
  });
}

void PRECO::Subject(ANAGRAFI& r, ANAFATTP& totals, data::DataTable* discounts, bool customers) {
  Cell(190, 0, "", 1, 1);
  Cell(0, 3, "", 0, 1);
  SetFont("Times", "", 10);
  Cell(30, 6, "Denominazione:");
  SetFont("Times", "B", 10);
  Cell(115, 6, r.NOME());
  SetFont("Times", "", 10);
  Cell(15, 6, "Fatturato:");
  const double invoiced = customers ? r.TFATCLI() : r.TFATFOR();
  Cell(30, 6, (invoiced == 0 ? std::string() : shell::NSTR(invoiced, 1, 2)) + " €", 0, 1, "R");
  Cell(0, 3, "", 0, 1);
  Cell(30, 4, "Condizioni base", 0, 1);
  Cell(25, 0, "", 1, 1);
  Cell(30, 4, "Listino:  " + r.LISTINO());
  Cell(30, 4, "Sconto:  " + (r.SCONTO() == 0 ? std::string() : rt::AllTrim(rt::Str(r.SCONTO(), 10, 2)) + " %"));
  if (discounts != nullptr && !rt::AllTrim(r.GRUPPO()).empty()) Cell(50, 4, "Gruppo:  " + r.GRUPPO());
  Cell(50, 4, "Pagamento:  " + tables::COD2PAGBA(r.CODPAG()).pagamento, 0, 1);
  if (discounts != nullptr) {
    ScopeToSubject(*discounts, r.NOME());
    if (!discounts->Eof()) DiscountTable(*this, *discounts);
  }

  // The subject's years, the first record of a year counting.
  std::vector<std::pair<std::string, double>> years;
  ScopeToSubject(totals, r.NOME());
  for (; !totals.Eof(); totals.Skip(1)) years.emplace_back(totals.ANNO(), customers ? totals.TOTC() : totals.TOTF());
  if (!years.empty()) {
    Cell(0, 2, "", 0, 1);
    SetDrawColor(128);
    Cell(190, 4, "Fatturato Anni Precedenti", 1, 1, "C");
    const int working = static_cast<int>(rt::Val(env_.workingYear));
    // Ten columns of 19 fill the width of 190: x runs from 10 for i = 1 to 181 for i = 10. For
    // working year 2024 they show 2023 down to 2014, and a year with no row leaves its amount
    // empty.
    for (int i = 1; i <= 10; ++i) {
      const std::string year = std::to_string(working - i);
      std::optional<double> total;
      for (const auto& [anno, value] : years) {
        if (anno == year) {
          total = value;
          break;
        }
      }
      const double x = 10 + 19 * (i - 1);
      SetX(x);
      Cell(19, 4, year, 1, 1, "C");
      SetX(x);
      Cell(19, 4, total ? shell::NSTR(*total, 5, 0) : std::string(), 1, 1, "R");
      // Steps back over the two rows of 4, so the next column starts at the same height; the Ln
      // after the loop moves below them.
      Ln(-8);
    }
    Ln(8);
  }
  Cell(0, 3, "", 0, 1);
}

}  // namespace registry
