/*
 * Saves and removes composition rows together with the records that hang from them. A save runs
 * the checks, holds the job order, writes the COMMVO row, and then brings the tree node and the
 * attachments into line. A removal gathers and locks what belongs to the row before it deletes.
 * The records find each other by padded text keys, not by record numbers, so the widths below must
 * agree with what is stored.
 */
#include "production/core/composition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "plant/commpa_v.h"
#include "plant/extcom.h"
#include "plant/upcomm.h"
#include "production/core/bom_nodes.h"
#include "production/core/job_order.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"

namespace production {
namespace composition_internal {

constexpr unsigned kLockSeconds = 5;
constexpr int kRowWidth = 5;
constexpr int kJobWidth = 12;
constexpr int kTreeWidth = 20;
// The same text as NodeId(0): the digit ends at position 12 and blanks fill up to 20. It is
// compared character by character, so the blanks count.
constexpr const char* kRootParent = "           0        ";

// Right-aligned in 12, then filled to 20: 7 becomes eleven blanks, "7" and eight blanks.
std::string NodeId(long n) { return rt::PadR(rt::PadL(std::to_string(n), kJobWidth), kTreeWidth); }

// The row's top-level node; 0 when the tree has none.
uint32_t FindNode(plant::COMMPA_V& nodes, std::string_view nprot, std::string_view comp) {
  nodes.SetOrder("COCOMP");
  const std::string key = plant::JobKey(nprot, kTreeWidth) + rt::PadR(comp, kTreeWidth);
  // The same component text may also occur deeper in the tree, so equal keys are walked until one
  // has the root as its parent.
  for (nodes.Seek(db::Value(key)); !nodes.Eof() && nodes.CODICE() + nodes.COMPON() == key; nodes.Skip()) {
    if (nodes.PROPRI() == kRootParent) return nodes.RecNo();
  }
  return 0;
}

// Adds the row's top-level node with the next identifier of the job order.
bool AddNode(std::string_view nprot, const CompositionRow& r) {
  plant::COMMPA_V nodes;
  if (!nodes.IsOpen()) return false;
  const std::string job = plant::JobKey(nprot, kTreeWidth);
  long highest = 0;
  nodes.SetOrder("IDENTI");
  // Top and bottom are the same key, which limits the walk to this job order. With no nodes the
  // highest stays 0 and the first node gets identifier 1.
  nodes.OrderScope(db::DbServer::kTop, db::Value(job));
  nodes.OrderScope(db::DbServer::kBottom, db::Value(job));
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) highest = std::max(highest, static_cast<long>(rt::Val(nodes.IDENTI())));
  nodes.ClearScope();
  return data::AppendRecord(nodes, [&](db::DbServer&) {
           // The setters are chained, so the first one that fails ends the chain and AppendRecord
           // receives false.
           return nodes.CODICE(job) && nodes.COMPON(RowNumber(r.comp)) && nodes.PROPRI(kRootParent) &&
                  nodes.IDENTI(NodeId(highest + 1)) && nodes.DESCRIZ(r.voce) && nodes.TIPO("B") && nodes.UM(r.un) &&
                  nodes.QTA(r.qta) && nodes.QTAL(1);
         }) == data::WriteResult::kWritten;
}

// Sets the fields without committing, so it serves both a new row and a stored one. The total is
// computed here from the same values, which keeps TOT in step with cost, quantity and discount.
bool Fill(plant::COMMVO& t, const CompositionRow& r) {
  return t.COMP(RowNumber(r.comp)) && t.VOCE(rt::Left(r.voce, 60)) && t.COSTO(r.costo) && t.COD_IVA(r.codIva) &&
         t.ALI_IVA(r.aliIva) && t.UN(rt::Left(r.un, 4)) && t.QTA(r.qta) && t.SCONTO(r.sconto) && t.TOT(RowTotal(r));
}

}  // namespace composition_internal

std::string RowNumber(std::string_view typed) { return rt::PadL(rt::AllTrim(typed), composition_internal::kRowWidth); }

// Cost 61, quantity 2 and discount 10 give 61 * 2 * 90 / 100 = 109.80.
double RowTotal(const CompositionRow& r) { return rt::Round(r.costo * r.qta * (100 - r.sconto) / 100, 2); }

