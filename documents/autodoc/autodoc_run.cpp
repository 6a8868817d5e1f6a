/*
 * Carries out one automatic creation run over the header table the caller's list is using. Run::Go
 * takes the steps in a fixed order: select the sources, check and lock them, lock their old
 * chains, group them, take the numbers, move the stock, rewrite the chains and finally let
 * ClosingAssembly write the documents. The selection entries gathered by the check pass are the
 * shared state: grouping sorts them, and numbering, chaining and creation then walk them in that
 * same order. Up to the stock movement a failure gives back the numbers taken and refuses the run;
 * after it, a failure is reported with the documents already completed. Cleanup restores the
 * list's order and scope and releases the locks on each way out.
 */
#include "documents/autodoc/autodoc_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/autodoc/assembly.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/giormag.h"
#include "documents/lines/item_statistics.h"
#include "documents/lines/modqp.h"
#include "documents/lines/next_year_stock.h"
#include "documents/store/kinds.h"
#include "documents/store/rivam.h"
#include "documents/store/setcasca.h"
#include "documents/store/testprot.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "records/nprot.h"
#include "registry/lookups.h"

namespace documents {

namespace {

using autodoc_internal::Blank;

constexpr char kNothingSelected[] = "La selezione non comprende movimenti che permettano la loro chiusura !";
constexpr char kNothingCreated[] = "Nessun documento è stato creato.";
constexpr int kProtocolWidth = 12;
constexpr int kNumdocWidth = 15;
constexpr int kProgressiveWidth = 5;
constexpr int kNameWidth = 30;

// A field that holds no date value gives a default-constructed Date, so callers need not check the
// variant themselves.
rt::Date DateField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

// "n° 12 del 05/03/24" as the refusal lists name a document.
std::string DocumentText(const SelectionEntry& e) { return rt::AllTrim(e.numdoc) + " del " + rt::DTOC(e.datadoc); }

// The caption of the box a document's `TONOME` fills in its form: where a
// sale's goods come from, where a purchase's go, the job order of a job
// order's order; on a movement, the site its goods go to or come from.
std::string TonomeBox(std::string_view causale, std::string_view comprot) {
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  // The job order test must come before the side tests: an order on side 'V' with COMPROT filled
  // is "Commessa", while the same order with COMPROT blank falls through to "Provenienza".
  if ((side == 'V' || side == 'A') && kind == 'O' && !Blank(comprot)) return "Commessa";
  if (side == 'V') return "Provenienza";
  if (side == 'A') return "Destinazione";
  return kind == 'C' ? "Destinazione" : "Provenienza";
}

// Holds the state of a single run. It keeps references to the header table and the options, so
// both must outlive it, and Go is meant to be called once, since the collected entries, rows and
// numbers are not reset between calls.
class Run {
 public:
  Run(MOVIDOC& headers, const AutoDocOptions& options, data::PROGWIN* progress)
      : h_(headers), o_(options), progress_(progress) {
    outcome_.printMode = o_.printMode;
  }

  AutoDocOutcome Go();

 private:
  bool Select();
  bool CheckPass();
  bool CheckVatRegime(SelectionEntry& e);
  bool ReserveJobOrders(const SelectionEntry& e);
  void CheckStock(const SelectionEntry& e);
  void KeepFulfilment(const SelectionEntry& e);
  void KeepClosing();
  bool Fulfil();
  bool LockOldChains();
  void Group();
  bool ReserveNumbers();
  std::optional<std::string> Take(const std::string& type, int width, const NumberInUse& inUse = {});
  void GiveBack();
  void RewriteChains();
  bool Create();
  void Cleanup();
  AutoDocOutcome Refuse(std::string message);
  const registry::Conditions& ConditionsOf(const std::string& name);

  void Step(const SelectionEntry& e);

  MOVIDOC& h_;
  const AutoDocOptions& o_;
  data::PROGWIN* progress_;
  AutoDocOutcome outcome_;
  int order_ = 0;
  db::Value top_;
  int runStockSign_ = 0;

