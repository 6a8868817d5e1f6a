#include "production/core/bom_nodes.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/globals.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "items/core/ore.h"
#include "plant/dist.h"
#include "plant/dist_v.h"
#include "platform/rt/number.h"
#include "production/core/matricomp.h"
#include "production/core/mdistrie.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"
#include "records/allegati.h"

namespace production {
namespace {

constexpr int kTreeLockSeconds = 5;
constexpr int kAttachmentLockSeconds = 2;
constexpr int kNodeDecimals = 3;
constexpr char kOneHour[] = "        1:00";

bool JobOrder(const data::DataTable& nodes) { return rt::Upper(nodes.Def().symbol) != "DIST_V"; }

// One node to append.
struct NewNode {
  std::string compon;
  std::string descr;
  std::string um;
  double qta = 0;
  std::string srcParent;
  std::string srcId;
  std::string kind;
  double valorM = 0;
  std::string note;
  double unitCost = 0;
  std::string oggetto;
  bool h = false;
  std::string durata;
  std::string op, mac, ut;
  double orest = 0;
};

bool Same(std::string_view a, std::string_view b) { return rt::RTrim(a) == rt::RTrim(b); }

// Holds the file locks of a tree and its flat list for one change.
class FileLocks {
 public:
  FileLocks(data::DataTable& nodes, data::DataTable& flat) : nodes_(nodes), flat_(flat) {}
  ~FileLocks() {
    data::UNLOCKR(flat_);
    data::UNLOCKR(nodes_);
  }
  bool Take() {
    return data::RetryFor(kTreeLockSeconds, [this] { return nodes_.FLock(); }) &&
           data::RetryFor(kTreeLockSeconds, [this] { return flat_.FLock(); });
  }

