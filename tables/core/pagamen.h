// PAGAMEN: payment terms of the working year ("pagamen.tdz"), two kinds in
// one file told apart by CORR: " " invoice payment terms (code, instalment
// day offsets S01-S12, end of month, bank receipt, collection expenses and
// bank), "X" counter-sale payment methods (description and commission).
// Orders: PAGAMENTO (CORR+PAGAMENTO, selected on opening), CODPAG
// (CORR+COD_PAG), CODICE (COD_PAG).
#ifndef ZUBO_TABLES_CORE_PAGAMEN_H_
#define ZUBO_TABLES_CORE_PAGAMEN_H_

#include "tables/core/code_table.h"

namespace tables {

// The CORR values of the two kinds.
inline constexpr std::string_view kInvoiceTerm = " ";
inline constexpr std::string_view kCounterSale = "X";
// The BANK markers: no collection bank, the customer's bank of the registry.
inline constexpr std::string_view kNoBank = "NNNN";
inline constexpr std::string_view kCustomerBank = "AAAA";

class PAGAMEN : public CodeTable {
 public:
  explicit PAGAMEN(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeTable("PAGAMEN", file, shared, readOnly) {}

  std::string CORR() const { return Text("CORR"); }
  bool CORR(std::string_view v) { return PutText("CORR", v); }
  std::string COD_PAG() const { return Text("COD_PAG"); }
  bool COD_PAG(std::string_view v) { return PutText("COD_PAG", v); }
  std::string PAGAMENTO() const { return Text("PAGAMENTO"); }
  bool PAGAMENTO(std::string_view v) { return PutText("PAGAMENTO", v); }
  bool RIBA() const { return Flag("RIBA"); }
  bool RIBA(bool v) { return PutFlag("RIBA", v); }
  bool FM() const { return Flag("FM"); }
  bool FM(bool v) { return PutFlag("FM", v); }
  // Instalment offset i (1-12): the field "S01" ... "S12".
  std::string S(int i) const { return Text(SName(i)); }
  bool S(int i, std::string_view v) { return PutText(SName(i), v); }
  double COMM() const { return Num("COMM"); }
  bool COMM(double v) { return PutNum("COMM", v); }
  bool IVA1SCA() const { return Flag("IVA1SCA"); }
  bool IVA1SCA(bool v) { return PutFlag("IVA1SCA", v); }
  std::string CODSPE() const { return Text("CODSPE"); }
  bool CODSPE(std::string_view v) { return PutText("CODSPE", v); }
  std::string SPESE() const { return Text("SPESE"); }
  bool SPESE(std::string_view v) { return PutText("SPESE", v); }
  double EUSPE() const { return Num("EUSPE"); }
  bool EUSPE(double v) { return PutNum("EUSPE", v); }
  bool SPENSCA() const { return Flag("SPENSCA"); }
  bool SPENSCA(bool v) { return PutFlag("SPENSCA", v); }
  std::string BANK() const { return Text("BANK"); }
  bool BANK(std::string_view v) { return PutText("BANK", v); }

  static std::string SName(int i) {
    return std::string("S") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
  }
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_PAGAMEN_H_