// Returns the first refusal found, field checks before table lookups, or nothing when the row may
// be saved. It writes nothing.
std::optional<data::Refusal> CheckCompositionRow(plant::COMMVO& rows, std::string_view nprot, uint32_t editing,
                                                 const CompositionRow& r) {
  if (auto f = data::RequireText("CCOMP", "N°", r.comp)) return f;
  if (rt::Len(rt::AllTrim(r.comp)) > composition_internal::kRowWidth) return data::Refusal{"CCOMP", "Il N° d'ordine ha al massimo 5 caratteri !"};
  if (auto f = data::RequireText("CVOCE", "Descrizione", r.voce)) return f;
  if (auto f = data::RequireText("CUN", "U.M.", r.un)) return f;
  if (r.qta <= 0) return data::Refusal{"CQTA", "Il campo \"Q.tà\" deve essere maggiore di 0 !"};
  // The stored quantity is a whole number: a fraction would be rounded in
  // the row while the total, the node and its parts took it as typed.
  if (rt::Round(r.qta, 6) != std::floor(rt::Round(r.qta, 6))) {
    // Rounding to six decimals first absorbs binary noise: 2.9999999999 passes as 3, while 2.5 is
    // refused.
    return data::Refusal{"CQTA", "Il campo \"Q.tà\" accetta solo numeri interi !"};
  }
  // The lookups below change the order and position of the caller's table. From here on a refusal
  // is kept in a variable rather than returned at once, so that RestoreState is reached on each
  // path.
  const db::DbState saved = rows.SaveState();
  rows.SetOrder("PROT");
  const std::string key = plant::JobKey(nprot, composition_internal::kJobWidth) + RowNumber(r.comp);
  bool taken = false;
  for (rows.Seek(db::Value(key)); !rows.Eof() && rows.NPROT() + rows.COMP() == key; rows.Skip()) {
    // The row being edited may match its own number. For a new row `editing` is 0, so a match
    // counts as taken.
    if (rows.RecNo() != editing) taken = true;
  }
  std::optional<data::Refusal> refusal;
  if (taken) refusal = data::Refusal{"CCOMP", "Il N° d'ordine risulta già assegnato ad un'altra voce !"};
  // Only a changed number is refused on a delivered row; its other fields stay editable. The
  // stored number is compared with the typed one in its padded form, so " 1" against "1" is no
  // change.
  if (!refusal && editing != 0 && rows.GoTo(editing) && rows.COMP() != RowNumber(r.comp) &&
      rt::Round(rows.QTAOK(), 3) != 0) {
    refusal = data::Refusal{"CCOMP", "La voce è già stata consegnata: il N° d'ordine non può essere cambiato !"};
  }
  rows.RestoreState(saved);
  return refusal;
}

namespace {

// The row and its node written, the job order held by the caller.
bool SaveHeldRow(plant::COMMVO& rows, std::string_view nprot, const std::string& job, uint32_t& editing,
                 const CompositionRow& r, const std::vector<data::FieldEdit>* read) {
  if (editing == 0) {
    // The key is computed while the caller holds the job order, so another save that holds the
    // same job order cannot pick the same counter in between.
    const std::string key = NextRowKey(nprot);
    if (data::AppendRecord(rows, [&](db::DbServer&) { return rows.NPROT(job) && rows.NEXTRIG(key) && rows.QTAOK(0) && composition_internal::Fill(rows, r); }) !=
        data::WriteResult::kWritten) {
      shell::ERROR("Non è stato possibile salvare la voce.");
      return false;
    }
    // From now on the caller's `editing` names the new record, so saving again from the same
    // editor rewrites this row instead of adding a second one. A node that could not be added
    // brings a warning but does not undo the row.
    editing = rows.RecNo();
    if (!composition_internal::AddNode(nprot, r)) shell::WARNING("La voce non è stata aggiunta ai particolari della commessa.");
    return true;
  }
  if (!rows.GoTo(editing) || !data::LOCKR(rows, composition_internal::kLockSeconds)) {
    shell::WARNING(data::InUseMessage("La voce è utilizzata da un altro operatore,\rriprovare più tardi.", rows, editing));
    return false;
  }
  // Positions again once the lock is held, so that the deletion test and the comparison below see
  // the record as stored now and not as it was before the wait.
  rows.GoTo(editing);
  if (rows.Deleted()) {
    data::UNLOCKR(rows);
    shell::ERROR("La voce è stata eliminata da un altro operatore:\rnon è stato salvato nulla.");
    return false;
  }
  // Under the lock the row is as stored now: one another workstation changed
  // since the editor read it would lose that change to the editor's copy.
  if (const std::vector<std::string> changed = read ? data::ChangedElsewhere(rows, *read) : std::vector<std::string>();
      !changed.empty()) {
    data::UNLOCKR(rows);
    shell::WARNING("La voce è stata modificata da un altro operatore mentre era aperta qui (" +
                   data::CaptionList(changed) + ").\rNon è stato salvato nulla: riaprire la voce per vederla com'è ora.");
    return false;
  }
  // Taken before Fill overwrites the number: the node and the attachments are still stored under
  // the old one and can only be found by it.
  const std::string oldComp = rows.COMP();
  const std::string oldKey = rows.NPROT() + oldComp;
  const bool ok = composition_internal::Fill(rows, r) && rows.Commit();
  data::UNLOCKR(rows);
  if (!ok) return false;
  // Its node follows it; a renumbered row's attachments keep following it.
  plant::COMMPA_V nodes;
  if (const uint32_t node = nodes.IsOpen() ? composition_internal::FindNode(nodes, nprot, oldComp) : 0;
      node != 0 && nodes.GoTo(node) && data::LOCKR(nodes, composition_internal::kLockSeconds)) {
    nodes.GoTo(node);
    // The quantity is read but not written with the other node fields. SetNodeQuantity receives
    // the new value and needs the node's old one still in place to rescale from.
    const std::string id = nodes.IDENTI();
    const double oldQty = nodes.QTA();
    nodes.COMPON(RowNumber(r.comp)) && nodes.DESCRIZ(r.voce) && nodes.UM(r.un) && nodes.Commit();
    data::UNLOCKR(nodes);
    // A new quantity rescales the parts below the row's node.
    if (rt::Round(oldQty - r.qta, 3) != 0) {
      // Going from 2 to 5 turns a part counted 6 into 15. The row is already committed here, so a
      // refusal only warns.
      const NodeChange c = SetNodeQuantity(nodes, nprot, id, r.qta);
      if (!c.changed) shell::WARNING(c.message.empty() ? "La q.tà dei sottocomponenti non è stata aggiornata!" : c.message);
    }
  }
  if (oldComp != RowNumber(r.comp)) {
    documents::DOC docs;
    if (docs.IsOpen() && docs.SetOrder("FRIF")) {
      // Record numbers are collected first, because rewriting RIF moves a record within the FRIF
      // order and would upset a walk still using it.
      std::vector<uint32_t> recnos;
      for (docs.Seek(db::Value("V" + oldKey), true);
           !docs.Eof() && docs.FILT() == "V" && rt::RTrim(docs.RIF()) == rt::RTrim(oldKey); docs.Skip()) {
        recnos.push_back(docs.RecNo());
      }
      for (const uint32_t d : recnos) {
        if (docs.GoTo(d) && data::LOCKR(docs, composition_internal::kLockSeconds)) {
          docs.GoTo(d);
          docs.RIF(job + RowNumber(r.comp)) && docs.Commit();
        }
        data::UNLOCKR(docs);
      }
    }
  }
  return true;
}

}  // namespace

