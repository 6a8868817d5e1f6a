// Test helpers of the document form: a working year with every table the
// form touches, a customer, a supplier, VAT codes and a payment term, items
// with stock, and stored documents written line by line.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_FORM_FORM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/demoday.h"
#include "base/setdiz.h"
#include "data/datatable.h"
#include "documents/autodoc/autodoc_run.h"
#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/giormag.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/work_tables.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/store_test_support.h"
#include "einvoice/fattxml.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/extrig.h"
#include "records/extrig.h"

namespace documents::form::testsupport {

using documents::testsupport::Fields;
using documents::testsupport::N;
using documents::testsupport::T;

inline std::string Code(const std::string& digits) { return rt::PadL(digits, 12); }

// The bytes of the file at `path` ("" when it cannot be read).
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A number a property test takes from the environment (its seed, its
// count of runs), `fallback` when the variable is unset or empty.
inline long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// One stored line of a document.
// A document's header typed as the clerk types it: the reason (an other
// movement's; none for a document), the number and date, the name box and
// the site box, each with the event its box sends.
inline void TypeHeader(MoviformLogic& f, const char* reason, const std::string& number, const std::string& name,
                       const std::string& site) {
  FormState& s = f.State();
  if (reason != nullptr) {
    s.ctl.CCBCAUSALE = reason;
    f.LISTBOXSELECT("CCBCAUSALE");
  }
  s.ctl.CNUMDOC = number;
  s.ctl.CDATADOC = s.ctl.CDATAPROT;
  s.ctl.CCBNOME = name;
  f.EDITFOCUSCHANGE("CCBNOME");
  s.ctl.CCBDEST = site;
  f.LISTBOXSELECT("CCBDEST");
}

// Saves until the form closes (the first pass stores, the second finishes).
inline void SaveToTheEnd(MoviformLogic& f) {
  for (int pass = 0; pass < 3 && !f.Closed(); ++pass) EXPECT_EQ(f.SALVA(), "");
  EXPECT_TRUE(f.Closed());
}

struct LineSpec {
  LineSpec(std::string c, double q, double p, std::string d = "", std::string t = "I", std::string m = "X",
           double r = 22, std::string n = "", int k = 0)
      : code(std::move(c)), qty(q), price(p), discount(std::move(d)), tipo(std::move(t)), mark(std::move(m)),
        rate(r), noV(std::move(n)), counter(k) {}
  std::string code;   // digits; empty for a line without item
  double qty = 0;
  double price = 0;
  std::string discount;
  std::string tipo;
  std::string mark;
  double rate = 22;
  std::string noV;
  int counter = 0;    // row counter; 0: the next one
};

// An item's stock figures and sales statistics.
struct Stock {
  double giacenza = 0, valore = 0, qtaPre = 0, qtaOrd = 0, qtaVend = 0, totVend = 0;
  friend bool operator==(const Stock&, const Stock&) = default;
};
inline void PrintTo(const Stock& s, std::ostream* os) {
  *os << "{giac " << s.giacenza << ", valore " << s.valore << ", pre " << s.qtaPre << ", ord " << s.qtaOrd
      << ", vend " << s.qtaVend << ", tot " << s.totVend << "}";
}

// The document of the form printed on paper (`paper`) or previewed by its
// management command; the printer draws the document's PDF, and says so.
inline void PrintFromForm(MoviformLogic& form, bool paper) {
  ActionChoice print;
  print.LDIALOGOK = true;
  print.NGESTIONE = documents::kActionPrint;
  print.LSTAMPA = paper;
  DocManEnv env;
  env.dialogs = [print](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(print); };
  env.print = [](MoviformLogic& f, const ActionChoice& chosen) {
    DocPrintEnv printer;
    printer.prdoc = [](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions&, std::vector<std::string> attached) {
      docs[0].pdfFile = "documento.pdf";
      return attached;
    };
    PrintDocument(f, chosen, printer);
  };
  GESTIONE(form, env);
}

// The company's data an e-invoice states.
inline void SetEInvoiceCompany() {
  shell::Globals& g = shell::Glob();
  g.settings.cfu = "01234567897";
  g.settings.reFisc = "RF01";
  g.settings.via = "Via Roma 1";
  g.settings.cap = "20100";
  g.settings.citta = "Milano";
  g.settings.prov = "MI";
  g.companyName = "Vetreria Rossi S.r.l.";
  g.companyVat = "IT01234567897";
}

// The dictionary and the settings the form's tests work under: 12-character
// item codes, whole quantities, no negative stock, no discounts or due
// dates asked, the administrator at work.
inline void SetFormSettings() {
  shell::SETDIZ();
  auto& s = shell::Glob().settings;
  s.nbCod = 12;
  s.giacenzaMeno = false;
  s.quantityDecimals = 0;
  s.twoDeci = true;
  s.sconti = false;
  s.scadenze = false;
  s.autoC = false;
  shell::Glob().rightsLetter = "Z";
}

class FormTest : public documents::testsupport::StoreTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "DOC", "EXTRIG", "COPA", "ANAGRAFI", "IVA",
              "PAGAMEN", "CAUSALTR", "TODO", "TSTAG", "TCODE", "TSCONTI"});
    MakeCounters();
    SetFormSettings();
    // New documents are dated today: the working year is today's.
    shell::Glob().workingYear = std::to_string(shell::DEMODAY().Year());
    shell::Glob().yearList = {shell::Glob().workingYear};
    Add("IVA", {{"COD_IVA", T("22")}, {"ALIQUOTA", N(22)}, {"DESCRIZ", T("IVA 22 %")}});
    Add("IVA", {{"COD_IVA", T("10")}, {"ALIQUOTA", N(10)}, {"DESCRIZ", T("IVA 10 %")}});
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("RD")}, {"PAGAMENTO", T("RIMESSA DIRETTA")}, {"S01", T("0")}});
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("R30")}, {"PAGAMENTO", T("RIBA 30 GG")}, {"S01", T("30")}});
    Add("ANAGRAFI", {{"NOME", T("ROSSI SPA")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"CODPAG", T("R30")}});
    Add("ANAGRAFI", {{"NOME", T("BIANCHI SRL")}, {"T1", T("X")}, {"COD_IVA", T("22")}});
    Add("ANAGRAFI", {{"NOME", T("VERDI FORNITURE")}, {"T2", T("X")}, {"COD_IVA", T("22")}});
  }

  static uint32_t AddItem(const std::string& digits, double stock, double value, const std::string& kind = "I") {
    return Add("ITEMS", {{"CODICE", T(Code(digits))},
                         {"DESCRIZ", T("ARTICOLO " + digits)},
                         {"TIPO", T(kind)},
                         {"UNITA", T("PZ")},
                         {"GIACENZA", N(stock)},
                         {"VALORE", N(value)},
                         {"VALOR_M", N(stock != 0 ? value / stock : 0)},
                         {"COD_IVA", T("22")},
                         {"ALI_IVA", N(22)}});
  }

  static Stock StockOf(const std::string& digits) {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    EXPECT_TRUE(it.Seek(db::Value(rt::PadR(Code(digits), 20)))) << digits;
    return {rt::Round(it.GIACENZA(), 3), rt::Round(it.VALORE(), 2), rt::Round(it.QTA_PRE(), 3),
            rt::Round(it.QTA_ORD(), 3), rt::Round(it.QTA_VEND(), 3), rt::Round(it.TOT_VEND(), 2)};
  }

  // Gives the stored header `recno` a payment term and its totals, as a
  // save of the form leaves them.
  static void SetPaymentAndTotals(uint32_t recno, const std::string& payment, double amount, double vat) {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(recno) && h.RLock());
    ASSERT_TRUE(h.COD_PAG(payment) && h.IMPORTO(amount) && h.IVA(vat) && h.Commit());
    h.Unlock();
  }

  // Gives the stored sale `recno` a journal entry ("FATTURA VENDITA", dated
  // as the document) of one line per {account, debit, credit}; the table of
  // the entry's lines is the caller's to make.
  static void AddSaleEntry(uint32_t recno, const std::vector<std::tuple<std::string, double, double>>& lines) {
    std::string protocol;
    {
      MOVIDOC h;
      ASSERT_TRUE(h.GoTo(recno) && h.RLock());
      protocol = h.NUMPROT();
      ASSERT_TRUE(h.PutText("PNOTA", rt::PadL("1", 10)) && h.PutText("TIPOCAU", "V") &&
                  h.PutText("DCAUSAL", "FATTURA VENDITA") && h.Commit());
      h.Unlock();
    }
    for (const auto& [conto, dare, avere] : lines) {
      Add("PNOTAD", {{"NUMPROT", T(protocol)}, {"DATAPROT", db::Value(Day(3, 1))}, {"CONTO", T(conto)},
                     {"DARE", N(dare)}, {"AVERE", N(avere)}});
    }
  }

  // A stored document with its lines; the record number of its header.
  uint32_t AddDocument(const std::string& causale, const std::string& name, const std::vector<LineSpec>& lines,
                       const std::string& stato = "R", const std::string& numdoc = "1") {
    const std::string protocol = ProtocolKey(std::to_string(++lastProtocol_ + 100));
    const uint32_t recno = Add("MOVIDOC", {{"NUMPROT", T(protocol)},
                                           {"CAUSALE", T(causale)},
                                           {"NOME", T(name)},
                                           {"STATO", T(stato)},
                                           {"NUMDOC", T(rt::PadL(numdoc, 15))},
                                           {"CODIVA", T("22")},
                                           {"DATAPROT", db::Value(Day(3, 1))},
                                           {"DATADOC", db::Value(Day(3, 1))}});
    const std::string chain = *GIORMAG::ChainField(causale);
    int counter = 0;
    for (const LineSpec& l : lines) {
      counter = l.counter != 0 ? l.counter : counter + 1;
      Add("GIORMAG", {{chain.c_str(), T(protocol)},
                      {"CODICE", T(l.code.empty() ? std::string() : Code(l.code))},
                      {"DESCRIZ", T(l.code.empty() ? std::string("VOCE LIBERA") : "ARTICOLO " + l.code)},
                      {"QTA", N(l.qty)},
                      {"LISTUFF", N(l.price)},
                      {"SCONTO", T(l.discount)},
                      {"ALI_IVA", N(l.rate)},
                      {"COD_IVA", T(l.rate == 22 ? "22" : "10")},
                      {"TIPO", T(l.tipo)},
                      {"M", T(l.mark)},
                      {"NO_V", T(l.noV)},
                      {"NEXTRIG", T(RowKey(protocol, counter))}});
    }
    return recno;
  }

  static std::string ValueText(const db::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(rt::Round(*d, 5));
    if (const auto* dt = std::get_if<rt::Date>(&v)) return rt::DTOS(*dt);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
    return "";
  }

  // Every line of the table (deleted ones included) as text, and every
  // extension record: what an abandon must give back exactly.
  static std::map<uint32_t, std::string> Dump(const char* symbol) {
    std::map<uint32_t, std::string> out;
    auto t = data::OpenTable(symbol, {}, true, true);
    const uint32_t n = t->LastRec();
    for (uint32_t r = 1; r <= n; ++r) {
      t->GoTo(r);
      std::string row = t->Deleted() ? "*" : " ";
      for (int f = 1; f <= t->FieldCount(); ++f) row += "|" + ValueText(t->FieldGet(f));
      out[r] = row;
    }
    return out;
  }

  // A day of the working year.
  static rt::Date Day(int month, int day) { return rt::Date::FromYmd(shell::DEMODAY().Year(), month, day); }

  static void EInvoiceCompany() { SetEInvoiceCompany(); }

  // The batch issue of the year's open sales DDT, an invoice for each (or,
  // grouping 'T', one for each customer); the invoices' header records.
  static std::vector<uint32_t> InvoiceOpenDdts(char grouping = 'D') {
    AutoDocOptions o;
    o.sourceKind = 'D';
    o.side = 'V';
    o.from = Day(1, 1);
    o.to = Day(12, 31);
    o.newCausale = "BVF";
    o.documentDate = shell::DEMODAY();
    o.grouping = grouping;
    MOVIDOC headers;
    std::vector<uint32_t> made;
    for (const PrintEntry& e : RunAutoDoc(headers, o).created) made.push_back(e.recno);
    return made;
  }

  // A business customer `name` whose documents go out as e-invoices, and
  // the document printer writing them through the real writer into the
  // program folder, `*written` taking each file's path ("" none). The
  // caller's TearDown takes the writer away (SetEInvoiceWriters({}, {})).
  void TakeEInvoices(const std::string& name, std::string* written) {
    Add("ANAGRAFI", {{"NOME", T(name)}, {"RAGSOC", T(name)}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"CODPAG", T("R30")}});
    ASSERT_NO_FATAL_FAILURE(TakesDocumentsBy(name, 3));
    WriteEInvoices(written);
  }
  // The customer `name` takes his documents by the e-invoice channel
  // `channel` (3 the e-invoice, 99 the exchange file), with his business
  // data.
  static void TakesDocumentsBy(const std::string& name, int channel) {
    auto subjects = data::OpenTable("ANAGRAFI");
    for (subjects->GoTop(); !subjects->Eof(); subjects->Skip()) {
      if (rt::RTrim(subjects->Text("NOME")) != name) continue;
      ASSERT_TRUE(subjects->RLock());
      for (const auto& [field, value] : {std::pair<const char*, const char*>{"RAGSOC", name.c_str()},
                                         {"INDIRIZZO", "Via Po 1"}, {"CAP", "10100"}, {"CITTA", "Torino"},
                                         {"PROV", "TO"}, {"PIVA_N", "IT"}, {"PIVA", "09876543217"},
                                         {"CODPA", "ABC1234"}}) {
        ASSERT_TRUE(subjects->PutText(field, value)) << field;
      }
      ASSERT_TRUE(subjects->PutNum("FATEL", channel) && subjects->Commit());
      subjects->Unlock();
    }
  }
  // The document printer writing e-invoices through the real writer into
  // the program folder, `*written` taking each file's path ("" none).
  void WriteEInvoices(std::string* written) {
    SetEInvoiceWriters(
        [this, written](const EInvoiceInfo& i, S_FATT& h, S_FATT_C& r, S_IVA_F& v, const std::string&,
                        const std::vector<tables::Instalment>& instalments) {
          const einvoice::EInvoiceData data{i.nprogpa, i.codpa, i.referenceGroups, i.notes,
                                            i.fatel,   i.pec,   i.docType,         i.stampDuty};
          h.GoTop();
          const std::string file = einvoice::FATTXML(data, h, r, v, instalments);
          *written = file.empty() ? std::string() : folders_.program + file;
          return *written;
        },
        {});
  }

  FormParams Params(const std::string& side, const std::string& kind, uint32_t recno = 0) {
    FormParams p;
    p.side = side;
    p.kind = kind;
    p.mode = recno == 0 ? kModeNew : kModeEdit;
    p.opener = kOpenerDocuments;
    p.recno = recno;
    return p;
  }

  int lastProtocol_ = 0;
};

}  // namespace documents::form::testsupport

#endif  // ZUBO_DOCUMENTS_FORM_FORM_TEST_SUPPORT_H_