  std::unique_ptr<GIORMAG> lines_;
  std::unique_ptr<items::ITEMS> items_;
  std::unique_ptr<EXTRIG> extensions_;
  std::unique_ptr<plant::JobBooking> jobs_;  // the job orders the copied lines will charge
  std::vector<SelectionEntry> entries_;
  std::string refusal_;
  std::string destinations_;
  std::string stockShort_;
  // Remaining stock by item code and site, carried across the whole selection so that several
  // documents drawing on one item are judged together.
  std::map<std::pair<std::string, std::string>, double> balances_;
  std::map<std::string, registry::Conditions> conditions_;
  // Record numbers of each old chain, keyed by the IDENTIPROT the sources had when selected.
  // LockOldChains fills it and RewriteChains reads it.
  std::map<std::string, std::vector<uint32_t>> oldChains_;
  // One element for each group, in the sorted order of the entries; Create pairs them by counting
  // groups, so both must follow the same order.
  std::vector<GroupNumbers> numbers_;
  // Counter type and number as drawn, in drawing order, so that GiveBack can return them.
  std::vector<std::pair<std::string, std::string>> taken_;
  // Parallel to `fulfilChanges_`: index i in both describes the same source row, so they must be
  // filled together.
  std::vector<RowEntry> fulfilRows_;
  std::vector<ChangeEntry> fulfilChanges_;
};

AutoDocOutcome Run::Go() {
  runStockSign_ = SETCASCA(o_.NewSide(), o_.NewKind());
  // The list's order and top scope are saved before the run changes them, because Cleanup restores
  // them from here.
  order_ = h_.IndexOrd();
  top_ = h_.OrderInfo(db::DbServer::kTop);
  h_.ClearFilter();
  h_.SuspendNotification();
  if (o_.NewClass() == 'B' && !TESTPROT(h_)) {
    Cleanup();
    outcome_.message = kNothingCreated;
    shell::WARNING(outcome_.message);
    return outcome_;
  }
  if (!Select()) {
    Cleanup();
    outcome_.status = AutoDocOutcome::Status::kNothingSelected;
    outcome_.message = kNothingSelected;
    shell::WARNING(outcome_.message);
    return outcome_;
  }
  const bool checked = CheckPass();
  // The filter must go before LockOldChains, since a chain can include headers outside the
  // selected dates or subject, and the filter would hide them from the walk.
  h_.ClearFilter();
  if (!checked) return Refuse(refusal_);
  if (!LockOldChains()) return Refuse(refusal_);
  // Grouping comes before numbering because numbers are taken per group, not per source.
  Group();
  if (!ReserveNumbers()) {
    GiveBack();
    return Refuse(std::string(kNothingCreated) + "\rNon è stato possibile assegnare la numerazione dei documenti.");
  }
  if (!Fulfil()) {
    GiveBack();
    return Refuse(std::string(kNothingCreated) + "\rLe quantità degli articoli non sono state aggiornate.");
  }
  // From here on the run no longer turns back: numbers and stock are settled, so a later failure
  // is reported as kFailed with the completed protocols instead of being refused.
  RewriteChains();
  const bool created = Create();
  Cleanup();
  outcome_.entries = entries_;
  if (!created) {
    outcome_.status = AutoDocOutcome::Status::kFailed;
    std::string list;
    for (const PrintEntry& p : outcome_.created) list += "\r   - protocollo " + rt::AllTrim(p.numprot);
    outcome_.message = "La creazione dei documenti si è interrotta per un errore di scrittura.\r" +
                       (outcome_.created.empty() ? std::string("Nessun documento è stato completato.")
                                                 : "Documenti completati:" + list);
    shell::ERROR(outcome_.message);
    return outcome_;
  }
  outcome_.status = AutoDocOutcome::Status::kCreated;
  return outcome_;
}

bool Run::Select() {
  if (o_.fromOtherMovements) {
    h_.SetOrder("ADATA");
    // The key is "X" followed by the date as year, month and day, so 5 March 2024 gives
    // "X20240305" and the scope covers both end dates.
    h_.OrderScope(db::DbServer::kTop, "X" + rt::DTOS(o_.from));
    h_.OrderScope(db::DbServer::kBottom, "X" + rt::DTOS(o_.to));
    const std::string subject = rt::RTrim(o_.subject);
    h_.SetFilter(
        [subject](const db::DbServer& t) {
          const auto text = [&t](std::string_view f) {
            const db::Value v = t.FieldGet(f);
            const auto* s = std::get_if<std::string>(&v);
            return s != nullptr ? *s : std::string();
          };
          return rt::RTrim(text("NOME")) == subject && text("STATO") == "R" && text("CAUSALE").substr(0, 1) != "B";
        },
        "NOME=cNomeSel .and. STATO='R' .and. SubStr(CAUSALE,1,1)!='B'");
  } else {
    h_.SetOrder("STATO_N");
    // A chosen subject is matched whole: "ROSSI" never takes "ROSSI MARIO".
    const std::string key = std::string("RB") + o_.side + o_.sourceKind +
                            (Blank(o_.subject) ? std::string() : rt::PadR(o_.subject, kNameWidth));
    h_.OrderScope(db::DbServer::kTop, key);
    h_.OrderScope(db::DbServer::kBottom, key);
    const rt::Date from = o_.from;
    const rt::Date to = o_.to;
    h_.SetFilter(
        [from, to](const db::DbServer& t) {
          const rt::Date d = DateField(t, "DATADOC");
          return d >= from && d <= to;
        },
        "DATADOC>= oDialog:dFromData .AND. DATADOC<= oDialog:dToData");
  }
  h_.GoTop();
  return !h_.Eof();
}

bool Run::CheckPass() {
  lines_ = std::make_unique<GIORMAG>();
  items_ = std::make_unique<items::ITEMS>(std::string_view{}, true, true);
  extensions_ = std::make_unique<EXTRIG>();
  if (!lines_->IsOpen() || !items_->IsOpen() || !extensions_->IsOpen()) {
    refusal_ = std::string(kNothingCreated) + "\rNon è stato possibile aprire le righe dei documenti o gli articoli.";
    return false;
  }
  // Gives "OPROT", "DPROT" or "APROT", so that setting a protocol as scope yields the rows of that
  // one source.
  lines_->SetOrder(std::string(1, o_.sourceKind) + "PROT");
  items_->SetOrder("CODICE");
  if (!data::LOCKMR(h_, 1)) {
    refusal_ = std::string(kNothingCreated) + "\rUno dei documenti selezionati è in uso da un altro operatore.";
    return false;
  }
  std::vector<uint32_t> selected;
  // Record numbers are collected first and the pass then goes by them, so it does not rely on the
  // cursor's place in the index while CheckVatRegime writes to the headers.
  for (h_.GoTop(); !h_.Eof(); h_.Skip(1)) selected.push_back(h_.RecNo());
  if (progress_ != nullptr) {
    progress_->SetCaption("Controllo dei documenti da chiudere");
    data::PROGSET(*progress_, 1, static_cast<int>(selected.size()));
  }
  for (uint32_t recno : selected) {
    h_.GoTo(recno);
    SelectionEntry e;
    e.recno = recno;
    e.numdoc = h_.Text("NUMDOC");
    e.datadoc = DateField(h_, "DATADOC");
    e.nome = h_.Text("NOME");
    e.codPag = h_.Text("COD_PAG");
    e.sconto = h_.Num("SCONTO");
    e.numprot = h_.Text("NUMPROT");
    e.identiprot = h_.Text("IDENTIPROT");
    e.causale = h_.Text("CAUSALE");
    // Each source starts as its own group, numbered from 1 by position. Group later merges those
    // that may share a document.
    e.group = static_cast<int>(entries_.size()) + 1;
    e.tonome = h_.Text("TONOME");
    e.codpa = h_.Text("CODPA");
    // This scope is what ReserveJobOrders, the VAT recalculation, KeepFulfilment and CheckStock
    // walk, so it must be set before any of them is called for this source.
    lines_->OrderScope(db::DbServer::kTop, e.numprot);
    lines_->OrderScope(db::DbServer::kBottom, e.numprot);
    if (!data::LOCKMR(*lines_, 1)) {
      refusal_ = std::string(kNothingCreated) + "\rLe righe del documento n° " + DocumentText(e) + " di " +
                 rt::RTrim(e.nome) + " sono in uso da un altro operatore.";
      return false;
    }
    // DDT sources are skipped because their lines are shared with the new document, not copied,
    // and only copied lines charge a job order.
    if (o_.sourceKind != 'D' && !ReserveJobOrders(e)) return false;
    entries_.push_back(e);
    Step(e);
    if (!CheckVatRegime(entries_.back())) return false;
    if (o_.sourceKind == 'O') KeepFulfilment(e);
    // Side 'A' orders are exempt from this refusal. The other documents with TONOME filled are
    // collected rather than refused one by one, so the clerk sees them together in one message.
    if (!Blank(e.tonome) && !(o_.sourceKind == 'O' && o_.side == 'A')) {
      destinations_ += rt::AllTrim(e.numdoc) + " del: " + rt::DTOC(e.datadoc) + " - " + rt::RTrim(e.nome) + " - " +
                       TonomeBox(e.causale, h_.Text("COMPROT")) + ": " + rt::RTrim(e.tonome) + "\r";
    }
    // Stock is checked for orders closed into side 'V' and for movements closed into kind 'S', and
    // only when the setting does not allow negative stock. Once a document has been listed for its
    // TONOME the run is refused anyway, so the check is skipped for the rest.
    const bool stockChecked =
        (o_.sourceKind == 'O' && o_.NewSide() == 'V') || (o_.sourceKind == 'A' && o_.NewKind() == 'S');
    if (destinations_.empty() && !shell::Glob().settings.giacenzaMeno && stockChecked) CheckStock(e);
  }
  lines_->ClearScope();
  if (destinations_.empty() && stockShort_.empty()) return true;
  refusal_ = kNothingCreated;
  if (!destinations_.empty()) {
    refusal_ +=
        "\rQuesti documenti hanno compilata la casella indicata e non si possono chiudere automaticamente\r(si "
        "fatturano dalla scheda del documento, con \"Gestione documento\"):\r" +
        destinations_;
  }
  if (!stockShort_.empty()) {
    refusal_ += "\rLe righe di questi documenti porterebbero la giacenza sotto zero:\r" + stockShort_;
  }
  return false;
}

// The lines a new document copies charge the job orders they carry: their
// records are locked now, so that a job order held elsewhere stops the run
// before anything is written.
bool Run::ReserveJobOrders(const SelectionEntry& e) {
  for (lines_->GoTop(); !lines_->Eof(); lines_->Skip(1)) {
    // The last argument reserves whatever the line's mark, because the mark is given only when the
    // line is copied.
    const std::optional<plant::JobCharge> target = CopiedLineCharge(*lines_, o_.NewSide(), o_.NewKind(), true);
    if (!target) continue;
    // Created at the first line that carries a charge; otherwise it stays null, which tells the
    // assembly that there are no job orders to book.
    if (!jobs_) jobs_ = std::make_unique<plant::JobBooking>();
    if (!ReserveJobCharge(*jobs_, *target)) {
      refusal_ = std::string(kNothingCreated) + "\rLa commessa del documento n° " + DocumentText(e) + " di " +
                 rt::RTrim(e.nome) + " è in uso da un altro operatore.";
      return false;
    }
  }
  return true;
}

bool Run::CheckVatRegime(SelectionEntry& e) {
  const registry::Conditions& c = ConditionsOf(e.nome);
  if (rt::RTrim(c.cod_iva) == rt::RTrim(h_.Text("CODIVA"))) return true;
  const std::string dcausal = rt::RTrim(h_.Text("DCAUSAL"));
  const std::string reference =
      dcausal.empty() ? (o_.sourceKind == 'O' ? "Ordine" : "DDT") : "DDT-" + rt::AllTrim(dcausal);
  const std::string question = "Il regime iva di " + rt::AllTrim(e.nome) + " è variato\rrispetto al " + reference +
                               " n° " + rt::AllTrim(e.numdoc) + " del " + rt::DTOC(e.datadoc) +
                               " !\rConfermi la variazione ed il ricalcolo dell'imposta ?";
  // A No keeps the regime stored on the document and lets the run go on. Only a failed write after
  // a Yes returns false.
  if (!shell::CONFERMA(question)) return true;
  const double vat = RIVAM(e.nome, c.cod_iva, *lines_, *items_, std::string(1, o_.side));
  const bool ok = h_.PutText("CODIVA", c.cod_iva) && h_.PutNum("IVA", vat) && h_.Commit();
  if (!ok) {
    refusal_ = std::string(kNothingCreated) + "\rNon è stato possibile ricalcolare l'imposta del documento n° " +
               DocumentText(e) + ".";
  }
  return ok;
}

void Run::CheckStock(const SelectionEntry& e) {
  data::DataTable& l = *lines_;
  for (l.GoTop(); !l.Eof(); l.Skip(1)) {
    const std::string code = l.Text("CODICE");
    const std::string kind = l.Text("TIPO");
    // Rows without an item code, or of a TIPO other than "I" and "B", take no part in the stock
    // balance.
    if (Blank(code) || (kind != "I" && kind != "B")) continue;
    const auto key = std::make_pair(rt::RTrim(code), rt::RTrim(e.tonome));
    auto it = balances_.find(key);
    if (it == balances_.end()) {
      // An item that is not found counts as zero stock, so any positive quantity on it is reported
      // short.
      const double stock = items_->Seek(rt::PadR(code, 20)) && items_->Found() ? items_->GIACENZA() : 0;
      it = balances_.emplace(key, stock).first;
    }
    // A line kept in the second unit moves QTA / UC stock units, as MODQP
    // moves them.
    const double uc = l.Num("UC");
    // With QTA 24 and UC 12 the line takes 2 stock units. A zero UC falls back to QTA and avoids
    // dividing by zero.
    const double quantity = l.Flag("LU2") && uc != 0 ? l.Num("QTA") / uc : l.Num("QTA");
    // The balance carries over between documents: with 10 in stock, a first line of 6 leaves 4 and
    // a second line of 6 gives -2, so the second document is listed. Rounding to three decimals
    // keeps binary remainders from showing as a tiny shortage.
    it->second = rt::Round(it->second - quantity, 3);
    if (it->second < 0) stockShort_ += "   - n° " + DocumentText(e) + " " + rt::RTrim(e.nome) + "\r";
  }
}

// Each source's rows move the stock of its own site, as its new document
// (which holds sources of one site only) gives them back when deleted.
void Run::KeepFulfilment(const SelectionEntry& e) {
  // Reads the rows in the current scope of `lines_`, so the caller must have scoped it to this
  // entry's protocol.
  GIORMAG& l = *lines_;
  for (l.GoTop(); !l.Eof(); l.Skip(1)) {
    RowEntry r;
    r.recno = l.RecNo();
    r.code = l.CODICE();
    r.descr = l.DESCRIZ();
    // The opening and current values are equal because the run edits no row; quantity, price and
    // discount are taken exactly as stored.
    r.qtyOpen = r.qtyNow = l.QTA();
    r.priceOpen = r.priceNow = l.LISTUFF();
    r.discOpen = r.discNow = l.SCONTO();
    r.unitCost = l.COSTO_S();
    r.aliIva = l.ALI_IVA();
    r.tipo = l.TIPO();
    r.nextrig = l.NEXTRIG();
    r.lu2 = l.LU2();
    r.uc = l.UC();
    r.noV = l.NO_V();
    ChangeEntry c;
    c.row = r.recno;
    c.qty = r.qtyNow;
    c.price = r.priceNow;
    c.discount = r.discNow;
    c.op = kOpFulfil;
    // The mark is set only when the new document's kind moves stock; Fulfil reads it again to
    // decide which rows count in the statistics.
    c.mark = runStockSign_ != 0 ? "X" : "";
    c.site = rt::RTrim(e.tonome);
    c.fromOrder = o_.sourceKind == 'O';
    fulfilRows_.push_back(std::move(r));
    fulfilChanges_.push_back(std::move(c));
  }
}

// Orders closed by the run are fulfilled as the document form fulfils them:
// their items' stock moves as the new documents say and their ordered or
// committed quantities are released, all items at once before the first
// document is written, so a refusal (an item held elsewhere, stock short)
// leaves everything as it was.
// Movements closed into a document that moves stock move it as the form's
// closing does, for the lines the new documents mark as moving it: the
// assembly stops marking from the first movement that already moved the
// stock the new document would move.
void Run::KeepClosing() {
  // A local copy, so that `runStockSign_` keeps its value for MODQP and the assembly.
  int sign = runStockSign_;
  GIORMAG& l = *lines_;
  for (const SelectionEntry& e : entries_) {
    // Padding to three characters makes positions 1 and 2 readable even when the causale is
    // shorter.
    const std::string caus = rt::PadR(e.causale, 3);
    const int source = SETCASCA(caus[1], caus[2]);
    // If the run's sign is -1 and the sources have signs 0, -1 and 0, only the first one's rows
    // are kept: the second clears the sign and the loop ends there. This depends on the entries
    // already being in the order Create will follow.
    if (source != 0 && source == sign) sign = 0;
    if (sign == 0) break;
    l.OrderScope(db::DbServer::kTop, e.numprot);
    l.OrderScope(db::DbServer::kBottom, e.numprot);
    KeepFulfilment(e);
  }
  // The scope left on the last source would hide the other rows from the assembly, which uses the
  // same table.
  l.ClearScope();
}

bool Run::Fulfil() {
  // Order rows were kept during the check pass, movement rows are gathered here now that the
  // entries are sorted, and DDT sources leave the list empty, so the function returns at once for
  // them.
  if (o_.sourceKind == 'A') KeepClosing();
  if (fulfilChanges_.empty()) return true;
  if (!MODQP(fulfilChanges_, fulfilRows_, std::string(1, o_.NewSide()), std::string(1, o_.NewKind()), SEDIMP(), "",
             runStockSign_)) {
    return false;
  }
  // What the new documents sell or buy counts in the items' statistics, as
  // the form's save counts the rows of a document it fulfils.
  std::vector<StatisticsChange> sold;
  for (size_t i = 0; i < fulfilChanges_.size() && i < fulfilRows_.size(); ++i) {
    const RowEntry& r = fulfilRows_[i];
    // Only rows marked as moving stock and with NO_V blank count in the statistics.
    if (rt::AllTrim(fulfilChanges_[i].mark) != "X" || !Blank(r.noV)) continue;
    // The quantity is converted to stock units, but the amount uses the quantity as kept on the
    // row: 24 with UC 12 counts as 2 pieces, while the price is multiplied by 24.
    sold.push_back({r.code, r.lu2 && r.uc != 0 ? r.qtyNow / r.uc : r.qtyNow,
                    r.qtyNow * pricing::TOTSCN(r.priceNow, 1, r.discNow)});
  }
  // A failure here only warns. The stock has already moved, and returning false would make Go
  // refuse the run and give the numbers back.
  if (!BookStatistics(sold, o_.NewSide(), runStockSign_)) shell::WARNING(kStatisticsNotUpdated);
  return true;
}

bool Run::LockOldChains() {
  h_.SetOrder("IDENTIPROT");
  bool ok = true;
  for (const SelectionEntry& e : entries_) {
    // A blank IDENTIPROT means there is no chain to follow, and a chain shared by several sources
    // is walked only once.
    if (Blank(e.identiprot) || oldChains_.count(e.identiprot) != 0) continue;
    std::vector<uint32_t>& chain = oldChains_[e.identiprot];
    h_.OrderScope(db::DbServer::kTop, e.identiprot);
    h_.OrderScope(db::DbServer::kBottom, e.identiprot);
    for (h_.GoTop(); ok && !h_.Eof(); h_.Skip(1)) {
      const uint32_t recno = h_.RecNo();
      chain.push_back(recno);
      // Chain members that are themselves selected were locked by the check pass, so only the
      // others need a lock here.
      if (!h_.IsLocked(recno)) ok = data::LOCKRR(h_, 1, recno);
    }
    h_.ClearScope();
    if (!ok) {
      refusal_ = std::string(kNothingCreated) + "\rUn documento collegato al documento n° " + DocumentText(e) +
                 " è in uso da un altro operatore.";
      return false;
    }
  }
  return true;
}

void Run::Group() {
  // Without this grouping each source keeps its own number and becomes its own document. Movements
  // are merged whatever the grouping option says.
  if (o_.grouping == 'T' || o_.fromOtherMovements) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].marked) continue;
      for (size_t j = i; j < entries_.size(); ++j) {
        SelectionEntry& e = entries_[j];
        // Sources of different sites never share a document: its stock is
        // booked, and given back on deletion, at the one site it names.
        if (!e.marked && e.nome == entries_[i].nome && e.codPag == entries_[i].codPag &&
            rt::Round(e.sconto, 2) == rt::Round(entries_[i].sconto, 2) &&
            rt::RTrim(e.tonome) == rt::RTrim(entries_[i].tonome)) {
          // The first unmarked entry leads and gives the group its position plus one. For subjects
          // A, B, A with equal conditions the groups become 1, 2, 1, and the sort below puts both
          // A entries ahead of B.
          e.group = static_cast<int>(i) + 1;
          e.marked = true;
        }
      }
    }
  }
  // The sort must be stable: it keeps the leader first within its group, and RewriteChains names
  // the chain after that first entry.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const SelectionEntry& a, const SelectionEntry& b) { return a.group < b.group; });
}