 private:
  data::DataTable& nodes_;
  data::DataTable& flat_;
};

NewNode FromItem(const items::ITEMS& item, const std::string& oggetto) {
  NewNode n;
  n.compon = item.CODICE();
  n.descr = item.DESCRIZ();
  n.um = item.UNITA();
  n.qta = 1;
  n.kind = rt::AllTrim(item.TIPO());
  n.valorM = item.VALOR_M();
  n.unitCost = item.COSTO_ULT() > 0 ? item.COSTO_ULT() : item.VALOR_M();
  n.oggetto = oggetto;
  if (n.kind == "P") {
    n.h = item.H();
    n.durata = n.h ? kOneHour : item.DURATA();
    n.op = item.OPERATORE();
    n.mac = item.MACCHINA();
    n.ut = item.UTENSILE();
    if (item.AUTOC()) {
      const double hours = n.h ? 1 : items::ORE2DECI(item.DURATA());
      n.orest = hours * CALC_OREST(n.op, n.mac, n.ut).total;
    } else {
      n.orest = item.OREST();
    }
    if (n.h) n.qta = n.orest;
    n.unitCost = n.orest * shell::Glob().settings.oraSt;
  }
  return n;
}

// The bill of the product or complex item `code`, as nodes to copy.
std::vector<NewNode> SubBill(data::DataTable& nodes, std::string_view code) {
  std::vector<NewNode> out;
  plant::DIST_V other({}, true, true);
  data::DataTable& source = JobOrder(nodes) ? static_cast<data::DataTable&>(other) : nodes;
  const db::DbState saved = source.SaveState();
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  plant::DIST costs({}, true, true);
  costs.SetOrder("CODICE");
  const std::string src = RootCode(code);
  source.SetOrder("PROPRI");
  ScopeTo(source, src);
  for (source.GoTop(); !source.Eof(); source.Skip()) {
    NewNode n;
    n.compon = source.Text("COMPON");
    n.descr = source.Text("DESCRIZ");
    n.um = source.Text("UM");
    n.qta = source.Num("QTA");
    n.srcParent = source.Text("PROPRI");
    n.srcId = source.Text("IDENTI");
    n.kind = rt::AllTrim(source.Text("TIPO"));
    n.note = source.Text("NOTE");
    n.oggetto = n.kind == "P" ? source.Text("OGGETTO") : "";
    n.h = source.Flag("H");
    n.durata = source.Text("DURATA");
    n.op = source.Text("OPERATORE");
    n.mac = source.Text("MACCHINA");
    n.ut = source.Text("UTENSILE");
    n.orest = source.Num("OREST");
    it.Seek(db::Value(rt::PadR(rt::RTrim(n.compon), kCodeWidth)));
    const bool found = it.Found() && !it.Eof();
    if (found) n.valorM = it.VALOR_M();
    if (n.kind == "P") {
      // A step costs its own standard hours, as the node carries them.
      n.unitCost = n.orest * shell::Glob().settings.oraSt;
    } else if (found && it.COSTO_ULT() != 0) {
      n.unitCost = it.COSTO_ULT();
    } else {
      costs.Seek(db::Value(src + rt::PadR(rt::RTrim(n.compon), kCodeWidth)));
      if (costs.Found() && !costs.Eof()) n.unitCost = costs.COSTO_ULT();
    }
    out.push_back(std::move(n));
  }
  if (&source == &nodes) source.RestoreState(saved);
  return out;
}

// "CODE (DESCRIPTION)" of the item `code`, the code alone when it has none.
std::string ItemNamed(items::ITEMS& it, std::string_view code) {
  const std::string trimmed = rt::AllTrim(code);
  if (!it.Seek(db::Value(RootCode(code))) || !it.Found() || it.Eof()) return trimmed;
  const std::string descr = rt::AllTrim(it.DESCRIZ());
  return descr.empty() ? trimmed : trimmed + " (" + descr + ")";
}

// Said when a product or complex item without a bill of its own goes into
// a bill: the copy it brings is empty, and stays so.
std::string NoBillYet(const NewNode& added) {
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  return "L'articolo " + ItemNamed(it, added.compon) +
         " non ha ancora una distinta base: i suoi componenti non saranno conteggiati finché non verrà inserito di "
         "nuovo, dopo averne creato la distinta.";
}

// The products whose bills hold a node of `code` (a copy of its bill), each
// once by its root code, `code`'s own bill apart.
std::vector<std::string> BillsHolding(std::string_view code) {
  std::vector<std::string> out;
  plant::DIST_V nodes({}, true, true);
  if (!nodes.IsOpen() || !nodes.SetOrder("COMPON")) return out;
  const std::string key = RootCode(code);
  ScopeTo(nodes, key);
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    const std::string root = nodes.Text("CODICE");
    const std::string kind = rt::AllTrim(nodes.Text("TIPO"));
    if (Same(root, key) || (kind != "B" && kind != "C")) continue;
    if (std::find(out.begin(), out.end(), root) == out.end()) out.push_back(root);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string NextId(data::DataTable& nodes, const std::string& root) {
  nodes.SetOrder("CODPRO");
  ScopeTo(nodes, root);
  if (!nodes.GoTop() || nodes.Eof()) return NodeId(1);
  return NodeId(IdNumber(nodes.Text("IDENTI")) + 1);
}

// In product mode, the words naming the bills that hold `code` and keep the
// copy they took; "" when none does, or for a job order.
std::string HoldersNotice(const data::DataTable& nodes, std::string_view code) {
  if (JobOrder(nodes)) return {};
  const std::vector<std::string> holders = BillsHolding(code);
  if (holders.empty()) return {};
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  std::string names;
  for (size_t i = 0; i < holders.size(); ++i) {
    names += std::string(i == 0 ? "" : i + 1 == holders.size() ? " e " : ", ") + ItemNamed(it, holders[i]);
  }
  const std::string own = rt::AllTrim(code);
  if (holders.size() == 1) {
    return "La distinta di " + names + " contiene " + own +
           " e mantiene la copia della sua distinta presa quando vi è stato inserito.\rPer aggiornarla, eliminare " +
           own + " e inserirlo di nuovo.";
  }
  return "Le distinte di " + names + " contengono " + own +
         " e mantengono la copia della sua distinta presa quando vi è stato inserito.\rPer aggiornarle, eliminare " +
         own + " da ciascuna e inserirlo di nuovo.";
}

// Per unit of the node `id` of a copied bill, the quantity of every material
// and step below it, by trimmed code.
std::map<std::string, double> PartsBelow(const std::vector<NewNode>& rows, const std::string& id) {
  std::multimap<std::string, const NewNode*> children;
  for (const NewNode& n : rows) children.emplace(n.srcParent, &n);
  std::map<std::string, double> out;
  std::unordered_set<std::string> met{id};
  std::vector<std::pair<std::string, double>> open{{id, 1.0}};
  while (!open.empty()) {
    const auto [parent, multiplier] = open.back();
    open.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto c = first; c != last; ++c) {
      const NewNode& n = *c->second;
      const double q = multiplier * n.qta;
      if (n.kind != "B" && n.kind != "C") out[rt::RTrim(n.compon)] += q;
      if (met.insert(n.srcId).second) open.emplace_back(n.srcId, q);
    }
  }
  return out;
}

// A quantity as the clerk types it: "2", "0,5".
std::string QuantityText(double q) {
  std::string s = rt::FormatItalian(rt::Round(q, kNodeDecimals), kNodeDecimals, false);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == ',') s.pop_back();
  return s;
}

// The copy of a bill holds each sub-product as its bill stood when it went
// in: one added before its own bill was made, or before the bill grew, comes
// with less than its bill now holds, and a plan made from the copy runs
// short. `rows` is the bill of the added item (rows[0]) as it will be copied;
// the words name every sub-product whose copy lacks a part of its bill, with
// the road that brings the parts in: "" when none does.
std::string ShortSubBills(data::DataTable& nodes, const std::vector<NewNode>& rows) {
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  std::unordered_set<std::string> told;
  std::string out;
  for (size_t i = 1; i < rows.size(); ++i) {
    const NewNode& sub = rows[i];
    const std::string code = rt::AllTrim(sub.compon);
    if ((sub.kind != "B" && sub.kind != "C") || told.contains(code)) continue;
    const std::map<std::string, double> copied = PartsBelow(rows, sub.srcId);
    const std::map<std::string, double> own = PartsBelow(SubBill(nodes, sub.compon), plant::kRootParent);
    const bool lacks = std::any_of(own.begin(), own.end(), [&copied](const auto& part) {
      const auto c = copied.find(part.first);
      return rt::Round((c == copied.end() ? 0 : c->second) - part.second, kNodeDecimals) < 0;
    });
    if (!lacks) continue;
    told.insert(code);
    std::string parent = rows[0].compon;
    for (const NewNode& n : rows) {
      if (&n != &rows[0] && n.srcId == sub.srcParent) parent = n.compon;
    }
    out += std::string(out.empty() ? "" : "\r") + "La distinta di " + ItemNamed(it, rows[0].compon) + " contiene " +
           ItemNamed(it, sub.compon) +
           " senza tutti i componenti della sua distinta: quelli mancanti non saranno conteggiati.\rPer conteggiarli, "
           "eliminare " + code + " e inserirlo di nuovo sotto " + rt::AllTrim(parent) + " con quantità " +
           QuantityText(sub.qta) + ".";
  }
  return out;
}

}  // namespace

