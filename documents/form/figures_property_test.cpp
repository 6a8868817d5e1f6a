// Seeded random sales invoices and credit notes, saved through the document
// form and printed through the document printer: the rows and summary the
// PDF is drawn from, the e-invoice read back, its payment schedule and the
// due dates in the agenda, the lists' and the form's totals hold the stored
// document's figures to the cent, also where two VAT codes share a rate and
// where the settings' decimals change between the save and the print, or
// before a re-save or F8 (the due dates, the journal entry, the grid); a
// credit note for part of an invoice lowers its due dates to what is owed
// and its deletion gives them back.
// ZUBO_FIGURES_SEED and ZUBO_FIGURES_DOCUMENTS (per run) run other seeds
// and more documents.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/movidetail.h"
#include "documents/lines/elimov.h"
#include "documents/lines/rate_groups.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/progpa.h"
#include "documents/print/work_tables.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/calcg.h"
#include "documents/store/kinds.h"
#include "documents/store/savedoc.h"
#include "duedates/core/todo.h"
#include "einvoice/fattxml.h"
#include "einvoice/impoxml.h"
#include "pricing/sconto.h"

namespace documents::form {
namespace {

namespace fs = std::filesystem;
using testsupport::EnvNumber;
using testsupport::FormTest;
using testsupport::N;
using testsupport::T;

bool Cent(double a, double b) { return rt::Round(a - b, 2) == 0; }

// What the e-invoice writer was handed, and what it wrote.
struct Printed {
  struct Row {
    int nri = 0;
    double qta = 0, prezzo = 0, costoS = 0, qtaPa = 0, prezzPa = 0, rate = 0;
  };
  std::vector<Row> rows;
  std::map<std::string, std::pair<double, double>> vat;  // by summary group (SummaryKey): taxable, tax
  double importoS = 0, ivaS = 0;
  std::vector<double> instalments;
  std::string xml;
  std::string error;
};

struct VatCode {
  const char* code;
  double rate;
  const char* nature;
};
// Two codes of 22% and two of nature N4: codes of one rate stand in one
// summary group, a zero rate's codes apart.
constexpr VatCode kCodes[] = {{"22", 22, ""},     {"10", 10, ""},      {"4", 4, ""},   {"22B", 22, ""},
                              {"N41", 0, "N4"}, {"N22", 0, "N2.2"}, {"E15", 0, "N1"}, {"N4B", 0, "N4"}};

// The group of the invoice's summary a code's amounts fall into.
std::string SummaryKey(const std::string& code, double rate) {
  return rate != 0 ? "rate " + rt::FormatFixed(rate, 2) : code;
}

struct StoredLine {
  double qty, price, amount, rate;
  std::string code;
};

class FiguresPropertyTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"SPED", "ANACON", "BANKT", "CODMERC", "TODO_C", "TOACT", "OPER"});
    shell::Globals& g = shell::Glob();
    g.settings.scadenze = true;
    g.settings.quantityDecimals = 3;
    EInvoiceCompany();
    for (const VatCode& c : kCodes) {
      if (c.rate == 0) {
        Add("IVA", {{"COD_IVA", T(c.code)}, {"ALIQUOTA", N(0)}, {"DESCRIZ", T("Esente")}, {"NAT", T(c.nature)}});
      } else if (std::string(c.code) == "4" || std::string(c.code) == "22B") {
        Add("IVA", {{"COD_IVA", T(c.code)}, {"ALIQUOTA", N(c.rate)}, {"DESCRIZ", T("IVA " + std::string(c.code))}});
      }
    }
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("R36")}, {"PAGAMENTO", T("RIBA 30 60 90 GG")},
                    {"S01", T("30")}, {"S02", T("60")}, {"S03", T("90")}});
    SetEInvoiceWriters([this](const EInvoiceInfo& i, S_FATT& h, S_FATT_C& r, S_IVA_F& v, const std::string&,
                              const std::vector<tables::Instalment>& instalments) { return Write(i, h, r, v, instalments); },
                       {});
  }
  void TearDown() override {
    SetEInvoiceWriters({}, {});
    FormTest::TearDown();
  }

  std::string Write(const EInvoiceInfo& i, S_FATT& h, S_FATT_C& r, S_IVA_F& v,
                    const std::vector<tables::Instalment>& instalments) {
    Printed p;
    h.GoTop();
    p.importoS = h.IMPORTO_S();
    p.ivaS = h.IVA_S();
    for (r.GoTop(); !r.Eof(); r.Skip()) {
      p.rows.push_back({static_cast<int>(r.NRI()), r.QTA(), r.PREZZO(), r.COSTO_S(), r.QTAPA(), r.PREZZPA(),
                        r.ALI_IVA()});
    }
    for (v.GoTop(); !v.Eof(); v.Skip()) {
      EXPECT_EQ(p.vat.count(SummaryKey(rt::AllTrim(v.COD_IVA()), v.ALI_IVA())), 0u) << "two summaries of one group";
      p.vat[SummaryKey(rt::AllTrim(v.COD_IVA()), v.ALI_IVA())] = {v.IMPONIBILE(), v.IVA()};
    }
    for (const tables::Instalment& e : instalments) p.instalments.push_back(e.amount);
    const einvoice::EInvoiceData data{i.nprogpa, i.codpa, i.referenceGroups, i.notes,
                                      i.fatel,   i.pec,   i.docType,         i.stampDuty};
    h.GoTop();
    const std::string name = einvoice::FATTXML(data, h, r, v, instalments);
    if (name.empty()) {
      p.error = sink_.Entries().empty() ? "no file" : sink_.Entries().back().text;
    } else {
      std::ifstream in(folders_.program + name, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      p.xml = bytes.str();
    }
    printed_.push_back(std::move(p));
    return name.empty() ? std::string() : folders_.program + name;
  }

  struct Row {
    double qty, price;
    std::string discount;
    int code;
  };
  struct Doc {
    bool creditNote = false;
    bool split = false;
    bool twoDecimals = true;
    bool settingsChanged = false;  // the price decimals changed between the save and the print
    std::string payment;
    double discount = 0;
    std::vector<Row> rows;
  };

  static Doc Random(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Doc d;
    d.creditNote = pick(7) == 0;
    d.split = pick(5) == 0;
    d.twoDecimals = pick(3) != 0;
    d.settingsChanged = pick(4) == 0;
    d.payment = std::vector<std::string>{"RIMESSA DIRETTA", "RIBA 30 GG", "RIBA 30 60 90 GG"}[static_cast<size_t>(pick(3))];
    d.discount = std::vector<double>{0, 0, 0, 0, 5, 10, 2.5, 33.33}[static_cast<size_t>(pick(8))];
    const int count = 1 + pick(pick(10) == 0 ? 30 : 6);
    static const char* const kDiscounts[] = {"", "", "", "10", "33,33", "10+5", "50", "2,5+3"};
    for (int n = 0; n < count; ++n) {
      Row r;
      const int qtyDecimals = pick(4);
      r.qty = (1 + pick(500)) + (qtyDecimals == 0 ? 0 : pick(1000) / 1000.0);
      r.qty = rt::Round(r.qty, qtyDecimals);
      const int priceDecimals = d.twoDecimals ? 2 : 5;
      r.price = rt::Round((1 + pick(300000)) / 100.0 + (priceDecimals == 5 ? pick(1000) / 100000.0 : 0), priceDecimals);
      if (pick(25) == 0) {  // a row of millions
        r.price = rt::Round(1000000 + pick(4000000) + pick(100) / 100.0, 2);
        r.qty = 1 + pick(3);
      }
      if (pick(20) == 0) r.qty = -r.qty;  // a row given back
      r.discount = kDiscounts[pick(8)];
      r.code = pick(static_cast<int>(std::size(kCodes)));
      d.rows.push_back(r);
    }
    return d;
  }

  // A new customer for each document: the form copies a customer's last
  // sale into a new invoice of theirs.
  std::string Customer(bool split) {
    const std::string name = "CLIENTE " + std::to_string(++customers_);
    Add("ANAGRAFI", {{"NOME", T(name)},          {"RAGSOC", T(name)},          {"T1", T("X")},
                     {"COD_IVA", T("22")},       {"INDIRIZZO", T("Via Po 1")}, {"CAP", T("10100")},
                     {"CITTA", T("Torino")},     {"PROV", T("TO")},            {"PIVA_N", T("IT")},
                     {"PIVA", T("09876543217")}, {"FATEL", N(3)},              {"CODPA", T("ABC1234")},
                     {"SPAY", T(split ? "S" : "")}});
    return name;
  }

  // The document saved through the form; its header's record number.
  uint32_t Save(const Doc& d) {
    shell::Glob().settings.twoDeci = d.twoDecimals;
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", d.creditNote ? "N" : "F"));
    FormState& st = form->State();
    st.ctl.CCBNOME = Customer(d.split);
    form->EDITFOCUSCHANGE("CCBNOME");
    st.ctl.CCBPAGAMENTO = d.payment;
    EXPECT_EQ(form->SALVA(), "");
    const uint32_t recno = form->HeaderRecNo();
    int n = 0;
    for (const Row& r : d.rows) {
      OutOfStockRow row;
      row.description = "RIGA " + std::to_string(++n);
      row.unit = "NR";
      row.quantity = r.qty;
      row.price = r.price;
      row.discount = r.discount;
      row.vatCode = kCodes[r.code].code;
      row.vatRate = kCodes[r.code].rate;
      row.kind = "P";
      EXPECT_TRUE(form->SALVAFUORI(row));
    }
    st.ctl.CSCONTO = d.discount;
    EXPECT_EQ(form->SALVA(), "");
    return recno;
  }

  // The print as the list makes it; with `fromForm` first the form's
  // ("Gestione documento", preview), the transmission number confirmed as
  // the dialog proposes it.
  void Print(uint32_t recno, bool fromForm) {
    if (fromForm) {
      MOVIDOC m({}, true, true);
      m.GoTo(recno);
      auto form = std::make_unique<MoviformLogic>();
      form->Open(Params("V", m.CAUSALE().substr(2, 1), recno));
      DocPrintEnv env;
      env.prdoc = [](std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& o,
                     std::vector<std::string> attached) {
        PrintOptions withNumber = o;
        withNumber.askProgressive = [](const std::string& n, auto&&...) {
          return std::optional<std::string>(ProgressiveText(ProgressiveProposal(n)));
        };
        withNumber.mode = 0;
        return PRDOC(docs, headers, withNumber, attached);
      };
      ActionChoice choice;
      choice.LDIALOGOK = true;
      choice.NGESTIONE = kActionPrint;
      choice.NTLAB = 9;
      PrintDocument(*form, choice, env);
      form->ABBANDONA();
    } else {
      // The number the dialog would give before the first print.
      MOVIDOC h;
      h.GoTo(recno);
      EXPECT_TRUE(h.RLock());
      h.NPROGPA(ProgressiveText(ProgressiveProposal("")));
      EXPECT_TRUE(h.Commit());
      h.Unlock();
    }
    MOVIDOC headers;
    std::vector<PrintDoc> docs(1);
    docs[0].recno = recno;
    PRDOC(docs, headers, {.mode = 0});
  }

  // Saves, prints and checks `documents` random documents of `seed`.
  void Check(long seed, long documents);
  // Saves `d` through the form, prints it (first from the form when
  // `fromForm`) and checks every figure; `forgetDecimals` blanks the
  // decimals its header records, as in a document stored before they were.
  void CheckDocument(const Doc& d, const std::string& label, bool fromForm, bool forgetDecimals);

  // Opened after the settings' decimals changed, saved again (F5, `f8`:
  // its due dates asked for by F8): the due dates, the journal entry's VAT
  // rows and the grid hold the stored document's figures. Then, for an
  // invoice of three instalments, a credit note for about a third of it
  // and its deletion: the due dates add up to what is owed after each.
  void CheckStoredRoads(const Doc& d, const std::string& label, bool f8);
  // The due dates' amounts of the document `protocol` in date order.
  static std::vector<double> Agenda(const std::string& protocol);

  std::vector<Printed> printed_;
  int customers_ = 0;
  double openedTotal_ = 0;  // the form's total of the stored document, as it opens
  long checked_ = 0;        // documents whose figures were checked

};