std::optional<std::string> Run::Take(const std::string& type, int width, const NumberInUse& inUse) {
  const std::optional<std::string> number = inUse ? NPROT(type, inUse) : NPROT(type);
  if (!number) return std::nullopt;
  // Recorded before the width check, so that a number refused for being too long is still given
  // back.
  taken_.emplace_back(type, *number);
  const std::string digits = rt::AllTrim(*number);
  if (static_cast<int>(digits.size()) > width) {
    shell::ERROR("Il numero " + digits + " assegnato dal contatore " + type + " supera le " + std::to_string(width) +
                 " cifre del campo.");
    return std::nullopt;
  }
  // Right-aligned in the field: "57" at width 12 becomes ten blanks followed by 57.
  return rt::PadL(digits, width);
}

bool Run::ReserveNumbers() {
  int previous = 0;
  for (const SelectionEntry& e : entries_) {
    // Relies on the entries being sorted by group. Groups start at 1, so the initial 0 never
    // matches and the first entry always takes numbers.
    if (e.group == previous) continue;
    previous = e.group;
    GroupNumbers n;
    const auto protocol = Take("1", kProtocolWidth);
    if (!protocol) return false;
    n.protocol = *protocol;
    std::string numdocType;
    // Class 'S' and class 'B' on side 'V' take a document number. Anything else leaves the type
    // empty, and the new document gets only its protocol.
    if (o_.NewClass() == 'S') {
      numdocType = "4";
    } else if (o_.NewClass() == 'B' && o_.NewSide() == 'V') {
      n.conditions = ConditionsOf(e.nome);
      if (o_.NewKind() == 'D') {
        numdocType = "VD";
      } else {
        const int fatel = n.conditions->fatel;
        // A `fatel` above 1 takes a progressive from counter "15". Exactly 2 also sets section "P"
        // and counter "16", while 3, for example, takes the progressive but is numbered by side
        // and kind, such as "VF".
        if (fatel > 1) {
          const auto progressive = Take("15", kProgressiveWidth);
          if (!progressive) return false;
          n.nprogpa = *progressive;
        }
        if (fatel == 2) {
          n.sez = "P";
          numdocType = "16";
        } else {
          numdocType = std::string(1, o_.NewSide()) + o_.NewKind();
        }
      }
    }
    if (!numdocType.empty()) {
      const auto numdoc = Take(numdocType, kNumdocWidth, HeldDocNumbers(o_.newCausale, n.sez));
      if (!numdoc) return false;
      n.numdoc = SectionNumber(*numdoc, n.sez);
    }
    numbers_.push_back(std::move(n));
  }
  return true;
}