std::unique_ptr<data::DataTable> FlatListOf(const data::DataTable& nodes) {
  std::unique_ptr<data::DataTable> flat = data::OpenTable(JobOrder(nodes) ? "COMMPA" : "DIST");
  if (flat && flat->IsOpen()) flat->SetOrder("CODICE");
  return flat;
}

NodeChange AddNode(data::DataTable& nodes, const NodeTarget& target, const items::ITEMS& item) {
  NodeChange out;
  const std::string root = RootCode(target.code);
  const std::string compon = item.CODICE();
  const bool top = rt::AllTrim(target.parentId).empty();
  const auto refuse = [&out](const std::string& message) {
    out.message = message;
    return out;
  };
  if (Same(compon, root) && !(top && JobOrder(nodes))) return refuse(kSameObject);
  std::string parentId = top ? std::string(plant::kRootParent) : rt::PadR(target.parentId, kCodeWidth);
  std::string oggetto = target.ownerDescr;
  double m = 1;
  // The codes the new subtree may not hold anywhere: the product and the
  // node it goes under with that node's ancestors.
  std::unordered_set<std::string> above;
  if (!JobOrder(nodes)) above.insert(rt::RTrim(root));
  if (!top) {
    nodes.SetOrder("IDENTI");
    ScopeTo(nodes, root);
    if (!nodes.Seek(db::Value(root + parentId))) return refuse("Il componente non esiste più.");
    if (rt::AllTrim(nodes.Text("TIPO")) == "P") return refuse(kUnderStep);
    oggetto = nodes.Text("DESCRIZ");
    // The component may not be the node it goes under nor any ancestor of it.
    m = nodes.Num("QTA");
    std::unordered_set<std::string> met{nodes.Text("IDENTI")};
    while (true) {
      if (!(JobOrder(nodes) && IsRoot(nodes.Text("PROPRI")))) {
        if (Same(nodes.Text("COMPON"), compon)) return refuse(kSameObject);
        above.insert(rt::RTrim(nodes.Text("COMPON")));
      }
      const std::string up = nodes.Text("PROPRI");
      if (IsRoot(up) || !met.insert(up).second || !nodes.Seek(db::Value(root + up))) break;
      m *= nodes.Num("QTA");
    }
  }
  std::vector<NewNode> rows{FromItem(item, oggetto)};
  const bool withBill = rows[0].kind == "B" || rows[0].kind == "C";
  if (withBill) {
    for (NewNode& n : SubBill(nodes, compon)) rows.push_back(std::move(n));
  }
  // The copied bill, at any depth, may not bring back the product or a node
  // above the target: the figures would count it inside itself.
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string inner = rt::RTrim(rows[i].compon);
    if (above.contains(inner) || inner == rt::RTrim(compon))
      return refuse(std::string(kSameObject) + "\rLa distinta di " + rt::RTrim(compon) + " contiene " + inner + ".");
  }
  const std::string shortCopies = ShortSubBills(nodes, rows);
  std::unique_ptr<data::DataTable> flat = FlatListOf(nodes);
  if (!flat || !flat->IsOpen()) return refuse("Il riepilogo non è disponibile.");
  FileLocks locks(nodes, *flat);
  if (!locks.Take()) {
    out.locked = true;
    return refuse(kTreeInUse);
  }
  const bool jobOrder = JobOrder(nodes);
  const double hourCost = shell::Glob().settings.oraSt;
  struct Mapped {
    std::string id;
    double childMultiplier;
  };
  std::unordered_map<std::string, Mapped> ids;
  for (size_t i = 0; i < rows.size(); ++i) {
    const NewNode& n = rows[i];
    std::string parent;
    double multiplier = m;
    if (i == 0) {
      parent = parentId;
    } else {
      const auto p = ids.find(n.srcParent);
      if (p == ids.end()) continue;  // a node whose parent is missing in the source bill
      parent = p->second.id;
      multiplier = p->second.childMultiplier;
    }
    const std::string id = NextId(nodes, root);
    ids[i == 0 ? std::string(plant::kRootParent) : n.srcId] = {id, multiplier * n.qta};
    std::string position;
    if (n.kind == "P") position = ORDLAV(nodes, root, parent, nullptr, true).value_or(StepPosition(1));
    if (!nodes.Append()) {
      out.message = "Il componente non è stato salvato.";
      break;
    }
    nodes.PutText("CODICE", root);
    nodes.PutText("COMPON", n.compon);
    nodes.PutText("DESCRIZ", n.descr);
    nodes.PutText("UM", n.um);
    nodes.PutNum("QTA", n.qta);
    nodes.PutText("PROPRI", parent);
    nodes.PutText("IDENTI", id);
    nodes.PutText("TIPO", n.kind);
    nodes.PutText("NOTE", n.note);
    nodes.PutNum("QTAL", multiplier);
    if (n.kind == "P") {
      nodes.PutText("ORDL", position);
      nodes.PutText("OGGETTO", n.oggetto);
      nodes.PutFlag("H", n.h);
      nodes.PutText("DURATA", n.durata);
      nodes.PutText("OPERATORE", n.op);
      nodes.PutText("MACCHINA", n.mac);
      nodes.PutText("UTENSILE", n.ut);
      nodes.PutNum("OREST", n.orest);
      if (jobOrder) nodes.PutNum("ORA", hourCost);
    }
    nodes.Commit();
    out.changed = true;
    if (i == 0) out.id = id;
    if (n.kind == "B" || n.kind == "C") continue;
    const std::optional<TreeCount> count = TreeQuantity(nodes, root, n.compon);
    flat->ClearScope();
    flat->Seek(db::Value(root + rt::PadR(rt::RTrim(n.compon), kCodeWidth)));
    if (flat->Found() && !flat->Eof()) {
      PutFlatQuantity(*flat, count);
      continue;
    }
    if (!count || rt::Round(count->quantity, kNodeDecimals) <= 0 || !flat->Append()) continue;
    const bool timedStep = n.kind == "P" && n.h;
    flat->PutText("CODICE", root);
    flat->PutText("COMPON", n.compon);
    flat->PutText("DESCRIZ", n.descr);
    flat->PutText("UM", n.um);
    flat->PutText("TIPO", n.kind);
    flat->PutNum("COSTO_ULT", timedStep ? hourCost : n.unitCost);
    if (!jobOrder) flat->PutNum("COSTO_MED", timedStep ? hourCost : (n.valorM > 0 ? n.valorM : n.unitCost));
    PutFlatQuantity(*flat, count);
  }
  if (out.changed) {
    if (withBill && rows.size() == 1) out.notice = NoBillYet(rows[0]);
    out.notice += shortCopies;
    const std::string held = HoldersNotice(nodes, root);
    out.notice += (out.notice.empty() || held.empty() ? "" : "\r") + held;
  }
  return out;
}

