/*
 * Fills the choice boxes with lines read from the code tables. A function typically opens its
 * table for the call, narrows an index to one key by setting the same scope top and bottom, then
 * walks from GoTop to Eof, so the index order is the order of the lines. A table or order that
 * cannot be had is no error: the caller gets just the fixed lines put in beforehand, or an empty
 * list. BOXIVA alone also writes, creating a missing VAT code and settling a clash with another
 * workstation.
 */
#include "tables/core/picklists.h"

#include <memory>
#include <variant>

#include "base/nstr.h"
#include "base/setdiz.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "platform/rt/text.h"
#include "tables/core/bankt.h"
#include "tables/core/causaltr.h"
#include "tables/core/codmerc.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"

namespace tables {
namespace picklists_internal {

constexpr int kTermAllCategories = 95;

// The heading goes in before the table is tested, so the box has its first line even when the
// table cannot be opened.
std::vector<std::string> Codes(CodeNoteTable& table, std::string heading) {
  std::vector<std::string> list{std::move(heading)};
  if (!table.IsOpen()) return list;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) list.push_back(table.COD_MT());
  return list;
}

// A field that holds no text gives an empty string instead of throwing. Text comes back as stored,
// so callers trim where they compare.
std::string TextOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

// The counterpart reason code and the closing document of an other movement.
struct Closing {
  std::string counterpart;
  PickPair heading;
};

// The third letter is crossed over: "RAS" leads to "SAC" and "RAC" to "SAS". The SA pair has no
// answer for C, so "SAC" falls to "RA_", as does any third letter but S. Other pairs give nullopt,
// and BOXCAUSALTRI then lists everything.
std::optional<Closing> ClosingOf(std::string_view causale) {
  const std::string pair = rt::Left(causale, 2);
  const std::string third = rt::SubStr(causale, 3, 1);
  const auto pick = [&third](const char* onS, const char* onC, const char* other) {
    return std::string(third == "S" ? onS : third == "C" && onC != nullptr ? onC : other);
  };
  if (pair == "SA") return Closing{pick("RAC", nullptr, "RA_"), {"NOTA DI CREDITO", "BAN"}};
  if (pair == "RA") return Closing{pick("SAC", "SAS", "SA_"), {"FATTURA", "BAF"}};
  if (pair == "SV") return Closing{pick("RVC", "RVS", "RV_"), {"FATTURA", "BVF"}};
  if (pair == "RV") return Closing{pick("SVC", "SVS", "SV_"), {"NOTA DI CREDITO", "BVN"}};
  return std::nullopt;
}

// The code BOXIVA creates for a rate and nature; empty when it creates none.
PickPair NewVatCode(double rate, std::string_view nature, std::string* code) {
  // The nature counts only at rate zero. There "N1" becomes code "ES15", while another nature such
  // as "N4" is its own code. With rate zero and no nature, *code is left untouched, so the caller
  // must pass it in empty.
  const std::string nat = rt::AllTrim(nature);
  if (rate != 0) {
    *code = shell::N0TRIM(rate, 0);
    return {"IVA " + *code + " %", *code};
  }
  if (nat.empty()) return {};
  if (nat == "N1") {
    *code = "ES15";
    return {"ESENTE IVA art. 15 DPR 633/72", *code};
  }
  *code = nat;
  return {"ESENTE IVA NATURA  " + nat + " DPR 633/72", *code};
}

}  // namespace picklists_internal

std::vector<std::string> BOXCAT() {
  CODMERC table({}, true, true);
  return picklists_internal::Codes(table, shell::Term(picklists_internal::kTermAllCategories));
}

std::vector<std::string> BOXTIPO() {
  CODTIP table({}, true, true);
  return picklists_internal::Codes(table, " -- Tutti i Tipi -- ");
}

std::vector<std::string> BOXPAG(std::string_view kind, std::string_view creditMark) {
  std::vector<std::string> list;
  if (!creditMark.empty()) list.emplace_back("CREDITO");
  PAGAMEN pag({}, true, true);
  if (!pag.IsOpen() || !pag.SetOrder("PAGAMENTO")) return list;
  // An empty kind sets no scope, so terms of both kinds are listed.
  if (!kind.empty()) {
    pag.OrderScope(db::DbServer::kTop, db::Value(std::string(kind)));
    pag.OrderScope(db::DbServer::kBottom, db::Value(std::string(kind)));
  }
  for (pag.GoTop(); !pag.Eof(); pag.Skip(1)) list.push_back(pag.PAGAMENTO());
  return list;
}

std::vector<std::string> BOXSPESE() {
  std::vector<std::string> list{std::string(kNessuna)};
  const std::unique_ptr<data::DataTable> items = data::OpenTable("ITEMS", {}, true, true);
  if (!items || !items->IsOpen() || !items->SetOrder("TDescrizio")) return list;
  items->OrderScope(db::DbServer::kTop, db::Value(std::string("P")));
  items->OrderScope(db::DbServer::kBottom, db::Value(std::string("P")));
  for (items->GoTop(); !items->Eof(); items->Skip(1)) {
    const std::string descriz = picklists_internal::TextOf(*items, "DESCRIZ");
    // The scope narrows only to kind "P"; the expense items are picked out here by how their
    // description begins, case included.
    if (descriz.starts_with("SPESE")) list.push_back(descriz);
  }
  return list;
}