void FiguresPropertyTest::CheckDocument(const Doc& d, const std::string& label, bool fromForm, bool forgetDecimals) {
  const uint32_t recno = Save(d);
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  SCOPED_TRACE(label + " (" + h.CAUSALE() + " " + rt::AllTrim(h.NUMDOC()) + ")");
  // A document stored before its decimals were recorded.
  if (forgetDecimals) {
    MOVIDOC w;
    ASSERT_TRUE(w.GoTo(recno) && w.RLock());
    ASSERT_TRUE(w.DECIMALI("") && w.Commit());
    w.Unlock();
  }
  // The stored lines and their amounts by the rule that stored them.
  shell::Glob().settings.twoDeci = d.twoDecimals;
  std::vector<StoredLine> stored;
  std::map<std::string, double> byGroup;
  std::map<std::string, double> groupRate;
  std::vector<documents::VatGroup> byCode;
  {
    GIORMAG lines({}, true, true);
    ASSERT_TRUE(lines.SelectDocument(h.CAUSALE(), h.NUMPROT()));
    for (; !lines.Eof(); lines.Skip()) {
      const double amount = pricing::LineAmount(lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO()));
      stored.push_back({lines.QTA(), lines.LISTUFF(), amount, lines.ALI_IVA(), rt::AllTrim(lines.COD_IVA())});
      const std::string key = SummaryKey(stored.back().code, stored.back().rate);
      byGroup[key] += amount;
      groupRate[key] = stored.back().rate;
      auto c = std::find_if(byCode.begin(), byCode.end(), [&](const documents::VatGroup& g) { return g.code == stored.back().code; });
      if (c == byCode.end()) {
        byCode.push_back({stored.back().rate, amount, stored.back().code});
      } else {
        c->taxable += amount;
      }
    }
  }
  ASSERT_EQ(stored.size(), d.rows.size());
  double lineTotal = 0;
  for (const StoredLine& l : stored) lineTotal += l.amount;
  // Nothing falls due: not a document the firm issues (a credit note would).
  if (rt::Round(h.IMPORTO() + h.IVA(), 2) <= 0) return;
  ++checked_;
  EXPECT_TRUE(Cent(h.IMPORTO(), lineTotal)) << h.IMPORTO() << " stored, lines " << lineTotal;

  // The form's total of the stored document (where a document discount
  // could set it apart, and on every tenth document).
  if (fromForm || d.discount > 0) {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", h.CAUSALE().substr(2, 1), recno));
    openedTotal_ = form->State().ctl.CTOTALE;
    form->ABBANDONA();
  }
  // The settings' decimals changed after the save: the stored document
  // keeps its own.
  if (d.settingsChanged) shell::Glob().settings.twoDeci = !d.twoDecimals;
  printed_.clear();
  Print(recno, fromForm);
  shell::Glob().settings.twoDeci = d.twoDecimals;
  ASSERT_EQ(printed_.size(), fromForm ? 2u : 1u);
  const Printed& p = printed_.front();
  ASSERT_EQ(p.error, "");

  // The work tables the PDF is drawn from: one row per line.
  ASSERT_EQ(p.rows.size(), stored.size());
  for (const Printed::Row& r : p.rows) {
    ASSERT_TRUE(r.nri >= 1 && r.nri <= static_cast<int>(stored.size())) << r.nri;
    const StoredLine& l = stored[static_cast<size_t>(r.nri - 1)];
    EXPECT_EQ(rt::Round(r.qta, 3), rt::Round(l.qty, 3)) << "row " << r.nri;
    EXPECT_EQ(rt::Round(r.qtaPa, 3), rt::Round(l.qty, 3)) << "row " << r.nri;
    EXPECT_EQ(rt::Round(r.prezzo, 5), rt::Round(l.price, 5)) << "row " << r.nri;
    EXPECT_TRUE(Cent(r.costoS, l.amount)) << "row " << r.nri << ": " << r.costoS << " printed, " << l.amount;
    EXPECT_TRUE(Cent(pricing::LineAmount(r.prezzPa, r.qtaPa, ""), l.amount))
        << "row " << r.nri << ": " << r.qtaPa << " x " << r.prezzPa << " for " << l.qty << " x " << l.price
        << " = " << l.amount;
  }
  // The summary by rate (a zero rate by code), less the document
  // discount, and its total.
  double taxable = 0, tax = 0;
  EXPECT_EQ(p.vat.size(), byGroup.size());
  for (const auto& [key, amount] : byGroup) {
    const auto v = p.vat.find(key);
    ASSERT_NE(v, p.vat.end()) << key;
    const double rate = groupRate[key];
    const double discounted = DiscountedTaxable(rt::Round(amount, 2), d.discount);
    EXPECT_TRUE(Cent(v->second.first, discounted)) << key << ": " << v->second.first << " vs " << discounted;
    EXPECT_TRUE(Cent(v->second.second, pricing::RoundComputed(discounted * rate / 100, 2))) << key;
    taxable += v->second.first;
    tax += v->second.second;
  }
  // The lists' total and the form's.
  EXPECT_TRUE(Cent(InvoiceTotalOf(h), taxable + tax)) << InvoiceTotalOf(h) << " listed, " << taxable + tax;
  if (fromForm || d.discount > 0) {
    EXPECT_TRUE(Cent(openedTotal_, taxable + tax)) << openedTotal_ << " shown by the form, " << taxable + tax;
  }
  EXPECT_TRUE(Cent(p.importoS, taxable));
  EXPECT_TRUE(Cent(p.ivaS, tax));
  if (d.discount == 0) {
    EXPECT_TRUE(Cent(p.importoS, h.IMPORTO()));
    EXPECT_TRUE(Cent(p.ivaS, h.IVA())) << p.ivaS << " printed, " << h.IVA() << " stored";
  }

  // The e-invoice read back.
  const einvoice::ReceivedInvoice back = einvoice::ReadInvoiceBytes(p.xml, "fattura.xml", "NR");
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.summary.tipoDocumento, d.creditNote ? "TD04" : "TD01");
  ASSERT_EQ(back.lines.size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    const einvoice::ReceivedLine& l = back.lines[i];
    const StoredLine& s = stored[static_cast<size_t>(rt::Val(l.numeroLinea)) - 1];
    EXPECT_TRUE(Cent(l.prezzoTotale, s.amount)) << "line " << l.numeroLinea << ": " << l.prezzoTotale;
    EXPECT_EQ(rt::Round(l.quantita, 3), rt::Round(std::abs(s.qty), 3)) << "line " << l.numeroLinea;
    EXPECT_TRUE(Cent(pricing::LineAmount(l.prezzoUnitario, l.quantita, ""), s.amount)) << "line " << l.numeroLinea;
    EXPECT_EQ(l.aliquotaIVA, s.rate);
  }
  double xmlTaxable = 0, xmlTax = 0;
  for (const einvoice::ReceivedVat& v : back.vat) {
    xmlTaxable += v.imponibileImporto;
    xmlTax += v.imposta;
  }
  EXPECT_TRUE(Cent(xmlTaxable, taxable));
  EXPECT_TRUE(Cent(xmlTax, tax));
  EXPECT_TRUE(Cent(rt::Val(back.summary.importoTotaleDocumento), taxable + tax))
      << back.summary.importoTotaleDocumento;

  // What falls due: the file's schedule, the agenda, the document.
  const DueAmounts due = DueAmountsOf(h, byCode);
  const double payable = d.split ? taxable : taxable + tax;
  EXPECT_TRUE(Cent(due.taxable + due.vat, payable));
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(p.xml.c_str()));
  std::vector<double> fileInstalments;
  for (const pugi::xpath_node& e : xml.select_nodes("//DettaglioPagamento/ImportoPagamento"))
    fileInstalments.push_back(rt::Val(e.node().text().get()));
  std::vector<double> agenda;
  {
    duedates::TODO todo({}, true, true);
    todo.SetOrder("NPROT");
    const std::string key = duedates::ProtocolKey(h.NUMPROT());
    for (todo.Seek(db::Value(key), true); !todo.Eof() && todo.N_PROT() == key; todo.Skip())
      agenda.push_back(todo.IMPORTO());
  }
  if (d.creditNote) {
    EXPECT_TRUE(fileInstalments.empty());
  } else {
    ASSERT_EQ(fileInstalments.size(), p.instalments.size());
    ASSERT_EQ(agenda.size(), fileInstalments.size());
    double fileSum = 0, agendaSum = 0;
    for (size_t i = 0; i < agenda.size(); ++i) {
      EXPECT_TRUE(Cent(fileInstalments[i], p.instalments[i]));
      fileSum += fileInstalments[i];
      agendaSum += agenda[i];
    }
    EXPECT_TRUE(Cent(fileSum, payable)) << fileSum << " in the file, " << payable << " due";
    EXPECT_TRUE(Cent(agendaSum, payable)) << agendaSum << " in the agenda, " << payable << " due";
  }
  // The list's reprint writes the same file as the form's print.
  if (printed_.size() > 1) {
    EXPECT_EQ(printed_.back().xml, p.xml);
  }
}