void Run::GiveBack() {
  // Last taken first, so each counter finds its own last number.
  for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) NPROT(it->first, it->second);
  taken_.clear();
}

void Run::RewriteChains() {
  int previous = 0;
  std::string chain;
  for (SelectionEntry& e : entries_) {
    // The chain takes the protocol of the group's first source, so in each group only that entry
    // ends with `numprot` equal to `identiprot`; Create uses this to find where a new document
    // starts.
    if (e.group != previous) chain = e.numprot;
    previous = e.group;
    if (!Blank(e.identiprot)) {
      for (uint32_t recno : oldChains_[e.identiprot]) {
        // The stored value is compared again because two sources of one old chain can fall into
        // different groups. The first moves the whole chain to its new value, and the second then
        // finds no record with the old one and changes nothing.
        if (h_.GoTo(recno) && h_.Text("IDENTIPROT") == e.identiprot) {
          h_.PutText("IDENTIPROT", chain);
          h_.Commit();
        }
      }
    }
    e.identiprot = chain;
  }
}

bool Run::Create() {
  AssemblyContext ctx;
  ctx.options = &o_;
  ctx.headers = &h_;
  ctx.lines = lines_.get();
  ctx.extensions = extensions_.get();
  ctx.items = items_.get();
  ctx.workingDate = shell::DEMODAY();
  ctx.jobs = jobs_.get();
  ClosingAssembly assembly(ctx, runStockSign_, o_.printMode);
  if (progress_ != nullptr) {
    progress_->SetCaption("Creazione dei nuovi documenti");
    data::PROGSET(*progress_, 1, static_cast<int>(entries_.size()));
  }
  size_t group = 0;
  bool ok = true;
  for (SelectionEntry& e : entries_) {
    // True only for the first source of a group, as RewriteChains left it. The numbers are passed
    // just for that entry, and the index moves on only then, which keeps `numbers_` in step with
    // the groups.
    const bool first = e.numprot == e.identiprot;
    Step(e);
    ok = assembly.Entry(e, first ? &numbers_[group] : nullptr);
    if (first) ++group;
    if (!ok) break;
  }
  // After a refused write neither the commit nor Finish runs, so the document under way is not
  // added to the created ones.
  ok = ok && h_.Commit() && assembly.Finish();
  // Read on failure too, so that the caller can name and print the documents that were completed.
  outcome_.created = assembly.Created();
  outcome_.linePairs = assembly.LinePairs();
  outcome_.printMode = assembly.PrintMode();
  return ok;
}

