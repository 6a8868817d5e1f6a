#include "documents/autodoc/assembly.h"

#include "base/strhelp.h"
#include "documents/lines/job_charge.h"
#include "documents/store/savedoc.h"
#include "documents/store/setcasca.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/lookups.h"

namespace documents {

namespace {

using autodoc_internal::Blank;

constexpr char kDifferentDestinations[] = "-- DIVERSI --";
constexpr int kLineCounterWidth = 5;

// The line field that links a line to a document of `kind` ("FPROT" ...).
std::string LinkField(char kind) { return std::string(1, kind) + "PROT"; }

}  // namespace

std::optional<plant::JobCharge> CopiedLineCharge(GIORMAG& line, char side, char kind, bool anyMark) {
  if (!Blank(line.Text("NO_V")) || Blank(line.Text("COMPROT"))) return std::nullopt;
  if (!anyMark && !ChargesJobOrder(line.Text("COMPROT"), line.Text("M"))) return std::nullopt;
  const double qty = line.Num("QTA");
  plant::JobCharge c{std::string(1, side), std::string(1, kind), line.Text("COMPROT"),
                     line.Text("TIPO"),    line.Text("CODICE"),  line.Text("DESCRIZ"),
                     line.Text("UNITA"),   qty,                  qty * JobNet(line.Num("LISTUFF"), line.Text("SCONTO"))};
  if (line.KeepsMade()) c.made = 0;  // the copy is a new line: it has produced nothing yet
  return c;
}

ClosingAssembly::ClosingAssembly(const AssemblyContext& context, int runStockSign, int printMode)
    : ctx_(context), runStockSign_(runStockSign), printMode_(printMode) {}

bool ClosingAssembly::Entry(SelectionEntry& entry, const GroupNumbers* numbers) {
  const AutoDocOptions& o = *ctx_.options;
  const std::string caus = rt::PadR(entry.causale, 3);
  // A source that already moved the stock the new document would move: from
  // here on the new lines carry no stock mark.
  const int sourceSign = SETCASCA(caus[1], caus[2]);
  if (sourceSign != 0 && sourceSign == runStockSign_) runStockSign_ = 0;
  if (entry.numprot == entry.identiprot) {
    if (!Finish()) return false;
    if (numbers == nullptr || !Start(entry, *numbers)) return false;
  }
  entry.newProt = protocol_;
  if (Blank(destination_)) {
    destination_ = entry.tonome;
  } else if (rt::RTrim(destination_) != rt::RTrim(entry.tonome)) {
    destination_ = kDifferentDestinations;
  }
  const bool moved = o.sourceKind == 'D' ? ShareLines(entry) : CopyLines(entry);
  return moved && CloseSource(entry);
}

bool ClosingAssembly::Start(SelectionEntry& entry, const GroupNumbers& numbers) {
  const AutoDocOptions& o = *ctx_.options;
  MOVIDOC& h = *ctx_.headers;
  totals_ = DocTotals();
  destination_.clear();
  lineKey_.clear();
  expenses_.clear();
  laterMonth_ = false;
  protocol_ = numbers.protocol;
  fatel_ = 0;
  entry.newProt = protocol_;
  if (!h.Append()) return false;
  recno_ = h.RecNo();
  const rt::Date date = o.documentDate.IsEmpty() ? ctx_.workingDate : o.documentDate;
  const char cls = o.NewClass();
  bool ok = h.PutText("NUMPROT", protocol_) && h.PutText("A", o.fromOtherMovements ? "X" : "") &&
            h.PutText("NOME", entry.nome) && h.PutText("IDENTIPROT", entry.identiprot) &&
            h.PutText("COD_PAG", entry.codPag) && h.PutNum("SCONTO", entry.sconto) &&
            h.PutText("STATO", cls == 'B' ? "R" : "V") && h.FieldPut("DATAPROT", db::Value(date)) &&
            h.PutText("CAUSALE", o.newCausale) && h.PutText("DCAUSAL", o.causeDescription);
  if (ok && o.sourceKind == 'O') ok = h.PutText("ORDPROT", entry.identiprot);
  std::string subjectVat;
  if (ok && cls == 'S') {
    ok = h.FieldPut("DATADOC", db::Value(ctx_.workingDate)) && h.PutText("NUMDOC", numbers.numdoc);
  } else if (cls == 'R') {
    printMode_ = 2;
  } else if (ok && cls == 'B') {
    if (printMode_ != 2 && (o.NewSide() == 'A' || o.fromOtherMovements)) printMode_ = 2;
    if (o.NewSide() == 'V' && numbers.conditions) {
      const registry::Conditions& c = *numbers.conditions;
      subjectVat = c.cod_iva;
      ok = h.FieldPut("DATADOC", db::Value(date)) && h.PutText("CODIVA", c.cod_iva) &&
           h.PutText("NUMDOC", numbers.numdoc);
      if (ok && o.NewKind() != 'D') {
        fatel_ = c.fatel;
        ok = h.PutText("CODPA", Blank(entry.codpa) ? c.codpa : entry.codpa) && h.PutNum("FATEL", c.fatel) &&
             h.PutText("PEC", c.pec) && h.PutText("SPAY", c.spay) && h.PutFlag("FATCOMP", c.fcomp) &&
             h.PutText("NPROGPA", numbers.nprogpa) && h.PutText("SEZ", numbers.sez);
      }
      if (ok && o.NewKind() == 'F') {
        laterMonth_ = LaterMonth(date, entry.datadoc);
        if (!c.note.empty()) ok = h.PutText("NOTE", c.note);
        if (!Blank(entry.codPag)) {
          if (const auto charge = tables::PAGACOD2SPESE(entry.codPag)) {
            expenses_.emplace_back(charge->codspe, charge->times);
          }
        }
      }
      if (o.NewKind() != 'D' && o.sourceKind == 'O' && !Blank(c.codspe)) expenses_.emplace_back(c.codspe, 1);
    }
  }
  ok = ok && h.Commit();
  if (ok && cls == 'B' && o.NewSide() == 'V' && o.NewKind() != 'D') ok = WriteExpenseLines(subjectVat);
  return ok;
}

bool ClosingAssembly::WriteExpenseLines(const std::string& subjectVat) {
  const AutoDocOptions& o = *ctx_.options;
  items::ITEMS& it = *ctx_.items;
  GIORMAG& l = *ctx_.lines;
  for (const auto& [code, quantity] : expenses_) {
    if (Blank(code) || !it.Seek(rt::PadR(code, 20)) || !it.Found()) continue;
    std::string vatCode = it.COD_IVA();
    double rate = it.ALI_IVA();
    if (!Blank(subjectVat)) {
      const double subjectRate = tables::IVACOD2ALI(subjectVat);
      if (subjectRate < rate) {
        vatCode = subjectVat;
        rate = subjectRate;
      }
    }
    l.ClearScope();
    if (!l.Append()) return false;
    const double cost = it.VALOR_M() != 0 ? it.VALOR_M() : it.LISTINO1();
    const bool ok = l.PutText(LinkField(o.NewKind()), protocol_) && l.PutText("CODICE", it.CODICE()) &&
                    l.PutText("DESCRIZ", it.DESCRIZ()) && l.PutText("UNITA", it.UNITA()) && l.PutNum("QTA", quantity) &&
                    l.PutNum("COSTO_S", cost) && l.PutNum("COSTO_V", it.LISTINO1()) &&
                    l.PutNum("LISTUFF", it.LISTINO1()) && l.PutText("TIPO", "S") && l.PutText("O", "S") &&
                    l.PutText("COD_IVA", vatCode) && l.PutNum("ALI_IVA", rate) && l.PutText("M", "X") &&
                    l.PutText("NEXTRIG", NextLineKey()) && l.Commit();
    if (!ok) return false;
    CALCG(l, totals_, o.NewSide());
  }
  return true;
}

bool ClosingAssembly::CopyLines(const SelectionEntry& entry) {
  const AutoDocOptions& o = *ctx_.options;
  GIORMAG& l = *ctx_.lines;
  const std::string sourceField = LinkField(o.sourceKind);  // OPROT or APROT
  const int sourcePos = l.FieldPos(sourceField);
  const int rifordPos = l.FieldPos("RIFORD");
  const int count = l.FieldCount();
  struct Kept {
    uint32_t recno;
    std::string key;
    std::vector<db::Value> values;
  };
  std::vector<Kept> kept;
  l.OrderScope(db::DbServer::kTop, entry.numprot);
  l.OrderScope(db::DbServer::kBottom, entry.numprot);
  for (l.GoTop(); !l.Eof(); l.Skip(1)) {
    Kept k{l.RecNo(), l.Text("NEXTRIG"), {}};
    for (int pos = 1; pos <= count; ++pos) k.values.push_back(l.FieldGet(pos));
    k.values[rifordPos - 1] = k.values[sourcePos - 1];
    k.values[sourcePos - 1] = std::string();
    kept.push_back(std::move(k));
    // A fulfilled order line is no longer open, as the form's fulfilment
    // leaves it: a later reset of the order commits it again. Written while
    // the check pass's lock holds it (an append releases the table's locks).
    if (o.sourceKind == 'O' && !Blank(l.Text("M")) && !(l.PutText("M", "") && l.Commit())) return false;
  }
  l.ClearScope();
  linePairs_.clear();
  std::string newLink;
  if (o.fromOtherMovements || o.sourceKind == 'A') {
    newLink = o.NewKind() == 'F' ? "FPROT" : o.NewKind() == 'N' ? "NPROT" : "APROT";
  } else {
    newLink = LinkField(o.NewKind());
  }
  for (const Kept& k : kept) {
    if (!l.Append()) return false;
    bool ok = true;
    for (int pos = 1; ok && pos <= count; ++pos) ok = l.FieldPut(pos, k.values[pos - 1]);
    const std::string code = l.Text("CODICE");
    if (ok && o.NewSide() == 'V') {
      double cost = 0;
      if (!Blank(code) && ctx_.items->Seek(rt::PadR(code, 20)) && ctx_.items->Found()) {
        cost = ctx_.items->VALOR_M() > 0 ? ctx_.items->VALOR_M() : ctx_.items->COSTO_ULT();
      }
      ok = l.PutNum("COSTO_S", cost);
    } else if (ok && o.NewSide() == 'A' && o.NewKind() == 'N') {
      ok = l.PutNum("COSTO_S", l.Num("COSTO_C")) && l.PutNum("COSTO_C", 0);
    }
    const std::string lineKey = NextLineKey();
    ok = ok && l.PutText(newLink, protocol_) && l.PutText("M", runStockSign_ != 0 ? "X" : "") &&
         l.PutText("NEXTRIG", lineKey);
    // The copy counts what its own charge produces, not what its source did.
    const std::optional<plant::JobCharge> charge =
        ok && ctx_.jobs != nullptr ? CopiedLineCharge(l, o.NewSide(), o.NewKind()) : std::nullopt;
    const std::optional<double> made = charge ? ctx_.jobs->MadeAfter(*charge) : std::nullopt;
    ok = ok && l.QTAPROD(made.value_or(0)) && l.Commit();
    if (!ok) return false;
    if (charge && !BookJobCharge(*ctx_.jobs, *charge)) return false;
    linePairs_.emplace_back(k.recno, l.RecNo());
    CALCG(l, totals_, o.NewSide());
    if (CopyExtension(*ctx_.extensions, k.key, lineKey) == ExtResult::kFailed) return false;
  }
  return true;
}

bool ClosingAssembly::ShareLines(const SelectionEntry& entry) {
  const AutoDocOptions& o = *ctx_.options;
  GIORMAG& l = *ctx_.lines;
  const std::string link = LinkField(o.NewKind());
  l.OrderScope(db::DbServer::kTop, entry.numprot);
  l.OrderScope(db::DbServer::kBottom, entry.numprot);
  bool ok = true;
  for (l.GoTop(); ok && !l.Eof(); l.Skip(1)) {
    // The DDT booked its lines' stock (or, imported from receipts, none):
    // the invoice keeps their marks.
    ok = l.PutText(link, protocol_) && l.Commit();
    if (ok) CALCG(l, totals_, o.NewSide());
  }
  l.ClearScope();
  return ok;
}

bool ClosingAssembly::CloseSource(const SelectionEntry& entry) {
  MOVIDOC& h = *ctx_.headers;
  // The run locked the source in its check pass and holds it still.
  bool ok = h.GoTo(entry.recno) && h.PutText("STATO", "V") && h.PutText("IDENTIPROT", entry.identiprot);
  if (ok && ctx_.options->sourceKind == 'O') ok = h.PutText("ORDPROT", entry.identiprot);
  return ok && h.Commit();
}

bool ClosingAssembly::Finish() {
  if (recno_ == 0) return true;
  const AutoDocOptions& o = *ctx_.options;
  MOVIDOC& h = *ctx_.headers;
  SaveDocInput input;
  input.recno = recno_;
  input.totals = totals_;
  input.destination = destination_;
  input.printed = printMode_ == 1;
  input.side = o.NewSide();
  input.kind = o.NewKind();
  // An invoice that closes only orders is an immediate one; one that closes
  // DDT or movements is deferred, to a later month when dated in one.
  input.deferral = o.sourceKind == 'O' ? Deferral::kNone : laterMonth_ ? Deferral::kLaterMonth : Deferral::kSameMonth;
  if (!SAVEDOC(h, input)) return false;
  created_.push_back({recno_, protocol_, fatel_});
  laterMonth_ = false;
  recno_ = 0;
  return true;
}

std::string ClosingAssembly::NextLineKey() {
  const std::string counter = lineKey_.size() > static_cast<size_t>(kLineCounterWidth)
                                  ? lineKey_.substr(lineKey_.size() - kLineCounterWidth)
                                  : std::string();
  lineKey_ = protocol_ + shell::CODICE1(counter, kLineCounterWidth);
  return lineKey_;
}

}  // namespace documents