// The captions are what the user reads when a save is refused because of a change made elsewhere.
// TOT is not listed, since Fill derives it from the listed fields.
std::vector<data::FieldEdit> ReadCompositionRow(const plant::COMMVO& rows) {
  return data::ReadFields(rows, {{"COMP", "N°"},
                                 {"VOCE", "Descrizione"},
                                 {"COSTO", "Costo"},
                                 {"UN", "U.M."},
                                 {"QTA", "Q.tà"},
                                 {"SCONTO", "Sconto"},
                                 {"COD_IVA", "IVA"}});
}

// Input is checked before the job order is held, so a refused row never takes that lock. Once
// held, the job order is released whether or not SaveHeldRow succeeds.
bool SaveCompositionRow(plant::COMMVO& rows, std::string_view nprot, uint32_t& editing, const CompositionRow& r,
                        const std::vector<data::FieldEdit>* read) {
  if (const auto refusal = CheckCompositionRow(rows, nprot, editing, r)) {
    shell::ERROR(refusal->message);
    return false;
  }
  const std::string job = plant::JobKey(nprot, composition_internal::kJobWidth);
  // The job order stays locked while its row and node are written: deleted
  // meanwhile, it gets neither.
  plant::COMMESSE jobs;
  if (!HoldForChange(jobs, nprot)) return false;
  const bool saved = SaveHeldRow(rows, nprot, job, editing, r, read);
  data::UNLOCKR(jobs);
  return saved;
}