void FiguresPropertyTest::Check(long seed, long documents) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  checked_ = 0;
  for (long n = 0; n < documents && !HasFatalFailure(); ++n) {
    const Doc d = Random(rng);
    CheckDocument(d, "seed " + std::to_string(seed) + ", document " + std::to_string(n), n % 10 == 0,
                  n % 7 == 3 && !d.settingsChanged);
  }
  EXPECT_GT(checked_, documents / 2);
}

std::vector<double> FiguresPropertyTest::Agenda(const std::string& protocol) {
  std::vector<double> out;
  duedates::TODO todo({}, true, true);
  todo.SetOrder("NPROT");
  const std::string key = duedates::ProtocolKey(protocol);
  for (todo.Seek(db::Value(key), true); !todo.Eof() && todo.N_PROT() == key; todo.Skip()) out.push_back(todo.IMPORTO());
  return out;
}

void FiguresPropertyTest::CheckStoredRoads(const Doc& d, const std::string& label, bool f8) {
  shell::Glob().settings.scadenze = false;
  const uint32_t recno = Save(d);
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  SCOPED_TRACE(label + " (" + rt::AllTrim(h.NUMDOC()) + ")");
  // The stored document's figures, while the settings are still those it
  // was stored with.
  std::map<uint32_t, double> lineAmounts;
  {
    GIORMAG lines({}, true, true);
    ASSERT_TRUE(lines.SelectDocument(h.CAUSALE(), h.NUMPROT()));
    for (; !lines.Eof(); lines.Skip())
      lineAmounts[lines.RecNo()] = pricing::LineAmount(lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO()));
  }
  const DueAmounts stored = InvoiceAmounts(h.IMPORTO(), h.IVA(), h.SCONTO(), RateGroups(h.CAUSALE(), h.NUMPROT()));
  if (rt::Round(stored.taxable + stored.vat, 2) <= 0) return;
  const double payable = rt::Round(d.split ? stored.taxable : stored.taxable + stored.vat, 2);
  ++checked_;

  shell::Globals& g = shell::Glob();
  g.settings.twoDeci = !d.twoDecimals;
  g.settings.quantityDecimals = 0;
  g.settings.scadenze = true;
  auto form = std::make_unique<MoviformLogic>();
  form->Open(Params("V", "F", recno));
  {
    MovidetailModel grid(*form);
    grid.Reload();
    ASSERT_EQ(grid.rowCount(), static_cast<int>(lineAmounts.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
      const std::string shown = grid.index(row, MovidetailModel::kImponibile).data().toString().toStdString();
      EXPECT_EQ(shown, rt::FormatItalian(lineAmounts[grid.RecnoAt(row)], 2, false)) << "grid row " << row + 1;
    }
  }
  if (f8) {
    form->SCADENZE();
  } else {
    EXPECT_EQ(form->SALVA(), "");
  }
  double entryTaxable = 0, entryVat = 0;
  for (const VatGroup& v : form->State().AIVE) {
    entryTaxable += v.taxable;
    entryVat += v.vat;
  }
  EXPECT_TRUE(Cent(entryTaxable, stored.taxable)) << entryTaxable << " in the entry, " << stored.taxable << " stored";
  EXPECT_TRUE(Cent(entryVat, stored.vat)) << entryVat << " in the entry, " << stored.vat << " stored";
  form.reset();
  const std::string protocol = h.NUMPROT();
  const std::vector<double> plan = Agenda(protocol);
  double sum = 0;
  for (double a : plan) sum += a;
  EXPECT_TRUE(Cent(sum, payable)) << sum << " in the agenda, " << payable << " due";
  g.settings.twoDeci = d.twoDecimals;
  g.settings.quantityDecimals = 3;
  if (plan.size() != 3 || HasFailure()) return;

  // A credit note for about a third of each row.
  auto note = std::make_unique<MoviformLogic>();
  note->Open(Params("V", "F", recno));
  DocManEnv env;
  env.dialogs = [](const std::string&, const ActionRequest&) -> std::optional<ActionChoice> {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = kActionToClosing;
    c.CDCAUSALE = "NOTA DI CREDITO";
    return c;
  };
  GESTIONE(*note, env);
  FormState& st = note->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  for (const RowEntry& r : std::vector<RowEntry>(st.ARIGHE)) {
    const double third = rt::Round(r.qtyNow / 3, 3);
    ASSERT_TRUE(note->EditQuantity(r.recno, third == 0 ? r.qtyNow : third));
  }
  const uint32_t credit = note->HeaderRecNo();
  ASSERT_EQ(note->SaveByKey(), "");
  note.reset();
  MOVIDOC c({}, true, true);
  ASSERT_TRUE(c.GoTo(credit));
  const DueAmounts credited = DueAmountsOf(c, RateGroups(c.CAUSALE(), c.NUMPROT()));
  const double owed = std::max(0.0, rt::Round(payable - (credited.taxable + credited.vat), 2));
  sum = 0;
  for (double a : Agenda(protocol)) {
    EXPECT_GE(a, 0);
    sum += a;
  }
  EXPECT_TRUE(Cent(sum, owed)) << sum << " in the agenda, " << owed << " owed after the credit note of "
                               << credited.taxable + credited.vat;
  MOVIDOC docs;
  ASSERT_TRUE(docs.GoTo(credit));
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "N"));
  EXPECT_EQ(Agenda(protocol), plan) << "the credit note's deletion gives the instalments back";
}

