// Chains of real documents on one data folder, driven through the entry
// points the program uses (the document form and its management command,
// the batch issue, the receipts import, the deletion), in seeded random
// order; a room above adds its own steps to the same fixture. After every
// step every item's figures must equal a count made independently from the
// lines on disk (and the till's archive), every line must belong to a
// stored document, and every document's lines must add up to its header;
// at the end of a sequence the stock recomputation must change nothing.
//
// ZUBO_CHAIN_DEBUG adds the per-site rows after each step to the report.
// ZUBO_CHAIN_SEQUENCES sets the number of sequences (200; more seeds),
// ZUBO_CHAIN_SEED the first seed (1); a divergence prints its seed, which
// ZUBO_CHAIN_SEQUENCES=1 ZUBO_CHAIN_SEED=<seed> runs again alone.
#ifndef ZUBO_WAREHOUSE_STOCK_DOCUMENT_CHAIN_TEST_SUPPORT_H_
#define ZUBO_WAREHOUSE_STOCK_DOCUMENT_CHAIN_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/progwin.h"
#include "documents/autodoc/autodoc_run.h"
#include "documents/form/conversion_note.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/elimov.h"
#include "documents/lists/impoloyv.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/setcasca.h"
#include "items/core/qtasede.h"
#include "platform/db/read_map.h"
#include "pricing/sconto.h"
#include "warehouse/stock/giacm.h"
#include "warehouse/stock/inventario.h"
#include "warehouse/stock/magaver_logic.h"
#include "warehouse/stock/qsedeap.h"

namespace warehouse::testsupport {

namespace form = documents::form;
using documents::AutoDocOptions;
using documents::kActionConfirmOrPay;
using documents::kActionToClosing;
using documents::kActionToDdt;
using documents::kActionToInvoice;
using documents::lists::IMPOLOYV;
using documents::AutoDocOutcome;
using documents::GIORMAG;
using documents::MOVIDOC;
using documents::RowEntry;
using documents::RunAutoDoc;
using documents::SETCASCA;
using documents::kLoad;
using documents::kUnload;
using documents::form::ActionChoice;
using documents::form::DocManEnv;
using documents::form::FormState;
using documents::form::MoviformLogic;
using documents::form::testsupport::Code;
using documents::form::testsupport::N;
using documents::form::testsupport::T;

// Answers every question with Yes and keeps the last boxes shown, for the
// report of a divergence.
class YesSink final : public rt::MessageSink {
 public:
  void Show(rt::MessageKind, std::string_view, std::string_view text) override { Keep(text); }
  bool Ask(std::string_view, std::string_view text, bool) override {
    Keep(text);
    return true;
  }
  rt::Answer AskYesNoCancel(std::string_view, std::string_view text) override {
    Keep(text);
    return rt::Answer::Yes;
  }
  // No file and no printer is ever chosen.
  using Name = std::optional<std::string>;
  using Text = std::string_view;
  Name ChooseOpenFile(Text, Text, Text) override { return {}; }
  Name ChooseSaveFile(Text, Text, Text, Text) override { return {}; }
  Name ChoosePrinter(Text, const std::vector<std::string>&, Text) override { return {}; }
  bool OpenInViewer(Text) override { return true; }

  std::string TakeBoxes() {
    std::string out;
    for (const std::string& b : boxes_) out += " [" + b + "]";
    boxes_.clear();
    for (char& c : out) {
      if (c == '\r') c = ' ';
    }
    return out;
  }