// Works in stages: refuse delivered rows, hold the job order, gather the dependent records, lock
// them, remove the node, then delete the rest. Failing at a stage before the deletions leaves the
// row in place.
bool RemoveCompositionRow(plant::COMMVO& rows, uint32_t recno) {
  if (!rows.GoTo(recno)) return false;
  if (rt::Round(rows.QTAOK(), 3) != 0) {
    shell::WARNING("La voce è già stata consegnata: non può essere eliminata !");
    return false;
  }
  // Copied out now, because these values are the keys to the node, the extension and the
  // attachments.
  const std::string nprot = rows.NPROT();
  const std::string comp = rows.COMP();
  const std::string nextrig = rows.NEXTRIG();
  plant::COMMESSE jobs;
  if (!HoldForChange(jobs, nprot)) return false;
  plant::COMMPA_V nodes;
  plant::EXTCOM ext;
  documents::DOC docs;
  if (!nodes.IsOpen() || !ext.IsOpen() || !docs.IsOpen()) {
    data::UNLOCKR(jobs);
    return false;
  }
  const uint32_t node = composition_internal::FindNode(nodes, nprot, comp);
  std::string nodeId;
  if (node != 0 && nodes.GoTo(node)) nodeId = nodes.IDENTI();
  std::vector<uint32_t> extRecnos, docRecnos;
  ext.SetOrder("NRIGA");
  // The key is 17 wide: 12 for the job order and 5 for the counter. A blank key is skipped, as it
  // identifies no extension of this row.
  if (!rt::AllTrim(nextrig).empty() && ext.Seek(db::Value(rt::PadR(nextrig, 17))) && !ext.Eof()) {
    extRecnos.push_back(ext.RecNo());
  }
  docs.SetOrder("FRIF");
  const std::string key = nprot + comp;
  for (docs.Seek(db::Value("V" + key), true); !docs.Eof() && docs.FILT() == "V" && rt::RTrim(docs.RIF()) == rt::RTrim(key);
       docs.Skip()) {
    docRecnos.push_back(docs.RecNo());
  }
  bool locked = data::LOCKRR(rows, composition_internal::kLockSeconds, recno);
  // After the first lock that fails, the && stops further attempts and nothing is deleted.
  for (const uint32_t r : extRecnos) locked = locked && data::LOCKRR(ext, composition_internal::kLockSeconds, r);
  for (const uint32_t r : docRecnos) locked = locked && data::LOCKRR(docs, composition_internal::kLockSeconds, r);
  std::string refusal = "La voce è utilizzata da un altro operatore,\rriprovare più tardi.";
  if (locked && !nodeId.empty()) {
    // The row's node goes first, with its subtree and the parts it brought;
    // it is all or nothing, so a refusal leaves the row whole.
    const NodeChange c = RemoveNode(nodes, nprot, nodeId);
    // Only an unchanged result that carries a message is a refusal. Without a message the removal
    // goes on.
    if (!c.changed && !c.message.empty()) {
      locked = false;
      refusal = c.message;
    }
  }
  if (locked) {
    auto drop = [](db::DbServer& t, uint32_t r) {
      if (t.GoTo(r)) {
        t.Delete();
        t.Commit();
      }
    };
    // Dependent records go before the row they refer to.
    for (const uint32_t r : extRecnos) drop(ext, r);
    for (const uint32_t r : docRecnos) drop(docs, r);
    drop(rows, recno);
  } else {
    shell::WARNING(refusal);
  }
  // Reached with and without the locks, so both a completed and a refused removal release the
  // tables, the job order included.
  for (db::DbServer* t : std::initializer_list<db::DbServer*>{&rows, &nodes, &ext, &docs, &jobs}) data::UNLOCKR(*t);
  return locked;
}

// Reads through its own table object, so a caller's position is not disturbed. The stored totals
// are summed and rounded again to drop binary noise; a job order without rows gives 0.
double CompositionTotal(std::string_view nprot) {
  plant::COMMVO rows({}, true, true);
  double total = 0;
  if (!rows.IsOpen() || !rows.SetOrder("PROT")) return 0;
  const std::string job = plant::JobKey(nprot, composition_internal::kJobWidth);
  for (rows.Seek(db::Value(job)); !rows.Eof() && rows.NPROT() == job; rows.Skip()) total += rows.TOT();
  return rt::Round(total, 2);
}

// Both tables are searched because an extension can outlive its row: with row counters up to 3 and
// an EXTCOM key ending in 7, the next key ends in 8.
std::string NextRowKey(std::string_view nprot) {
  const std::string job = plant::JobKey(nprot, composition_internal::kJobWidth);
  long highest = 0;
  plant::COMMVO rows({}, true, true);
  if (rows.IsOpen() && rows.SetOrder("PROT")) {
    for (rows.Seek(db::Value(job)); !rows.Eof() && rows.NPROT() == job; rows.Skip()) {
      // A key that does not begin with this job order's number is ignored, so a foreign counter
      // cannot raise the result.
      if (rows.NEXTRIG().substr(0, composition_internal::kJobWidth) == job) highest = std::max(highest, static_cast<long>(rt::Val(rows.NEXTRIG().substr(composition_internal::kJobWidth))));
    }
  }
  plant::EXTCOM ext({}, true, true);
  if (ext.IsOpen() && ext.SetOrder("NRIGA")) {
    for (ext.Seek(db::Value(job)); !ext.Eof() && ext.NRIGA().substr(0, composition_internal::kJobWidth) == job; ext.Skip()) {
      highest = std::max(highest, static_cast<long>(rt::Val(ext.NRIGA().substr(composition_internal::kJobWidth))));
    }
  }
  return job + rt::PadL(std::to_string(highest + 1), composition_internal::kRowWidth);
}

}  // namespace production
