/*
 * Edits the item rows of one due date through a TOACT table scoped to its reference. Rows from the
 * item table and rows typed by hand both get their type from ClassifyRow and are written by
 * Append, which gives them the next row reference. Most operations move the table's current
 * record, so a caller that shows a current row must reposition after them; ShowDiscount puts it
 * back.
 */
#include "duedates/logic/items_editor.h"

#include <cmath>

#include "base/globals.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "duedates/core/scrifact.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "registry/lookups.h"
#include "tables/core/lookups.h"

namespace duedates {

// Only kind "P" is refined by the description; other kinds pass through with an empty O. The blank
// closing each prefix counts: "SPESE INCASSO" gives S/S, but "SPESEINCASSO" stays P/T.
RowKind ClassifyRow(std::string_view kind, std::string_view description) {
  if (kind != "P") return {std::string(kind), ""};
  if (description.starts_with("SPESE ")) return {"S", "S"};
  if (description.starts_with("ABBUONO ")) return {"U", "T"};
  return {"P", "T"};
}

// The reference is padded to its full width because it serves as both ends of the scope, which
// keeps every later walk on this due date's rows.
ItemsEditor::ItemsEditor(std::string rifact, std::string subject, const std::string& folder)
    : rifact_(rt::PadR(rifact, kRifactWidth)),
      subject_(std::move(subject)),
      folder_(folder),
      table_(std::make_unique<TOACT>(folder)) {
  if (!table_->IsOpen()) return;
  table_->SetOrder("rifact");
  table_->OrderScope(db::DbServer::kTop, rifact_);
  table_->OrderScope(db::DbServer::kBottom, rifact_);
  table_->GoTop();
}

bool ItemsEditor::ShowDiscount() {
  if (shell::Glob().settings.sconti) return true;
  const uint32_t recno = table_->RecNo();
  bool any = false;
  for (table_->GoTop(); !table_->Eof() && !any; table_->Skip(1)) any = !rt::AllTrim(table_->SCONTO()).empty();
  table_->GoTo(recno);
  return any;
}

// The reference is worked out before the append and set ahead of the caller's fields, so a fill
// need not set RIFACT.
bool ItemsEditor::Append(const std::function<bool()>& fill) {
  if (!table_->IsOpen()) return false;
  const std::string reference = NextItemReference(*table_, rifact_);
  return data::AppendRecord(*table_, [&](db::DbServer&) { return table_->RIFACT(reference) && fill(); }) ==
         data::WriteResult::kWritten;
}

bool ItemsEditor::AddItem(std::string_view code, double quantity) {
  items::ITEMS item(folder_, true, true);
  if (!item.IsOpen() || !items::FindCode(item, code)) return false;
  return AddItem(item, quantity);
}

bool ItemsEditor::AddItem(const items::ITEMS& item, double quantity) {
  const pricing::PriceData price = pricing::FCOSTO(item, subject_, "V");
  std::string description = items::ITDES(item);
  if (!rt::AllTrim(item.CODTC()).empty()) {
    description += " " + rt::AllTrim(item.TG()) + " " + rt::AllTrim(item.COL());
  }
  // Classified by the item's own description, not by the one extended above with TG and COL.
  const RowKind kind = ClassifyRow(rt::AllTrim(item.TIPO()), item.DESCRIZ());
  const std::string dext = item.DEXT();
  const bool ok = Append([&] {
    return table_->CODICE(item.CODICE()) && table_->DESCRIZ(description) && table_->UNITA(item.UNITA()) &&
           table_->QTA(std::fabs(quantity)) && table_->LISTUFF(price.price) && table_->SCONTO(price.sconto) &&
           table_->COD_IVA(price.codIva) && table_->ALI_IVA(tables::IVACOD2ALI(price.codIva)) &&
           table_->TIPO(kind.tipo) && table_->O(kind.o) && table_->M("") && table_->DEXT(dext);
  });
  table_->GoTop();
  return ok;
}

bool ItemsEditor::AddOutside(const OutsideRow& row) {
  std::string vatCode = row.vatCode;
  double vatRate = row.vatRate;
  const registry::Conditions cond = registry::COND4SOGG(subject_);
  if (!rt::AllTrim(cond.cod_iva).empty()) {
    const double subjectRate = tables::IVACOD2ALI(cond.cod_iva);
    // Strictly lower: 10 replaces 22, but a row at 4 keeps its own code against a subject at 10,
    // and equal rates change nothing.
    if (subjectRate < vatRate) {
      vatCode = cond.cod_iva;
      vatRate = subjectRate;
    }
  }
  // Goods become "I", which ClassifyRow leaves alone; otherwise the description decides, as
  // "ABBUONO CLIENTE" gives U/T.
  const RowKind kind = ClassifyRow(row.goods ? "I" : "P", row.description);
  return Append([&] {
    return table_->CODICE("") && table_->DESCRIZ(row.description) && table_->UNITA(row.unit) &&
           table_->QTA(row.quantity) && table_->LISTUFF(row.price) &&
           table_->SCONTO(pricing::CLEANSCONTO(row.discount)) && table_->COD_IVA(vatCode) &&
           table_->ALI_IVA(vatRate) && table_->TIPO(kind.tipo) && table_->O(kind.o) && table_->M("");
  });
}

bool ItemsEditor::RemoveCurrent() {
  if (!table_->IsOpen() || table_->Eof()) return false;
  // The row's key also finds its extension, so it is read before any deletion. The extension goes
  // first: if that fails, the row stays.
  const std::string key = table_->RIFACT();
  std::unique_ptr<data::DataTable> ext = data::OpenTable("EXTRIG", folder_);
  if (ext && ext->IsOpen() && ext->SetOrder("NRIGA") && ext->Seek(key) && ext->Found()) {
    if (data::DeleteRecord(*ext) != data::WriteResult::kWritten) return false;
  }
  const bool ok = data::DeleteRecord(*table_) == data::WriteResult::kWritten;
  table_->GoTop();
  return ok;
}

// Leaves the table on its last row, not where the caller had it.
double ItemsEditor::CALCTOT() {
  double total = 0;
  if (!table_->IsOpen()) return total;
  for (table_->GoTop(); !table_->Eof(); table_->Skip(1)) {
    total += pricing::TOTSCN(table_->LISTUFF(), table_->QTA(), table_->SCONTO());
  }
  table_->GoBottom();
  return total;
}

// Moves to the first row; a table that did not open counts as empty.
bool ItemsEditor::NoItems() {
  if (!table_->IsOpen()) return true;
  table_->GoTop();
  return table_->Eof();
}

}  // namespace duedates
