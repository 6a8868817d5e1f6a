#include "registry/anafattp.h"

#include "data/record_write.h"
#include "data/strufilapp.h"
#include "registry/anagrafi.h"

namespace registry {

ANAFATTP::ANAFATTP(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("ANAFATTP"), file, shared, readOnly) {}

bool ANAFATTP::ScopeTo(std::string_view nome) {
  if (!SetOrder("NOME")) return false;
  const std::string key = NomeKey(nome);
  OrderScope(kTop, key);
  OrderScope(kBottom, key);
  return GoTop();
}

bool ANAFATTP::FindYear(std::string_view nome, std::string_view year) {
  if (!SetOrder("NOME")) return false;
  ClearScope();
  return Seek(NomeKey(nome) + std::string(year));
}

bool TOTCFPRE(std::string_view closingYear, const std::string& closingYearFolder, const std::string& newYearFolder) {
  ANAGRAFI registry(closingYearFolder, true, true);
  ANAFATTP totals(newYearFolder);
  if (!registry.IsOpen() || !totals.IsOpen() || !registry.SetOrder("NOME")) return false;
  bool ok = true;
  for (registry.GoTop(); !registry.Eof(); registry.Skip(1)) {
    if (registry.T1() != "X" && registry.T2() != "X") continue;
    const std::string nome = registry.NOME();
    if (totals.FindYear(nome, closingYear)) continue;
    const data::WriteResult written = data::AppendRecord(totals, [&](db::DbServer&) {
      return totals.NOME(nome) && totals.ANNO(closingYear) && totals.TOTC(0) && totals.TOTF(0);
    });
    ok = ok && written == data::WriteResult::kWritten;
  }
  return ok;
}

}  // namespace registry