// Invoices stored with 5 price decimals and 3 quantity decimals, or with 2,
// then opened after both changed.
TEST_F(FiguresPropertyTest, AStoredInvoiceKeepsItsFiguresOnEveryRoadAfterTheDecimalsChanged) {
  const long seed = EnvNumber("ZUBO_FIGURES_SEED", 20240611) + 2;
  std::mt19937 rng(static_cast<unsigned>(seed));
  const long documents = EnvNumber("ZUBO_FIGURES_DOCUMENTS", 500) / 10;
  checked_ = 0;
  for (long n = 0; n < documents && !HasFatalFailure(); ++n) {
    Doc d = Random(rng);
    d.creditNote = false;
    d.payment = n % 3 == 0 ? "RIBA 30 GG" : "RIBA 30 60 90 GG";
    CheckStoredRoads(d, "seed " + std::to_string(seed) + ", document " + std::to_string(n), n % 2 == 1);
  }
  EXPECT_GT(checked_, documents / 2);
}

// Two runs of 500 documents, so that CI's two cores check a thousand within
// the minute.
TEST_F(FiguresPropertyTest, EveryFigureOfADocumentIsTheStoredOneToTheCent) {
  Check(EnvNumber("ZUBO_FIGURES_SEED", 20240611), EnvNumber("ZUBO_FIGURES_DOCUMENTS", 500));
}