 private:
  void Keep(std::string_view text) { boxes_.emplace_back(text); }
  std::vector<std::string> boxes_;
};

// An item's figures: booked, or counted from the lines.
struct Figures {
  double giacenza = 0, valore = 0, pre = 0, ord = 0, qtaVend = 0, totVend = 0, qtaAcq = 0, totAcq = 0;
};

inline std::string Show(const Figures& f) {
  std::ostringstream o;
  o << "giac " << f.giacenza << " valore " << f.valore << " pre " << f.pre << " ord " << f.ord << " vend "
    << f.qtaVend << "/" << f.totVend << " acq " << f.qtaAcq << "/" << f.totAcq;
  return o.str();
}

inline bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

constexpr const char* kItems[] = {"1", "2", "3"};
constexpr const char* kCustomer = "ROSSI SPA";
constexpr const char* kSupplier = "VERDI FORNITURE";

inline int SequenceCount() {
  const char* env = std::getenv("ZUBO_CHAIN_SEQUENCES");
  return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 200;
}
inline unsigned FirstSeed() {
  const char* env = std::getenv("ZUBO_CHAIN_SEED");
  return env != nullptr ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 1;
}

class DocumentChainTest : public documents::form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"QSEDEAP", "VCORRISP", "GIACM"});
    // Stock may run below zero: every step is then possible, and what is
    // checked is that the figures follow the lines.
    shell::Glob().settings.giacenzaMeno = true;
    // Tables read with pread, as on a network folder: the sequences open and
    // close tables thousands of times, and mapping each costs more than the
    // reads it saves.
    db::SetMappedReadsEnabled(false);
  }
  void TearDown() override {
    db::SetMappedReadsEnabled(true);
    FormTest::TearDown();
  }

  // Empties the year for the next sequence and lays down its start: three
  // items bought with a purchase DDT, a customer known by its company name
  // to the receipts, the site the conversions deliver from.
  virtual void Start() {
    // The lock notes go too: nothing is locked between sequences, and the
    // notes a sequence leaves (deleted rows) would slow every later lock.
    // A table already empty is left as it is (emptying rebuilds its indexes).
    for (const char* symbol : {"ITEMS", "GIORMAG", "MOVIDOC", "QTASEDE", "QSEDEAP", "VCORRISP", "GIACM", "EXTRIG",
                               "DOC", "COPA", "TODO", "LOCK"}) {
      data::DataTable t(*data::FindTable(symbol), {}, false);
      ASSERT_TRUE(t.IsOpen()) << symbol;
      if (t.LastRec() != 0) {
        ASSERT_TRUE(t.Zap()) << symbol;
      }
    }
    MakeCounters();
    lastProtocol_ = 0;
    if (!sitesMade_) {
      Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
      Add("CAUSALTR", {{"DESCRIZ", T("VENDITA")}, {"CAUSALE", T("SVS")}});
      Add("CAUSALTR", {{"DESCRIZ", T("TRASFERIMENTO")}, {"CAUSALE", T("MI_")}});
      data::DataTable a(*data::FindTable("ANAGRAFI"));
      for (a.GoTop(); !a.Eof(); a.Skip(1)) {
        if (rt::RTrim(a.Text("NOME")) != kCustomer) continue;
        ASSERT_TRUE(a.RLock());
        a.PutText("RAGSOC", kCustomer);
        ASSERT_TRUE(a.Commit());
        a.Unlock();
      }
      sitesMade_ = true;
    }
    for (const char* item : kItems) {
      const uint32_t recno = AddItem(item, 100, 200);
      data::DataTable it(*data::FindTable("ITEMS"));
      it.GoTo(recno);
      ASSERT_TRUE(it.RLock());
      it.PutNum("QTA_ACQ", 100);
      it.PutNum("TOT_ACQ", 200);
      it.PutNum("COSTO_ULT", 2);
      it.PutNum("LISTINO1", 5);
      ASSERT_TRUE(it.Commit());
      it.Unlock();
    }
    AddDocument("BAD", kSupplier, {{"1", 100, 2}, {"2", 100, 2}, {"3", 100, 2}}, "V");
    data::DataTable lines(*data::FindTable("GIORMAG"));
    for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
      ASSERT_TRUE(lines.RLock());
      lines.PutNum("COSTO_C", 2);
      ASSERT_TRUE(lines.Commit());
      lines.Unlock();
    }
    for (const char* t : {"MOVIDOC"}) {
      data::DataTable h(*data::FindTable(t));
      h.GoTop();
      ASSERT_TRUE(h.RLock());
      h.PutNum("IMPORTO", 600);
      h.PutText("NOME", kSupplier);
      ASSERT_TRUE(h.Commit());
      h.Unlock();
    }
  }

  // The day the steps work on: today, or the last day of the working year
  // when today lies in another one, as a conversion dates its document.
  static rt::Date Today() { return documents::ConversionProtocolDate(shell::DEMODAY(), shell::Glob().workingYear); }
  static rt::Date InYear(int month, int day) { return rt::Date::FromYmd(Today().Year(), month, day); }

  // A new document of the form, dated the steps' day.
  static void OpenNew(MoviformLogic& f, const form::FormParams& p) {
    f.Open(p);
    f.State().ctl.CDATAPROT = Today();
  }

  // The document's customer or supplier, as the clerk picks it: the
  // customer pays by `customerPayment_` when one is set.
  void Subject(MoviformLogic& f, const std::string& name) const {
    f.State().ctl.CCBNOME = name;
    if (name == kCustomer && !customerPayment_.empty()) f.State().ctl.CCBPAGAMENTO = customerPayment_;
  }

  // --- Steps -------------------------------------------------------------

  // The final save of a form; whatever it left open is abandoned.
  static void SaveAndLeave(MoviformLogic& f) {
    f.SaveByKey();
    Leave(f);
  }

  // Esc until the form is closed, as a clerk leaves it whatever he answers
  // on the way (a clerk who answers No stays, and presses Esc again; one
  // told that a record held at another workstation kept the form open tries
  // again a moment later): a form is never dropped while its program runs.
  static void Leave(MoviformLogic& f) {
    for (int esc = 0; esc < 500 && !f.Closed(); ++esc) {
      if (esc >= 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      f.ABBANDONA();
    }
  }

  std::string Item(std::mt19937& rng) { return kItems[rng() % std::size(kItems)]; }
  double Qty(std::mt19937& rng) { return 1 + static_cast<double>(rng() % 6); }

  // A new order (sales or purchase) of one or two rows; a sales order is
  // born a quote, confirmed or not.
  std::string NewOrder(std::mt19937& rng) {
    const bool sale = rng() % 3 != 0;
    MoviformLogic f;
    OpenNew(f, Params(sale ? "V" : "A", "O"));
    Subject(f, sale ? kCustomer : kSupplier);
    const int rows = 1 + static_cast<int>(rng() % 2);
    std::string what = sale ? "sales order" : "purchase order";
    for (int i = 0; i < rows; ++i) {
      const std::string item = Item(rng);
      const double q = Qty(rng);
      f.SALVARIGA(Code(item), q, sale ? 5 : 2);
      what += " " + item + "x" + std::to_string(static_cast<int>(q));
    }
    SaveAndLeave(f);
    if (sale && rng() % 2 == 0) {
      Manage(f.HeaderRecNo(), "V", "O", Choice(kActionConfirmOrPay), nullptr);
      what += " confirmed";
    }
    return what;
  }

  // Opens `recno` and runs the management command with `choice`; `then`
  // works on the form afterwards (a conversion's new document), which is
  // saved or abandoned by it. Anything left open is abandoned.
  void Manage(uint32_t recno, const std::string& side, const std::string& kind, const ActionChoice& choice,
              const std::function<void(MoviformLogic&)>& then) {
    if (recno == 0) return;
    MoviformLogic f;
    f.Open(Params(side, kind, recno));
    f.State().ctl.CCBDEST = "SEDE";
    DocManEnv env;
    env.dialogs = [choice](const std::string&, const form::ActionRequest&) { return std::optional<ActionChoice>(choice); };
    form::GESTIONE(f, env);
    if (!f.Closed() && then) then(f);
    Leave(f);
  }

  static ActionChoice Choice(int code) {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = code;
    return c;
  }

  // An open order converted by the form into a DDT or an invoice, in full
  // or in part, with or without a row typed meanwhile, saved or abandoned.
  std::string ConvertOrder(std::mt19937& rng) {
    const Head h = Pick(rng, [](const Head& d) { return d.causale[2] == 'O' && (d.stato == "R" || d.stato == "G"); });
    if (h.recno == 0) return "";
    const uint32_t recno = h.recno;
    const bool invoice = rng() % 3 == 0;
    const bool part = rng() % 2 == 0;
    const bool typed = rng() % 3 == 0;
    const bool abandon = rng() % 5 == 0;
    const std::string typedItem = Item(rng);
    const double typedQty = Qty(rng);
    std::string what = "order " + h.protocol + (invoice ? " to invoice" : " to DDT") + (part ? " in part" : "") +
                       (typed ? " typed " + typedItem : "") + (abandon ? " abandoned" : "");
    Manage(recno, std::string(1, h.causale[1]), "O", Choice(invoice ? kActionToInvoice : kActionToDdt),
           [&](MoviformLogic& f) {
             FormState& st = f.State();
             if (st.CTIPODOC == "O") return;
             if (part && !st.ARIGHE.empty()) {
               const RowEntry& r = st.ARIGHE.front();
               f.EditQuantity(r.recno, std::max(0.0, r.qtyNow - 1));
             }
             if (typed) f.SALVARIGA(Code(typedItem), typedQty, 5);
             if (abandon) return;
             f.SaveByKey();
           });
    return what;
  }

  // A DDT invoiced by the form.
  std::string InvoiceDdt(std::mt19937& rng) {
    const Head h = Pick(rng, [](const Head& d) { return d.causale == "BVD" && d.stato == "R"; });
    if (h.recno == 0) return "";
    const uint32_t recno = h.recno;
    const bool abandon = rng() % 5 == 0;
    Manage(recno, "V", "D", Choice(kActionToInvoice), [&](MoviformLogic& f) {
      if (f.State().CTIPODOC != "F" || abandon) return;
      f.SaveByKey();
    });
    return "DDT " + h.protocol + " invoiced by the form" + (abandon ? " abandoned" : "");
  }

  // The batch issue: the customer's open DDT, or open orders of a side,
  // into invoices.
  std::string Batch(std::mt19937& rng) {
    AutoDocOptions o;
    const int pick = static_cast<int>(rng() % 3);
    o.sourceKind = pick == 0 ? 'D' : 'O';
    o.side = pick == 2 ? 'A' : 'V';
    o.from = InYear(1, 1);
    o.to = InYear(12, 31);
    o.newCausale = std::string("B") + o.side + "F";
    o.documentDate = Today();
    o.grouping = rng() % 2 == 0 ? 'T' : 'D';
    MOVIDOC headers;
    data::PROGWIN progress;
    const AutoDocOutcome out = RunAutoDoc(headers, o, &progress);
    return std::string("batch ") + o.sourceKind + o.side + " -> " + std::to_string(out.created.size());
  }

  // A credit note typed directly.
  std::string CreditNote(std::mt19937& rng) {
    const bool sale = rng() % 2 == 0;
    MoviformLogic f;
    OpenNew(f, Params(sale ? "V" : "A", "N"));
    Subject(f, sale ? kCustomer : kSupplier);
    const std::string item = Item(rng);
    const double q = Qty(rng);
    f.SALVARIGA(Code(item), q, sale ? 5 : 2);
    SaveAndLeave(f);
    return std::string(sale ? "sales" : "purchase") + " credit note " + item + "x" + std::to_string(static_cast<int>(q));
  }

  // A sale typed into a new DDT or invoice.
  std::string DirectSale(std::mt19937& rng) {
    const bool invoice = rng() % 2 == 0;
    MoviformLogic f;
    OpenNew(f, Params("V", invoice ? "F" : "D"));
    Subject(f, kCustomer);
    const std::string item = Item(rng);
    const double q = Qty(rng);
    f.SALVARIGA(Code(item), q, 5);
    SaveAndLeave(f);
    return std::string(invoice ? "invoice " : "DDT ") + item + "x" + std::to_string(static_cast<int>(q));
  }

  // Receipts of the point-of-sale program imported as DDT.
  std::string Receipts(std::mt19937& rng) {
    const std::string item = Item(rng);
    const double q = Qty(rng);
    const std::string path = root_.file("scontrini.csv");
    std::ofstream(path, std::ios::binary) << "data,numero,a,b,c,d,e,f,g,h,i,l,articoli,m,n,o,cliente\n"
                                          << rt::DTOC(Today()) << "," << ++receipt_ << ",,,,,,,,,,,"
                                          << static_cast<int>(q) << " x articolo " << item << ",,,," << kCustomer
                                          << "\n";
    IMPOLOYV(path);
    return "receipt " + item + "x" + std::to_string(static_cast<int>(q));
  }

  // Any stored document deleted as the lists delete it (refused when a later
  // one holds it, or while a conversion it belongs to is pending); the
  // start's purchase and a year's opening stock stay. A header another desk
  // is still writing (its causale not yet written) is in no list.
  std::string Delete(std::mt19937& rng) {
    const Head h = Pick(rng, [](const Head& d) {
      return d.protocol != "101" && d.protocol != "0" && !rt::AllTrim(d.causale).empty();
    });
    if (h.recno == 0) return "";
    const uint32_t recno = h.recno;
    MOVIDOC docs;
    docs.GoTo(recno);
    const bool ok =
        form::DeleteDocument(docs, h.causale.substr(0, 1), h.causale.substr(1, 1), h.causale.substr(2, 1));
    return "delete " + h.causale + " " + h.protocol + (h.numdoc.empty() ? "" : " n° " + h.numdoc) +
           (ok ? "" : " refused");
  }

  // A stored invoice turned by the form into a credit note, in full or in
  // part, saved or abandoned.
  std::string CreditFromInvoice(std::mt19937& rng) {
    const Head h = Pick(rng, [](const Head& d) { return d.causale[0] == 'B' && d.causale[2] == 'F'; });
    if (h.recno == 0) return "";
    const uint32_t recno = h.recno;
    const bool part = rng() % 2 == 0;
    const bool abandon = rng() % 3 == 0;
    ActionChoice c = Choice(kActionToClosing);
    c.CDCAUSALE = "NOTA DI CREDITO";
    Manage(recno, std::string(1, h.causale[1]), "F", c, [&](MoviformLogic& f) {
      FormState& st = f.State();
      if (st.CTIPODOC != "N") return;
      if (part && !st.ARIGHE.empty()) {
        const RowEntry& r = st.ARIGHE.front();
        f.EditQuantity(r.recno, std::max(0.0, r.qtyNow - 1));
      }
      if (abandon) return;
      f.SaveByKey();
    });
    return "invoice " + h.causale + " " + h.protocol + " to credit note" + (part ? " in part" : "") +
           (abandon ? " abandoned" : "");
  }

  // A transfer of one item from the site to the main site.
  std::string Transfer(std::mt19937& rng) {
    MoviformLogic f;
    form::FormParams p = Params("I", "_");
    p.opener = form::kOpenerOtherMovements;
    OpenNew(f, p);
    f.State().ctl.CCBCAUSALE = "TRASFERIMENTO";
    f.LISTBOXSELECT("CCBCAUSALE");
    f.State().ctl.CCBNOME = "SEDE";
    f.State().ctl.CCBDEST = "";
    const std::string item = Item(rng);
    const double q = Qty(rng);
    f.SALVARIGA(Code(item), q, 0);
    SaveAndLeave(f);
    return "transfer " + item + "x" + std::to_string(static_cast<int>(q)) + " from SEDE";
  }

  // Another movement (goods out to the customer, at the site) of one item.
  std::string Movement(std::mt19937& rng) {
    MoviformLogic f;
    form::FormParams p = Params("V", "S");
    p.opener = form::kOpenerOtherMovements;
    OpenNew(f, p);
    f.State().ctl.CCBCAUSALE = f.State().ctl.CCAUSALE = "VENDITA";
    f.LISTBOXSELECT("CCBCAUSALE");
    Subject(f, kCustomer);
    f.State().ctl.CCBDEST = "SEDE";
    f.LISTBOXSELECT("CCBDEST");
    const std::string item = Item(rng);
    const double q = Qty(rng);
    f.SALVARIGA(Code(item), q, 5);
    SaveAndLeave(f);
    return "movement " + item + "x" + std::to_string(static_cast<int>(q));
  }

  // Other movements closed into an invoice, by the form or by the batch.
  std::string CloseMovement(std::mt19937& rng) {
    if (rng() % 2 == 0) {
      AutoDocOptions o;
      o.sourceKind = 'A';
      o.side = ' ';
      o.fromOtherMovements = true;
      o.subject = kCustomer;
      o.from = InYear(1, 1);
      o.to = InYear(12, 31);
      o.newCausale = "BVF";
      o.causeDescription = "Fattura";
      o.documentDate = Today();
      MOVIDOC headers;
      data::PROGWIN progress;
      const AutoDocOutcome out = RunAutoDoc(headers, o, &progress);
      return "batch of movements -> " + std::to_string(out.created.size());
    }
    const Head h = Pick(rng, [](const Head& d) { return d.causale[0] == 'S' && d.stato == "R"; });
    if (h.recno == 0) return "";
    const uint32_t recno = h.recno;
    const bool abandon = rng() % 5 == 0;
    ActionChoice c = Choice(kActionToClosing);
    c.CDCAUSALE = "FATTURA";
    form::FormParams p = Params(std::string(1, h.causale[1]), std::string(1, h.causale[2]), recno);
    p.opener = form::kOpenerOtherMovements;
    MoviformLogic f;
    f.Open(p);
    DocManEnv env;
    env.dialogs = [c](const std::string&, const form::ActionRequest&) { return std::optional<ActionChoice>(c); };
    form::GESTIONE(f, env);
    if (!f.Closed() && f.State().CTIPODOC == "F" && !abandon) {
      f.SaveByKey();
    }
    Leave(f);
    return "movement " + h.protocol + " closed by the form" + (abandon ? " abandoned" : "");
  }

  // A physical count of one item at the main site and the adjustment that
  // sets the stock to it.
  std::string Adjustment(std::mt19937& rng) {
    const std::string item = Item(rng);
    const double count = 80 + static_cast<double>(rng() % 40);
    {
      warehouse::GIACM rows;
      warehouse::InventoryCheck check(rows);
      check.Open(Today(), [] { warehouse::INVENTARIO(); });
      check.SALVARIGA(Code(item), count);
      check.SelectTab(warehouse::CheckTab::kCounted);
      check.WRITE(Today());
    }
    warehouse::InventoryCheck::Clear();
    return "count of " + item + ": " + std::to_string(static_cast<int>(count));
  }

  // --- What is on disk ---------------------------------------------------

  struct Head {
    uint32_t recno = 0;
    std::string protocol;  // trimmed
    std::string causale;
    std::string stato;
    double importo = 0;
    int year = 0;
    std::string site;  // TONOME, trimmed
    std::string nome;  // NOME, trimmed
    std::string numdoc;  // NUMDOC, trimmed
  };

  std::vector<Head> Heads() {
    std::vector<Head> out;
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      out.push_back({m.RecNo(), rt::AllTrim(m.NUMPROT()), rt::PadR(m.CAUSALE(), 3), rt::AllTrim(m.STATO()),
                     m.IMPORTO(), m.DATAPROT().Year(), rt::AllTrim(m.TONOME()), rt::AllTrim(m.NOME()),
                     rt::AllTrim(m.NUMDOC())});
    }
    return out;
  }

  // One of the stored headers `keep` accepts, drawn at random; recno 0 when
  // there is none.
  Head Pick(std::mt19937& rng, const std::function<bool(const Head&)>& keep) {
    std::vector<Head> found;
    for (Head& h : Heads()) {
      if (keep(h)) found.push_back(std::move(h));
    }
    return found.empty() ? Head{} : found[rng() % found.size()];
  }

  // The figures of every item counted from the lines, as the stock
  // recomputation's rules read them; a line that stands for no stored
  // document, and a document whose lines do not add up to it, are faults.
  std::map<std::string, Figures> Count(std::string& faults) {
    std::map<std::string, Head> heads;
    for (const Head& h : Heads()) {
      // A protocol names one document: the lines of two would be counted
      // as one document's.
      if (heads.count(h.protocol) != 0) {
        faults += " protocol " + h.protocol + " held by " + heads[h.protocol].causale + " and " + h.causale;
      }
      heads[h.protocol] = h;
    }
    std::map<std::string, double> amounts;
    std::map<std::string, Figures> out;
    counted_.clear();
    GIORMAG g({}, true, true);
    const int year = Today().Year();
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      std::string field;
      const std::string protocol = rt::AllTrim(g.CurrentProtocol(&field));
      const std::string code = rt::AllTrim(g.CODICE());
      if (protocol.empty() || heads.count(protocol) == 0) {
        faults += " line " + code + " x" + std::to_string(g.QTA()) + " of no document (" + protocol + ")";
        continue;
      }
      for (const char* f : {"OPROT", "APROT", "DPROT", "FPROT", "NPROT"}) {
        const std::string p = rt::AllTrim(g.Text(f));
        if (!p.empty()) amounts[p] += pricing::TOTSCN(g.LISTUFF(), g.QTA(), rt::AllTrim(g.SCONTO()));
      }
      const Head& h = heads[protocol];
      const std::string m = rt::AllTrim(g.M());
      // An open order counts in the year that holds it, whatever its date
      // (orders carried into a new year keep the old one).
      if (code.empty() || (h.year != year && m != "O")) continue;
      Figures& f = out[code];
      const double q = g.StockQuantity();
      const char side = h.causale[1];
      const char kind = field == "NPROT" ? 'N' : field == "FPROT" ? 'F' : field == "DPROT" ? 'D' : h.causale[2];
      if (m == "O") {
        (side == 'V' ? f.pre : f.ord) += q;
        continue;
      }
      if (side == 'I' && kind == '_') {
        // A transfer moves its quantity from the giving site to the other.
        counted_[code][h.site] += q;
        counted_[code][h.nome] -= q;
        continue;
      }
      if (m != "X") continue;
      const int effect = SETCASCA(side, kind);
      // A document closing a movement takes over the stock the movement
      // moved; its line moving that stock again moves it twice.
      const std::string closed = rt::AllTrim(g.RIFORD());
      if (effect != 0 && closed != protocol && heads.count(closed) != 0 && heads[closed].causale[0] != 'B' &&
          SETCASCA(heads[closed].causale[1], heads[closed].causale[2]) == effect) {
        faults += " line " + code + " of " + h.causale + " " + protocol + " moves again what movement " + closed +
                  " moved";
      }
      if (effect == kLoad) {
        f.giacenza += q;
        f.valore += q * g.COSTO_C();
        if (protocol == "0") {
          // The year's opening stock reaches the sites as the last year
          // left them, when it left any.
          OpeningSites(code, q);
        } else {
          counted_[code][h.site] += q;
        }
      } else if (effect == kUnload) {
        f.giacenza -= q;
        f.valore -= q * g.COSTO_S();
        counted_[code][h.site] -= q;
      }
      if (effect == 0) continue;
      // Whatever moves stock out to a customer counts as sold, and in from
      // a supplier as bought; the opposite movement (a return) takes it off.
      if (side == 'V') {
        const double sign = effect == kUnload ? 1 : -1;
        f.qtaVend += sign * q;
        f.totVend += sign * q * g.COSTO_V();
      } else if (side == 'A') {
        const double sign = effect == kLoad ? 1 : -1;
        f.qtaAcq += sign * q;
        f.totAcq += sign * q * (effect == kUnload ? g.COSTO_S() : g.COSTO_C());
      }
    }
    CountTakings(out);
    for (const auto& [protocol, h] : heads) {
      if (h.causale[0] != 'B') continue;
      const double lines = amounts.count(protocol) ? amounts[protocol] : 0;
      if (!Near(lines, h.importo, 0.02)) {
        faults += " " + h.causale + " " + protocol + " lines " + std::to_string(lines) + " header " +
                  std::to_string(h.importo);
      }
    }
    return out;
  }

  void OpeningSites(const std::string& code, double q) {
    warehouse::QSEDEAP opening({}, true, true);
    bool any = false;
    if (opening.IsOpen()) {
      for (opening.GoTop(); !opening.Eof(); opening.Skip()) {
        if (rt::AllTrim(opening.CODICE()) != code) continue;
        counted_[code][rt::AllTrim(opening.SEDE())] += opening.QTA();
        any = true;
      }
    }
    if (!any) counted_[code][""] += q;
  }

  // Counter sales, from the till's archive: sold at the main site, a line
  // archived at its net amount (an item without cost) moving no value.
  void CountTakings(std::map<std::string, Figures>& out) {
    data::DataTable t(*data::FindTable("VCORRISP"), {}, true, true);
    if (!t.IsOpen()) return;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      const std::string code = rt::AllTrim(t.Text("CODICE"));
      if (code.empty()) continue;
      const double q = t.Num("QTA");
      const double value = t.Num("VALORE");
      const double amount = t.Num("T_PREZZO");
      Figures& f = out[code];
      f.giacenza -= q;
      if (!Near(value, amount, 0.005) || Near(amount, 0, 0.005)) f.valore -= value;
      f.qtaVend += q;
      f.totVend += amount;
      counted_[code][""] -= q;
    }
  }

  static std::map<std::string, Figures> Booked() {
    std::map<std::string, Figures> out;
    items::ITEMS it({}, true, true);
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      out[rt::AllTrim(it.CODICE())] = {it.GIACENZA(), it.VALORE(),   it.QTA_PRE(),  it.QTA_ORD(),
                                       it.QTA_VEND(), it.TOT_VEND(), it.QTA_ACQ(), it.TOT_ACQ()};
    }
    return out;
  }

  static std::map<std::string, std::map<std::string, double>> Sites() {
    std::map<std::string, std::map<std::string, double>> out;
    warehouse::QTASEDE t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      const double q = rt::Round(t.QTA(), 3);
      if (q != 0) out[rt::AllTrim(t.CODICE())][rt::AllTrim(t.SEDE())] += q;
    }
    return out;
  }

  static std::string ShowSites(const std::map<std::string, std::map<std::string, double>>& sites) {
    std::string out;
    for (const auto& [code, rows] : sites) {
      out += " " + code + ":";
      for (const auto& [site, q] : rows) out += " [" + site + "] " + std::to_string(q);
    }
    return out;
  }

  // "" when the figures booked and counted agree.
  std::string Check() {
    std::string faults = std::move(pendingFaults_);
    pendingFaults_.clear();
    const std::map<std::string, Figures> counted = Count(faults);
    const std::map<std::string, Figures> booked = Booked();
    const std::map<std::string, std::map<std::string, double>> sites = Sites();
    for (const char* item : kItems) {
      const Figures b = booked.count(item) ? booked.at(item) : Figures{};
      const Figures c = counted.count(item) ? counted.at(item) : Figures{};
      const bool same = Near(b.giacenza, c.giacenza, 0.001) && (!checkValue_ || Near(b.valore, c.valore, 0.05)) &&
                        Near(b.pre, c.pre, 0.001) && Near(b.ord, c.ord, 0.001) &&
                        (!checkStatistics_ ||
                         (Near(b.qtaVend, c.qtaVend, 0.001) && Near(b.qtaAcq, c.qtaAcq, 0.001) &&
                          Near(b.totVend, c.totVend, 0.05) && Near(b.totAcq, c.totAcq, 0.05)));
      if (!same) faults += " item " + std::string(item) + " booked {" + Show(b) + "} counted {" + Show(c) + "}";
      // Each site holds what the lines of the site's documents moved there;
      // an item without per-site rows holds all its stock at the main site.
      std::map<std::string, double> expected;
      for (const auto& [site, q] : counted_[item]) {
        if (!Near(q, 0, 0.001)) expected[site] = q;
      }
      std::map<std::string, double> rows;
      if (sites.count(item) != 0) {
        rows = sites.at(item);
      } else if (!Near(b.giacenza, 0, 0.001)) {
        rows[""] = b.giacenza;
      }
      if (rows != expected) {
        faults += " item " + std::string(item) + " sites" + ShowSites({{item, rows}}) + " counted" +
                  ShowSites({{item, expected}});
      }
    }
    return faults;
  }

  // The stock recomputation changes nothing the bookkeeping holds.
  std::string Recount() {
    const auto before = Booked();
    const auto sitesBefore = Sites();
    warehouse::INVENTARIO();
    const auto after = Booked();
    std::string faults;
    for (const char* item : kItems) {
      const Figures b = before.count(item) ? before.at(item) : Figures{};
      const Figures a = after.count(item) ? after.at(item) : Figures{};
      const bool same = Near(b.giacenza, a.giacenza, 0.001) && (!checkValue_ || Near(b.valore, a.valore, 0.05)) &&
                        Near(b.pre, a.pre, 0.001) && Near(b.ord, a.ord, 0.001) &&
                        (!checkStatistics_ || (Near(b.qtaVend, a.qtaVend, 0.001) && Near(b.qtaAcq, a.qtaAcq, 0.001)));
      if (!same) faults += " item " + std::string(item) + " {" + Show(b) + "} recomputed {" + Show(a) + "}";
    }
    const auto sitesAfter = Sites();
    if (sitesAfter != sitesBefore) {
      faults += " per-site rows " + ShowSites(sitesBefore) + " recomputed " + ShowSites(sitesAfter);
    }
    return faults;
  }

  using Step = std::function<std::string(std::mt19937&)>;

  // The kinds of step a sequence draws from; a room above adds its own.
  virtual std::vector<Step> Steps() {
    using Member = std::string (DocumentChainTest::*)(std::mt19937&);
    std::vector<Step> out;
    for (const Member m : {&DocumentChainTest::NewOrder, &DocumentChainTest::NewOrder,
                           &DocumentChainTest::ConvertOrder, &DocumentChainTest::ConvertOrder,
                           &DocumentChainTest::InvoiceDdt, &DocumentChainTest::Batch,
                           &DocumentChainTest::CreditNote, &DocumentChainTest::DirectSale,
                           &DocumentChainTest::Receipts, &DocumentChainTest::Adjustment,
                           &DocumentChainTest::Delete, &DocumentChainTest::Delete,
                           &DocumentChainTest::CreditFromInvoice, &DocumentChainTest::Transfer,
                           &DocumentChainTest::Movement, &DocumentChainTest::CloseMovement}) {
      out.push_back([this, m](std::mt19937& rng) { return (this->*m)(rng); });
    }
    return out;
  }

  bool RunSequence(unsigned seed, int steps) {
    Start();
    std::mt19937 rng(seed);
    std::string trail;
    const std::vector<Step> kinds = Steps();
    for (int i = 0; i < steps; ++i) {
      const std::string what = kinds[rng() % kinds.size()](rng);
      trail += "\n  " + std::to_string(i + 1) + ". " + (what.empty() ? "(nothing to do)" : what) + yes_.TakeBoxes();
      if (std::getenv("ZUBO_CHAIN_DEBUG") != nullptr) trail += ShowSites(Sites());
      const std::string faults = Check();
      if (!faults.empty()) {
        ADD_FAILURE() << "seed " << seed << ", after step " << i + 1 << ":" << faults << "\nsteps:" << trail;
        return false;
      }
    }
    const std::string faults = Recount();
    if (!faults.empty()) {
      ADD_FAILURE() << "seed " << seed << ", stock recomputation at the end:" << faults << "\nsteps:" << trail;
      return false;
    }
    return true;
  }

  std::map<std::string, std::map<std::string, double>> counted_;  // item -> site -> quantity
  YesSink yes_;
  rt::ScopedMessageSink yesGuard_{yes_};
  bool sitesMade_ = false;
  int receipt_ = 0;
  // Faults a step found itself, reported with the next check.
  std::string pendingFaults_;
  // Whether the sales and purchase statistics are checked too: not after a
  // save told the clerk it left them to the maintenance's recount.
  bool checkStatistics_ = true;
  // Whether the stock's value is checked too: the value an item keeps is
  // set to zero whenever its stock passes through zero, which a count of
  // the lines cannot follow once stock runs out in any order.
  bool checkValue_ = true;
  // The payment terms of the customer's documents typed by the steps (its
  // description); none by default.
  std::string customerPayment_;
};

}  // namespace warehouse::testsupport

#endif  // ZUBO_WAREHOUSE_STOCK_DOCUMENT_CHAIN_TEST_SUPPORT_H_