void Run::Step(const SelectionEntry& e) {
  if (progress_ == nullptr) return;
  progress_->SetMessage("Documento n° " + DocumentText(e) + " - " + rt::RTrim(e.nome));
  data::PROGMOV(*progress_, 1);
  // The run blocks the event loop, so pending events are processed here to let the progress window
  // repaint.
  progress_->ProcessEvents();
}

void Run::Cleanup() {
  // The tables exist only once the check pass has opened them, while Cleanup is also called before
  // that, hence the tests. Locks are released before the objects holding them are destroyed.
  if (lines_) data::UNLOCKR(*lines_);
  if (extensions_) data::UNLOCKR(*extensions_);
  data::UNLOCKR(h_);
  lines_.reset();
  items_.reset();
  extensions_.reset();
  jobs_.reset();
  h_.ClearFilter();
  h_.ClearScope();
  // The order is restored before the scope because the saved scope value is a key of that order.
  h_.SetOrder(order_);
  if (!db::IsNil(top_)) {
    // The saved top value goes to both ends, which narrows the list back to that single key.
    h_.OrderScope(db::DbServer::kTop, top_);
    h_.OrderScope(db::DbServer::kBottom, top_);
  }
  // Resumed last, so that the list is not notified of the intermediate positions, filters and
  // orders.
  h_.ResetNotification();
}

AutoDocOutcome Run::Refuse(std::string message) {
  // Cleans up before the warning is shown, so that no locks are held while the box waits for the
  // clerk.
  Cleanup();
  outcome_.status = AutoDocOutcome::Status::kRefused;
  outcome_.message = std::move(message);
  shell::WARNING(outcome_.message);
  return outcome_;
}

const registry::Conditions& Run::ConditionsOf(const std::string& name) {
  // Looked up once per subject, so the VAT check and the numbering work from the same conditions.
  // The returned reference stays valid because inserting into a std::map does not move its
  // elements.
  auto it = conditions_.find(name);
  if (it == conditions_.end()) it = conditions_.emplace(name, registry::COND4SOGG(name)).first;
  return it->second;
}

}  // namespace

AutoDocOutcome RunAutoDoc(MOVIDOC& headers, const AutoDocOptions& options, data::PROGWIN* progress) {
  AutoDocOutcome outcome = Run(headers, options, progress).Go();
  // Told once the documents are written, never between two of them.
  TellNextYearOpeningStock();
  return outcome;
}

}  // namespace documents
