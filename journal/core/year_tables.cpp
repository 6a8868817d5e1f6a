/*
 * Answers questions about one year's chart, reasons, cost centres and VAT codes by opening the
 * table needed, reading it and copying the values out. Single records are found with a seek on a
 * tag, and lists are built by walking a table or a range of a tag's keys. The table closes when
 * the method returns, so results hold no link to it and later reads see later changes. A table
 * that does not open gives the same answer as a record not found, so callers cannot tell the two
 * apart.
 */
#include "journal/core/year_tables.h"

#include "accounts/caucon.h"
#include "accounts/caucon_s.h"
#include "accounts/ceco.h"
#include "accounts/pdc.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/code_seek.h"
#include "tables/core/iva.h"

namespace journal {
namespace year_tables_internal {

// A table class of the chart opened shared and read-only in `folder`; null
// when it does not open (its open check has told the user).
template <typename Table>
std::unique_ptr<Table> Open(const std::string& folder) {
  auto t = std::make_unique<Table>(folder, true, true);
  if (!t->IsOpen()) return nullptr;
  return t;
}

TemplateLine ReadTemplate(const data::DataTable& t) {
  // Filled by position, so the order must follow the fields of TemplateLine. Only the description
  // is trimmed: blanks in an account such as " 1. 1.    1" are part of the code.
  return {t.Text("CAUSALE"), t.Text("ORDINE"), t.Text("CONTO"), rt::RTrim(t.Text("DESC")), t.Text("DA"), t.Text("TC")};
}

// Every record of the order's range `key` (a range on the beginning of the key).
template <typename Fn>
void WalkRange(data::DataTable& t, const std::string& tag, const std::string& key, Fn fn) {
  if (!t.SetOrder(tag)) return;
  // The same key as top and bottom limits the walk to keys that begin with it. The callback must
  // leave the record and the order alone, since Skip goes on from where the table stands.
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (t.GoTop(); !t.Eof(); t.Skip(1)) fn(t);
  t.ClearScope();
}

}  // namespace year_tables_internal


std::optional<Account> YearTables::FindAccount(const std::string& code) const {
  // " 1. 1.    1" is 2 + 1 + 2 + 1 + 5 = 11 characters. A code of another length is turned away
  // before the table is opened.
  if (code.size() != 11) return std::nullopt;
  auto pdc = year_tables_internal::Open<accounts::PDC>(folder_);
  if (!pdc || !tables::SeekExact(*pdc, "COD", code)) return std::nullopt;
  return Account{pdc->Text("CODICE"), rt::RTrim(pdc->Text("DES_SUBCON"))};
}

std::string YearTables::AccountNode(const std::string& code) const {
  auto pdc = year_tables_internal::Open<accounts::PDC>(folder_);
  if (!pdc || !pdc->SetOrder("COD")) return {};
  // The first account under the sub-master, else under the master.
  for (size_t len : {size_t{5}, size_t{2}}) {
    // " 1. 1.    9" is tried as " 1. 1" and then as " 1"; a code of two characters goes straight
    // to the master. A blank prefix is passed over because it names no master.
    if (code.size() < len) continue;
    const std::string prefix = code.substr(0, len);
    if (rt::AllTrim(prefix).empty()) continue;
    if (pdc->Seek(db::Value(prefix)) && !pdc->Eof()) {
      std::string node = pdc->Text("PE") + pdc->Text("DES_MASTRO");
      if (len == 5) node += pdc->Text("DES_STRINO");
      return node;
    }
  }
  return {};
}

std::string YearTables::AccountDescription(const std::string& code) const {
  if (std::optional<Account> a = FindAccount(code)) return a->description;
  return {};
}

std::vector<Account> YearTables::BalanceSheetAccounts() const {
  std::vector<Account> out;
  auto pdc = year_tables_internal::Open<accounts::PDC>(folder_);
  if (!pdc) return out;
  // Keys of this tag start with the PE letter, so "P" alone selects the balance-sheet accounts,
  // already in code order.
  year_tables_internal::WalkRange(*pdc, "CODICE", "P", [&](data::DataTable& t) {
    out.push_back({t.Text("CODICE"), rt::RTrim(t.Text("DES_SUBCON"))});
  });
  return out;
}

std::vector<std::string> YearTables::AccountDescriptions() const {
  std::vector<std::string> out;
  auto pdc = year_tables_internal::Open<accounts::PDC>(folder_);
  if (!pdc || !pdc->SetOrder("SUBCON")) return out;
  for (pdc->GoTop(); !pdc->Eof(); pdc->Skip(1)) {
    const std::string d = rt::RTrim(pdc->Text("DES_SUBCON"));
    // The tag sorts by description, so equal ones are neighbours and a look at the last one added
    // is enough. In another order repeats would get through.
    if (!d.empty() && (out.empty() || out.back() != d)) out.push_back(d);
  }
  return out;
}

std::vector<std::string> YearTables::ReasonNames() const {
  std::vector<std::string> out;
  auto s = year_tables_internal::Open<accounts::CAUCON_S>(folder_);
  if (!s || !s->SetOrder("CAUSALE")) return out;
  for (s->GoTop(); !s->Eof(); s->Skip(1)) {
    const std::string name = rt::RTrim(s->Text("CAUSALE"));
    if (!name.empty() && (out.empty() || out.back() != name)) out.push_back(name);
  }
  return out;
}

std::string YearTables::ReasonType(const std::string& name) const {
  if (rt::AllTrim(name).empty()) return {};
  auto s = year_tables_internal::Open<accounts::CAUCON_S>(folder_);
  if (!s || !tables::SeekExact(*s, "CAUSALE", name)) return {};
  return rt::AllTrim(s->Text("TIPO"));
}

std::vector<TemplateLine> YearTables::Template(const std::string& name) const {
  std::vector<TemplateLine> out;
  // A blank name would be filled to 30 blanks below and would match template lines that have no
  // reason name.
  if (rt::AllTrim(name).empty()) return out;
  auto c = year_tables_internal::Open<accounts::CAUCON>(folder_);
  if (!c) return out;
  // The name filled to its width: "VEN" never reads the lines of "VENDITE".
  year_tables_internal::WalkRange(*c, "CAUSALE", rt::PadR(rt::RTrim(name), 30),
                                  [&](data::DataTable& t) { out.push_back(year_tables_internal::ReadTemplate(t)); });
  return out;
}

std::vector<TemplateLine> YearTables::TemplatesByKey(const std::string& key) const {
  std::vector<TemplateLine> out;
  auto c = year_tables_internal::Open<accounts::CAUCON>(folder_);
  if (!c) return out;
  // Unlike the name in Template, the key is not filled out: " D 1" must also find " D 1. 1".
  year_tables_internal::WalkRange(*c, "TDACON", key,
                                  [&](data::DataTable& t) { out.push_back(year_tables_internal::ReadTemplate(t)); });
  return out;
}

std::vector<std::string> YearTables::CostCentres() const {
  // The "no cost centre" row comes first and is returned even when the table does not open, so a
  // list built from this is not empty.
  std::vector<std::string> out{kNoCostCentre};
  auto c = year_tables_internal::Open<accounts::CECO>(folder_);
  if (!c) return out;
  c->SetOrder(0);
  for (c->GoTop(); !c->Eof(); c->Skip(1)) out.push_back(rt::RTrim(c->Text("DES")));
  return out;
}

std::optional<VatCode> YearTables::FindVat(const std::string& code) const {
  // What is typed is brought to the stored form first: " 4n " is looked up as "4N".
  const std::string key = rt::Upper(rt::AllTrim(code));
  if (key.empty()) return std::nullopt;
  auto iva = year_tables_internal::Open<tables::IVA>(folder_);
  if (!iva || !tables::SeekExact(*iva, "COD_IVA", key)) return std::nullopt;
  // The rate is rounded to a whole number, so 22.00 gives 22.
  return VatCode{rt::AllTrim(iva->Text("COD_IVA")), rt::Round(iva->Num("ALIQUOTA"), 0), rt::AllTrim(iva->Text("DETRAIBILE"))};
}

}  // namespace journal