std::vector<PickPair> BOXCAUSALTRI(std::string_view causale) {
  std::vector<PickPair> list;
  const std::optional<picklists_internal::Closing> closing = picklists_internal::ClosingOf(causale);
  // The closing document stands first, ahead of the movements: "RAC" gives "FATTURA" and then the
  // reasons scoped to "SAS".
  if (closing) list.push_back(closing->heading);
  CAUSALTR cau({}, true, true);
  if (!cau.IsOpen()) return list;
  if (closing) {
    if (!cau.SetOrder("CAUS")) return list;
    cau.OrderScope(db::DbServer::kTop, db::Value(closing->counterpart));
    cau.OrderScope(db::DbServer::kBottom, db::Value(closing->counterpart));
  }
  for (cau.GoTop(); !cau.Eof(); cau.Skip(1)) list.push_back({cau.DESCRIZ(), cau.CAUSALE()});
  return list;
}

std::vector<std::string> BOXUSER(std::string_view letter) {
  std::vector<std::string> list;
  const std::unique_ptr<data::DataTable> oper = data::OpenTable("OPER", {}, true, true);
  if (!oper || !oper->IsOpen()) return list;
  for (oper->GoTop(); !oper->Eof(); oper->Skip(1)) {
    const std::string rights = rt::AllTrim(picklists_internal::TextOf(*oper, "DIRITTI"));
    // An operator with rights "M" is listed for every letter asked.
    if (rights == letter || rights == "M") list.push_back(picklists_internal::TextOf(*oper, "OPERATORE"));
  }
  return list;
}

std::vector<PickPair> BOXIVA(double rate, std::string_view nature) {
  std::vector<PickPair> list;
  IVA iva;
  if (!iva.IsOpen()) return list;
  // A rate of 100 is a request for all codes, not a rate, so it must never reach the creation
  // below, even on an empty table.
  const bool all = rate == 100;
  if (all) {
    if (!iva.SetOrder("DESCRIZ")) return list;
  } else {
    if (!iva.SetOrder("ALI_IVA")) return list;
    iva.OrderScope(db::DbServer::kTop, db::Value(rate));
    iva.OrderScope(db::DbServer::kBottom, db::Value(rate));
  }
  for (iva.GoTop(); !iva.Eof(); iva.Skip(1)) list.push_back({iva.DESCRIZ(), iva.COD_IVA()});
  if (!list.empty() || all) return list;

  std::string code;
  const PickPair created = picklists_internal::NewVatCode(rate, nature, &code);
  if (code.empty()) return list;
  // A code text already used by another rate is never given a second
  // meaning: the caller gets no code rather than a wrong rate.
  if (data::CHECKDUPSTRING(iva, "COD_IVA", code, true) != 0) return list;
  // A nature passed along with a rate other than zero is not stored.
  const std::string nat = rate == 0 ? rt::AllTrim(nature) : std::string();
  const data::WriteResult written = data::AppendRecord(iva, [&](db::DbServer&) {
    return iva.COD_IVA(code) && iva.DESCRIZ(created.text) && iva.ALIQUOTA(rate) && iva.DETRAIBILE("S") &&
           iva.NAT(nat);
  });
  if (written != data::WriteResult::kWritten) return list;
  // Another workstation may have created the same code at the same moment:
  // the older record stays, the newer one goes.
  const uint32_t mine = iva.RecNo();
  // Both workstations apply the same rule, the lower record number wins, so they settle on one
  // record. With records 11 and 12, the writer of 12 deletes its own and moves to 11, while the
  // writer of 11 keeps it. The line is then read from the record that stays.
  const uint32_t other = data::CHECKDUPSTRING(iva, "COD_IVA", code, false);
  if (other != 0 && other < mine) {
    data::DeleteRecord(iva);
    iva.GoTo(other);
  }
  list.push_back({iva.DESCRIZ(), iva.COD_IVA()});
  return list;
}

// The order of this list carries meaning: the payment dialog stores its bank by position. Two
// fixed lines come first there, so bankLine 3 is the second bank here.
std::vector<OwnBank> MYBANK() {
  std::vector<OwnBank> list;
  BANKT bank({}, true, true);
  if (!bank.IsOpen() || !bank.SetOrder("BDES")) return list;
  bank.OrderScope(db::DbServer::kTop, db::Value(std::string("X")));
  bank.OrderScope(db::DbServer::kBottom, db::Value(std::string("X")));
  for (bank.GoTop(); !bank.Eof(); bank.Skip(1)) {
    // Characters 16 to 27 are the account number of an Italian IBAN. A shorter foreign one gives
    // less, "DE89370400440532013001" just "2013001", and two banks may show the same text, so the
    // whole IBAN is kept beside it.
    list.push_back({rt::SubStr(bank.IBAN(), 16, 12), rt::AllTrim(bank.DES()) + " Ag. " + rt::AllTrim(bank.AGENZIA()),
                    bank.IBAN(), bank.ABI(), bank.CAB(), bank.PDC()});
  }
  return list;
}

}  // namespace tables