namespace {

// The attachment records of removed nodes go with them; the files they
// name are the user's and stay. A record held elsewhere stays too: it is
// filed under its node alone, so nothing else lists it.
void RemoveAttachments(bool jobOrder, std::string_view code, const std::vector<ExplosionRow>& removed) {
  documents::DOC doc;
  if (!doc.IsOpen() || !doc.SetOrder("FRIF")) return;
  for (const ExplosionRow& r : removed) {
    const std::string key = NodeAttachmentKey(jobOrder, code, r.id);
    if (key.empty()) continue;
    ScopeTo(doc, key);
    std::vector<uint32_t> records;
    for (doc.GoTop(); !doc.Eof(); doc.Skip()) records.push_back(doc.RecNo());
    for (uint32_t recno : records) {
      doc.GoTo(recno);
      if (!data::LOCKR(doc, kAttachmentLockSeconds)) continue;
      doc.GoTo(recno);
      if (doc.FILT() + doc.RIF() == key && doc.Delete()) doc.Commit();
      data::UNLOCKR(doc);
    }
  }
}

}  // namespace

NodeChange RemoveNode(data::DataTable& nodes, std::string_view code, std::string_view id) {
  NodeChange out;
  const std::string root = RootCode(code);
  if (rt::AllTrim(id).empty()) return out;
  nodes.SetOrder("IDENTI");
  ScopeTo(nodes, root);
  if (!nodes.Seek(db::Value(root + rt::PadR(id, kCodeWidth)))) return out;
  const uint32_t recno = nodes.RecNo();
  std::unique_ptr<data::DataTable> flat = FlatListOf(nodes);
  if (!flat || !flat->IsOpen()) {
    out.message = "Il riepilogo non è disponibile.";
    return out;
  }
  FileLocks locks(nodes, *flat);
  if (!locks.Take()) {
    out.locked = true;
    out.message = kTreeInUse;
    return out;
  }
  nodes.GoTo(recno);
  const std::vector<ExplosionRow> doomed = PARTCOM(nodes, nullptr, root, OwnQuantity(nodes), OwnQuantity(nodes), 1,
                                                   false, ExplodeMode::kSubtree);
  for (auto r = doomed.rbegin(); r != doomed.rend(); ++r) {
    nodes.GoTo(r->recno);
    nodes.Delete();
    nodes.Commit();
  }
  // The rows of the removed components are counted again from the nodes
  // that remain: a component left without a node keeps no row.
  std::unordered_set<std::string> counted;
  for (const ExplosionRow& r : doomed) {
    if (r.kind == "B" || r.kind == "C" || !counted.insert(rt::RTrim(r.compon)).second) continue;
    const std::optional<TreeCount> count = TreeQuantity(nodes, root, r.compon);
    flat->Seek(db::Value(root + rt::PadR(rt::RTrim(r.compon), kCodeWidth)));
    if (flat->Found() && !flat->Eof()) PutFlatQuantity(*flat, count);
  }
  RemoveAttachments(JobOrder(nodes), code, doomed);
  // The steps close the gaps the removed ones left, keeping their order.
  nodes.SetOrder("TORDPROP");
  ScopeTo(nodes, root + "P");
  std::vector<uint32_t> steps;
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) steps.push_back(nodes.RecNo());
  long n = 1;
  for (uint32_t s : steps) {
    nodes.GoTo(s);
    if (n < rt::Val(rt::AllTrim(nodes.Text("ORDL")))) {
      nodes.PutText("ORDL", StepPosition(n));
      nodes.Commit();
    }
    ++n;
  }
  out.changed = true;
  out.notice = HoldersNotice(nodes, root);
  return out;
}

