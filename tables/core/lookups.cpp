#include "tables/core/lookups.h"

#include "platform/rt/text.h"
#include "tables/core/bankt.h"
#include "tables/core/causaltr.h"
#include "tables/core/code_seek.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/core/scadpag.h"

namespace tables {
namespace lookups_internal {

constexpr int kDescrizWidth = 35;
constexpr int kNatWidth = 4;
constexpr int kCodIvaWidth = 4;
constexpr int kCodPagWidth = 4;
constexpr int kCausaleWidth = 3;

}  // namespace lookups_internal

double IVACOD2ALI(std::string_view code) {
  IVA iva({}, true, true);
  return iva.IsOpen() && SeekExact(iva, "Cod_Iva", code) ? iva.ALIQUOTA() : 0;
}

std::string IVACOD2DES(std::string_view code) {
  IVA iva({}, true, true);
  if (iva.IsOpen() && SeekExact(iva, "Cod_Iva", code)) return iva.DESCRIZ();
  return rt::Space(lookups_internal::kDescrizWidth);
}

IvaDetail IVAC2ALIDET(std::string_view code) {
  IVA iva({}, true, true);
  if (iva.IsOpen() && SeekExact(iva, "COD_IVA", code)) {
    return {iva.ALIQUOTA(), iva.DETRAIBILE(), iva.NAT(), iva.DESCRIZ()};
  }
  return {0, rt::Space(1), rt::Space(lookups_internal::kNatWidth), rt::Space(lookups_internal::kDescrizWidth)};
}

IvaCodeRate IVA2CODEALI(std::string_view description) {
  IVA iva({}, true, true);
  if (iva.IsOpen() && SeekExact(iva, "DESCRIZ", description)) return {iva.COD_IVA(), iva.ALIQUOTA()};
  return {rt::Space(lookups_internal::kCodIvaWidth), 0};
}

std::string PAGADES2COD(std::string_view description) {
  PAGAMEN pag({}, true, true);
  if (pag.IsOpen() && SeekExact(pag, "PAGAMENTO", std::string(kInvoiceTerm) + std::string(description))) {
    return pag.COD_PAG();
  }
  return rt::Space(lookups_internal::kCodPagWidth);
}

std::optional<ExpenseCharge> PAGACOD2SPESE(std::string_view code) {
  PAGAMEN pag({}, true, true);
  if (!pag.IsOpen() || !SeekPaymentCode(pag, code)) return std::nullopt;
  if (rt::AllTrim(pag.CODSPE()).empty()) return std::nullopt;
  const int times = pag.SPENSCA() ? static_cast<int>(InstalmentDays(pag).size()) : 1;
  return ExpenseCharge{pag.CODSPE(), times};
}

std::string DESC2CAU(std::string_view description) {
  CAUSALTR cau({}, true, true);
  if (cau.IsOpen() && SeekExact(cau, "Descriz", description)) return cau.CAUSALE();
  return rt::Space(lookups_internal::kCausaleWidth);
}

std::optional<BankByAbi> ABI2BANK(std::string_view abi) {
  const std::string trimmed = rt::AllTrim(abi);
  if (trimmed.empty()) return std::nullopt;
  BANKT bank({}, true, true);
  // The key is ABI+CAB: the ABI filled to its width and sought as the
  // beginning of the key finds its branch with the lowest CAB, never a
  // longer ABI that begins alike.
  if (!bank.IsOpen() || !bank.SetOrder("ABI") || !bank.Seek(db::Value(rt::PadR(trimmed, 5))) || bank.Eof()) {
    return std::nullopt;
  }
  return BankByAbi{bank.DES(), bank.AGENZIA(), bank.BAZ() == "X" ? bank.IBAN() : std::string()};
}

std::optional<BankByAbi> FindBranch(std::string_view abi, std::string_view cab) {
  const std::string a = rt::AllTrim(abi), c = rt::AllTrim(cab);
  if (a.empty() || c.empty()) return std::nullopt;
  BANKT bank({}, true, true);
  if (!bank.IsOpen() || !SeekExact(bank, "ABI", rt::PadR(a, 5) + c)) return std::nullopt;
  return BankByAbi{bank.DES(), bank.AGENZIA(), bank.BAZ() == "X" ? bank.IBAN() : std::string()};
}

std::optional<BankByIban> IBAN2BANK(std::string_view iban) {
  if (rt::AllTrim(iban).empty()) return std::nullopt;
  BANKT bank;
  if (!bank.IsOpen() || !SeekExact(bank, "IBAN", iban)) return std::nullopt;
  return BankByIban{bank.DES(), bank.AGENZIA(), bank.BIC()};
}

std::string IBAN2PRN(std::string_view iban) {
  std::string out;
  const long len = static_cast<long>(rt::Len(iban));
  for (long start = 1; start <= len; start += 4) out += rt::SubStr(iban, start, 4) + " ";
  return out;
}

}  // namespace tables
