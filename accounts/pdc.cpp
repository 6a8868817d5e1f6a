/*
 * Finds accounts by code prefix and brings typed codes into the stored format. DESPDC and
 * CODCON2DES open a shared, read-only chart of their own for the length of the call and search it
 * through SeekCode, so they need no open table from the caller. CCONTO, MasterOf and SubMasterOf
 * work on the text alone.
 */
#include "accounts/pdc.h"

#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace accounts {

PDC::PDC(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("PDC"), file, shared, readOnly) {}

bool PDC::SeekCode(std::string_view code, bool exact) {
  // Order COD stays selected afterwards. A scope or filter left on the table could hide the
  // account from the seek.
  if (!SetOrder("COD")) return false;
  ClearScope();
  ClearFilter();
  return Seek(exact ? rt::PadR(code, kCodeWidth) : std::string(code));
}

namespace {

// Trailing blanks go first, so "5 " is aligned as " 5".
std::string Part(std::string_view s, long width) { return rt::PadL(rt::RTrim(s), width); }

}  // namespace

std::string CCONTO(std::string_view typed) {
  const std::string s = rt::RTrim(typed);
  // At counts from 1 and gives 0 for no dot. "5.1.12" has p1 = 2, rest "1.12" and p2 = 2, so the
  // number part "12" becomes "   12".
  const size_t p1 = rt::At(".", s);
  if (p1 == 0) return Part(rt::Left(s, 2), 2);
  const std::string master = Part(rt::Left(s, static_cast<long>(p1) - 1), 2);
  const std::string rest = rt::SubStr(s, static_cast<long>(p1) + 1);
  const size_t p2 = rt::At(".", rest);
  if (p2 == 0) return master + "." + Part(rt::Left(rest, 2), 2);
  return master + "." + Part(rt::Left(rest, static_cast<long>(p2) - 1), 2) + "." +
         Part(rt::SubStr(rest, static_cast<long>(p2) + 1, 5), 5);
}

std::string MasterOf(std::string_view code) { return rt::Left(code, kMasterWidth); }
std::string SubMasterOf(std::string_view code) { return rt::Left(code, kSubMasterWidth); }

std::vector<std::string> DESPDC(std::string_view code, std::string_view folder) {
  if (rt::AllTrim(code).empty()) return {};
  PDC pdc(folder, true, true);
  if (!pdc.IsOpen() || !pdc.SeekCode(code, false)) return {};
  return {pdc.PE(), rt::RTrim(pdc.DES_MASTRO()), rt::RTrim(pdc.DES_STRINO()), rt::RTrim(pdc.DES_SUBCON())};
}

std::optional<std::string> CODCON2DES(std::string_view code, std::string_view folder) {
  // An empty code would find the first account of the chart.
  if (rt::AllTrim(code).empty()) return std::nullopt;
  PDC pdc(folder, true, true);
  if (!pdc.IsOpen() || !pdc.SeekCode(code, false)) return std::nullopt;
  return pdc.DES_SUBCON();
}

}  // namespace accounts