TEST_F(FiguresPropertyTest, EveryFigureOfAnotherDocumentIsTheStoredOneToTheCent) {
  Check(EnvNumber("ZUBO_FIGURES_SEED", 20240611) + 1, EnvNumber("ZUBO_FIGURES_DOCUMENTS", 500));
}

// Rows rounding up and down by the same cents: priced with 5 decimals, they
// add up to the same taxable amount with 2 (670.00 + 330.00 for 665.01 +
// 334.99). Printed after the setting became 2 decimals, the document keeps
// its own rows; one stored before its decimals were recorded is told apart
// by its VAT by rate.
TEST_F(FiguresPropertyTest, AStoredDocumentPrintsWithTheDecimalsItWasStoredWith) {
  for (const bool forget : {false, true}) {
    for (const double discount : {0.0, 10.0}) {
      Doc d;
      d.twoDecimals = false;
      d.settingsChanged = true;
      d.payment = "RIBA 30 60 90 GG";
      d.discount = discount;
      d.rows = {{1000, 0.66501, "", 0}, {1000, 0.33499, "", 1}};
      CheckDocument(d, std::string(forget ? "old" : "new") + " document, discount " + std::to_string(discount),
                    true, forget);
    }
  }
  EXPECT_EQ(checked_, 4);
}

}  // namespace
}  // namespace documents::form
