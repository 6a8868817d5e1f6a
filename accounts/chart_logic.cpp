/*
 * Builds the chart's tree in one pass in code order, narrows the list to a chosen node, and
 * deletes accounts. The names given to tree nodes come back to SelectNode, which scopes on the
 * descriptions to find a first account, takes the code prefix from it and scopes again on that.
 * DeleteAccount runs its refusals and the question first, then locks the account and every linked
 * subject, and starts writing only once it holds all the locks.
 */
#include "accounts/chart_logic.h"

#include <memory>
#include <set>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"

namespace accounts {
namespace {

// The same value at both ends keeps the keys that begin with it: "P 5" leaves every account of
// that master.
void Scope(db::DbServer& t, const std::string& value) {
  t.OrderScope(db::DbServer::kTop, value);
  t.OrderScope(db::DbServer::kBottom, value);
}

}  // namespace

std::string MasterNodeName(const PDC& list) { return rt::Upper(list.PE() + list.DES_MASTRO()); }
std::string SubMasterNodeName(const PDC& list) {
  return rt::Upper(list.PE() + list.DES_MASTRO() + list.DES_STRINO());
}

std::vector<ChartNode> BuildChartTree(PDC& list) {
  std::vector<ChartNode> roots = {{"P", "Patrimoniale", {}}, {"E", "Economico", {}}};
  if (!list.IsOpen() || !list.SetOrder("CODICE")) return roots;
  list.ClearScope();
  // A master is told by side and code together: the same master code on the
  // two sides makes two masters.
  std::string master = "\x01", sub = "\x01";
  ChartNode* masterNode = nullptr;
  for (list.GoTop(); !list.Eof(); list.Skip(1)) {
    const std::string pe = list.PE();
    ChartNode* root = pe == "P" ? &roots[0] : pe == "E" ? &roots[1] : nullptr;
    // Accounts of any other side get no place in the tree.
    if (root == nullptr) continue;
    const std::string code = list.CODICE();
    if (pe + MasterOf(code) != master) {
      master = pe + MasterOf(code);
      root->children.push_back({MasterNodeName(list), rt::RTrim(list.DES_MASTRO()), {}});
      // Growing the vector may move its nodes, so the pointer is taken anew after each new master.
      masterNode = &root->children.back();
      // Without this reset, " 7. 1" coming after " 5. 1" would open no sub-master, since both have
      // " 1" there.
      sub = "\x01";
    }
    if (rt::SubStr(code, 4, 2) != sub) {
      sub = rt::SubStr(code, 4, 2);
      masterNode->children.push_back({SubMasterNodeName(list), rt::RTrim(list.DES_STRINO()), {}});
    }
  }
  return roots;
}

std::string SelectNode(PDC& list, const std::string& nodeName) {
  if (!list.IsOpen() || !list.SetOrder("DESCRI")) return " ";
  Scope(list, nodeName);
  list.GoTop();
  std::string key = " ";
  if (!list.Eof()) {
    const size_t length = rt::Len(nodeName);
    key = list.PE();
    // The name's length gives the level: 1 keeps the side alone, 31 adds the master's part of the
    // code ("P 5"), 61 the sub-master's too ("P 5. 2").
    if (length > 1) key += rt::Left(list.CODICE(), length > 31 ? kSubMasterWidth : kMasterWidth);
  }
  list.SetOrder("CODICE");
  // For an unknown node the key is still a blank, which begins no "P" or "E" key, so the list ends
  // up empty.
  Scope(list, key);
  list.GoTop();
  return key;
}

bool HasAccountUnder(const std::string& pe, const std::string& prefix, const std::string& folder) {
  PDC pdc(folder, true, true);
  if (!pdc.IsOpen() || !pdc.SetOrder("CODICE")) return false;
  return pdc.Seek(pe + prefix);
}

DeleteOutcome DeleteAccount(PDC& list) {
  if (!list.IsOpen() || list.Eof()) return DeleteOutcome::kNone;
  const std::string code = list.CODICE();
  const uint32_t recno = list.RecNo();
  // Journal, parameters and subjects are all read from the year folder of the list itself.
  const std::string folder = list.Folder();
  {
    std::unique_ptr<data::DataTable> lines = data::OpenTable("PNOTAD", folder, true, true);
    if (lines && lines->IsOpen() && lines->SetOrder("CONTO") && lines->Seek(code)) {
      shell::ERROR("Il conto è già stato utilizzato,\rimpossibile effettuare la cancellazione !");
      return DeleteOutcome::kRefused;
    }
  }
  std::string mastroC, mastroF;
  {
    settings::PARAC parac(true, true, folder);
    for (uint32_t r = 1; parac.IsOpen() && r <= parac.LastRec(); ++r) {
      if (!parac.GoTo(r) || parac.Deleted()) continue;
      // Only as many characters as the code has are compared, so blanks after it in SVAL do not
      // matter.
      if (rt::Left(parac.SVAL(), static_cast<long>(rt::Len(code))) == code) {
        shell::ERROR("Il conto è configurato negli automatismi contabili,\rimpossibile effettuare la cancellazione !");
        return DeleteOutcome::kRefused;
      }
      // Records 4 and 5 hold the code prefixes of customer and supplier accounts. Records are
      // reached by number, so a deleted one does not shift them.
      if (r == 4) mastroC = rt::RTrim(parac.SVAL());
      if (r == 5) mastroF = rt::RTrim(parac.SVAL());
    }
  }
  if (!shell::CONFERMA("Il conto verrà rimosso definitivamente,\rconfermi la cancellazione ?")) {
    return DeleteOutcome::kNotConfirmed;
  }
  list.GoTo(recno);
  if (!data::LOCKR(list, 5)) {
    shell::WARNING(data::InUseMessage("Il conto è in uso da un altro operatore:\rriprovare più tardi.", list));
    return DeleteOutcome::kInUse;
  }
  // Every subject linked to the account loses its link, or none does.
  registry::ANAGRAFI subjects(folder);
  // A subject can be in both sets; their union below locks and commits it once.
  std::set<uint32_t> customers, suppliers;
  const auto collect = [&](const char* tag, const char* field, std::set<uint32_t>* out) {
    if (!subjects.IsOpen() || !subjects.SelectKind(tag)) return;
    for (; !subjects.Eof(); subjects.Skip(1)) {
      if (subjects.Text(field) == code) out->insert(subjects.RecNo());
    }
  };
  // With prefix " 5. 1", code " 5. 1.   12" is searched among the customers and " 7. 1.    1" is
  // not. An empty prefix matches every code.
  if (rt::Left(code, static_cast<long>(rt::Len(mastroC))) == mastroC) collect("CLIENTI", "PDCCLI", &customers);
  if (rt::Left(code, static_cast<long>(rt::Len(mastroF))) == mastroF) collect("FORNITORI", "PDCFOR", &suppliers);
  std::set<uint32_t> all = customers;
  all.insert(suppliers.begin(), suppliers.end());
  for (const uint32_t r : all) {
    if (!data::LOCKRR(subjects, 5, r)) {
      // The text is made while the locks are still held and shown after their release, so nothing
      // stays locked while the user reads.
      const std::string text = data::InUseMessage(
          "Un soggetto collegato al conto è in uso da un altro operatore,\rimpossibile effettuare la cancellazione !",
          subjects, r);
      data::UNLOCKR(subjects);
      data::UNLOCKR(list);
      shell::WARNING(text);
      return DeleteOutcome::kInUse;
    }
  }
  bool ok = true;
  for (const uint32_t r : all) {
    subjects.GoTo(r);
    // `ok` stands last so that an earlier failure does not short-circuit the writes for this
    // subject.
    if (customers.count(r)) ok = subjects.PDCCLI("") && subjects.PDCDCLI("") && ok;
    if (suppliers.count(r)) ok = subjects.PDCFOR("") && subjects.PDCDFOR("") && ok;
    ok = subjects.Commit() && ok;
  }
  data::UNLOCKR(subjects);
  list.GoTo(recno);
  ok = list.Delete() && list.Commit() && ok;
  data::UNLOCKR(list);
  if (!ok) {
    shell::ERROR("Errore nella cancellazione del conto \"" + rt::AllTrim(code) + "\" !");
    return DeleteOutcome::kFailed;
  }
  return DeleteOutcome::kDeleted;
}

}  // namespace accounts