NodeChange SaveNodeDetail(data::DataTable& nodes, std::string_view code, std::string_view id,
                          const NodeDetail& detail) {
  NodeChange out;
  const std::string root = RootCode(code);
  nodes.SetOrder("IDENTI");
  ScopeTo(nodes, root);
  if (!nodes.Seek(db::Value(root + rt::PadR(id, kCodeWidth)))) {
    out.message = "Il componente non esiste più.";
    return out;
  }
  const bool step = rt::AllTrim(nodes.Text("TIPO")) == "P";
  const bool timed = nodes.Flag("H");
  const std::string durata = step ? detail.durata : "";
  const double old = OwnQuantity(nodes);
  const double now = timed ? detail.orest * items::ORE2DECI(durata) : detail.qta;
  const double m = MULTROOT(nodes, root).multiplier;
  std::unique_ptr<data::DataTable> flat = FlatListOf(nodes);
  if (!flat || !flat->IsOpen()) {
    out.message = "Il riepilogo non è disponibile.";
    return out;
  }
  const RollDown r = MDISTRIE(nodes, *flat, root, old, now - old, m,
                              detail.cost > 0 ? std::optional<double>(detail.cost) : std::nullopt,
                              [&](data::DataTable& t) {
                                bool ok = t.PutNum("QTA", now) && t.PutText("NOTE", detail.notes);
                                if (step) {
                                  ok = ok && t.PutText("DURATA", rt::PadL(rt::AllTrim(durata), 12)) &&
                                       t.PutNum("OREST", detail.orest) && t.PutNum("QTAL", m);
                                  const std::pair<const char*, const std::optional<std::string>*> resources[] = {
                                      {"OPERATORE", &detail.op}, {"MACCHINA", &detail.machine},
                                      {"UTENSILE", &detail.tool}};
                                  for (const auto& [field, value] : resources) {
                                    if (value->has_value()) ok = ok && t.PutText(field, **value);
                                  }
                                } else if (detail.pnum) {
                                  ok = ok && t.PutText("PNUM", *detail.pnum);
                                }
                                return ok;
                              });
  out.changed = r.written;
  out.locked = !r.written;
  out.message = r.refusal;
  if (out.changed) out.notice = HoldersNotice(nodes, root);
  return out;
}

NodeChange SetNodeQuantity(data::DataTable& nodes, std::string_view code, std::string_view id, double qty,
                           double cost) {
  const std::string root = RootCode(code);
  nodes.SetOrder("IDENTI");
  ScopeTo(nodes, root);
  if (!nodes.Seek(db::Value(root + rt::PadR(id, kCodeWidth)))) {
    return {false, false, "Il componente non esiste più.", "", ""};
  }
  NodeDetail d;
  d.qta = qty;
  d.orest = nodes.Num("OREST");
  d.durata = nodes.Text("DURATA");
  d.cost = cost;
  d.notes = nodes.Text("NOTE");
  if (nodes.Flag("H")) {
    // A time-based node counts by its duration and standard hours.
    const double hours = items::ORE2DECI(d.durata);
    if (hours != 0) d.orest = qty / hours;
  }
  return SaveNodeDetail(nodes, code, id, d);
}

}  // namespace production
