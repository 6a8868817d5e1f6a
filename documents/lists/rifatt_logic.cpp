/*
 * Picks the documents a reprint or report covers and turns them into rows of a work table.
 * SelectForReprint walks one index of the list under a scope and returns record numbers;
 * FillSummary takes such numbers, goes back to each record and writes one S_FATT row for it. Both
 * move the caller's own MOVIDOC, so they save its state and suspend its notifications first, then
 * restore the state before notifications resume.
 */
#include "documents/lists/rifatt_logic.h"

#include <memory>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace documents::lists {
namespace {

// A document number by its value, right-aligned in 15 (as the CNUMDOC key).
std::string NumberValue(const std::string& text) { return rt::Str(rt::Val(rt::AllTrim(text)), 15, 0); }

}  // namespace

std::vector<uint32_t> SelectForReprint(MOVIDOC& list, const std::string& side, const std::string& kind,
                                       const RifattChoice& choice) {
  std::vector<uint32_t> out;
  const db::DbState kept = list.SaveState();
  list.SuspendNotification();
  const std::string prefix = side == "V" ? "BV" : "BA";
  const std::string wanted = rt::RTrim(choice.CNOME_SEL);
  if (choice.LDOC) {
    const std::string from = NumberValue(choice.CFROMDOC);
    // Both ends and the document numbers become text of one width, so comparing strings compares
    // values: 9 padded to 15 sorts before 10, while a bare "9" would sort after "10".
    const std::string to = NumberValue(choice.CTODOC);
    list.SetOrder("CNUMDOC");
    list.OrderScope(db::DbServer::kTop, db::Value(prefix + kind));
    list.OrderScope(db::DbServer::kBottom, db::Value(prefix + kind));
    for (list.GoTop(); !list.Eof(); list.Skip(1)) {
      const std::string n = NumberValue(list.NUMDOC());
      if (n < from || n > to) continue;
      if (!wanted.empty() && rt::RTrim(list.NOME()) != wanted) continue;
      out.push_back(list.RecNo());
    }
  } else {
    const rt::Date from = rt::CTOD(choice.CFROMDATA);
    const rt::Date to = rt::CTOD(choice.CTODATA);
    list.SetOrder("CDATA");
    list.OrderScope(db::DbServer::kTop, db::Value(prefix + kind));
    // For kind "F" the scope runs from BVF to BVN, which brings in the credit notes; BVD sorts
    // before BVF and stays out. For "D" both ends are the same key.
    list.OrderScope(db::DbServer::kBottom, db::Value(prefix + (kind == "D" ? "D" : "N")));
    for (list.GoTop(); !list.Eof(); list.Skip(1)) {
      const rt::Date d = list.DATAPROT();
      if (d < from || to < d) continue;
      if (!wanted.empty() && rt::RTrim(list.NOME()) != wanted) continue;
      out.push_back(list.RecNo());
    }
  }
  list.RestoreState(kept);
  list.ResetNotification();
  return out;
}

bool FillSummary(MOVIDOC& list, const std::vector<uint32_t>& recnos, bool collections) {
  std::unique_ptr<data::DataTable> summary = data::OpenTable("S_FATT", {}, false, false);
  // Rows of an earlier run must be gone before the loop appends, so a failed Zap ends the call
  // before the list is touched.
  if (!summary || !summary->IsOpen() || !summary->Zap()) {
    shell::ERROR("Impossibile preparare l'archivio di lavoro del riepilogo (S_FATT).");
    return false;
  }
  registry::ANAGRAFI subjects({}, true, true);
  const db::DbState kept = list.SaveState();
  list.SuspendNotification();
  bool ok = true;
  for (uint32_t recno : recnos) {
    list.GoTo(recno);
    std::string ragsoc;
    if (subjects.IsOpen() && subjects.FindNome(list.NOME())) ragsoc = rt::Left(subjects.RAGSOC(), 40);
    const double sign = rt::SubStr(list.CAUSALE(), 3, 1) == "N" ? -1 : 1;
    // A discount of 10 gives 0.9, so an amount of 100 is written as 90. The cost fields are
    // written without this factor.
    const double net = (100 - list.SCONTO()) / 100;
    const std::string numdoc = ShownDocNumber(list.NUMDOC(), list.SEZ());
    data::DataTable& s = *summary;
    const auto money = [&](const char* field, double v) { return s.PutNum(field, rt::Round(sign * v, 2)); };
    // The chain stops at the first write that fails and the loop ends there; rows committed before
    // it stay in S_FATT.
    ok = s.Append() && s.PutText("RAG_SOC", ragsoc) && s.FieldPut("DATAPROT", db::Value(list.DATAPROT())) &&
         s.PutText("NUMDOC", numdoc) && s.FieldPut("DATADOC", db::Value(list.DATADOC())) &&
         s.PutNum("SCONTO", list.SCONTO()) && money("IMPORTO_S", list.IMPORTO() * net) &&
         money("IVA_S", list.IVA() * net) && money("COSTOT", list.COSTO() + list.CONOCOS() + list.COSPE()) &&
         money("MATER", list.MATER()) && money("COSTO", list.COSTO()) && money("NOCOS", list.NOCOS() * net) &&
         money("CONOCOS", list.CONOCOS()) && money("SPESE", list.SPESE() * net) && money("COSPE", list.COSPE()) &&
         money("FMAG", list.FMAG()) && s.PutText("STATO", list.STATO()) &&
         s.FieldPut("DPAG", db::Value(list.DPAG())) && (!collections || s.PutText("NM", list.CCAUSAL())) &&
         s.Commit();
    if (!ok) break;
  }
  list.RestoreState(kept);
  list.ResetNotification();
  if (!ok) shell::ERROR("Impossibile scrivere il riepilogo dei documenti (S_FATT).");
  return ok;
}

}  // namespace documents::lists
