// An invoice of the old year whose due dates the new year's creation
// copied: each instalment stands in both years' agendas, and whatever
// changes one (a payment, a credit note and its deletion, a settlement,
// a recovery or a deletion in the agenda) changes the other alike.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/pnotad.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/selanno.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "documents/form/conversion_note.h"
#include "documents/form/docman.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/elimov.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/rows/pagfat.h"
#include "documents/lines/payment_note.h"
#include "documents/lists/movimenti.h"
#include "documents/lists/movimenti_logic.h"
#include "documents/print/movipaga.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/agenda.h"
#include "duedates/core/at_bank.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/agenda.h"
#include "duedates/logic/memo_actions.h"
#include "duedates/logic/memo_editor.h"
#include "duedates/memodlg.h"
#include "duedates/reports/agenda_print.h"
#include "pdf/test_images.h"
#include "journal/prnotaform.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "records/nprot.h"
#include "riba/flow_issue.h"
#include "riba/flow_repair.h"
#include "riba/return_flow.h"
#include "riba/return_outcome.h"
#include "riba/riba_dialog.h"
#include "riba/riba_test_support.h"
#include "riba/ribafl.h"
#include "riba/riflux.h"
#include "riba/riflux_logic.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"
#include "settings/parac.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/window/table_services.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "years/new_year.h"
#include "years/years_test_support.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using Event = rt::RecordingSink::Event;

rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

// The clerks of these scenarios take, in the old year, payments of January
// dated in the new one: the question whether to (No by default) is answered
// Yes and left out of what the boxes recorded.
class OldYearPayments final : public rt::ForwardingSink {
 public:
  using ForwardingSink::ForwardingSink;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    return text.starts_with("La data del pagamento") || Next().Ask(title, text, defaultYes);
  }
};

// The year 2024 in use with an invoice of 20/11/2024, 491,84 in three Ri.Ba.
// instalments at 30, 60 and 90 days end of month, whose due dates are in
// 2024's agenda; the year 2025 is then made by the year choice, as in
// January, and filled from 2024.
class CarriedDueDatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.file("2024"));
    ASSERT_EQ(data::CREAMYDB(Year("2024"), {}, true, {}), "");
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.operatorName = "mario";
    g.settings.nbCod = 12;
    g.yearList = {"2024"};
    shell::ResetTotloState();
    In("2024");
    ASSERT_TRUE(data::CREAINDICI().countersRebuilt);

    {
      tables::PAGAMEN pag;
      ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                  return pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL("RB3", 4)) &&
                         pag.PAGAMENTO("RIBA 30 60 90 FM") && pag.FM(true) && pag.RIBA(true) && pag.S(1, "30") &&
                         pag.S(2, "60") && pag.S(3, "90");
                }),
                data::WriteResult::kWritten);
    }
    invoice_ = AddDocument("BVF", "4", "", 403.15, 88.69);
    duedates::InscadArgs args = Args(0);
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 3u);
    documents::RegisterPaymentService();
    ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
    BeforeNewYear();

    // The new year as the year choice makes it in January: its own folder
    // and tables, then filled from the year before.
    shell::SetYearUpgrade([] { data::UPDATEDB(2); });
    data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
      return FillNewYear(year, say).stockRecomputed;
    });
    MakeNewYear();
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    ASSERT_EQ(g.workingYear, "2025");
    ASSERT_TRUE(fs::exists(Year("2025") + "todo.tdz"));
    In("2025");
    sink_.Clear();
  }
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    duedates::SetDocumentSettlement({});
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  // More of the old year's work, before the new year is made.
  virtual void BeforeNewYear() {}
  // The clerk makes the new year in the year choice.
  virtual void MakeNewYear() {
    data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
    ASSERT_TRUE(choice.NewYearEnabled());
    choice.CONFERMA("", true);
  }

  std::string Year(const std::string& year) const { return root_.file(year) + "/"; }

  // The clerk works in `year`.
  void In(const std::string& year) {
    shell::Globals& g = shell::Glob();
    g.workingYear = year;
    g.yearFolder = Year(year);
    data::SetTableFolders({root_.path(), program_.empty() ? root_.path() : program_, Year(year)});
  }

  uint32_t AddDocument(const char* causale, const char* protocol, const std::string& group, double taxable,
                       double vat) {
    documents::MOVIDOC m;
    EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE(causale) && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("5", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 11, 20)) &&
                       m.DATAPROT(D(2024, 11, 20)) && m.IMPORTO(taxable) && m.IVA(vat) && m.COD_PAG("RB3") &&
                       (group.empty() || m.IDENTIPROT(rt::PadL(group, 12)));
              }),
              data::WriteResult::kWritten);
    return m.RecNo();
  }

  static duedates::InscadArgs Args(double credited) {
    duedates::InscadArgs a;
    a.subject = "CLIENTE";
    a.paymentCode = "RB3";
    a.protocol = rt::PadL("4", 12);
    a.number = "5";
    a.date = D(2024, 11, 20);
    a.taxable = 403.15;
    a.vat = 88.69;
    a.causale = "PVF";
    a.credited = credited;
    a.write = false;
    return a;
  }

  // The invoice's due dates in `year`'s agenda, in date order: date, amount,
  // state, presentation.
  std::vector<std::string> Agenda(const std::string& year, const std::string& protocol = "4") const {
    duedates::TODO t(Year(year), true, true);
    t.SetOrder("NPROT");
    t.OrderScope(db::DbServer::kTop, duedates::ProtocolKey(protocol));
    t.OrderScope(db::DbServer::kBottom, duedates::ProtocolKey(protocol));
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out.push_back(rt::DTOC(t.DATA()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " " + t.OK() +
                    rt::AllTrim(t.NFLUP()));
    }
    return out;
  }
  // The record of `year`'s agenda due on `due` (of the invoice `protocol`).
  uint32_t DueOn(const std::string& year, const rt::Date& due, const std::string& protocol = "4") const {
    duedates::TODO t(Year(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.DATA() == due && rt::AllTrim(t.N_PROT()) == protocol) return t.RecNo();
    }
    ADD_FAILURE() << "no due date on " << rt::DTOC(due) << " in " << year;
    return 0;
  }

  // Both agendas hold `expected`, and saving the invoice again in the old
  // year finds its due dates in agreement with its total.
  void Expect(const std::vector<std::string>& expected, double credited, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Agenda("2024"), expected);
    EXPECT_EQ(Agenda("2025"), expected);
    const std::string year = shell::Glob().workingYear;
    In("2024");
    sink_.Clear();
    duedates::INSCAD(Args(credited), D(2025, 1, 15));
    for (const std::string& text : sink_.Texts(Event::Warning)) {
      EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text;
    }
    In(year);
    sink_.Clear();
  }

  // A subject whose fields `fill` writes.
  static void AppendSubject(const std::function<bool(data::DataTable&)>& fill) {
    auto a = data::OpenTable("ANAGRAFI");
    ASSERT_TRUE(a && a->IsOpen());
    ASSERT_EQ(data::AppendRecord(*a, [&](db::DbServer& t) { return fill(static_cast<data::DataTable&>(t)); }),
              data::WriteResult::kWritten);
  }
  // The customer, with the bank its receipts are drawn on.
  static void AddSubject() {
    AppendSubject([](data::DataTable& r) {
      return r.PutText("NOME", "CLIENTE") && r.PutText("INDIRIZZO", "Via Roma 1") && r.PutText("CAP", "20100") &&
             r.PutText("CITTA", "Milano") && r.PutText("PROV", "MI") && r.PutText("PIVA_N", "IT") &&
             r.PutText("PIVA", "09876543217") && r.PutText("BANCA", "Banca Uno") && r.PutText("BANKAGE", "Ag. 3") &&
             r.PutText("BANKABI", "05034") && r.PutText("BANKCAB", "11701") && r.PutText("T1", "X");
    });
  }

  // The selection of the clerk in `year`: the due date `recno` of that
  // year's agenda, due on `due`, ticked alone.
  struct Selection {
    std::unique_ptr<data::DataTable> todo;
    std::unique_ptr<riba::S_RIBA> work;
  };
  Selection Select(const std::string& year, const rt::Date& due, uint32_t recno, const std::string& mode = "P") {
    In(year);
    EXPECT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {due, due, false, mode, ""});
    for (s.work->GoTop(); !s.work->Eof(); s.work->Skip()) {
      riba::SetTick(*s.work, static_cast<uint32_t>(s.work->NREC()) == recno ? "X" : " ");
    }
    return s;
  }

  // The clerk in `year` presents what `s` selected in a new flow.
  riba::FlowResult Present(Selection& s, const std::string& year, const std::string& description,
                           const rt::Date& today, const std::string& storedFlow = "", const std::string& mode = "P") {
    In(year);
    riba::FlowRequest request = testsupport::FlowRequestTo(description);
    request.storedFlow = storedFlow;
    request.mode = mode;
    const riba::TickCount count = riba::Ritot(*s.work);
    request.anyTicked = count.any;
    request.selectionTotal = count.total;
    request.selectionShown = count.total > 0;
    riba::FlowEnv env;
    env.sia = "A1B2C";
    fs::create_directories(root_.file("export"));
    env.exportFolder = root_.file("export/");
    env.programFolder = (program_.empty() ? root_.path() : program_) + "/";
    env.dataFolder = root_.path() + "/";
    env.workingYear = year;
    env.today = today;
    env.company = {"Rossi S.r.l.", "IT01234567897"};
    const riba::FlowFlags flags = storedFlow.empty() ? riba::FlowFlags{false, true, true}
                                                     : riba::FlowFlagsFor(false, false, request);
    return riba::FLUSSO(*s.todo, *s.work, request, flags, env);
  }

  // The clerk in `year` presents the due date `recno` of that year's agenda,
  // due on `due`, alone in a new flow; `meanwhile` is done while the
  // selection stands open. The flow's end and number.
  riba::FlowResult IssueFlow(const std::string& year, const rt::Date& due, uint32_t recno,
                             const std::string& description, const rt::Date& today,
                             const std::function<void()>& meanwhile = {}) {
    Selection s = Select(year, due, recno);
    if (meanwhile) meanwhile();
    return Present(s, year, description, today);
  }

  // The customer with its bank in both years, then December's receipt of
  // invoice 4 presented alone from `year`'s desk on `today`.
  riba::FlowResult PresentDecemberFrom(const std::string& year, const std::string& description, const rt::Date& today) {
    for (const char* y : {"2024", "2025"}) {
      In(y);
      AddSubject();
    }
    return IssueFlow(year, D(2024, 12, 31), DueOn(year, D(2024, 12, 31)), description, today);
  }

  // February's instalment presented alone in the new year's flow, then a
  // credit note of 345,39 on the old invoice (17,51 more than the two open
  // ones), which the bank's hands keep off February: the flow's number, the
  // clerk back in the new year.
  std::string FebruaryAtTheBankThenCredited() {
    AddSubject();
    const riba::FlowResult flow = IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28)), "Febbraio",
                                            D(2025, 1, 10));
    EXPECT_EQ(flow.end, riba::FlowEnd::kClosed);
    In("2024");
    AddDocument("BVN", "6", "4", 283.11, 62.28);
    EXPECT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
    EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 0,00 X", "31/01/25 0,00 X",
                                                         "28/02/25 163,96 A2500001"}));
    In("2025");
    return flow.flowNumber;
  }

  // The clerk in `year` presents every receipt a new selection offers
  // between `from` and `to` in the flow `name`, on `today`.
  riba::FlowEnd PresentOffered(const std::string& year, const rt::Date& from, const rt::Date& to,
                               const std::string& name, const rt::Date& today) {
    In(year);
    EXPECT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {from, to, false, "P", ""});
    return Present(s, year, name, today).end;
  }

  // Another workstation, with a program folder, and a work table, of its
  // own; returns its program folder.
  std::string Workstation(const std::string& name) {
    const std::string folder = root_.file(name);
    fs::create_directory(folder);
    const data::TableDef* work = data::FindTable("S_RIBA");
    EXPECT_EQ(data::CREAMYDB(folder + "/", std::span(&work, 1), true, {}), "");
    return folder;
  }

  // Workstations, one working in each of `years` (each with a program folder
  // named in `desks`), press "Flusso" on the same instalment at the same
  // moment, each from the selection of its own workstation, round after
  // round: one flow takes it, the others are refused; one file, the records
  // of both years alike.
  void PresentTogether(const std::vector<std::string>& years, const std::vector<std::string>& desks) {
    for (const char* year : {"2024", "2025"}) {
      In(year);
      AddSubject();
    }
    const std::vector<rt::Date> days{D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
    for (size_t round = 0; round < days.size(); ++round) {
      SCOPED_TRACE(round);
      Selection selection;
      const auto select = [&](int p) {
        data::SetRetryClock(nullptr);  // really wait for the other workstations
        program_ = desks[p];
        selection = Select(years[p], days[round], DueOn(years[p], days[round]));
        return riba::Ritot(*selection.work).any;
      };
      const auto present = [&](int p) {
        const std::string name = "R" + std::to_string(round) + "W" + std::to_string(p);
        const riba::FlowResult r = Present(selection, years[p], name, D(2025, 1, 9));
        return r.end == riba::FlowEnd::kClosed ? 0 : 1;
      };
      const std::vector<int> status = testing_support::RunTogether(static_cast<int>(years.size()), present, select);
      EXPECT_EQ(std::count(status.begin(), status.end(), 0), 1) << ::testing::PrintToString(status);
    }
    program_.clear();
    ExpectEachInOneLiveFlow(days, days.size());
  }

  // Each instalment due on one of `days` stands in one live presentation of
  // either year's register, its two records alike and its receipt in one
  // file of the export folder; the registers hold `flows` presentations and
  // the folder as many files. All read from the disk.
  void ExpectEachInOneLiveFlow(const std::vector<rt::Date>& days, size_t flows) {
    std::set<std::string> live;
    for (const char* year : {"2024", "2025"}) {
      riba::RIBAFL reg(Year(year), true, true);
      for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
        if (reg.TFLUX() == "P") live.insert(rt::AllTrim(reg.NFLUX()));
      }
    }
    EXPECT_EQ(live.size(), flows);
    std::map<std::string, int> receipts;
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(root_.file("export"))) {
      ++files;
      const std::string file = testing_support::ReadFileBytes(e.path().string());
      for (size_t at = 0; at + 122 <= file.size(); at += 122) {
        if (file.substr(at + 1, 2) == "51") ++receipts[file.substr(at + 10, 10)];
      }
    }
    EXPECT_EQ(files, flows);
    for (const rt::Date& day : days) {
      SCOPED_TRACE(rt::DTOC(day));
      const auto state = [&](const std::string& year) {
        duedates::TODO t(Year(year), true, true);
        EXPECT_TRUE(t.GoTo(DueOn(year, day)));
        return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUP()) + "|" +
               rt::AllTrim(t.PROTRI());
      };
      EXPECT_EQ(state("2024"), state("2025"));
      duedates::TODO t(Year("2025"), true, true);
      ASSERT_TRUE(t.GoTo(DueOn("2025", day)));
      EXPECT_TRUE(live.count(rt::AllTrim(t.NFLUP()))) << state("2025");
      EXPECT_EQ(receipts[rt::AllTrim(t.PROTRI())], 1) << state("2025");
    }
  }

  // Every instalment the new year carried, presented from the new year (or
  // from `year`'s desk) in one flow on 9 January: each stands in it once,
  // read from the disk.
  void PresentAllFromTheNewYear(const std::string& year = "2025", const rt::Date& december = D(2024, 12, 31)) {
    for (const char* year : {"2024", "2025"}) {
      In(year);
      AddSubject();
    }
    const std::vector<rt::Date> days{december, D(2025, 1, 31), D(2025, 2, 28)};
    In(year);
    ASSERT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {days.front(), days.back(), false, "P", ""});
    for (s.work->GoTop(); !s.work->Eof(); s.work->Skip()) riba::SetTick(*s.work, "X");
    ASSERT_EQ(Present(s, year, "Tutte", D(2025, 1, 9)).end, riba::FlowEnd::kClosed);
    ExpectEachInOneLiveFlow(days, 1);
  }

  // The clerk settles the due date of `year`'s agenda due on `due` (of the
  // invoice `protocol`), for `amount` when given. For less than it asks, it
  // closes for the amount typed (the clerk's No to whether the rest stays
  // asked) unless `keepRest`.
  void SettleInAgenda(const std::string& year, const rt::Date& due, const rt::Date& on, double amount = 0,
                      const std::string& protocol = "4", bool keepRest = false) {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueOn(year, due, protocol)));
    duedates::MemoEditor editor(t, 'K', on, false, year);
    editor.Values().dataOk = on;
    if (amount > 0 && rt::Round(amount - duedates::AskedAmount(t), 2) < 0) sink_.AnswerNext(keepRest);
    if (amount > 0) editor.Values().importo = amount;
    ASSERT_TRUE(editor.Save());
  }

  // The state of the document `recno` of `year`'s documents, read from disk.
  std::string InvoiceState(const std::string& year = "2024", uint32_t recno = 0) const {
    documents::MOVIDOC m(Year(year), true, true);
    EXPECT_TRUE(m.GoTo(recno != 0 ? recno : invoice_));
    return rt::AllTrim(m.STATO());
  }

  // What a new selection of the clerk in `year` offers between `from` and
  // `to`: due date and amount.
  std::vector<std::string> Offered(const std::string& year, const rt::Date& from, const rt::Date& to) {
    In(year);
    EXPECT_TRUE(riba::EmptyWorkTable());
    auto todo = riba::OpenTodo();
    riba::S_RIBA work;
    riba::FillWorkTable(*todo, work, {from, to, false, "P", ""});
    std::vector<std::string> out;
    for (work.GoTop(); !work.Eof(); work.Skip()) {
      out.push_back(rt::DTOC(work.DATA()) + " " + rt::FormatItalian(work.IMPORTO(), 2, false));
    }
    return out;
  }

  // A new year's invoice of `customer` of 9 January, 390,00 + 85,80 in
  // three Ri.Ba. instalments, with its due dates.
  uint32_t AddNewYearInvoice(const char* protocol, const char* number, const char* customer) {
    In("2025");
    documents::MOVIDOC m;
    EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL(number, 15)) && m.NOME(customer) && m.DATADOC(D(2025, 1, 9)) &&
                       m.DATAPROT(D(2025, 1, 9)) && m.IMPORTO(390) && m.IVA(85.8) && m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
    duedates::InscadArgs args;
    args.subject = customer;
    args.paymentCode = "RB3";
    args.protocol = rt::PadL(protocol, 12);
    args.number = number;
    args.date = D(2025, 1, 9);
    args.taxable = 390;
    args.vat = 85.8;
    args.causale = "PVF";
    EXPECT_EQ(duedates::INSCAD(args, D(2025, 1, 9)).size(), 3u);
    return m.RecNo();
  }

  // A sales invoice n. 9 of 20/11/2024 (protocol 8) of `taxable` + `vat`,
  // payable by the Ri.Ba. term `code` (`name`) at `days` end of month, with
  // its due dates; its record.
  uint32_t AddInvoiceNine(const char* code, const char* name, const std::vector<const char*>& days, double taxable,
                          double vat) {
    tables::PAGAMEN pag;
    EXPECT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                bool ok = pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL(code, 4)) && pag.PAGAMENTO(name) &&
                          pag.FM(true) && pag.RIBA(true);
                for (size_t i = 0; i < days.size(); ++i) ok = ok && pag.S(static_cast<int>(i + 1), days[i]);
                return ok;
              }),
              data::WriteResult::kWritten);
    documents::MOVIDOC m;
    EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("8", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("9", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 11, 20)) &&
                       m.DATAPROT(D(2024, 11, 20)) && m.IMPORTO(taxable) && m.IVA(vat) && m.COD_PAG(code);
              }),
              data::WriteResult::kWritten);
    duedates::InscadArgs args = Args(0);
    args.paymentCode = code;
    args.protocol = rt::PadL("8", 12);
    args.number = "9";
    args.taxable = taxable;
    args.vat = vat;
    args.write = true;
    EXPECT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), days.size());
    return m.RecNo();
  }

  // A purchase invoice n. 5 of 20/11/2024 (protocol 7) of the same
  // amounts, payable in the same three instalments, with its due dates,
  // which name it by its number alone.
  void AddPurchaseInvoice() {
    purchase_ = AddDocument("BAF", "7", "", 403.15, 88.69);
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("7", 12);
    args.causale = "PAF";
    args.payable = true;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 3u);
  }

  // The new year's due dates of the new year's invoice 4, from disk.
  std::vector<std::string> NewInvoiceDues() const {
    std::vector<std::string> out;
    for (const std::string& row : Agenda("2025")) {
      if (row.starts_with("31/03/25") || row.starts_with("30/04/25") || row.starts_with("28/02/25 158,60")) {
        out.push_back(row);
      }
    }
    return out;
  }

  // Both agendas hold `expected` for the old invoice, the new year's
  // invoice of its protocol (its instalments of 158,60) beside it.
  void ExpectOldInvoice(const std::vector<std::string>& expected, const char* step) const {
    SCOPED_TRACE(step);
    EXPECT_EQ(Agenda("2024"), expected);
    std::vector<std::string> carried = Agenda("2025");
    std::erase_if(carried, [](const std::string& row) { return row.find(" 158,60 ") != std::string::npos; });
    EXPECT_EQ(carried, expected);
  }

  // A payment of 100,00 of 8 January in the new year's documents under the
  // protocol 4 alone, without the document's number and date, as due dates
  // of an earlier year's invoice settled in the new year's agenda left them.
  void AddBarePayment() {
    documents::MOVIDOC m(Year("2025"));
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("90", 12)) && m.CAUSALE("PVF") && m.DCAUSAL("INCASSO FATTURA") &&
                       m.DATAPROT(D(2025, 1, 8)) && m.NOME("CLIENTE") && m.IMPORTO(100) &&
                       m.IDENTIPROT(rt::PadL("4", 12));
              }),
              data::WriteResult::kWritten);
  }

  // Deletes, as the document list does, the payment of `year`'s documents
  // that is the `nth` of the document numbered `number`, in record order;
  // nothing is told but, when given, the one box saying `told`.
  void DeletePayment(const std::string& year, int nth, const std::string& number = "5", const char* told = nullptr) {
    In(year);
    sink_.Clear();
    documents::MOVIDOC m;
    int seen = 0;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "PVF" && rt::AllTrim(m.NUMDOC()) == number && seen++ == nth) break;
    }
    ASSERT_FALSE(m.Eof());
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
    std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    if (told != nullptr) {
      ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
      EXPECT_NE(warnings.front().find(told), std::string::npos) << warnings.front();
      warnings.clear();
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  }

  // The invoice `recno` of the working year, opened in the document form.
  static void OpenInvoice(documents::form::MoviformLogic& form, uint32_t recno) {
    documents::form::FormParams params;
    params.side = "V";
    params.kind = "F";
    params.mode = documents::form::kModeEdit;
    params.opener = documents::form::kOpenerDocuments;
    params.recno = recno;
    form.Open(params);
  }
  // The clerk opens the invoice `recno` of the working year in the document
  // form and takes its payment with the document management command.
  void PayOnTheForm(uint32_t recno, double amount, const rt::Date& on) {
    documents::form::MoviformLogic form;
    OpenInvoice(form, recno);
    documents::form::ActionChoice pay;
    pay.LDIALOGOK = true;
    pay.NGESTIONE = documents::kActionConfirmOrPay;
    pay.LPAGA = true;
    pay.NIMPOPAG = amount;
    pay.DPAGA = on;
    documents::form::DocManEnv env;
    env.dialogs = [&](const std::string&, const documents::form::ActionRequest&) { return pay; };
    documents::form::GESTIONE(form, env);
  }

  // The receipt number the presentation gave the instalment due on `due`
  // (December's of the old invoice unless told) in the new year's agenda.
  std::string ReceiptOf(const rt::Date& due = D(2024, 12, 31), const std::string& protocol = "4") const {
    duedates::TODO t(Year("2025"), true, true);
    EXPECT_TRUE(t.GoTo(DueOn("2025", due, protocol)));
    return rt::AllTrim(t.PROTRI());
  }

  // The bank's outcome of a receipt (December's of the old invoice unless
  // told), `paid` or returned unpaid, recorded by the clerk in the new year
  // (or in `year`) on `on`.
  riba::OutcomeResult ReadOutcomeInTheNewYear(bool paid, const rt::Date& on, const rt::Date& due = D(2024, 12, 31),
                                              const std::string& protocol = "4", double amount = 163.94,
                                              const std::string& year = "2025") {
    const std::string receipt = ReceiptOf(due, protocol);
    EXPECT_FALSE(receipt.empty());
    riba::ReturnFlowReading file;
    file.opened = file.trailer = true;
    file.bankDescription = "Banca Due";
    riba::Receipt r;
    r.name = "CLIENTE";
    r.due = due;
    r.number = rt::PadL(receipt, 10);
    r.sign = paid ? "+" : "-";
    (paid ? r.amount : r.reversed) = amount;
    file.receipts = {r};
    file.identity = "esito-gennaio";
    In(year);
    return riba::RecordReturnFlow(file, "esito.txt", year, on);
  }

  // What `year`'s agenda asks of the invoice `protocol`: its open due dates.
  double Asked(const std::string& year, const std::string& protocol = "4") const {
    duedates::TODO t(Year(year), true, true);
    double open = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.N_PROT() == duedates::ProtocolKey(protocol) && t.OK() == duedates::kOpen) {
        open += duedates::AskedAmount(t);
      }
    }
    return rt::Round(open, 2);
  }

  // One step of the clerk's and both agendas' invoice `protocol` after it,
  // from disk, in each of `years`.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> agenda;
  };
  void Walk(const std::vector<Step>& steps, const std::vector<std::string>& years, const std::string& protocol) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      if (HasFatalFailure()) return;
      for (const std::string& year : years) EXPECT_EQ(Agenda(year, protocol), step.agenda) << year;
    }
  }

  // The payments of `year`'s documents, from disk: group, number, date, amount.
  std::vector<std::string> PaymentsIn(const std::string& year) const {
    documents::MOVIDOC m(Year(year), true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (!m.CAUSALE().starts_with("P")) continue;
      out.push_back(rt::AllTrim(m.IDENTIPROT()) + " " + rt::AllTrim(m.NUMDOC()) + " " + rt::DTOC(m.DATADOC()) + " " +
                    rt::FormatItalian(m.IMPORTO(), 2, false));
    }
    return out;
  }

  // What "Incasso" of the document management command proposes to pay of
  // the document `recno` of the working year, opened in its form.
  double Proposed(uint32_t recno) {
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(quiet);
    documents::form::MoviformLogic form;
    OpenInvoice(form, recno);
    double proposed = -1;
    documents::form::DocManEnv env;
    env.dialogs = [&](const std::string&, const documents::form::ActionRequest& q) {
      proposed = q.total;
      documents::form::ActionChoice none;
      none.LDIALOGOK = false;
      return std::optional<documents::form::ActionChoice>(none);
    };
    documents::form::GESTIONE(form, env);
    return rt::Round(proposed, 2);
  }

  // The payment records of `year`'s documents, in record order.
  std::vector<uint32_t> PaymentRecords(const std::string& year) const {
    documents::MOVIDOC m(Year(year), true, true);
    std::vector<uint32_t> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE().starts_with("P")) out.push_back(m.RecNo());
    }
    return out;
  }

  // The clerk in `year` opens the payments window on the payment `recno` of
  // that year's documents, as the document list of its side (sales or
  // purchases) does, types `date` (when
  // given) and `amount` into its boxes and presses F5. Whether the window
  // closed; the window's balance before the keys in `balance`.
  bool CorrectInThePaymentsWindow(const std::string& year, uint32_t recno, const char* amount,
                                  const char* date = nullptr, std::string* balance = nullptr) {
    In(year);
    documents::MOVIDOC docs;
    EXPECT_TRUE(docs.GoTo(recno));
    documents::MOVIPAGA window(docs, std::string(1, documents::CausaleSide(docs.CAUSALE())), [] {});
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    if (balance != nullptr) *balance = window.CSALDO()->text().toStdString();
    if (date != nullptr) {
      window.CDATADOC()->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(window.CDATADOC(), date);
    }
    window.CPAGA()->setFocus(Qt::TabFocusReason);
    window.CPAGA()->selectAll();
    QTest::keyClicks(window.CPAGA(), amount);
    // The button's key clicks it as a mouse would, a moment later.
    QTest::keyClick(window.CPAGA(), Qt::Key_F5);
    const bool closed = QTest::qWaitFor([&] { return !window.isVisible(); }, 1000);
    if (!closed) window.reject();
    return closed;
  }

  // The agenda of 10/01/2025 open in `year` on every due date, the old
  // invoice's due on `due` selected, and the item of `key` picked from its
  // menu (Shift+F10); `editor`, when given, acts on the due-date editor that
  // opens and closes it.
  void FromTheMenu(const rt::Date& due, Qt::Key key, const std::function<void(duedates::MEMODLG*)>& editor = {},
                   const std::string& year = "2025") {
    In(year);
    duedates::AGENDA agenda(nullptr, D(2025, 1, 10));
    agenda.SelectNode("TODO_ROOT");
    const uint32_t recno = DueOn(year, due);
    int row = -1;
    for (size_t i = 0; i < agenda.Rows().size(); ++i) {
      if (agenda.Rows()[i].recno == recno) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    agenda.show();
    agenda.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&agenda));
    agenda.List()->setFocus();
    agenda.SelectRow(row);
    std::shared_ptr<bool> acted;
    if (editor) acted = tables::testsupport::WhenModal<duedates::MEMODLG>(editor);
    QTimer::singleShot(0, [key] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) QTest::keyClick(menu, key);
    });
    QTest::keyClick(agenda.List(), Qt::Key_F10, Qt::ShiftModifier);
    if (acted) {
      EXPECT_TRUE(tables::testsupport::WaitActedAndClosed(acted));
    }
    agenda.close();
  }
  // Another workstation, a process of its own in the old year, takes
  // `amount` on the invoice on `on`; whether it was paid, nothing told.
  bool PaidElsewhere(double amount, const rt::Date& on) {
    return testing_support::RunTogether(1, [&](int) {
             In("2024");
             sink_.Clear();
             return documents::PayDocument(invoice_, amount, on) && sink_.Entries().empty() ? 0 : 1;
           }) == std::vector<int>{0};
  }
  // Pays the document `recno` of the working year as the document's own
  // payment does, a box asking anything answered with its default; the
  // questions asked.
  std::vector<std::string> PayAnsweringDefaults(uint32_t recno, double amount, const rt::Date& on) {
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(quiet);
    rt::ScopedMessageSink guard(answers);
    EXPECT_TRUE(documents::PayDocument(recno, amount, on));
    return quiet.Texts(Event::Question);
  }
  // The questions of a payment typed in the old year on an invoice whose
  // payments stand in the new year alone: the one box that names them, its
  // No adding the payment typed.
  static ::testing::AssertionResult NamesTheNewYearsPayments(const std::vector<std::string>& asked) {
    if (asked.size() == 1 && asked[0].starts_with("Per questo documento risult") &&
        asked[0].find(" nell'anno 2025.") != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(asked);
  }
  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  OldYearPayments oldYearPayments_{sink_};
  rt::ScopedMessageSink oldYearGuard_{oldYearPayments_};
  uint32_t invoice_ = 0;
  uint32_t purchase_ = 0;  // AddPurchaseInvoice's
  std::string program_;  // the program folder of the workstation at work; empty: the first one's
};

TEST_F(CarriedDueDatesTest, EachRoadChangesBothYearsAgendasAlike) {
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "carried");

  // The clerk, still in the old year, takes the first instalment's payment.
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2024, 12, 10)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "paid");

  // A credit note of 157,83 lowers the last instalment in both years.
  const uint32_t credit = AddDocument("BVN", "6", "4", 129.37, 28.46);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "credited");

  // The payment corrected down to 100,00 no longer covers the first.
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 13)));
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "corrected");

  // The credit note deleted gives the last instalment back.
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit));
    ASSERT_EQ(data::DeleteRecord(m), data::WriteResult::kWritten);
  }
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 14)));
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "credit note deleted");

  // The clerk in the new year settles the first instalment in the agenda,
  // then recovers it, then removes the last one.
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 20));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "settled in the new year");
  {
    duedates::TODO t;
    ASSERT_TRUE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31))));
  }
  // Its payments stand (100,00 and the settlement's 63,94): they settle it
  // again, and the clerk is told.
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "recovered in the new year");
  {
    duedates::TODO t;
    sink_.AnswerNext(true);
    ASSERT_EQ(duedates::MEMOELIMINA(t, DueOn("2025", D(2025, 2, 28))), duedates::DeleteResult::kDeleted);
  }
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 A"}));
  EXPECT_EQ(Agenda("2025"), Agenda("2024"));
}

// Copies kept apart before: the old year's first instalment settled, the
// new year's second presented. The one further on counts, so nothing is
// said to disagree; the next settlement aligns the others and says so,
// once.
TEST_F(CarriedDueDatesTest, CopiesThatDisagreeAreAlignedAtTheNextSettlement) {
  const auto write = [](const std::string& folder, uint32_t recno, const std::function<bool(duedates::TODO&)>& f) {
    duedates::TODO t(folder);
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    ASSERT_TRUE(f(t) && t.Commit());
    t.Unlock();
  };
  write(Year("2024"), DueOn("2024", D(2024, 12, 31)),
        [](duedates::TODO& t) { return duedates::SettleCurrent(t, D(2025, 1, 5), false); });
  write(Year("2025"), DueOn("2025", D(2025, 1, 31)),
        [](duedates::TODO& t) { return t.NFLUP("2500001") && t.RBOK("G"); });

  In("2024");
  sink_.Clear();
  duedates::INSCAD(Args(0), D(2025, 1, 15));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();

  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2025, 1, 10)));
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("Le scadenze del 31/12/2024, 31/01/2025 non erano uguali"), std::string::npos)
      << warned[0];
  const std::vector<std::string> aligned{"31/12/24 163,94 X", "31/01/25 163,94 A2500001", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), aligned);
  EXPECT_EQ(Agenda("2025"), aligned);

  // A second payment lowers the last instalment, January's at the bank
  // staying whole: the clerk is told.
  sink_.Clear();
  sink_.AnswerNext(false);
  ASSERT_TRUE(documents::PayDocument(invoice_, 10, D(2025, 1, 11)));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La scadenza del 31/01/2025 (€ 163,94, flusso 2500001) è presentata in banca e "
                                     "non è ridotta: i pagamenti riducono la scadenza del 28/02/2025, che chiede ora "
                                     "€ 153,96."});
  EXPECT_EQ(Agenda("2025"), aligned);
}

// A payment corrected in the payments window of its year is corrected as
// on its document: the invoice's due dates in both years' agendas, its
// state and what the next selection offers follow it, lowered, raised or
// re-dated, read from disk. Moved into the next year, which is made, it is
// refused before anything is asked: whatever the clerk would answer, it
// stays as it was in the old year, the clerk told to record it in the new
// year from its document; nothing is written in either year.
TEST_F(CarriedDueDatesTest, APaymentCorrectedInThePaymentsWindowOfTheOldYearReachesBothAgendas) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 491.84, D(2024, 12, 20)));
  ASSERT_EQ(PaymentRecords("2024").size(), 1u);
  const uint32_t pay = PaymentRecords("2024").front();
  const std::vector<std::string> open{"31/12/24 163,94", "31/01/25 163,94", "28/02/25 163,96"};
  const struct {
    const char* what;
    const char* amount;
    const char* date;
    std::vector<std::string> agenda;
    const char* state;
    std::vector<std::string> offered;
  } steps[] = {
      {"lowered to one instalment", "163,94", nullptr,
       {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R", {open[1], open[2]}},
      {"lowered below it", "100,00", nullptr,
       {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R", {"31/12/24 63,94", open[1], open[2]}},
      {"raised to the whole", "491,84", nullptr,
       {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, "V", {}},
      {"re-dated in the year and lowered", "327,88", "27122024",
       {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}, "R", {open[2]}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(CorrectInThePaymentsWindow("2024", pay, step.amount, step.date));
    EXPECT_EQ(Agenda("2024"), step.agenda);
    EXPECT_EQ(Agenda("2025"), step.agenda);
    EXPECT_EQ(InvoiceState(), step.state);
    EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)), step.offered);
    EXPECT_EQ(Offered("2024", D(2024, 12, 1), D(2025, 5, 31)), step.offered);
  }
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 327,88"});

  // Into the next year: refused unasked, Return or Yes alike.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "Return");
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    if (yes) clerk.AnswerNext(true);
    {
      rt::ScopedMessageSink guard(clerk);
      EXPECT_FALSE(CorrectInThePaymentsWindow("2024", pay, "491,84", "10012025")) << "the window stays for the date";
    }
    EXPECT_EQ(clerk.Texts(Event::Question), std::vector<std::string>{});
    EXPECT_EQ(clerk.Texts(Event::Warning),
              std::vector<std::string>{
                  "La data del pagamento (10/01/25) è dell'anno 2025: un pagamento va registrato nell'anno in cui è "
                  "ricevuto.\rLa modifica non è stata salvata: il pagamento resta com'era. Per registrarlo nell'anno "
                  "2025, eliminarlo dai documenti e registrarlo di nuovo sul suo documento con la nuova data "
                  "(\"Incasso\", o \"Saldo\" sulla nota di credito)."});
    documents::MOVIDOC m(Year("2024"), true, true);
    ASSERT_TRUE(m.GoTo(pay));
    EXPECT_EQ(rt::DTOC(m.DATAPROT()), "27/12/24");
    EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 327,88"});
    EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
    EXPECT_EQ(Agenda("2024"), steps[3].agenda);
    EXPECT_EQ(Agenda("2025"), steps[3].agenda);
  }
}

// The old year's invoice paid in the new year, its payment then corrected
// in the new year's payments window: the balance there is what the
// customer owes, the old invoice counted; each correction reaches the old
// invoice's state and both agendas, and the selection follows.
TEST_F(CarriedDueDatesTest, APaymentOfTheNewYearCorrectedInItsWindowReachesTheOldInvoice) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  ASSERT_EQ(PaymentRecords("2025").size(), 1u);
  const uint32_t pay = PaymentRecords("2025").front();
  const struct {
    const char* what;
    const char* amount;
    std::vector<std::string> agenda;
    const char* state;
    const char* balance;  // shown before the keys
  } steps[] = {
      {"lowered below the instalment it settled", "100,00",
       {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R", "327,90"},
      {"raised to the whole", "491,84", {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, "V",
       "391,84"},
      {"lowered to two instalments", "327,88", {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"},
       "R", "0,00"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    std::string balance;
    EXPECT_TRUE(CorrectInThePaymentsWindow("2025", pay, step.amount, nullptr, &balance));
    EXPECT_EQ(balance, step.balance);
    EXPECT_EQ(Agenda("2024"), step.agenda);
    EXPECT_EQ(Agenda("2025"), step.agenda);
    EXPECT_EQ(InvoiceState(), step.state);
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)), std::vector<std::string>{"28/02/25 163,96"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 327,88"});
  std::string balance;
  EXPECT_TRUE(CorrectInThePaymentsWindow("2025", pay, "327,88", nullptr, &balance));
  EXPECT_EQ(balance, "163,96");
}

// The old year's agenda open while the same program, then another
// workstation, pay the invoice in part: coming back to it, the clerk finds
// what each instalment asks now, on the row he left (the row in its place
// when his left the open ones). "Modifica scadenza" shows what its
// instalment asks beside its amount, and reads it again when the clerk
// comes back to it, keeping what he typed.
TEST_F(CarriedDueDatesTest, AnOpenAgendaAndItsEditorFollowPaymentsMadeMeanwhile) {
  In("2024");
  QWidget elsewhere;  // another window of the program
  auto* box = new QLineEdit(&elsewhere);
  elsewhere.show();
  const auto agenda = std::make_unique<duedates::AGENDA>(nullptr, D(2024, 12, 1));
  agenda->show();
  const auto comeBack = [&](QWidget* window) {
    elsewhere.activateWindow();
    box->setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
  };
  const auto rows = [&] {
    std::vector<std::string> shown;
    const QTableWidget* list = agenda->List();
    for (int r = 0; r < list->rowCount(); ++r) {
      shown.push_back(list->item(r, 0)->text().trimmed().toStdString() + " " +
                      list->item(r, 3)->text().trimmed().toStdString() +
                      (r == agenda->SelectedRow() ? " <" : ""));
    }
    return shown;
  };
  comeBack(agenda.get());
  agenda->SelectRow(1);
  ASSERT_EQ(rows(), (std::vector<std::string>{"31/12/24 163,94", "31/01/25 163,94 <", "28/02/25 163,96"}));

  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 20)));
  comeBack(agenda.get());
  EXPECT_EQ(rows(), (std::vector<std::string>{"31/12/24 63,94", "31/01/25 163,94 <", "28/02/25 163,96"}));

  agenda->SelectRow(0);
  {
    duedates::MEMODLG editor(agenda.get(), agenda->Table(), 'M', D(2024, 12, 1));
    editor.show();
    const auto asked = [&] { return editor.findChild<QLabel*>("FT_CHIEDE")->text().toStdString(); };
    EXPECT_EQ(editor.findChild<QLineEdit*>("C_IMPORTO")->text(), "163,94");
    EXPECT_EQ(asked(), "Chiede € 63,94: € 100,00 già pagati dai pagamenti della fattura");
    QTest::keyClicks(editor.findChild<QLineEdit*>("CAZIONE"), "Telefonare");
    // Asked whether the 100,00 stored is changed: No, a payment of its own.
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      In("2024");
      sink_.AnswerNext(false);
      return documents::PayDocument(invoice_, 30, D(2024, 12, 21)) ? 0 : 1;
    });
    ASSERT_EQ(status, std::vector<int>{0});
    comeBack(&editor);
    EXPECT_EQ(asked(), "Chiede € 33,94: € 130,00 già pagati dai pagamenti della fattura");
    EXPECT_EQ(editor.findChild<QLineEdit*>("CAZIONE")->text(), "Telefonare");
    EXPECT_EQ(editor.findChild<QLineEdit*>("C_IMPORTO")->text(), "163,94");
    editor.reject();
    // The editor gives the keys back to the agenda a moment after it
    // closed: that turn ends before the other process holds this one up,
    // so that it never meets the activation of the window asked for next.
    EXPECT_TRUE(QTest::qWaitForWindowActive(agenda.get()));
  }

  // Another workstation pays the rest of the first instalment: it leaves
  // the open ones, and the clerk's row is the one now in its place.
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [&](int) {
                                           In("2024");
                                           sink_.AnswerNext(false);
                                           return documents::PayDocument(invoice_, 33.94, D(2024, 12, 22)) ? 0 : 1;
                                         }),
            std::vector<int>{0});
  comeBack(agenda.get());
  EXPECT_EQ(rows(), (std::vector<std::string>{"31/01/25 163,94 <", "28/02/25 163,96"}));
}

// "Modifica" of January's instalment left open in the agenda, first of the
// new year (the copy), then of the old year; another workstation meanwhile
// corrects the invoice's date a day earlier in its form (Sì). F5 in the
// dialog is refused in words naming the document's new date, and nothing is
// written: both years' records keep the date, the memo typed is not
// written, and the invoice's payment still reaches every instalment.
TEST_F(CarriedDueDatesTest, AnEditorLeftOpenWhileTheInvoiceIsRedatedElsewhereWritesNothing) {
  const struct {
    const char* year;
    rt::Date was, now;
  } desks[] = {{"2025", D(2024, 11, 20), D(2024, 11, 19)}, {"2024", D(2024, 11, 19), D(2024, 11, 18)}};
  const rt::Date january = D(2025, 1, 31);
  for (const auto& desk : desks) {
    SCOPED_TRACE(desk.year);
    sink_.Clear();
    QString shown;
    FromTheMenu(
        january, Qt::Key_M,
        [&](duedates::MEMODLG* dialog) {
          QTest::keyClicks(dialog->findChild<QLineEdit*>("CAZIONE"), "Telefonare");
          const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
            In("2024");
            rt::RecordingSink said;
            said.AnswerNext(true);  // "Confermi il cambio della data ..."
            rt::ScopedMessageSink guard(said);
            documents::form::MoviformLogic form;
            OpenInvoice(form, invoice_);
            form.State().ctl.CDATADOC = desk.now;
            return form.SaveByKey().empty() && said.Texts(Event::Warning).empty() ? 0 : 1;
          });
          EXPECT_EQ(status, std::vector<int>{0});
          QTest::keyClick(dialog, Qt::Key_F5);
          EXPECT_TRUE(QTest::qWaitFor([&] { return !sink_.Entries().empty(); }, 5000)) << "F5 told nothing";
          EXPECT_TRUE(dialog->isVisible()) << "refused, the dialog stays";
          shown = dialog->findChild<QLineEdit*>("C_DATAFATT")->text();
          QTest::keyClick(dialog, Qt::Key_Escape);
        },
        desk.year);
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"La scadenza del 31/01/2025 è stata cambiata da un altro operatore: la data del "
                                       "documento è passata dal " +
                                       rt::DTOC(desk.was, true) + " al " + rt::DTOC(desk.now, true) +
                                       ".\rLa modifica non è stata salvata: la scadenza è mostrata com'è ora, con "
                                       "quanto cambiato qui."});
    EXPECT_EQ(shown.toStdString(), rt::DTOC(desk.now, true)) << "shown as it stands";
    for (const char* year : {"2024", "2025"}) {
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, january)));
      EXPECT_EQ(rt::DTOC(t.DATADOC()) + " " + rt::AllTrim(t.AZIONE()), rt::DTOC(desk.now) + " ") << year;
    }
    const auto instalments = duedates::InstalmentsOf(false, duedates::ProtocolKey("4"), "5/2024", desk.now, "2024");
    ASSERT_EQ(instalments.size(), 3u);
    for (const auto& records : instalments) EXPECT_EQ(records.size(), 2u);
  }
  // The customer pays the whole invoice: no instalment asks anything more.
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 491.84, D(2024, 12, 9)));
  const std::vector<std::string> paid{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  EXPECT_EQ(Agenda("2024"), paid);
  EXPECT_EQ(Agenda("2025"), paid);
}

// "Modifica" of January's instalment in the new year's agenda: the clerk
// types a memo and notes while another workstation, a process of its own,
// saves the same due date from its editor with other notes and a time. F5
// is refused naming what changed and writes not a byte in either year;
// the dialog shows the other desk's time, keeps the clerk's memo and notes
// and names the notes both changed. F5 again writes only the clerk's memo
// and notes over the due date as the other desk left it.
TEST_F(CarriedDueDatesTest, AnEditorRefusedForAnEditElsewhereKeepsTheClerksTypingAndWritesOnlyItAtTheNextSave) {
  const rt::Date january = D(2025, 1, 31);
  const uint32_t recno = DueOn("2025", january);
  const auto disk = [this] {
    std::string bytes;
    for (const char* year : {"2024", "2025"}) {
      for (const char* file : {"todo.tdz", "todo.fpt"}) bytes += testing_support::ReadFileBytes(Year(year) + file);
    }
    return bytes;
  };
  const auto fields = [&](const char* year) {
    duedates::TODO t(Year(year), true, true);
    std::map<std::string, std::string> out;
    if (!t.GoTo(year == std::string("2025") ? recno : DueOn(year, january))) return out;
    for (const db::FieldSpec& f : t.Fields()) {
      const db::Value v = t.FieldGet(f.name);
      out[f.name] = t.FieldBlank(f.name)                     ? std::string("<blank>")
                    : std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                    : std::holds_alternative<double>(v)      ? rt::FormatItalian(std::get<double>(v), 4, false)
                    : std::holds_alternative<rt::Date>(v)    ? rt::DTOS(std::get<rt::Date>(v))
                    : std::holds_alternative<bool>(v)        ? std::string(std::get<bool>(v) ? "T" : "F")
                                                             : std::string();
    }
    return out;
  };
  std::map<std::string, std::string> elsewhere;
  std::map<std::string, std::string> oldYear;
  std::string unchanged;
  std::map<std::string, std::string> shown;
  FromTheMenu(
      january, Qt::Key_M,
      [&](duedates::MEMODLG* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("CAZIONE"), "Telefonare");
        QTest::keyClicks(dialog->findChild<QPlainTextEdit*>("CM_NOTE"), "Richiamare");
        const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
          In("2025");
          duedates::TODO todo;
          if (!todo.GoTo(recno)) return 1;
          duedates::MemoEditor other(todo, 'M', D(2025, 1, 10), false, "2025");
          other.Values().ora = "10:30";
          other.Values().note = "Cliente avvisato";
          return other.Save() && sink_.Entries().empty() ? 0 : 2;
        });
        EXPECT_EQ(status, std::vector<int>{0});
        elsewhere = fields("2025");
        oldYear = fields("2024");
        unchanged = disk();
        sink_.Clear();
        QTest::keyClick(dialog, Qt::Key_F5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sink_.Entries().empty(); }, 5000)) << "F5 told nothing";
        EXPECT_TRUE(dialog->isVisible()) << "refused, the dialog stays";
        EXPECT_TRUE(disk() == unchanged) << "the refused save wrote";
        shown = {{"CAZIONE", dialog->findChild<QLineEdit*>("CAZIONE")->text().toStdString()},
                 {"CM_NOTE", dialog->findChild<QPlainTextEdit*>("CM_NOTE")->toPlainText().toStdString()},
                 {"CPORA", dialog->findChild<QLineEdit*>("CPORA")->text().toStdString()},
                 {"C_IMPORTO", dialog->findChild<QLineEdit*>("C_IMPORTO")->text().toStdString()}};
        QTest::keyClick(dialog, Qt::Key_F5);
      },
      "2025");
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "La scadenza del 31/01/2025 è stata cambiata da un altro operatore: l'ora è passata da \"\" a "
                "\"10:30\", le note sono state cambiate.\rLa modifica non è stata salvata: la scadenza è mostrata "
                "com'è ora, con quanto cambiato qui.\rCambiati da entrambi: le note. Restano come scritti qui e sono "
                "salvati solo salvando di nuovo."});
  EXPECT_EQ(shown, (std::map<std::string, std::string>{
                       {"CAZIONE", "Telefonare"}, {"CM_NOTE", "Richiamare"}, {"CPORA", "10:30"}, {"C_IMPORTO", "163,94"}}));
  std::map<std::string, std::string> written = fields("2025");
  EXPECT_EQ(rt::RTrim(written["AZIONE"]), "Telefonare");
  EXPECT_EQ(rt::RTrim(written["M_NOTE"]), "Richiamare");
  for (const char* clerks : {"AZIONE", "M_NOTE"}) written[clerks] = elsewhere[clerks];
  EXPECT_EQ(written, elsewhere) << "only the clerk's fields written";
  EXPECT_EQ(fields("2024"), oldYear) << "the old year's copy keeps its own memo and notes";
}

// "Evadi" of December's instalment left open in the new year's agenda;
// another workstation meanwhile takes 100,00 on the invoice in the old
// year. F5 in the box is refused in words naming what the instalment asks
// now, nothing written, and the box proposes it; F5 again settles it for
// that, in both years, with one payment.
TEST_F(CarriedDueDatesTest, ASettlementBoxLeftOpenWhileThePaymentsChangedElsewhereProposesWhatItAsksNow) {
  const rt::Date december = D(2024, 12, 31);
  QString proposed;
  FromTheMenu(december, Qt::Key_V, [&](duedates::MEMODLG* dialog) {
    EXPECT_TRUE(PaidElsewhere(100, D(2024, 12, 20)));
    sink_.Clear();
    QTest::keyClick(dialog, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sink_.Entries().empty(); }, 5000)) << "F5 told nothing";
    EXPECT_TRUE(dialog->isVisible()) << "refused, the box stays";
    proposed = dialog->findChild<QLineEdit*>("C_IMPORTO")->text();
    EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Agenda(year)[0], "31/12/24 163,94 A") << year;
    }
    QTest::keyClick(dialog, Qt::Key_F5);
  });
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La scadenza del 31/12/2024 è stata cambiata da un altro operatore: quanto chiede "
                                     "è passato da € 163,94 a € 63,94.\rLa modifica non è stata salvata: la scadenza "
                                     "è mostrata com'è ora."});
  EXPECT_EQ(proposed.toStdString(), "63,94");
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 63,94"});
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), settled);
  EXPECT_EQ(Agenda("2025"), settled);
  EXPECT_DOUBLE_EQ(Asked("2025"), 327.9);
}

// The customer's invoices of two years, the old one paid in part in the
// new year: each year's payments window lists the other year's totals on a
// line of its own, so that its rows add up to its "Fatturato" and
// "Incassato", and those to its "Saldo", what the customer owes.
TEST_F(CarriedDueDatesTest, ThePaymentsWindowOfEachYearAddsUpToItsBalance) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2025");
  {
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("1", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("1", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2025, 1, 15)) &&
                       m.DATAPROT(D(2025, 1, 15)) && m.IMPORTO(100) && m.IVA(22) && m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
  }
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  ASSERT_EQ(PaymentRecords("2025").size(), 1u);
  In("2024");
  sink_.AnswerNext(false);  // a payment of its own beside January's, which the box names
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 20)));
  const auto shown = [&](const std::string& year, uint32_t recno) {
    In(year);
    documents::MOVIDOC docs;
    EXPECT_TRUE(docs.GoTo(recno));
    documents::MOVIPAGA window(docs, "V", [] {});
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::string> rows;
    const QTreeWidget* list = window.List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list->topLevelItem(i);
      rows.push_back(item->text(0).trimmed().toStdString() + "|" + item->text(2).toStdString() + "|" +
                     item->text(3).toStdString());
    }
    rows.push_back(window.CTOTFATT()->text().toStdString() + " - " + window.CTOTPAG()->text().toStdString() +
                   " = " + window.CSALDO()->text().toStdString());
    window.reject();
    return rows;
  };
  // 2024: 491,84 less 100,00 paid in 2024; 2025: 122,00 less 163,94.
  EXPECT_EQ(shown("2025", PaymentRecords("2025").front()),
            (std::vector<std::string>{"Anno 2024|491,84|100,00", "Fattura n° 1|122,00|", "Fattura n° 5||163,94",
                                      "613,84 - 263,94 = 349,90"}));
  EXPECT_EQ(shown("2024", PaymentRecords("2024").front()),
            (std::vector<std::string>{"Fattura n° 5|491,84|", "Fattura n° 5||100,00", "Anno 2025|122,00|163,94",
                                      "613,84 - 263,94 = 349,90"}));
}

// A credit note refunded in cash gives the customer the money back: it no
// longer pays its invoice. What "Incasso" proposes and what both agendas
// ask follow what the invoice still owes, step by step: with a receipt at
// the bank, and with a partial payment.
TEST_F(CarriedDueDatesTest, ARefundedCreditNoteNoLongerPaysItsInvoice) {
  struct Step {
    const char* what;
    std::function<void()> act;
    double asked;     // by each year's agenda
    double proposed;  // by "Incasso"
  };
  uint32_t credit = 0;
  const auto creditNote = [&] {
    In("2024");
    credit = AddDocument("BVN", "6", "4", 40.98, 9.02);  // 50,00
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  };
  const auto refund = [&] {
    In("2024");
    EXPECT_EQ(PayAnsweringDefaults(credit, 50, D(2024, 12, 20)), std::vector<std::string>{});
  };
  const auto walk = [&](const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      if (HasFatalFailure()) return;
      EXPECT_EQ(Asked("2024"), step.asked);
      EXPECT_EQ(Asked("2025"), step.asked);
      In("2024");
      EXPECT_EQ(Proposed(invoice_), step.proposed);
    }
  };
  {
    SCOPED_TRACE("a partial payment");
    walk({{"credited", creditNote, 441.84, 441.84},
          {"refunded", refund, 491.84, 491.84},
          {"paid in part", [&] { ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2024, 12, 22))); }, 327.90,
           327.90}});
    EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}));
    EXPECT_EQ(InvoiceState(), "R");
  }
}

// The same with the first receipt at the bank: the invoice paid but for
// that receipt, then credited and the credit note refunded. What is owed is
// the receipt at the bank, which "Incasso" leaves to the bank: it proposes
// nothing.
TEST_F(CarriedDueDatesTest, ARefundedCreditNoteLeavesTheReceiptAtTheBankOwed) {
  AddSubject();
  const riba::FlowResult flow =
      IssueFlow("2025", D(2024, 12, 31), DueOn("2025", D(2024, 12, 31)), "Dicembre", D(2025, 1, 5));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  In("2024");
  // Asked whether the payment settles the receipt at the bank: No.
  ASSERT_EQ(PayAnsweringDefaults(invoice_, 327.90, D(2024, 12, 22)).size(), 1u);
  const std::vector<std::string> paid{"31/12/24 163,94 A" + flow.flowNumber, "31/01/25 163,94 X",
                                      "28/02/25 163,96 X"};
  EXPECT_EQ(Agenda("2024"), paid);
  const uint32_t credit = AddDocument("BVN", "6", "4", 40.98, 9.02);  // 50,00
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  EXPECT_EQ(Proposed(invoice_), 0);
  EXPECT_EQ(PayAnsweringDefaults(credit, 50, D(2024, 12, 23)), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year), paid) << year;
    EXPECT_EQ(Asked(year), 163.94) << year;
  }
  In("2024");
  EXPECT_EQ(Proposed(invoice_), 0);
  EXPECT_EQ(InvoiceState(), "R");
}

// The clerk's Yes to a payment settling a receipt at the bank, every other
// question answered with its default.
class YesToTheBank final : public rt::ForwardingSink {
 public:
  using ForwardingSink::ForwardingSink;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    return text.find("la banca la incasserà comunque") != std::string_view::npos ||
           Next().Ask(title, text, defaultYes);
  }
};

// Invoice 4 credited for 100,00 (28/02 asks 63,96), then a refund of that
// credit note or a counter payment of the invoice, corrected in the old
// year's payments window, taken back (as a payment whose entry cannot be
// saved is) or deleted from the list. Beside a receipt at the bank: 31/12
// presented first, the payment settling it on the clerk's Yes, another of
// 163,94 then settling 31/01. Each case runs both ways, corrected and made
// afresh with the payment as it now stands; both years' agendas (read from
// disk) and either year's next selection must be the row's, "@" standing
// for the flow. The cases away from the bank run again on the purchase
// invoice of the same amounts (protocol 7), its credit note and refund:
// a supplier's due dates never go to the bank, so its agendas alone are
// compared.
struct PaymentCorrection {
  const char* name;
  bool refund;  // the credit note's refund, else a payment of the invoice
  bool atBank;
  double amount;
  rt::Date day;  // as first taken
  enum Road { kWindow, kTakenBack, kDeleted } road;
  const char* typed;  // in the window's amount box; the payment as it now stands
  rt::Date redated;   // typed in its date box; empty: left
  std::vector<std::string> agenda;
  std::vector<std::string> offered;
};

// One case on one side, `afresh` or corrected.
struct PaymentCorrectionRun {
  PaymentCorrection c;
  bool purchase;
  bool afresh;
};

void PrintTo(const PaymentCorrectionRun& r, std::ostream* os) {
  *os << (r.purchase ? "Purchase" : "") << r.c.name << (r.afresh ? "Afresh" : "Corrected");
}

class PaymentCorrectedTest : public CarriedDueDatesTest,
                             public ::testing::WithParamInterface<PaymentCorrectionRun> {
 protected:
  void BeforeNewYear() override {
    if (GetParam().purchase) AddPurchaseInvoice();
  }
  // The clerk in the old year takes `amount` on `recno` on `on`, the bank's
  // question answered Yes; the new payment's record.
  uint32_t PayInTheOldYear(uint32_t recno, double amount, const rt::Date& on) {
    In("2024");
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments january(quiet);
    YesToTheBank bank(january);
    rt::ScopedMessageSink guard(bank);
    EXPECT_TRUE(documents::PayDocument(recno, amount, on));
    return PaymentRecords("2024").back();
  }
};

TEST_P(PaymentCorrectedTest, BothYearsAreAsTheHistoryMadeAfresh) {
  const auto& [c, purchase, afresh] = GetParam();
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  std::string flow;
  if (c.atBank) {
    const riba::FlowResult f =
        IssueFlow("2025", D(2024, 12, 31), DueOn("2025", D(2024, 12, 31)), "Dicembre", D(2025, 1, 5));
    ASSERT_EQ(f.end, riba::FlowEnd::kClosed);
    flow = f.flowNumber;
  }
  In("2024");
  const uint32_t invoice = purchase ? purchase_ : invoice_;
  const char* protocol = purchase ? "7" : "4";
  // The credit note's protocol drawn as the form draws it: a payment's
  // record is known by its own protocol, which no document of its year shares.
  const std::optional<std::string> noted = documents::NPROT("1");
  ASSERT_TRUE(noted);
  const uint32_t credit = AddDocument(purchase ? "BAN" : "BVN", rt::AllTrim(*noted).c_str(), protocol, 81.97, 18.03);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice, D(2024, 12, 5)));
  const uint32_t paid = c.refund ? credit : invoice;
  const bool stands = c.road == PaymentCorrection::kWindow;
  const double now = stands ? std::fabs(rt::ValItalian(c.typed)) : 0;
  const rt::Date nowDay = c.redated.IsEmpty() ? c.day : c.redated;
  uint32_t payment = 0;
  if (!afresh) {
    payment = PayInTheOldYear(paid, c.amount, c.day);
  } else if (stands) {
    PayInTheOldYear(paid, now, nowDay);
  }
  if (c.atBank) {
    In("2024");
    PayAnsweringDefaults(invoice, 163.94, D(2024, 12, 22));
  }
  sink_.Clear();
  if (!afresh) {
    In("2024");
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(payment));
    switch (c.road) {
      case PaymentCorrection::kWindow: {
        char day[16] = "";
        std::snprintf(day, sizeof day, "%02d%02d%04d", nowDay.Day(), nowDay.Month(), nowDay.Year());
        EXPECT_TRUE(CorrectInThePaymentsWindow("2024", payment, c.typed, c.redated.IsEmpty() ? nullptr : day));
        break;
      }
      case PaymentCorrection::kTakenBack:
        EXPECT_TRUE(documents::TakeBackPayment(m));
        break;
      case PaymentCorrection::kDeleted:
        sink_.AnswerNext(true);
        EXPECT_TRUE(documents::ELIMOV(m, "P", purchase ? "A" : "V", c.refund ? "N" : "F"));
        break;
    }
  }
  for (const std::string& told : sink_.Texts(Event::Warning)) {
    EXPECT_EQ(told.find("NON coincide"), std::string::npos) << told;
  }
  std::vector<std::string> agenda = c.agenda;
  for (std::string& row : agenda) row = rt::StrTran(row, "@", flow);
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Agenda(year, protocol), agenda);
    if (!purchase) {
      EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 5, 31)), c.offered);
    }
  }
}

const PaymentCorrection kPaymentCorrections[] = {
    {"RefundLowered", true, false, 40, D(2024, 12, 20), PaymentCorrection::kWindow, "-20,00", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 83,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 83,96"}},
    {"RefundRaisedTypedPositive", true, false, 40, D(2024, 12, 20), PaymentCorrection::kWindow, "60,00", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 123,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 123,96"}},
    {"RefundRedated", true, false, 40, D(2024, 12, 20), PaymentCorrection::kWindow, "-40,00", D(2024, 12, 27),
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 103,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 103,96"}},
    {"RefundTakenBack", true, false, 40, D(2024, 12, 20), PaymentCorrection::kTakenBack, "", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 63,96"}},
    {"RefundDeleted", true, false, 40, D(2024, 12, 20), PaymentCorrection::kDeleted, "", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 63,96"}},
    {"PaymentLowered", false, false, 327.88, D(2024, 12, 20), PaymentCorrection::kWindow, "100,00", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
     {"31/12/24 63,94", "31/01/25 163,94", "28/02/25 63,96"}},
    {"PaymentRaised", false, false, 163.94, D(2024, 12, 20), PaymentCorrection::kWindow, "391,84", {},
     {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 63,96 X"}, {}},
    {"PaymentRedated", false, false, 163.94, D(2024, 12, 20), PaymentCorrection::kWindow, "163,94", D(2024, 12, 27),
     {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 63,96 A"}, {"31/01/25 163,94", "28/02/25 63,96"}},
    {"PaymentTakenBack", false, false, 163.94, D(2024, 12, 20), PaymentCorrection::kTakenBack, "", {},
     {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
     {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 63,96"}},
    {"AtTheBankPaymentLowered", false, true, 163.94, D(2024, 12, 20), PaymentCorrection::kWindow, "100,00", {},
     {"31/12/24 163,94 A@", "31/01/25 163,94 X", "28/02/25 63,96 X"}, {}},
    {"AtTheBankPaymentTakenBack", false, true, 163.94, D(2024, 12, 20), PaymentCorrection::kTakenBack, "", {},
     {"31/12/24 163,94 A@", "31/01/25 163,94 X", "28/02/25 63,96 A"}, {"28/02/25 63,96"}},
    {"AtTheBankPaymentDeleted", false, true, 163.94, D(2024, 12, 20), PaymentCorrection::kDeleted, "", {},
     {"31/12/24 163,94 A@", "31/01/25 163,94 X", "28/02/25 63,96 A"}, {"28/02/25 63,96"}},
};

// Every case on sales, those away from the bank on purchases too, each
// corrected and made afresh.
std::vector<PaymentCorrectionRun> PaymentCorrectionRuns() {
  std::vector<PaymentCorrectionRun> runs;
  for (const bool purchase : {false, true}) {
    for (const PaymentCorrection& c : kPaymentCorrections) {
      if (purchase && c.atBank) continue;
      for (const bool afresh : {false, true}) runs.push_back({c, purchase, afresh});
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, PaymentCorrectedTest, ::testing::ValuesIn(PaymentCorrectionRuns()),
                         [](const ::testing::TestParamInfo<PaymentCorrectionRun>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

// Random work on several invoices of one customer carried into the new
// year: payments, corrections, credit notes, settlements in either year's
// agenda, presentations, recalls and deletions of flows, the clerk in either
// year. After every step each invoice's copies agree, none is negative, the
// open due dates ask what is owed and the invoice is closed when covered.
// More sequences: ZUBO_DUE_YEARS_SEQUENCES, another start: ZUBO_DUE_YEARS_SEED.
int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

struct Invoice {
  std::string protocol;
  uint32_t recno = 0;
  rt::Date date;
  std::string term;
  double taxable = 0, vat = 0;
  bool split = false;  // a public body's: the VAT goes to the Treasury, not to the firm
  std::vector<std::pair<uint32_t, double>> credits;  // credit note record, what it takes off what falls due
  double Due() const { return rt::Round(taxable + (split ? 0 : vat), 2); }
};

class CarriedDueDatesRandomTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<int> {
 protected:
  // Ri.Ba. payment terms, end of month: code, days of each instalment.
  using Terms = std::vector<std::pair<const char*, std::vector<const char*>>>;
  static void AddTerms(const Terms& terms) {
    for (const auto& [code, days] : terms) {
      tables::PAGAMEN pag;
      ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                  bool ok = pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL(code, 4)) &&
                            pag.PAGAMENTO(code) && pag.FM(true) && pag.RIBA(true);
                  for (size_t i = 0; i < days.size(); ++i) ok = ok && pag.S(static_cast<int>(i + 1), days[i]);
                  return ok;
                }),
                data::WriteResult::kWritten);
    }
  }

  void BeforeNewYear() override {
    rng_.seed(static_cast<unsigned>(EnvNumber("ZUBO_DUE_YEARS_SEED", 20261214) + GetParam()));
    AddTerms({{"RB2", {"30", "60"}}, {"RB4", {"30", "60", "90", "120"}}});
    AddSubject();
    invoices_.push_back({"4", invoice_, D(2024, 11, 20), "RB3", 403.15, 88.69, false, {}});
    // Two invoices share the first one's date and term: the same due dates.
    const int count = 3 + static_cast<int>(rng_() % 3);
    for (int i = 0; i < count; ++i) {
      Invoice inv;
      inv.protocol = std::to_string(20 + i);
      const bool twin = i < 2;
      inv.date = twin ? D(2024, 11, 20) : D(2024, 10 + static_cast<int>(rng_() % 3), 1 + static_cast<int>(rng_() % 28));
      inv.term = twin ? "RB3" : std::vector<std::string>{"RB2", "RB3", "RB4"}[rng_() % 3];
      inv.taxable = rt::Round(50 + (rng_() % 90000) / 100.0, 2);
      inv.vat = rt::Round(inv.taxable * 0.22, 2);
      inv.split = !twin && rng_() % 3 == 0;
      inv.recno = AddInvoice(inv);
      duedates::InscadArgs args = ArgsOf(inv, 0);
      args.write = true;
      ASSERT_FALSE(duedates::INSCAD(args, inv.date).empty());
      invoices_.push_back(inv);
    }
    // The invoices' protocols are taken from the counter, as the documents'
    // save takes them: the payments' protocols come after.
    for (std::optional<std::string> p; (p = documents::NPROT("1")) && rt::Val(*p) < 30;) {
    }
  }

  uint32_t AddInvoice(const Invoice& inv) {
    documents::MOVIDOC m;
    EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL(inv.protocol, 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL(inv.protocol, 15)) && m.NOME("CLIENTE") && m.DATADOC(inv.date) &&
                       m.DATAPROT(inv.date) && m.IMPORTO(inv.taxable) && m.IVA(inv.vat) && m.COD_PAG(inv.term) &&
                       m.SPAY(inv.split ? "S" : "");
              }),
              data::WriteResult::kWritten);
    return m.RecNo();
  }

  static duedates::InscadArgs ArgsOf(const Invoice& inv, double credited) {
    duedates::InscadArgs a;
    a.subject = "CLIENTE";
    a.paymentCode = inv.term;
    a.protocol = rt::PadL(inv.protocol, 12);
    a.number = inv.protocol == "4" ? "5" : inv.protocol;
    a.date = inv.date;
    a.taxable = inv.taxable;
    a.vat = inv.split ? 0 : inv.vat;
    a.causale = "PVF";
    a.credited = credited;
    a.write = false;
    return a;
  }

  struct Row {
    uint32_t recno;
    rt::Date data;
    double amount;
    bool open;
    std::string rbok, nflup, nflur, protri;
    double asked;  // its amount less what the payments paid on it
    bool AtBank() const { return rbok == "G" && !nflup.empty(); }
  };
  std::vector<Row> Rows(const std::string& year, const Invoice& inv) const {
    duedates::TODO t(Year(year), true, true);
    std::vector<Row> out;
    const std::string key = duedates::ProtocolKey(inv.protocol);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.Deleted() || t.N_PROT() != key || t.DATADOC() != inv.date) continue;
      out.push_back({t.RecNo(), t.DATA(), t.IMPORTO(), rt::AllTrim(t.OK()) == "A", rt::AllTrim(t.RBOK()),
                     rt::AllTrim(t.NFLUP()), rt::AllTrim(t.NFLUR()), rt::AllTrim(t.PROTRI()),
                     duedates::AskedAmount(t)});
    }
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.data < b.data; });
    return out;
  }
  static std::string Text(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows) {
      out += rt::DTOC(r.data) + " " + rt::FormatItalian(r.amount, 2, false) + (r.open ? " A" : " X") + r.rbok + "/" +
             r.nflup + "/" + r.nflur + "|";
    }
    return out;
  }

  // What the customer paid on the invoice, in either year's documents.
  double Paid(const Invoice& inv, std::vector<const char*> years = {"2024", "2025"}) const {
    double paid = 0;
    for (const char* year : years) {
      documents::MOVIDOC m(Year(year), true, true);
      if (!m.IsOpen()) continue;
      for (m.GoTop(); !m.Eof(); m.Skip(1)) {
        if (!m.Deleted() && m.CAUSALE().starts_with("P") && m.IDENTIPROT() == rt::PadL(inv.protocol, 12)) {
          paid += std::fabs(m.IMPORTO());
        }
      }
    }
    return rt::Round(paid, 2);
  }
  static double Credited(const Invoice& inv) {
    double c = 0;
    for (const auto& [recno, total] : inv.credits) c += total;
    return rt::Round(c, 2);
  }
  std::string State(const Invoice& inv) const {
    documents::MOVIDOC m(Year("2024"), true, true);
    m.GoTo(inv.recno);
    return rt::AllTrim(m.STATO());
  }

  void Check(const std::string& step) {
    SCOPED_TRACE(step);
    const std::string year = shell::Glob().workingYear;
    for (const Invoice& inv : invoices_) {
      SCOPED_TRACE("invoice " + inv.protocol + (inv.split ? " (split payment)" : ""));
      const std::vector<Row> old = Rows("2024", inv), next = Rows("2025", inv);
      EXPECT_EQ(Text(old), Text(next)) << "the copies disagree";
      const double total = inv.Due();
      const double paid = Paid(inv), credited = Credited(inv);
      const double owed = rt::Round(total - paid - credited, 2);
      double open = 0, firstOpen = 0;
      bool presented = false;
      for (const Row& r : next) {
        EXPECT_GE(r.amount, 0) << Text(next);
        presented = presented || r.AtBank();
        if (!r.open) continue;
        open += r.asked;
        if (firstOpen == 0) firstOpen = r.asked;
      }
      open = rt::Round(open, 2);
      const std::string detail = Text(next) + " paid " + rt::FormatFixed(paid, 2) + " credited " +
                                 rt::FormatFixed(credited, 2) + " total " + rt::FormatFixed(total, 2);
      EXPECT_GE(rt::Round(open - owed, 2), 0) << "the agenda asks less than is owed: " << detail;
      if (!presented) {
        EXPECT_LT(rt::Round(open - std::max(owed, 0.0), 2), rt::Round(firstOpen, 2) + 0.005)
            << "the agenda asks what is not owed: " << detail;
      }
      const bool covered = paid + credited > 0 && rt::Round(paid + credited - total, 2) >= 0;
      EXPECT_EQ(State(inv), covered ? "V" : "R") << detail;
      In("2024");
      sink_.Clear();
      duedates::INSCAD(ArgsOf(inv, credited), D(2025, 1, 15));
      for (const std::string& text : sink_.Texts(Event::Warning)) {
        EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text << "\n" << detail;
      }
      In(year);
    }
    sink_.Clear();
  }

  // --- the steps ---
  Invoice& AnyInvoice() { return invoices_[rng_() % invoices_.size()]; }
  std::string AnyYear() { return rng_() % 2 == 0 ? "2024" : "2025"; }
  rt::Date Today() { return D(2025, 1, 2 + static_cast<int>(step_ % 27)); }

  std::string Pay(bool correct) {
    In("2024");
    Invoice& inv = AnyInvoice();
    const bool hasPayments = Paid(inv, {"2024"}) != 0;
    if (correct && !hasPayments) return "";
    const std::vector<Row> rows = Rows("2024", inv);
    double amount = 0;
    const double owed = rt::Round(inv.Due() - Paid(inv) - Credited(inv), 2);
    switch (rng_() % 4) {
      case 0:
        for (const Row& r : rows) {
          if (r.open && r.amount > 0) {
            amount = r.amount;
            break;
          }
        }
        break;
      case 1: amount = owed; break;
      case 2: amount = rt::Round((rng_() % 30000) / 100.0, 2); break;
      default: amount = rows.empty() ? 10 : rt::Round(rows.front().amount / 2, 2); break;
    }
    if (amount <= 0) amount = 1;
    // An instalment at the bank the payment could settle is the clerk's
    // choice: yes or no, then the default for any further one.
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(clerk);
    rt::ScopedMessageSink guard(answers);
    if (hasPayments) clerk.AnswerNext(correct);
    clerk.AnswerNext(rng_() % 2 == 0);
    EXPECT_TRUE(documents::PayDocument(inv.recno, amount, Today()));
    return std::string(correct ? "correct" : "pay") + " " + inv.protocol + " " + rt::FormatFixed(amount, 2);
  }

  std::string Credit() {
    In("2024");
    Invoice& inv = AnyInvoice();
    const int what = static_cast<int>(rng_() % 3);
    std::string told;
    if (what == 0 || inv.credits.empty()) {
      if (State(inv) == "V") return "";  // a paid invoice takes no credit note
      {
        // Made from the invoice, the credit note opens the invoice's group.
        documents::MOVIDOC m;
        EXPECT_TRUE(m.GoTo(inv.recno));
        if (rt::AllTrim(m.IDENTIPROT()).empty()) {
          EXPECT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.IDENTIPROT(m.NUMPROT()); }),
                    data::WriteResult::kWritten);
        }
      }
      const double taxable = rt::Round(1 + (rng_() % static_cast<unsigned>(inv.taxable * 100)) / 100.0, 2);
      const double vat = rt::Round(taxable * 0.22, 2);
      documents::MOVIDOC m;
      EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                  return m.NUMPROT(rt::PadL("N" + std::to_string(step_), 12)) && m.CAUSALE("BVN") && m.STATO("R") &&
                         m.NUMDOC(rt::PadL(std::to_string(step_), 15)) && m.NOME("CLIENTE") &&
                         m.DATADOC(D(2024, 12, 15)) && m.IMPORTO(taxable) && m.IVA(vat) && m.COD_PAG(inv.term) &&
                         m.IDENTIPROT(rt::PadL(inv.protocol, 12)) && m.SPAY(inv.split ? "S" : "");
                }),
                data::WriteResult::kWritten);
      inv.credits.push_back({m.RecNo(), rt::Round(taxable + (inv.split ? 0 : vat), 2)});
      told = "credit note " + rt::FormatFixed(taxable + vat, 2);
    } else {
      const size_t at = rng_() % inv.credits.size();
      documents::MOVIDOC m;
      EXPECT_TRUE(m.GoTo(inv.credits[at].first));
      if (what == 1) {
        if (State(inv) == "V") return "";
        const double taxable = rt::Round(std::max(0.01, m.IMPORTO() * (rng_() % 150) / 100.0), 2);
        const double vat = rt::Round(taxable * 0.22, 2);
        EXPECT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.IMPORTO(taxable) && m.IVA(vat); }),
                  data::WriteResult::kWritten);
        inv.credits[at].second = rt::Round(taxable + (inv.split ? 0 : vat), 2);
        told = "credit note edited to " + rt::FormatFixed(taxable + vat, 2);
      } else {
        // The document's own deletion, which gives the invoice back what the
        // credit note took.
        sink_.AnswerNext(true);
        EXPECT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
        inv.credits.erase(inv.credits.begin() + static_cast<long>(at));
        return "credit note deleted of " + inv.protocol;
      }
    }
    EXPECT_TRUE(documents::SettleInvoiceAt(inv.recno, Today()));
    return told + " of " + inv.protocol;
  }

  std::string SettleInAgenda() {
    const std::string year = AnyYear();
    In(year);
    Invoice& inv = AnyInvoice();
    std::vector<Row> open;
    for (const Row& r : Rows(year, inv)) {
      if (r.open && r.amount > 0) open.push_back(r);
    }
    if (open.empty()) return "";
    const Row& r = open[rng_() % open.size()];
    const bool saved = SettleOn(year, r.recno, Today());
    return "settled in " + year + " " + inv.protocol + " " + rt::DTOC(r.data) + (saved ? "" : " (refused)");
  }
  // The clerk settles the due date `recno` of `year`'s agenda on `day` for
  // what the settlement proposes (put in `proposed` when given). Whether it
  // was saved.
  bool SettleOn(const std::string& year, uint32_t recno, const rt::Date& day, double* proposed = nullptr) {
    duedates::TODO t;
    EXPECT_TRUE(t.GoTo(recno));
    duedates::MemoEditor editor(t, 'K', day, false, year);
    if (proposed != nullptr) *proposed = editor.Values().importo;
    editor.Values().dataOk = day;
    // A receipt at the bank is the clerk's choice, as on the document; one
    // whose recall is recorded is no longer the bank's.
    if (!duedates::LiveFlowOf(t).empty()) sink_.AnswerNext(rng_() % 2 == 0);
    return editor.Save();
  }

  std::string Present() {
    const std::string year = AnyYear();
    In(year);
    Invoice& inv = AnyInvoice();
    std::vector<Row> offered;
    for (const Row& r : Rows(year, inv)) {
      if (r.open && r.amount > 0 && !r.AtBank()) offered.push_back(r);
    }
    if (offered.empty()) return "";
    const Row& r = offered[rng_() % offered.size()];
    const riba::FlowResult result = IssueFlow(year, r.data, r.recno, "F" + std::to_string(step_), Today());
    EXPECT_EQ(result.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    if (!result.flowNumber.empty()) flows_.push_back({year, result.flowNumber});
    return "presented in " + year + " " + inv.protocol + " " + rt::DTOC(r.data) + " flow " + result.flowNumber;
  }

  std::string RecallOrDelete() {
    if (flows_.empty()) return "";
    const size_t at = rng_() % flows_.size();
    const auto [year, flow] = flows_[at];
    In(year);
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    if (riba::FindFlow(reg, flow) != true) return "";
    if (rt::AllTrim(reg.TFLUX()) == "P") {
      EXPECT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
      return "recalled " + flow;
    }
    sink_.AnswerNext(true);
    EXPECT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
    flows_.erase(flows_.begin() + static_cast<long>(at));
    return "deleted " + flow;
  }

  // The bank's return file: a receipt of a standing presentation unpaid.
  std::string ReturnUnpaid() {
    if (flows_.empty()) return "";
    const auto [year, flow] = flows_[rng_() % flows_.size()];
    In(year);
    if (FlowKind(flow) != "P") return "";
    for (const Invoice& inv : invoices_) {
      for (const Row& r : Rows(year, inv)) {
        if (r.nflup != flow || !r.AtBank()) continue;
        riba::ReturnFlowReading file;
        file.opened = file.trailer = true;
        file.bankDescription = "Banca Due";
        riba::Receipt receipt;
        receipt.name = "CLIENTE";
        receipt.due = r.data;
        receipt.number = rt::PadL(r.protri, 10);
        receipt.sign = "-";
        receipt.reversed = r.asked;  // what the flow presented
        file.receipts = {receipt};
        file.identity = "esito" + std::to_string(step_);
        const riba::OutcomeResult result = riba::RecordReturnFlow(file, file.identity + ".txt", year, Today());
        EXPECT_EQ(result.end, riba::OutcomeResult::End::kRecorded)
            << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
        return "unpaid in " + year + " " + inv.protocol + " " + rt::DTOC(r.data) + " of flow " + flow;
      }
    }
    return "";
  }

  static std::string FlowKind(const std::string& flow) {
    riba::RIBAFL reg;
    return riba::FindFlow(reg, flow) == true ? rt::AllTrim(reg.TFLUX()) : "";
  }

  std::mt19937 rng_;
  std::vector<Invoice> invoices_;
  std::vector<std::pair<std::string, std::string>> flows_;  // year, flow
  unsigned step_ = 0;
};

TEST_P(CarriedDueDatesRandomTest, EitherYearsAgendaAsksWhatIsOwed) {
  Check("carried");
  std::vector<std::string> done;
  for (step_ = 1; step_ <= 30 && !HasFailure(); ++step_) {
    std::string what;
    switch (rng_() % 9) {
      case 0:
      case 1: what = Pay(false); break;
      case 2: what = Pay(true); break;
      case 3: what = Credit(); break;
      case 4: what = SettleInAgenda(); break;
      case 5:
      case 6: what = Present(); break;
      case 7: what = RecallOrDelete(); break;
      default: what = ReturnUnpaid(); break;
    }
    if (what.empty()) continue;
    done.push_back(what);
    std::string steps;
    for (const std::string& s : done) steps += s + "\n";
    EXPECT_EQ(sink_.PendingAnswers(), 0u) << steps;
    Check(steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, CarriedDueDatesRandomTest,
                         ::testing::Range(0, EnvNumber("ZUBO_DUE_YEARS_SEQUENCES", 6)));

// The first instalment paid in January, settled by the clerk in the new
// year's agenda; the second then paid on the invoice by the clerk in the old
// year. The first is paid, so the second payment settles the second
// instalment, the agendas ask the third alone, and the next flow of the new
// year offers the third alone.
TEST_F(CarriedDueDatesTest, AnInstalmentSettledInTheNewYearCountsAsPaidInTheOldYear) {
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 20));
  In("2024");
  {
    // The payment proposed is what is still owed, the new year's payment off.
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(invoice_));
    EXPECT_DOUBLE_EQ(documents::CoveredAmount(m), 163.94);
  }
  sink_.AnswerNext(false);  // a payment of its own beside the agenda's, which the box names
  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2025, 1, 25)));
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_TRUE(sink_.Texts(Event::Question)[0].starts_with(
      "Per questo documento risulta un incasso di € 163,94, registrato il 20/01/25 nell'anno 2025."))
      << sink_.Texts(Event::Question)[0];
  const std::vector<std::string> paid{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), paid);
  EXPECT_EQ(Agenda("2025"), paid);
  EXPECT_EQ(InvoiceState(), "R");

  In("2025");
  AddSubject();
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 3, 31)), std::vector<std::string>{"28/02/25 163,96"});
}

// The first instalment settled in the new year's agenda for less than its
// amount: a payment taken on the invoice in the old year leaves it settled,
// as the clerk left it, and the invoice open until it is covered.
TEST_F(CarriedDueDatesTest, AnInstalmentSettledForLessInTheNewYearStaysSettled) {
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 100);
  In("2024");
  const std::vector<std::string> asked = PayAnsweringDefaults(invoice_, 50, D(2024, 12, 20));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].starts_with("Per questo documento risulta un incasso di € 100,00, registrato il 08/01/25 "
                                   "nell'anno 2025."))
      << asked[0];
  const std::vector<std::string> left{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), left);
  EXPECT_EQ(Agenda("2025"), left);
  EXPECT_EQ(InvoiceState(), "R");
  sink_.Clear();
  sink_.AnswerNext(false);  // a payment of its own beside the 50,00 the box names
  ASSERT_TRUE(documents::PayDocument(invoice_, 341.84, D(2024, 12, 21)));
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_EQ(InvoiceState(), "V");
  const std::vector<std::string> paid{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  EXPECT_EQ(Agenda("2024"), paid);
  EXPECT_EQ(Agenda("2025"), paid);
}

// The first instalment settled in the new year's agenda, then a credit note
// of 157,83 made for the invoice in the old year: the payment of the new
// year still covers the first instalment, and the credit comes off the last.
TEST_F(CarriedDueDatesTest, ACreditNoteOfTheOldYearCountsThePaymentsOfTheNewYear) {
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  In("2024");
  AddDocument("BVN", "6", "4", 129.37, 28.46);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "credited");
  EXPECT_EQ(InvoiceState(), "R");
}

// A new year's invoice takes the protocol of an old year's invoice. The
// payments of each are filed in the year they are received, under that
// protocol; each counts for its own document alone.
TEST_F(CarriedDueDatesTest, EachDocumentOfAProtocolCountsItsOwnPaymentsOnly) {
  // The old invoice's first instalment settled in the new year for less.
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 100);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  // Two new invoices; the second takes the old invoice's protocol.
  AddNewYearInvoice("3", "1", "ALTRO");
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  const std::vector<std::string> open{"28/02/25 158,60 A", "31/03/25 158,60 A", "30/04/25 158,60 A"};
  ASSERT_EQ(NewInvoiceDues(), open);

  // Bianchi pays 375,80: no box names the old invoice's payment, and the
  // invoice stays open for what is still owed.
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 375.8, D(2025, 1, 10)), std::vector<std::string>{});
  EXPECT_EQ(InvoiceState("2025", bianchi), "R");
  EXPECT_EQ(NewInvoiceDues(), (std::vector<std::string>{"28/02/25 158,60 X", "31/03/25 158,60 X",
                                                         "30/04/25 158,60 A"}));

  // The old invoice's other two instalments settled in the new year: paid
  // 427,90 of 491,84, it stays open, and Bianchi's invoice is not touched.
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 31));
  SettleInAgenda("2025", D(2025, 2, 28), D(2025, 2, 20));
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  EXPECT_EQ(Agenda("2024"), settled);
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(InvoiceState("2025", bianchi), "R");
  EXPECT_EQ(NewInvoiceDues(), (std::vector<std::string>{"28/02/25 158,60 X", "31/03/25 158,60 X",
                                                         "30/04/25 158,60 A"}));
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 5 20/11/24 100,00", "4 2 09/01/25 375,80",
                                                          "4 5 20/11/24 163,94", "4 5 20/11/24 163,96"}));

  // The rest paid on the old invoice in the old year closes it; Bianchi's
  // last 100,00 closes Bianchi's.
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 63.94, D(2025, 3, 1))));
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(Agenda("2024"), settled);
  In("2025");
  sink_.Clear();
  sink_.AnswerNext(false);  // a payment of its own
  ASSERT_TRUE(documents::PayDocument(bianchi, 100, D(2025, 3, 2)));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("risulta un incasso di € 375,80, registrato il 10/01/25"), std::string::npos) << asked[0];
  EXPECT_EQ(InvoiceState("2025", bianchi), "V");
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(Agenda("2024"), settled);
}

// A payment written before payments carried their document's number and
// date counts for the old invoice whose due dates the new year's agenda
// holds under its protocol, and never for the new year's document of that
// protocol.
TEST_F(CarriedDueDatesTest, APaymentWithoutNumberAndDateCountsForTheOldInvoiceItIsTold) {
  AddBarePayment();
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 475.8, D(2025, 1, 10)), std::vector<std::string>{});
  EXPECT_EQ(InvoiceState("2025", bianchi), "V");
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 391.84, D(2025, 1, 11))));
  EXPECT_EQ(InvoiceState(), "V");
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  EXPECT_EQ(Agenda("2024"), settled);
}

// Such a payment that cannot be told to be the old invoice's (the new year's
// agenda holds none of its due dates) counts for no document, and the old
// invoice's settlement names it.
TEST_F(CarriedDueDatesTest, APaymentWithoutNumberAndDateThatCannotBeToldIsNamed) {
  {
    duedates::TODO t(Year("2025"));
    for (t.GoTop(); !t.Eof(); t.Skip(1)) ASSERT_EQ(data::DeleteRecord(t), data::WriteResult::kWritten);
  }
  AddBarePayment();
  In("2024");
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("protocollo 4 senza numero e data del documento"), std::string::npos) << warned[0];
  EXPECT_NE(warned[0].find("anno 2025, € 100,00 del 08/01/25"), std::string::npos) << warned[0];
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}));
}

// An old year's instalment recovered in the new year's agenda reaches its
// own invoice, never the new year's document of its protocol: the old
// invoice's payments, which stand, settle the instalment again (the clerk is
// told), and the new year's invoice keeps its state and its due dates.
TEST_F(CarriedDueDatesTest, AnInstalmentRecoveredInTheNewYearOpensItsOwnInvoice) {
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 475.8, D(2025, 1, 10)), std::vector<std::string>{});
  ASSERT_EQ(InvoiceState("2025", bianchi), "V");
  In("2024");
  EXPECT_EQ(PayAnsweringDefaults(invoice_, 491.84, D(2025, 1, 11)), std::vector<std::string>{});
  ASSERT_EQ(InvoiceState(), "V");
  In("2025");
  {
    duedates::TODO t;
    sink_.Clear();
    ASSERT_TRUE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31))));
  }
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].find("La scadenza del 31/12/2024 è di nuovo saldata"), 0u) << warned[0];
  EXPECT_EQ(InvoiceState(), "V");
  ExpectOldInvoice({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, "recovered");
  EXPECT_EQ(InvoiceState("2025", bianchi), "V");
  EXPECT_EQ(NewInvoiceDues(), (std::vector<std::string>{"28/02/25 158,60 X", "31/03/25 158,60 X",
                                                         "30/04/25 158,60 X"}));
}

// A payment of the old invoice taken in the new year, then deleted there:
// the new year's document of its protocol keeps its group and its state,
// and the old invoice is settled again by what still covers it.
TEST_F(CarriedDueDatesTest, APaymentOfTheOldInvoiceDeletedInTheNewYearReachesThatInvoiceAlone) {
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 475.8, D(2025, 1, 10)), std::vector<std::string>{});
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 327.9, D(2024, 12, 11))));
  ASSERT_EQ(InvoiceState(), "V");
  In("2025");
  documents::MOVIDOC m;
  for (m.GoTop(); !m.Eof() && !(m.CAUSALE() == "PVF" && rt::AllTrim(m.NUMDOC()) == "5"); m.Skip()) {
  }
  ASSERT_FALSE(m.Eof());
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 2 09/01/25 475,80"});
  EXPECT_EQ(InvoiceState("2025", bianchi), "V");
  EXPECT_EQ(InvoiceState(), "R");
}

// The old invoice paid in parts in both years (100,00 on the invoice in the
// old year, two instalments settled in the new year's agenda) while the new
// year's invoice of its protocol has a payment of its own. The clerks delete
// the payments one by one, from either year: each time the old invoice is
// settled by what is left of its payments of both years, in both agendas,
// the payments left keep their group, number and date, and the new year's
// invoice, its payment and its due dates are never touched.
TEST_F(CarriedDueDatesTest, PaymentsOfTheOldInvoiceDeletedOneByOneFromEitherYear) {
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 158.6, D(2025, 1, 10)), std::vector<std::string>{});
  const std::vector<std::string> bianchiDues{"28/02/25 158,60 X", "31/03/25 158,60 A", "30/04/25 158,60 A"};
  ASSERT_EQ(NewInvoiceDues(), bianchiDues);
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 12));
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 13));
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 100, D(2024, 12, 11))));
  ASSERT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 2 09/01/25 158,60", "4 5 20/11/24 163,94",
                                                          "4 5 20/11/24 163,94"}));
  ASSERT_EQ(InvoiceState(), "R");

  const auto remove = [&](const std::string& year, int nth) { DeletePayment(year, nth); };
  const auto bianchiHolds = [&] {
    EXPECT_EQ(InvoiceState("2025", bianchi), "R");
    EXPECT_EQ(NewInvoiceDues(), bianchiDues);
    documents::MOVIDOC m(Year("2025"), true, true);
    ASSERT_TRUE(m.GoTo(bianchi));
    EXPECT_EQ(rt::AllTrim(m.IDENTIPROT()), "4");
  };

  // The second instalment's payment deleted in the new year: 263,94 left.
  remove("2025", 1);
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 2 09/01/25 158,60", "4 5 20/11/24 163,94"}));
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  ExpectOldInvoice({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "second deleted");
  EXPECT_EQ(InvoiceState(), "R");
  bianchiHolds();

  // The old year's payment deleted in the old year: the new year's 163,94
  // still covers the first instalment.
  remove("2024", 0);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 2 09/01/25 158,60", "4 5 20/11/24 163,94"}));
  ExpectOldInvoice({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "old year's deleted");
  bianchiHolds();

  // Paid in full in the old year, then the new year's last payment deleted:
  // 491,84 still covers it all.
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 491.84, D(2024, 12, 20))));
  ASSERT_EQ(InvoiceState(), "V");
  remove("2025", 0);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 2 09/01/25 158,60"});
  ExpectOldInvoice({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, "new year's last deleted");
  EXPECT_EQ(InvoiceState(), "V");
  bianchiHolds();

  // The old year's payment deleted: nothing covers it any more.
  remove("2024", 0);
  ExpectOldInvoice({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "all deleted");
  EXPECT_EQ(InvoiceState(), "R");
  bianchiHolds();
}

// The first instalment settled in the new year's agenda, a credit note of
// the invoice made in the old year and then deleted there: the invoice owes
// again exactly what it owed before the credit note, the new year's payment
// still counted.
TEST_F(CarriedDueDatesTest, ACreditNoteOfTheOldYearDeletedGivesBackWhatTheInvoiceOwed) {
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  const std::vector<std::string> before{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  Expect(before, 0, "settled");
  In("2024");
  const uint32_t credit = AddDocument("BVN", "6", "4", 129.37, 28.46);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "credited");
  In("2024");
  documents::MOVIDOC m;
  ASSERT_TRUE(m.GoTo(credit));
  sink_.Clear();
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
  Expect(before, 0, "credit note deleted");
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 163,94"});
}

// A payment written before payments carried their document's number and
// date, counted for the old invoice whose due dates the new year's agenda
// holds, deleted in the new year beside the new year's invoice of its
// protocol and that invoice's own payment: the old invoice is settled again
// by what is left, and the new year's invoice and its payment stay as they
// were.
TEST_F(CarriedDueDatesTest, APaymentWithoutNumberAndDateDeletedOpensTheOldInvoiceItCounted) {
  AddBarePayment();
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  EXPECT_EQ(PayAnsweringDefaults(bianchi, 475.8, D(2025, 1, 10)), std::vector<std::string>{});
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 391.84, D(2024, 12, 11))));
  ASSERT_EQ(InvoiceState(), "V");
  In("2025");
  documents::MOVIDOC m;
  for (m.GoTop(); !m.Eof() && !(m.CAUSALE() == "PVF" && rt::AllTrim(m.NUMDOC()).empty()); m.Skip()) {
  }
  ASSERT_FALSE(m.Eof());
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
  EXPECT_EQ(InvoiceState(), "R");
  ExpectOldInvoice({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}, "deleted");
  EXPECT_EQ(InvoiceState("2025", bianchi), "V");
  EXPECT_EQ(NewInvoiceDues(), (std::vector<std::string>{"28/02/25 158,60 X", "31/03/25 158,60 X",
                                                         "30/04/25 158,60 X"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 2 09/01/25 475,80"});
}

// The clerk in the new year opens "Evadi" on the old invoice's first
// instalment; meanwhile another workstation, in the old year, takes the
// whole payment on the invoice, which settles every instalment in both
// years. The box confirmed then is refused: no second payment of 163,94 in
// the new year, the invoice paid once.
TEST_F(CarriedDueDatesTest, ASettlementBoxLeftOpenWhileTheOldYearPaidTheInvoiceAddsNoPayment) {
  In("2025");
  duedates::TODO t;
  ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
  duedates::MemoEditor editor(t, 'K', D(2025, 1, 9), false, "2025");
  ASSERT_TRUE(PaidElsewhere(491.84, D(2024, 12, 9)));
  sink_.Clear();
  EXPECT_TRUE(editor.Save());  // the box closes
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("già stata evasa da un altro operatore"), std::string::npos) << warned[0];
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 491,84"});
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, 0, "paid once");
  EXPECT_EQ(InvoiceState(), "V");
}

// The old invoice paid in full by its three instalments settled in the new
// year's agenda: the administrator in the old year cannot delete it, as an
// invoice paid in its own year cannot be, and its payments keep counting
// for it.
TEST_F(CarriedDueDatesTest, AnOldInvoicePaidInTheNewYearCannotBeDeleted) {
  for (const rt::Date& due : {D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)}) {
    SettleInAgenda("2025", due, D(2025, 1, 8));
  }
  ASSERT_EQ(InvoiceState(), "V");
  In("2024");
  shell::Glob().rightsLetter = "Z";
  documents::MOVIDOC m;
  ASSERT_TRUE(m.GoTo(invoice_));
  sink_.Clear();
  EXPECT_FALSE(documents::ELIMOV(m, "B", "V", "F"));
  const std::vector<std::string> refused = sink_.Texts(Event::Error);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("già stato saldato"), std::string::npos) << refused[0];
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94",
                                                          "4 5 20/11/24 163,96"}));
}

// The old invoice, or the new year's invoice of its protocol, deleted from
// its year's document list (F6, the question answered).
class DeletedInvoiceTest : public CarriedDueDatesTest {
 protected:
  // The clerk in `year` deletes the invoice `recno` as the document list
  // does; whether it went.
  bool DeleteInvoice(const std::string& year, uint32_t recno, bool yes = true) {
    In(year);
    sink_.Clear();
    documents::MOVIDOC m;
    EXPECT_TRUE(m.GoTo(recno));
    sink_.AnswerNext(yes);
    return documents::form::DeleteDocument(m, "B", "V", "F");
  }
  bool Stored(const std::string& year, uint32_t recno) const {
    documents::MOVIDOC m(Year(year), true, true);
    return m.GoTo(recno) && !m.Deleted();
  }
  // What either year's next selection offers until the spring.
  std::vector<std::string> OfferedInEither() {
    std::vector<std::string> out = Offered("2024", D(2024, 12, 1), D(2025, 5, 31));
    for (const std::string& row : Offered("2025", D(2024, 12, 1), D(2025, 5, 31))) out.push_back(row);
    return out;
  }
  const std::vector<std::string> carried_{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  const std::vector<std::string> bianchi_{"28/02/25 158,60 A", "31/03/25 158,60 A", "30/04/25 158,60 A"};
};

// The old invoice deleted in the old year takes its due dates from both
// agendas, the new year's copies included; the new year's invoice of its
// protocol keeps its own. Then that one, deleted in the new year, takes its
// own: no due date of either is left or offered.
TEST_F(DeletedInvoiceTest, ADeletedInvoiceLeavesNoDueDateInEitherYear) {
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  ExpectOldInvoice(carried_, "before");
  ASSERT_EQ(NewInvoiceDues(), bianchi_);

  EXPECT_FALSE(DeleteInvoice("2024", invoice_, false));
  ExpectOldInvoice(carried_, "No: nothing goes");

  EXPECT_TRUE(DeleteInvoice("2024", invoice_));
  EXPECT_FALSE(Stored("2024", invoice_));
  EXPECT_EQ(Agenda("2024"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2025"), bianchi_);
  EXPECT_EQ(OfferedInEither(), (std::vector<std::string>{"28/02/25 158,60", "31/03/25 158,60", "30/04/25 158,60"}));

  EXPECT_TRUE(DeleteInvoice("2025", bianchi));
  EXPECT_FALSE(Stored("2025", bianchi));
  EXPECT_EQ(Agenda("2025"), std::vector<std::string>{});
  EXPECT_EQ(OfferedInEither(), std::vector<std::string>{});
}

// What still stands on the old invoice's due dates keeps it, refused before
// the question with what to undo first, nothing written: its own payments
// (on the invoice in the old year, then in the new year's agenda too) with
// their amount, a receipt at the bank in the new year's flow with the flow.
// Once undone (the flow recalled, the payments deleted) it goes with them.
TEST_F(DeletedInvoiceTest, WhatStandsOnTheDueDatesKeepsTheInvoice) {
  AddSubject();
  const riba::FlowResult flow =
      IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28)), "Febbraio", D(2025, 1, 10));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  const std::vector<std::string> presented{"31/12/24 163,94 A", "31/01/25 163,94 A",
                                           "28/02/25 163,96 A" + flow.flowNumber};
  // Refused before anything is asked: no answer is scripted, so none is
  // left for the next question.
  const auto refused = [&](const std::string& year, const char* step) {
    SCOPED_TRACE(step);
    In(year);
    sink_.Clear();
    documents::MOVIDOC m;
    EXPECT_TRUE(m.GoTo(invoice_));
    const bool deleted = documents::form::DeleteDocument(m, "B", "V", "F");
    EXPECT_FALSE(deleted);
    EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{});
    const std::vector<std::string> errors = sink_.Texts(Event::Error);
    EXPECT_TRUE(Stored("2024", invoice_));
    return errors.size() == 1 ? errors[0] : ::testing::PrintToString(errors);
  };
  const std::string bank = refused("2024", "at the bank");
  EXPECT_NE(bank.find("28/02/2025"), std::string::npos) << bank;
  EXPECT_NE(bank.find("flusso Ri.Ba. " + flow.flowNumber), std::string::npos) << bank;
  ExpectOldInvoice(presented, "at the bank");

  In("2024");
  EXPECT_EQ(PayAnsweringDefaults(invoice_, 50, D(2024, 12, 11)), std::vector<std::string>{});
  EXPECT_EQ(refused("2024", "paid 50,00"),
            "Il Documento ha pagamenti registrati per € 50,00,\rimpossibile effettuare la cancellazione.");
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 12), 100);
  const std::vector<std::string> paid{"31/12/24 163,94 X", "31/01/25 163,94 A",
                                      "28/02/25 163,96 A" + flow.flowNumber};
  ExpectOldInvoice(paid, "settled in the new year");
  EXPECT_EQ(refused("2024", "and 100,00 in the new year"),
            "Il Documento ha pagamenti registrati per € 150,00,\rimpossibile effettuare la cancellazione.");
  ExpectOldInvoice(paid, "refused");
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 50,00"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 100,00"});

  // The payments deleted, each in its own year; the flow recalled.
  for (const char* year : {"2025", "2024"}) {
    In(year);
    documents::MOVIDOC m;
    for (m.GoTop(); !m.Eof() && m.CAUSALE() != "PVF"; m.Skip()) {
    }
    ASSERT_FALSE(m.Eof()) << year;
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F")) << year;
  }
  EXPECT_NE(refused("2024", "the flow still live").find("flusso Ri.Ba."), std::string::npos);
  In("2025");
  riba::RIBAFL reg;
  auto todo = riba::OpenTodo();
  ASSERT_TRUE(riba::FindFlow(reg, flow.flowNumber));
  ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  EXPECT_TRUE(DeleteInvoice("2024", invoice_));
  EXPECT_EQ(Agenda("2024"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2025"), std::vector<std::string>{});
}

// A due date settled while no payment of the invoice is counted (settled by
// an earlier version, its payment lost) names its settlement; a copy in the
// new year held by another workstation stops the deletion after the Yes,
// before anything is written.
TEST_F(DeletedInvoiceTest, ASettledOrHeldDueDateStopsTheDeletionBeforeAnyWrite) {
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year));
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    ASSERT_TRUE(data::LOCKR(t, 1));
    ASSERT_TRUE(t.OK("X") && t.DATA_OK(D(2024, 12, 30)) && t.Commit());
    data::UNLOCKR(t);
  }
  EXPECT_FALSE(DeleteInvoice("2024", invoice_));
  const std::vector<std::string> errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("31/12/2024 (€ 163,94) del documento è saldata dal pagamento del 30/12/2024"),
            std::string::npos)
      << errors[0];
  EXPECT_TRUE(Stored("2024", invoice_));

  In("2025");
  duedates::TODO t(Year("2025"));
  ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
  ASSERT_TRUE(data::LOCKR(t, 1));
  ASSERT_TRUE(t.OK("A") && t.DATA_OK(rt::Date()) && t.Commit());
  duedates::TODO old(Year("2024"));
  ASSERT_TRUE(old.GoTo(DueOn("2024", D(2024, 12, 31))));
  ASSERT_TRUE(data::LOCKR(old, 1));
  ASSERT_TRUE(old.OK("A") && old.DATA_OK(rt::Date()) && old.Commit());
  data::UNLOCKR(old);

  EXPECT_FALSE(DeleteInvoice("2024", invoice_));
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("Una scadenza del documento nell'agenda dell'anno 2025 è utilizzata"), std::string::npos)
      << warned[0];
  EXPECT_TRUE(Stored("2024", invoice_));
  ExpectOldInvoice(carried_, "held");
  data::UNLOCKR(t);
  EXPECT_TRUE(DeleteInvoice("2024", invoice_));
  EXPECT_EQ(Agenda("2025"), std::vector<std::string>{});
}

// A flow of the new year recalled and deleted gives back an old year's
// instalment that a credit note could not lower while the bank held it: the
// credit comes off it now, as it does for a flow of the old year.
TEST_F(CarriedDueDatesTest, AFlowOfTheNewYearGivenBackSettlesTheOldYearsInvoiceAgain) {
  const std::string flow = FebruaryAtTheBankThenCredited();
  ASSERT_FALSE(HasFailure());
  riba::RIBAFL reg;
  auto todo = riba::OpenTodo();
  ASSERT_EQ(riba::FindFlow(reg, flow), true);
  ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  ASSERT_EQ(riba::FindFlow(reg, flow), true);
  sink_.AnswerNext(true);
  ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
  Expect({"31/12/24 0,00 X", "31/01/25 0,00 X", "28/02/25 146,45 A"}, 345.39, "given back");
}

// The new year's flow given back lowers the old year's invoice (its
// recall, then its deletion): while another workstation keeps one of the
// invoice's due dates, in either year, each is refused naming it, with
// nothing written; once let go it goes through whole, both years alike.
TEST_F(CarriedDueDatesTest, AFlowGivenBackWaitsForTheInvoicesDueDatesAnotherDeskKeeps) {
  const std::string flow = FebruaryAtTheBankThenCredited();
  ASSERT_FALSE(HasFailure());
  const auto disk = [this] {
    std::string bytes;
    for (const char* year : {"2024", "2025"}) {
      for (const auto& e : fs::directory_iterator(Year(year))) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("todo.") || name.starts_with("ribafl.") || e.path().extension() == ".jrn") {
          bytes += name + testing_support::ReadFileBytes(e.path().string());
        }
      }
    }
    return bytes;
  };
  struct Held {
    const char* year;
    rt::Date due;
  };
  // Runs the register's `work` on the flow while another workstation keeps
  // each of `helds` in turn: refused, naming it, nothing written; then once
  // all are let go.
  const auto whileHeld = [&](const std::vector<Held>& helds, const char* tflux,
                             const std::function<riba::RegisterChange(riba::RIBAFL&, db::DbServer&)>& work) {
    for (const Held& held : helds) {
      SCOPED_TRACE(std::string(tflux) + " held in " + held.year + " " + rt::DTOC(held.due));
      const uint32_t recno = DueOn(held.year, held.due);
      const std::string before = disk();
      testing_support::HoldingProcess other([&]() -> std::shared_ptr<void> {
        auto agenda = std::make_shared<duedates::TODO>(Year(held.year));
        return agenda->IsOpen() && agenda->RLock(recno) ? agenda : nullptr;
      });
      ASSERT_TRUE(other.ready());
      sink_.Clear();
      riba::RIBAFL reg;
      auto todo = riba::OpenTodo();
      ASSERT_EQ(riba::FindFlow(reg, flow), true);
      ASSERT_EQ(reg.TFLUX(), tflux);
      EXPECT_EQ(work(reg, *todo), riba::RegisterChange::kLocked);
      EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{});
      const std::vector<std::string> told = sink_.Texts(Event::Warning);
      ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
      EXPECT_EQ(told[0].rfind("La scadenza del " + rt::DTOC(held.due, true) + " (€ ", 0), 0u) << told[0];
      EXPECT_NE(told[0].find(std::string("nell'agenda dell'anno ") + held.year + ", è utilizzata"), std::string::npos)
          << told[0];
      EXPECT_NE(told[0].find("nessuna modifica è stata fatta"), std::string::npos) << told[0];
      EXPECT_EQ(disk(), before);
    }
    sink_.Clear();
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, flow), true);
    EXPECT_EQ(work(reg, *todo), riba::RegisterChange::kDone);
  };
  const auto recall = [](riba::RIBAFL& reg, db::DbServer& todo) { return riba::RecallFlow(reg, todo); };
  const auto remove = [this](riba::RIBAFL& reg, db::DbServer& todo) {
    sink_.AnswerNext(true);
    return riba::DeleteFlow(reg, todo);
  };
  // The old year's record of the flow's receipt, and another instalment's
  // record in the new year.
  const Held oldReceipt{"2024", D(2025, 2, 28)};
  const Held newDecember{"2025", D(2024, 12, 31)};
  whileHeld({oldReceipt, newDecember}, "P", recall);
  const std::vector<std::string> recalled{"31/12/24 0,00 X", "31/01/25 0,00 X", "28/02/25 146,45 A2500001"};
  EXPECT_EQ(Agenda("2024"), recalled);
  EXPECT_EQ(Agenda("2025"), recalled);
  whileHeld({newDecember, oldReceipt}, "R", remove);
  Expect({"31/12/24 0,00 X", "31/01/25 0,00 X", "28/02/25 146,45 A"}, 345.39, "given back");
}

// The copy's date moved by hand in the new year (the customer asked for the
// 15th): the payment taken in the old year still settles it.
TEST_F(CarriedDueDatesTest, ACopyWhoseDateWasMovedByHandFollowsTheOldYearsSettlement) {
  {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2025, 1, 31))));
    duedates::MemoEditor editor(t, 'M', D(2025, 1, 8), false, "2025");
    editor.Values().data = D(2025, 2, 15);
    sink_.AnswerNext(false);  // the category is not to be added to its table
    ASSERT_TRUE(editor.Save());
  }
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 327.88, D(2025, 1, 10)));
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}));
  EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 X", "15/02/25 163,94 X", "28/02/25 163,96 A"}));
  sink_.Clear();
  duedates::INSCAD(Args(0), D(2025, 1, 15));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();

  // The last one settled in the old year's agenda: the invoice is paid.
  SettleInAgenda("2024", D(2025, 2, 28), D(2025, 2, 20));
  EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 X", "15/02/25 163,94 X", "28/02/25 163,96 X"}));
  documents::MOVIDOC m(Year("2024"), true, true);
  ASSERT_TRUE(m.GoTo(invoice_));
  EXPECT_EQ(rt::AllTrim(m.STATO()), "V");
}

// The selection of the new year stands open on an instalment while the
// clerk of the old year presents it, or takes its payment: the new year's
// flow is refused, and the instalment stands in one live flow at most.
TEST_F(CarriedDueDatesTest, ASelectionOpenInTheNewYearNeverSendsWhatTheOldYearPresentedOrWasPaid) {
  In("2024");
  AddSubject();
  In("2025");
  AddSubject();
  const auto selectInTheNewYear = [&](const std::string& description, const std::function<void()>& meanwhile) {
    return IssueFlow("2025", D(2024, 12, 31), DueOn("2025", D(2024, 12, 31)), description, D(2025, 1, 9), meanwhile);
  };
  const auto presentedInTheOldYear = [&] {
    ASSERT_EQ(IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Vecchio", D(2025, 1, 9)).end,
              riba::FlowEnd::kClosed)
        << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  };
  const std::string other = Workstation("ws2");
  const auto atTheOtherWorkstation = [&](const std::function<void()>& f) {
    program_ = other;
    f();
    program_.clear();
  };
  riba::FlowResult r = selectInTheNewYear("Nuovo", [&] { atTheOtherWorkstation(presentedInTheOldYear); });
  EXPECT_NE(r.end, riba::FlowEnd::kClosed);
  EXPECT_TRUE(r.reselect);
  const std::vector<std::string> presented{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), presented);
  EXPECT_EQ(Agenda("2025"), presented);

  // The customer pays the first two instalments meanwhile; the clerk, told
  // that the first is at the bank, lets the payment settle it.
  r = IssueFlow("2025", D(2025, 1, 31), DueOn("2025", D(2025, 1, 31)), "Nuovo", D(2025, 1, 9), [&] {
    In("2024");
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::PayDocument(invoice_, 327.88, D(2025, 1, 9)));
  });
  EXPECT_NE(r.end, riba::FlowEnd::kClosed);
  EXPECT_TRUE(r.reselect);
  EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 X2400001", "31/01/25 163,94 X",
                                                       "28/02/25 163,96 A"}));
  EXPECT_EQ(Agenda("2024"), Agenda("2025"));
}

// Records of one instalment left unlike (a copy written before copies were
// kept alike, or one a held lock kept from the change): neither year's
// selection offers the instalment while the record that stands for it is
// presented or settled, whichever year holds it.
TEST_F(CarriedDueDatesTest, NeitherYearsSelectionOffersAnInstalmentPresentedOrSettledInTheOther) {
  const rt::Date due = D(2024, 12, 31);
  const struct {
    const char* name;
    std::string changed;  // the year whose record alone is changed
    std::function<bool(db::DbServer&)> change;
  } cases[] = {
      {"presented in the old year", "2024",
       [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("G")) && t.FieldPut("NFLUP", db::Value("2400001")); }},
      {"settled in the new year", "2025", [](db::DbServer& t) { return t.FieldPut("OK", db::Value("X")); }},
      {"presented in the new year", "2025",
       [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("G")) && t.FieldPut("NFLUP", db::Value("2500001")); }},
  };
  const auto offered = [&](const std::string& year) {
    Selection s = Select(year, due, DueOn(year, due));
    return riba::Ritot(*s.work).any;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(offered("2024"));
    ASSERT_TRUE(offered("2025"));
    duedates::TODO t(Year(c.changed), true, false);
    ASSERT_TRUE(t.GoTo(DueOn(c.changed, due)));
    const std::string ok = t.OK(), rbok = t.RBOK(), nflup = t.NFLUP();
    ASSERT_EQ(data::UpdateRecord(t, c.change), data::WriteResult::kWritten);
    const std::string other = c.changed == "2024" ? "2025" : "2024";
    EXPECT_FALSE(offered(other));
    ASSERT_TRUE(t.GoTo(DueOn(c.changed, due)));
    ASSERT_EQ(data::UpdateRecord(t,
                                 [&](db::DbServer& r) {
                                   return r.FieldPut("OK", db::Value(ok)) && r.FieldPut("RBOK", db::Value(rbok)) &&
                                          r.FieldPut("NFLUP", db::Value(nflup));
                                 }),
              data::WriteResult::kWritten);
  }
}

// The new year's clerk has an instalment's copy open in the agenda (its
// record locked) while the old year's clerk presents the instalment: the
// old year's flow is refused, naming the copy, and the new year's clerk then
// selects and presents it. One live flow holds it, both records alike.
TEST_F(CarriedDueDatesTest, ACopyHeldInTheNewYearKeepsTheOldYearFromPresentingItsInstalment) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const rt::Date due = D(2024, 12, 31);
  const uint32_t old = DueOn("2024", due);
  const uint32_t copy = DueOn("2025", due);
  const std::string oldDesk = Workstation("ws2024");
  const std::string newDesk = Workstation("ws2025");
  {
    testing_support::HoldingProcess held([&]() -> std::shared_ptr<void> {
      In("2025");
      auto t = std::make_shared<duedates::TODO>();
      if (!t->GoTo(copy) || !data::LOCKR(*t, 1)) return nullptr;
      return t;
    });
    ASSERT_TRUE(held.ready());
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      program_ = oldDesk;
      if (IssueFlow("2024", due, old, "Vecchio", D(2025, 1, 9)).end == riba::FlowEnd::kClosed) return 1;
      const std::vector<std::string> told = sink_.Texts(Event::Warning);
      const bool named = told.size() == 1 && told[0].find("La scadenza del 31/12/24 di CLIENTE nell'agenda dell'anno "
                                                          "2025 è in uso da un altro operatore") == 0;
      return named ? 0 : 2;
    });
    EXPECT_EQ(status, std::vector<int>{0}) << "1: the old year's flow was recorded; 2: another message";
    EXPECT_EQ(Agenda("2024"), Agenda("2025"));
  }
  program_ = newDesk;
  const riba::FlowResult flow = IssueFlow("2025", due, copy, "Nuovo", D(2025, 1, 10));
  program_.clear();
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(flow.flowNumber, "2500001");
  ExpectEachInOneLiveFlow({due}, 1);
}

// A clerk in each year presses "Flusso" on the same instalment at once.
TEST_F(CarriedDueDatesTest, BothYearsPresentingOneInstalmentAtOnceMakeOneFlow) {
  PresentTogether({"2024", "2025"}, {Workstation("ws2024"), Workstation("ws2025")});
}

// Three workstations, one in the old year and two in the new, at once.
TEST_F(CarriedDueDatesTest, ThreeWorkstationsOverBothYearsPresentingOneInstalmentMakeOneFlow) {
  PresentTogether({"2024", "2025", "2025"}, {Workstation("ws2024"), Workstation("ws2025a"), Workstation("ws2025b")});
}

// A workstation in the old year whose program started before the new year
// was made (its year list holds the old year alone): its flow, its
// "Elimina" and its return file act on both years' copies as another
// workstation's would.
TEST_F(CarriedDueDatesTest, AWorkstationStartedBeforeTheNewYearActsOnBothYearsCopies) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const auto startedBefore = [&] {
    In("2024");
    shell::Glob().yearList = {"2024"};
  };
  // Its flow: January's instalment is at the bank in both agendas, and the
  // new year's selection no longer offers it.
  const rt::Date january = D(2025, 1, 31), february = D(2025, 2, 28);
  startedBefore();
  const riba::FlowResult flow = IssueFlow("2024", january, DueOn("2024", january), "Gennaio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A" + flow.flowNumber,
                                                       "28/02/25 163,96 A"}));
  EXPECT_EQ(Agenda("2025"), Agenda("2024"));
  EXPECT_EQ(Offered("2025", january, january), std::vector<std::string>{});

  // Its "Elimina": February's instalment, in a live flow of the new year,
  // is kept in both agendas.
  shell::RefreshYearList();
  const riba::FlowResult live = IssueFlow("2025", february, DueOn("2025", february), "Febbraio", D(2025, 1, 10));
  ASSERT_EQ(live.end, riba::FlowEnd::kClosed);
  const std::vector<std::string> presented = Agenda("2025");
  startedBefore();
  {
    duedates::TODO t;
    sink_.Clear();
    sink_.AnswerNext(true);
    EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2024", february)), duedates::DeleteResult::kRefused);
  }
  EXPECT_EQ(Agenda("2024"), presented);
  EXPECT_EQ(Agenda("2025"), presented);

  // Its return file: February's receipt returned unpaid, recorded from the
  // old year, reaches the new year's copy.
  startedBefore();
  riba::ReturnFlowReading file;
  file.opened = file.trailer = true;
  file.bankDescription = "Banca Due";
  riba::Receipt r;
  r.name = "CLIENTE";
  r.due = february;
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", february)));
    r.number = rt::PadL(rt::AllTrim(t.PROTRI()), 10);
  }
  r.sign = "-";
  r.reversed = 163.96;
  file.receipts = {r};
  file.identity = "esito-febbraio";
  const riba::OutcomeResult outcome = riba::RecordReturnFlow(file, "esito.txt", "2024", D(2025, 3, 5));
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  const auto state = [&](const std::string& year) {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, february)));
    return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUE());
  };
  EXPECT_EQ(state("2024"), "A|R|" + outcome.flow);
  EXPECT_EQ(state("2025"), state("2024"));
}

// December's credit note took the last instalment whole, so the new year's
// creation carried only the two open ones. A workstation started before the
// new year (its year list holds the old year alone) lowers the credit note:
// the instalment opens again with what the credit no longer takes, and
// stands in the new year's agenda too.
class CreditedWholeInDecemberTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    {
      documents::MOVIDOC m;
      ASSERT_TRUE(m.GoTo(invoice_));
      ASSERT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.IDENTIPROT(rt::PadL("4", 12)); }),
                data::WriteResult::kWritten);
    }
    credit_ = AddDocument("BVN", "6", "4", 134.39, 29.57);
    ASSERT_TRUE(documents::SettleGroupInvoices("4", 'V', D(2024, 12, 20)));
  }
  uint32_t credit_ = 0;
};

TEST_F(CreditedWholeInDecemberTest, ACreditNoteLoweredByAWorkstationStartedBeforeReopensInTheNewYear) {
  ASSERT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A"}));
  // Another workstation settles the first in the new year's agenda, its
  // payment in the new year's documents: it counts there too.
  AddSubject();
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  In("2024");
  shell::Glob().yearList = {"2024"};
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit_));
    ASSERT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.IMPORTO(81.97) && m.IVA(18.03); }),
              data::WriteResult::kWritten);
  }
  // The road the credit note's save takes.
  sink_.Clear();
  ASSERT_TRUE(documents::SettleGroupInvoices("4", 'V', D(2025, 1, 10)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 63,96 A"}, 100, "credit note lowered");
}

// The credit note of December, then the rest paid in the new year's agenda,
// then the credit note deleted in the old year: the instalment it took comes
// back open in both agendas, the paid ones stay paid.
TEST_F(CreditedWholeInDecemberTest, ThePaymentOfTheRestThenTheCreditNoteDeleted) {
  AddSubject();
  Walk({{"the rest paid in the new year's agenda",
         [&] { SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 327.88); },
         {"31/12/24 163,94 X", "31/01/25 163,94 X"}}},
       {"2025"}, "4");
  EXPECT_EQ(InvoiceState(), "V");
  Walk({{"the credit note deleted in the old year",
         [&] {
           In("2024");
           documents::MOVIDOC m;
           ASSERT_TRUE(m.GoTo(credit_));
           sink_.AnswerNext(true);
           ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
         },
         {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}}},
       {"2024", "2025"}, "4");
  EXPECT_EQ(InvoiceState(), "R");
}

// December: a credit note of 50,00 lowers the last instalment, then the
// customer pays the rest; the new year carries nothing. January: the credit
// note is deleted in the old year: the 50,00 it took comes back as a new
// open due date beside the paid one, in both agendas.
class PaidAfterACreditNoteInDecemberTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    credit_ = AddDocument("BVN", "6", "4", 40.98, 9.02);
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 10)));
    PayAnsweringDefaults(invoice_, 441.84, D(2024, 12, 20));
  }
  uint32_t credit_ = 0;
};

TEST_F(PaidAfterACreditNoteInDecemberTest, TheCreditNoteDeletedInJanuaryIsAskedInBothYears) {
  ASSERT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 113,96 X"}));
  ASSERT_EQ(Agenda("2025"), std::vector<std::string>{});
  In("2024");
  documents::MOVIDOC m;
  ASSERT_TRUE(m.GoTo(credit_));
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 50,00 A",
                                                       "28/02/25 113,96 X"}));
  EXPECT_EQ(Agenda("2025"), std::vector<std::string>{"28/02/25 50,00 A"});
  EXPECT_DOUBLE_EQ(Asked("2025"), 50);
  // Paid in the new year's agenda: the old year's copy is the one of 50,00,
  // never the paid one of its date.
  AddSubject();
  In("2025");
  SettleInAgenda("2025", D(2025, 2, 28), D(2025, 1, 20));
  std::vector<std::string> old = Agenda("2024");
  std::sort(old.begin(), old.end());
  EXPECT_EQ(old, (std::vector<std::string>{"28/02/25 113,96 X", "28/02/25 50,00 X", "31/01/25 163,94 X",
                                           "31/12/24 163,94 X"}));
  EXPECT_EQ(Agenda("2025"), std::vector<std::string>{"28/02/25 50,00 X"});
  EXPECT_DOUBLE_EQ(Asked("2024"), 0);
}

// A workstation whose program started before another made the new year
// (its year list holds the old year alone) had its year choice open: its
// creation is refused with nothing written, and its choice, opened again,
// offers the year as one that exists.
class NewYearMadeElsewhereTest : public CarriedDueDatesTest {
 protected:
  void MakeNewYear() override {
    ASSERT_EQ(shell::Glob().yearList, std::vector<std::string>{"2024"});
    data::SELANNO mine(data::ShellYearHooks({}), false, 2025);
    ASSERT_TRUE(mine.NewYearEnabled());
    // The other workstation, a process of its own, makes the year.
    const std::vector<int> other = testing_support::RunTogether(1, [&](int) {
      data::SetRetryClock(nullptr);
      data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
      return choice.NewYearEnabled() && choice.CONFERMA("", true) == data::SELANNO::Outcome::kClosed &&
                     shell::Glob().workingYear == "2025" && sink_.Entries().empty()
                 ? 0
                 : 1;
    });
    ASSERT_EQ(other, std::vector<int>{0});
    sink_.Clear();
    EXPECT_EQ(mine.CONFERMA("2024", true), data::SELANNO::Outcome::kStayOpen);
    refusals_ = sink_.Texts(Event::Error);
    EXPECT_EQ(shell::Glob().workingYear, "2024");
    EXPECT_FALSE(mine.NewYearEnabled());
    EXPECT_EQ(mine.Years(), (std::vector<std::string>{"2024", "2025"}));
    EXPECT_FALSE(mine.LSTOP());
    data::SELANNO again(data::ShellYearHooks({}), false, 2025);
    EXPECT_FALSE(again.NewYearEnabled());
    EXPECT_EQ(again.CONFERMA("2025", false), data::SELANNO::Outcome::kClosed);
  }
  std::vector<std::string> refusals_;
};

TEST_F(NewYearMadeElsewhereTest, TheYearIsMadeOnceAndEachDueDateCarriedOnce) {
  EXPECT_EQ(refusals_, std::vector<std::string>{"L'anno 2025 è già stato creato da un'altra postazione: "
                                                "selezionarlo dall'elenco."});
  const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), carried);
  EXPECT_EQ(Agenda("2025"), carried);
  PresentAllFromTheNewYear();
}

// The new year made while a colleague has the old year's sales list open
// (its MOVIDOC held by another process): the old year's indexes are left as
// they were and the clerk is told so, in words that call for no
// maintenance; the new year is made whole.
class NewYearMadeWhileTheSalesListIsOpenTest : public CarriedDueDatesTest {
 protected:
  void MakeNewYear() override {
    const std::string old = Year("2024");
    testing_support::HoldingProcess colleague([old] {
      auto list = std::make_shared<db::DbServer>();
      return list->Open(old + "movidoc.tdz") ? list : nullptr;
    });
    ASSERT_TRUE(colleague.ready());
    CarriedDueDatesTest::MakeNewYear();
    shown_ = sink_.Entries();
  }
  std::vector<rt::RecordingSink::Entry> shown_;
};

TEST_F(NewYearMadeWhileTheSalesListIsOpenTest, TheWordsSayTheOldIndexesWereLeftAndTheNewYearIsWhole) {
  ASSERT_EQ(shown_.size(), 1u) << shown_.front().text;
  EXPECT_EQ(shown_[0].event, Event::Information);
  EXPECT_EQ(shown_[0].text,
            "Il nuovo anno 2025 è stato creato per intero.\rGli indici dell'anno 2024 sono stati lasciati come "
            "erano, perché un collega sta lavorando sull'archivio MOVIDOC.");
  EXPECT_EQ(shown_[0].text.find("MANUTENZIONE"), std::string::npos);
  const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), carried);
  EXPECT_EQ(Agenda("2025"), carried);
  EXPECT_FALSE(data::YearMakingPending("2025"));
  PresentAllFromTheNewYear();
}

// The old year's "Flusso" pressed on another workstation, a process of
// its own, while the new year is being made, at one moment of the making
// or another: the flow waits for the making (or the making for the flow),
// or is refused saying so with nothing written; no table is told corrupt
// or busy for the wait. A flow that stands has its receipt marked in both
// years, and the bank's answer to it is recorded in either year.
struct MakingMoment {
  const char* name;
  // The making's step line the flow is pressed at; "" the flow first, the
  // making confirmed while the flow is drawing its numbers.
  const char* step;
  const char* readIn;  // the year the bank's answer is read in
  // How long the making waits at its step for the flow to end: beyond the
  // flow's own wait, the flow is refused.
  int pause = 2;
};

void PrintTo(const MakingMoment& m, std::ostream* os) { *os << m.name; }

// The moment "Crea nuovo anno" is confirmed.
constexpr const char* kAtTheConfirm = "Crea nuovo anno";

class FlowDuringTheMakingTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<MakingMoment> {
 protected:
  void BeforeNewYear() override { AddSubject(); }

  // Touches `name` in the data folder: a signal between the processes.
  void Signal(const std::string& name) const { testing_support::WriteFileBytes(root_.file(name), "1"); }
  bool Await(const std::string& name, int seconds) const {
    for (int waited = 0; waited < seconds * 100; ++waited) {
      if (fs::exists(root_.file(name))) return true;
      ::usleep(10000);
    }
    return false;
  }
  // 4 when a box said a table was corrupt or busy, else `status`.
  int Judged(int status) const {
    for (const auto& e : sink_.Entries()) {
      if (e.text.find("corrotto o mancante") != std::string::npos ||
          e.text.find("ricostruzione dell'indice") != std::string::npos) {
        std::fprintf(stderr, "%s\n", e.text.c_str());
        return 4;
      }
    }
    if (status != 0 && status != 2) {
      for (const auto& e : sink_.Entries()) std::fprintf(stderr, "%s\n", e.text.c_str());
    }
    return status;
  }

  // Where the old year's work pauses, nothing written yet.
  virtual riba::FlowStep Pause() const { return riba::FlowStep::kNumbersDrawn; }
  // The old year's work, on its workstation: 0 done, 2 refused in words
  // (`told`, the one warning), 3 else.
  virtual int Work() {
    const riba::FlowResult r =
        IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2025, 1, 8));
    if (r.end == riba::FlowEnd::kClosed) return 0;
    return RefusedAsTold("Il flusso non è stato memorizzato.");
  }
  // 2 when the one warning said the making refused the work, `notDone`
  // after; else 3.
  int RefusedAsTold(const std::string& notDone) const {
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    const bool refused =
        told.size() == 1 && told[0] == "Un'altra postazione sta creando l'anno 2025: riprovare al termine.\r" + notDone;
    return refused ? 2 : 3;
  }

  void MakeNewYear() override {
    const std::string desk = Workstation("deskB");
    const MakingMoment moment = GetParam();
    const bool flowFirst = std::string(moment.step).empty();
    const std::vector<int> status = testing_support::RunTogether(2, [&](int p) {
      data::SetRetryClock(nullptr);  // real waits, as between two workstations
      if (p == 0) {
        // The workstation making the year.
        data::YearHooks hooks = data::ShellYearHooks({});
        const auto reached = [&](const std::string& line) {
          if (flowFirst || line.rfind(moment.step, 0) != 0 || fs::exists(root_.file("making"))) return;
          // The flow pressed in the middle of the making, which goes on
          // once the flow has ended, or after a while.
          Signal("making");
          Await("flowdone", moment.pause);
          // The work done while the making stands at its step: they met.
          if (fs::exists(root_.file("done"))) Signal("overlap");
        };
        hooks.showStep = reached;
        hooks.setCaption = [&] { reached("indici"); };
        if (flowFirst && !Await("flow", 60)) return 5;
        // Pressed as "Crea nuovo anno" is confirmed, before its first step.
        if (std::string(moment.step) == kAtTheConfirm) Signal("making");
        data::SELANNO choice(hooks, false, 2025);
        const bool made = choice.CONFERMA("", true) == data::SELANNO::Outcome::kClosed &&
                          shell::Glob().workingYear == "2025";
        Signal("made");
        return Judged(made ? 0 : 1);
      }
      // The workstation of the old year, started before the making.
      program_ = desk;
      shell::Glob().yearList = {"2024"};
      // Pressed first, the work, at its pause, waits for the making to
      // end, or for a while: a making that does not wait for it ends
      // meanwhile, and they met.
      riba::SetFlowStepHook([&](riba::FlowStep step) {
        if (step != Pause() || !flowFirst) return;
        Signal("flow");
        if (Await("made", 3)) Signal("overlap");
      });
      if (!flowFirst && !Await("making", 60)) return 5;
      const int done = Work();
      if (done == 0) Signal("done");
      Signal("flowdone");
      return Judged(done);
    });
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], 0) << "the making";
    EXPECT_FALSE(fs::exists(root_.file("overlap"))) << "the making and the work met";
    flow_ = status[1];
    EXPECT_TRUE(flow_ == 0 || flow_ == 2) << "the flow: " << flow_;
    if (moment.pause > 5) {
      EXPECT_EQ(flow_, 2) << "a flow is refused once its wait for the making is over";
    }
    // This workstation chooses the year made.
    data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
    EXPECT_EQ(choice.CONFERMA("2025", false), data::SELANNO::Outcome::kClosed);
  }
  int flow_ = -1;
};

TEST_P(FlowDuringTheMakingTest, TheFlowStandsMarkedInBothYearsOrIsRefusedWhole) {
  if (flow_ == 2) {
    // Refused: nothing of it in either year; pressed again, it goes.
    const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
    EXPECT_EQ(Agenda("2024"), carried);
    EXPECT_EQ(Agenda("2025"), carried);
    riba::RIBAFL reg(Year("2024"), true, true);
    reg.GoTop();
    EXPECT_TRUE(reg.Eof());
    ASSERT_EQ(IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2025, 1, 8)).end,
              riba::FlowEnd::kClosed);
  }
  const std::vector<std::string> presented{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), presented);
  EXPECT_EQ(Agenda("2025"), presented);
  EXPECT_EQ(ReceiptOf(), [&] {
    duedates::TODO t(Year("2024"), true, true);
    EXPECT_TRUE(t.GoTo(DueOn("2024", D(2024, 12, 31))));
    return rt::AllTrim(t.PROTRI());
  }());
  sink_.Clear();
  const riba::OutcomeResult paid =
      ReadOutcomeInTheNewYear(true, D(2025, 1, 20), D(2024, 12, 31), "4", 163.94, GetParam().readIn);
  EXPECT_EQ(paid.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(paid.paid, 1);
  EXPECT_EQ(Agenda("2024")[0], "31/12/24 163,94 X2400001");
  EXPECT_EQ(Agenda("2025")[0], "31/12/24 163,94 X2400001");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, FlowDuringTheMakingTest,
    ::testing::Values(MakingMoment{"FlowFirst", "", "2025"},
                      MakingMoment{"AtTheFirstTableCopied", "Copia dati da:", "2024"},
                      MakingMoment{"AtTheDueDatesCarried", "Copia scadenze inevase", "2025"},
                      MakingMoment{"AtTheIndexRebuild", "indici", "2024"},
                      MakingMoment{"LongerThanTheFlowWaits", "Copia scadenze inevase", "2024", 8}),
    [](const ::testing::TestParamInfo<MakingMoment>& info) { return std::string(info.param.name); });

// Two workstations confirm "Crea nuovo anno" at the same moment, each from
// the choice it opened before: one makes the year, the other is refused.
class NewYearMadeByTwoAtOnceTest : public CarriedDueDatesTest {
 protected:
  void MakeNewYear() override {
    std::unique_ptr<data::SELANNO> choice;
    const std::vector<int> status = testing_support::RunTogether(
        2,
        [&](int) {
          sink_.Clear();
          const data::SELANNO::Outcome end = choice->CONFERMA("2024", true);
          // The refused one changes nothing: its choice stays open.
          if (end == data::SELANNO::Outcome::kStayOpen && shell::Glob().workingYear == "2024") return 1;
          const bool made = end == data::SELANNO::Outcome::kClosed && shell::Glob().workingYear == "2025" &&
                            sink_.Entries().empty();
          return made ? 0 : 2;
        },
        [&](int) {
          data::SetRetryClock(nullptr);
          choice = std::make_unique<data::SELANNO>(data::ShellYearHooks({}), false, 2025);
          return choice->NewYearEnabled();
        });
    EXPECT_EQ(std::count(status.begin(), status.end(), 0), 1) << ::testing::PrintToString(status);
    EXPECT_EQ(std::count(status.begin(), status.end(), 1), 1) << ::testing::PrintToString(status);
    data::SELANNO mine(data::ShellYearHooks({}), false, 2025);
    EXPECT_FALSE(mine.NewYearEnabled());
    EXPECT_EQ(mine.CONFERMA("2025", false), data::SELANNO::Outcome::kClosed);
  }
};

TEST_F(NewYearMadeByTwoAtOnceTest, TheYearIsMadeOnceAndEachDueDateCarriedOnce) {
  const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2025"), carried);
  PresentAllFromTheNewYear();
}

// The workstation making the year stops (its program killed) just before
// the due dates are carried. The year is completed once: by the next choice
// of the year, or by the start of the stopped workstation, whose working
// year it is; what the stopped making had copied is not copied again.
class NewYearCutShortTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    shell::SetTotloHolderCheck({}, {});
    CarriedDueDatesTest::TearDown();
  }
  void MakeNewYear() override {
    // Each program notes itself as the holder of the flag it takes.
    shell::SetTotloHolderCheck([] { return std::to_string(::getpid()); },
                               [](const std::string& pid) { return ::kill(std::atoi(pid.c_str()), 0) == 0; });
    const std::vector<int> status = testing_support::RunTogether(1, [](int) {
      data::SetRetryClock(nullptr);
      data::YearHooks hooks = data::ShellYearHooks({});
      hooks.showStep = [](const std::string& line) {
        if (line == "Copia scadenze inevase dall' anno precedente.") ::_exit(9);
      };
      data::SELANNO(hooks, false, 2025).CONFERMA("2024", true);
      return 0;
    });
    ASSERT_EQ(status, std::vector<int>{9});
    EXPECT_NE(shell::TotloValue(), "");  // left by the stopped program
    EXPECT_EQ(Agenda("2025"), std::vector<std::string>{});
    for (int round = 0; round < 2; ++round) {
      if (GetParam()) {
        // The stopped workstation starts again on its working year.
        In("2025");
        shell::RefreshYearList();
        EXPECT_TRUE(data::CompleteYearMaking(data::ShellYearHooks({}), "2025"));
      } else {
        data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
        EXPECT_FALSE(choice.NewYearEnabled());
        EXPECT_EQ(choice.CONFERMA("2025", false), data::SELANNO::Outcome::kClosed);
      }
    }
    EXPECT_EQ(shell::TotloValue(), "");
  }
};

INSTANTIATE_TEST_SUITE_P(ChoiceOrStart, NewYearCutShortTest, ::testing::Bool());

TEST_P(NewYearCutShortTest, TheYearIsCompletedOnce) {
  const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2025"), carried);
  tables::PAGAMEN terms(Year("2025"), true, true);
  EXPECT_EQ(terms.LastRec(), 1u);
  documents::MOVIDOC headers(Year("2025"), true, true);
  EXPECT_LE(headers.LastRec(), 1u);  // the opening stock's header at most
  EXPECT_FALSE(fs::exists(Year("2025") + "nuovoanno.stp"));
  PresentAllFromTheNewYear();
}

// A workstation in the old year whose program started before the new year
// was made takes the invoice's payment on the document itself: the
// instalments it settles are settled in both agendas, as from any other
// workstation, and the new year's selection no longer offers them.
TEST_F(CarriedDueDatesTest, APaymentFromAWorkstationStartedBeforeTheNewYearSettlesBothYearsCopies) {
  In("2024");
  shell::Glob().yearList = {"2024"};
  sink_.Clear();
  ASSERT_TRUE(documents::PayDocument(invoice_, 327.88, D(2024, 12, 20)));
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), settled);
  EXPECT_EQ(Agenda("2025"), settled);

  // The payment deleted there again: both agendas open the instalments.
  shell::RefreshYearList();
  In("2024");
  shell::Glob().yearList = {"2024"};
  documents::MOVIDOC m;
  for (m.GoTop(); !m.Eof() && m.CAUSALE() != "PVF"; m.Skip()) {
  }
  ASSERT_FALSE(m.Eof());
  sink_.Clear();
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
  const std::vector<std::string> reopened{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), reopened);
  EXPECT_EQ(Agenda("2025"), reopened);
}

// The same workstation saves a credit note of the invoice: the last
// instalment is lowered in both agendas.
TEST_F(CarriedDueDatesTest, ACreditNoteFromAWorkstationStartedBeforeTheNewYearLowersBothYearsCopies) {
  In("2024");
  shell::Glob().yearList = {"2024"};
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(invoice_));
    ASSERT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.IDENTIPROT(rt::PadL("4", 12)); }),
              data::WriteResult::kWritten);
  }
  AddDocument("BVN", "6", "4", 129.37, 28.46);
  ASSERT_TRUE(documents::SettleGroupInvoices(rt::PadL("4", 12), 'V', D(2024, 12, 21)));
  const std::vector<std::string> lowered{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 6,13 A"};
  EXPECT_EQ(Agenda("2024"), lowered);
  EXPECT_EQ(Agenda("2025"), lowered);
}

// The year is made while another workstation holds an item of the old year
// open: the old year's stock cannot be recomputed, so the filling copies
// nothing. The creation is not taken for ended: the clerk stays in the old
// year, told, and the year is completed once, when next chosen with the item
// let go; nothing is lost or carried twice.
class NewYearFillRefusedTest : public CarriedDueDatesTest {
 protected:
  void MakeNewYear() override {
    auto items = data::OpenTable("ITEMS");
    ASSERT_TRUE(items && items->IsOpen());
    ASSERT_EQ(data::AppendRecord(*items, [](db::DbServer& t) {
                return static_cast<data::DataTable&>(t).PutText("CODICE", "A1");
              }),
              data::WriteResult::kWritten);
    {
      auto held = data::OpenTable("ITEMS");
      ASSERT_TRUE(held && held->GoTo(1) && held->RLock());
      data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
      ASSERT_TRUE(choice.NewYearEnabled());
      EXPECT_EQ(choice.CONFERMA("", true), data::SELANNO::Outcome::kStayOpen);
      EXPECT_FALSE(sink_.Texts(Event::Error).empty());
      EXPECT_EQ(shell::Glob().workingYear, "2024");
      EXPECT_EQ(data::CurrentTableFolders().year, Year("2024"));
      EXPECT_FALSE(choice.NewYearEnabled());
      EXPECT_EQ(choice.Years(), (std::vector<std::string>{"2024", "2025"}));
      // Chosen while the item is still held, it is not worked in either.
      sink_.Clear();
      EXPECT_EQ(choice.CONFERMA("2025", false), data::SELANNO::Outcome::kStayOpen);
      EXPECT_EQ(shell::Glob().workingYear, "2024");
      EXPECT_EQ(shell::TotloValue(), "");
    }
    for (int round = 0; round < 2; ++round) {
      data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
      EXPECT_FALSE(choice.NewYearEnabled());
      EXPECT_EQ(choice.CONFERMA("2025", false), data::SELANNO::Outcome::kClosed);
    }
  }
};

TEST_F(NewYearFillRefusedTest, TheYearIsCompletedOnceWhenChosenAgain) {
  EXPECT_EQ(Agenda("2025"),
            (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}));
  tables::PAGAMEN terms(Year("2025"), true, true);
  EXPECT_EQ(terms.LastRec(), 1u);
  EXPECT_FALSE(fs::exists(Year("2025") + "nuovoanno.stp"));
  EXPECT_EQ(shell::TotloValue(), "");
}

// The old year's agenda asked to delete an instalment that the new year's
// flow took to the bank: refused, naming the new year's flow, both records
// kept; the flow recalled in the new year, the old year deletes it, and
// both records go.
TEST_F(CarriedDueDatesTest, TheOldYearsAgendaKeepsAnInstalmentTheNewYearsFlowHolds) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const rt::Date due = D(2025, 1, 31);
  const riba::FlowResult flow = IssueFlow("2025", due, DueOn("2025", due), "Gennaio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  const std::vector<std::string> agenda = Agenda("2024");
  ASSERT_EQ(agenda, Agenda("2025"));
  In("2024");
  {
    duedates::TODO t;
    sink_.Clear();
    EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2024", due)), duedates::DeleteResult::kRefused);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("La scadenza è nel flusso Ri.Ba. " + flow.flowNumber), 0u);
  }
  EXPECT_EQ(Agenda("2024"), agenda);
  EXPECT_EQ(Agenda("2025"), agenda);
  In("2025");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_TRUE(riba::FindFlow(reg, flow.flowNumber));
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  In("2024");
  duedates::TODO t;
  sink_.AnswerNext(true);
  EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2024", due)), duedates::DeleteResult::kDeleted)
      << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_EQ(Agenda("2024").size(), agenda.size() - 1);
  EXPECT_EQ(Agenda("2024"), Agenda("2025"));
}

// An instalment presented in December, before the new year is made: its
// copy carries the presentation; recalled and deleted in the old year's
// register, both copies are presentable again, and presented again from the
// new year's agenda they stand in one live flow.
// Beside the sales invoice, a purchase invoice n. 5 of 20/11/2024
// (protocol 7), whose due dates name it by its number alone.
class CarriedPurchaseDueDatesTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override { AddPurchaseInvoice(); }
};

// The new year's payment of the purchase invoice's first instalment takes,
// as the new year's seventh protocol, the invoice's own protocol, and
// carries its number and date. Settling the second instalment in the new
// year's agenda pays and settles the invoice, never that payment: the third
// instalment stays open and the payment is left as it was written.
TEST_F(CarriedPurchaseDueDatesTest, APaymentOfTheInvoicesProtocolInTheNewYearIsNotTakenForTheInvoice) {
  In("2025");
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(documents::NPROT("1").has_value());
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 0, "7");
  documents::MOVIDOC m(Year("2025"), true, true);
  ASSERT_TRUE(m.SetOrder("PROTOCOLLO") && m.Seek(db::Value(rt::PadL("7", 12))));
  ASSERT_EQ(m.CAUSALE(), "PAF");
  const uint32_t payment = m.RecNo();
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 20), 0, "7");
  const std::vector<std::string> dues{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024", "7"), dues);
  EXPECT_EQ(Agenda("2025", "7"), dues);
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"7 5 20/11/24 163,94", "7 5 20/11/24 163,94"}));
  EXPECT_EQ(InvoiceState("2025", payment), "");
  EXPECT_EQ(InvoiceState("2024", purchase_), "R");
}

class RecalledAfterTheYearChangeTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    const data::TableDef* work = data::FindTable("S_RIBA");  // the selection's, made at the first opening
    ASSERT_EQ(data::CREAMYDB(root_.path() + "/", std::span(&work, 1), true, {}), "");
    duedates::TODO t;
    uint32_t due = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.DATA() == D(2024, 12, 31)) due = t.RecNo();
    }
    const riba::FlowResult flow = IssueFlow("2024", D(2024, 12, 31), due, "Dicembre", D(2024, 12, 2));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    ASSERT_EQ(flow.flowNumber, "2400001");
  }

  // The bank's outcome of December's receipt, `paid` or returned unpaid,
  // recorded by the clerk in `year` on `on`, from the file `identity`
  // made on `created` (not given when empty).
  riba::OutcomeResult ReadOutcome(bool paid, const rt::Date& on, const std::string& year = "2025",
                                  const std::string& identity = "esito-gennaio", const rt::Date& created = {}) {
    std::string receipt;
    {
      duedates::TODO t(Year("2025"), true, true);
      EXPECT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
      receipt = rt::AllTrim(t.PROTRI());
    }
    EXPECT_FALSE(receipt.empty());
    riba::ReturnFlowReading file;
    file.opened = file.trailer = true;
    file.bankDescription = "Banca Due";
    riba::Receipt r;
    r.name = "CLIENTE";
    r.due = D(2024, 12, 31);
    r.number = rt::PadL(receipt, 10);
    r.sign = paid ? "+" : "-";
    (paid ? r.amount : r.reversed) = 163.94;
    r.created = created;
    file.receipts = {r};
    file.identity = identity;
    In(year);
    return riba::RecordReturnFlow(file, identity + ".txt", year, on);
  }

  // The state of December's receipt in `year`'s agenda: open letter, state
  // letter, presentation, recall and outcome.
  std::string DecemberIn(const std::string& year) {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUP()) + "|" +
           rt::AllTrim(t.NFLUR()) + "|" + rt::AllTrim(t.NFLUE());
  }

  // December's receipt, presented again in the old year's flow 2400002, is
  // at the bank for each road of either year: "Elimina" refuses it naming
  // that flow, the recall selection offers it, and the flow's file is made
  // again with it.
  void ExpectAtTheBankIn2400002(const rt::Date& today) {
    const rt::Date december = D(2024, 12, 31);
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      Selection recall = Select(year, december, DueOn(year, december), "R");
      recall.work->GoTop();
      EXPECT_FALSE(recall.work->Eof()) << "the recall selection does not offer it";
    }
    {
      In("2024");
      ASSERT_TRUE(riba::EmptyWorkTable());
      Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
      riba::FillWorkTable(*s.todo, *s.work, {december, december, false, "P", "2400002"});
      sink_.Clear();
      sink_.AnswerNext(true);  // "Il FLUSSO è già stato esportato ! ..."
      EXPECT_EQ(Present(s, "2024", "Di nuovo", today, "2400002").end, riba::FlowEnd::kClosed)
          << ::testing::PrintToString(sink_.Texts(Event::Warning));
    }
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      In(year);
      sink_.Clear();
      sink_.AnswerNext(true);
      duedates::TODO t;
      ASSERT_EQ(duedates::MEMOELIMINA(t, DueOn(year, december)), duedates::DeleteResult::kRefused);
      ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
      EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("La scadenza è nel flusso Ri.Ba. 2400002, presentato"), 0u);
    }
    sink_.Clear();
  }
};

TEST_F(RecalledAfterTheYearChangeTest, BothCopiesComeBackAndArePresentedOnce) {
  const std::vector<std::string> presented{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  ASSERT_EQ(Agenda("2024"), presented);
  ASSERT_EQ(Agenda("2025"), presented);
  In("2024");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, "2400001"), true);
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
    ASSERT_EQ(riba::FindFlow(reg, "2400001"), true);
    sink_.AnswerNext(true);
    ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "given back");
  const riba::FlowResult again =
      IssueFlow("2025", D(2024, 12, 31), DueOn("2025", D(2024, 12, 31)), "Gennaio", D(2025, 1, 9));
  ASSERT_EQ(again.end, riba::FlowEnd::kClosed);
  EXPECT_EQ(again.flowNumber, "2500001");
  Expect({"31/12/24 163,94 A2500001", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "presented again");
  // The old year's selection no longer offers it.
  In("2024");
  EXPECT_TRUE(riba::EmptyWorkTable());
  auto todo = riba::OpenTodo();
  riba::S_RIBA work;
  riba::FillWorkTable(*todo, work, {D(2024, 12, 31), D(2024, 12, 31), false, "P", ""});
  work.GoTop();
  EXPECT_TRUE(work.Eof());
}

// The new year's agenda holds December's receipt, which the old year's
// flow took to the bank: its "Elimina" names the flow and removes nothing
// from either year.
TEST_F(RecalledAfterTheYearChangeTest, TheNewYearsAgendaKeepsACopyTheBankHolds) {
  const std::vector<std::string> presented{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  In("2025");
  duedates::TODO t;
  sink_.AnswerNext(true);
  EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2025", D(2024, 12, 31))), duedates::DeleteResult::kRefused);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("La scadenza è nel flusso Ri.Ba. 2400001, presentato alla banca"), 0u);
  EXPECT_EQ(Agenda("2024"), presented);
  EXPECT_EQ(Agenda("2025"), presented);
}

// December's receipt returned unpaid, its outcome recorded by the clerk in
// the new year: both records of the instalment take it, and it is offered
// to the next presentation once.
TEST_F(RecalledAfterTheYearChangeTest, AnOutcomeRecordedInTheNewYearReachesTheOldYear) {
  const riba::OutcomeResult outcome = ReadOutcome(false, D(2025, 1, 9));
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  const auto states = [&](const std::string& year) {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUP()) + "|" +
           rt::AllTrim(t.NFLUE());
  };
  EXPECT_EQ(states("2025"), "A|R||" + outcome.flow);
  EXPECT_EQ(states("2024"), states("2025"));

  // The new year's selection opens on January: the receipt, presentable
  // again, lies before its period and is told; widened, the period offers it.
  auto todo = riba::OpenTodo();
  const riba::EarlierDueDates earlier = riba::CountEarlier(*todo, {D(2025, 1, 1), D(2025, 1, 31), false, "P", ""});
  EXPECT_EQ(earlier.count, 1);
  EXPECT_EQ(earlier.first, D(2024, 12, 31));
  ASSERT_TRUE(riba::EmptyWorkTable());
  riba::S_RIBA work;
  riba::FillWorkTable(*todo, work, {D(2024, 12, 1), D(2025, 1, 31), false, "P", ""});
  work.GoTop();
  ASSERT_FALSE(work.Eof());
  EXPECT_EQ(work.DATA(), D(2024, 12, 31));
}

// December's receipt paid, its outcome read by the clerk in the new year,
// where Bianchi's new invoice has taken the old invoice's protocol: the
// payment is the old year's (the year of its day) and counts for the old
// invoice, never for Bianchi's.
TEST_F(RecalledAfterTheYearChangeTest, APaidOutcomeReadInTheNewYearPaysTheOldYearsInvoice) {
  const uint32_t bianchi = AddNewYearInvoice("4", "2", "BIANCHI");
  const riba::OutcomeResult outcome = ReadOutcome(true, D(2025, 1, 8));
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_EQ(InvoiceState("2025", bianchi), "R");
  EXPECT_EQ(NewInvoiceDues(), (std::vector<std::string>{"28/02/25 158,60 A", "31/03/25 158,60 A",
                                                         "30/04/25 158,60 A"}));
  const std::vector<std::string> paid{"31/12/24 163,94 X2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), paid);
  EXPECT_EQ(InvoiceState(), "R");
  // The rest paid on the old invoice in the old year closes it: the box
  // names the bank's payment, of this year, first, and its No adds the rest.
  In("2024");
  const std::vector<std::string> asked = PayAnsweringDefaults(invoice_, 327.9, D(2025, 1, 20));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].starts_with("Per questo documento risulta un incasso di € 163,94, registrato il 31/12/24.\r"))
      << asked[0];
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(InvoiceState("2025", bianchi), "R");
}


// December's flow recalled in the old year's register and not deleted: the
// receipt is offered by neither year's selection (the bank may still send
// its outcome) and its due date stays live for neither agenda's refusal
// until the recall; deleted, the new year presents it once.
TEST_F(RecalledAfterTheYearChangeTest, ARecalledReceiptIsOfferedByNeitherYearUntilItsFlowIsDeleted) {
  const rt::Date december = D(2024, 12, 31);
  In("2024");
  {
    duedates::TODO t;
    EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2024", december)), duedates::DeleteResult::kRefused) << "live";
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_TRUE(riba::FindFlow(reg, "2400001"));
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  sink_.Clear();
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    Selection s = Select(year, december, DueOn(year, december));
    s.work->GoTop();
    EXPECT_TRUE(s.work->Eof()) << "offered while its recalled flow stands";
  }
  In("2024");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_TRUE(riba::FindFlow(reg, "2400001"));
    sink_.AnswerNext(true);
    ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  const riba::FlowResult again = IssueFlow("2025", december, DueOn("2025", december), "Gennaio", D(2025, 1, 9));
  ASSERT_EQ(again.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    In(year);
    duedates::TODO t;
    sink_.AnswerNext(true);
    EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn(year, december)), duedates::DeleteResult::kRefused);
    sink_.Clear();
  }
  const std::vector<std::string> presented{"31/12/24 163,94 A2500001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), presented);
  EXPECT_EQ(Agenda("2025"), presented);
  std::vector<std::string> live;
  for (const char* year : {"2024", "2025"}) {
    riba::RIBAFL reg(Year(year), true, true);
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
      if (reg.TFLUX() == "P") live.push_back(rt::AllTrim(reg.NFLUX()));
    }
  }
  EXPECT_EQ(live, std::vector<std::string>{"2500001"});
}

// December's flow recalled in the old year's register and not yet deleted:
// the receipt is back from the bank, so the new year's agenda deletes its
// copy, and the old year's record goes with it.
TEST_F(RecalledAfterTheYearChangeTest, TheNewYearsAgendaDeletesACopyWhoseFlowWasRecalled) {
  In("2024");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_TRUE(riba::FindFlow(reg, "2400001"));
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  sink_.Clear();
  In("2025");
  duedates::TODO t;
  sink_.AnswerNext(true);
  EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2025", D(2024, 12, 31))), duedates::DeleteResult::kDeleted)
      << ::testing::PrintToString(sink_.Texts(Event::Warning));
  const std::vector<std::string> left{"31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2025"), left);
  EXPECT_EQ(Agenda("2024"), left);
}

// December's receipt paid and settled in the new year's agenda: the old
// year's register then asked for the flow's file again must not send the
// paid receipt. A settlement never leaves the old year's record behind:
// while another workstation holds it, the settlement is refused in words
// and writes neither year, so the clerk settles once it is let go, and both
// years' records say paid.
TEST_F(RecalledAfterTheYearChangeTest, AStoredFlowsFileIsNotMadeAgainForAReceiptPaidInTheNewYear) {
  const rt::Date december = D(2024, 12, 31);
  const auto madeAgain = [&] {
    In("2024");
    EXPECT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {december, december, false, "P", "2400001"});
    sink_.AnswerNext(true);  // "Il FLUSSO è già stato esportato ! ..."
    return Present(s, "2024", "Dicembre", D(2025, 1, 9), "2400001").end == riba::FlowEnd::kClosed;
  };
  const auto settleInTheNewYear = [&] {
    In("2025");
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueOn("2025", december)));
    duedates::MemoEditor editor(t, 'K', D(2025, 1, 8), false, "2025");
    editor.Values().dataOk = D(2025, 1, 8);
    sink_.AnswerNext(true);  // settled though the bank holds it
    editor.Save();
  };
  ASSERT_TRUE(madeAgain()) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  const std::vector<std::string> atTheBank{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  {
    testing_support::HoldingProcess held([&]() -> std::shared_ptr<void> {
      In("2024");
      auto t = std::make_shared<duedates::TODO>();
      if (!t->GoTo(DueOn("2024", december)) || !data::LOCKR(*t, 1)) return nullptr;
      return t;
    });
    ASSERT_TRUE(held.ready());
    sink_.Clear();
    settleInTheNewYear();
    ASSERT_FALSE(sink_.Entries().empty());
    EXPECT_NE(sink_.Entries().back().text.find("nell'agenda dell'anno 2024, è utilizzata da un altro operatore"),
              std::string::npos)
        << sink_.Entries().back().text;
  }
  EXPECT_EQ(Agenda("2024"), atTheBank);
  EXPECT_EQ(Agenda("2025"), atTheBank);
  settleInTheNewYear();
  const std::vector<std::string> paid{"31/12/24 163,94 X2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  ASSERT_EQ(Agenda("2025"), paid);
  ASSERT_EQ(Agenda("2024"), paid);
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(root_.file("export")))
    before[e.path().string()] = testing_support::ReadFileBytes(e.path().string());
  sink_.Clear();
  EXPECT_FALSE(madeAgain()) << "the paid receipt was sent again";
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(root_.file("export")))
    after[e.path().string()] = testing_support::ReadFileBytes(e.path().string());
  EXPECT_EQ(after, before);
}

// December's receipt, at the bank by the old year's flow, returned unpaid by
// an outcome flow (mode E) of the new year: the old year's flow no longer
// sends it, and presented again by a clerk in each year at the same moment
// it goes into one flow.
TEST_F(RecalledAfterTheYearChangeTest, AnUnpaidOutcomeOfTheNewYearFreesTheReceiptForOnePresentation) {
  const rt::Date december = D(2024, 12, 31);
  {
    Selection s = Select("2025", december, DueOn("2025", december), "E");
    s.work->GoTop();
    ASSERT_FALSE(s.work->Eof());
    riba::SetTick(*s.work, "X");
    const riba::FlowResult outcome = Present(s, "2025", "Esito", D(2025, 1, 9), "", "E");
    ASSERT_EQ(outcome.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  }
  const auto state = [&](const std::string& year) {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, december)));
    return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUP()) + "|" +
           rt::AllTrim(t.NFLUE());
  };
  EXPECT_EQ(state("2024"), state("2025"));
  // The old year's flow, asked for its file again, sends nothing.
  {
    In("2024");
    ASSERT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {december, december, false, "P", "2400001"});
    sink_.AnswerNext(true);
    EXPECT_NE(Present(s, "2024", "Dicembre", D(2025, 1, 10), "2400001").end, riba::FlowEnd::kClosed);
    sink_.Clear();
  }
  // Both years press "Flusso" on it at once: one flow.
  const std::string years[2] = {"2024", "2025"};
  const std::string desks[2] = {Workstation("ws2024"), Workstation("ws2025")};
  Selection selection;
  const auto select = [&](int p) {
    data::SetRetryClock(nullptr);
    program_ = desks[p];
    selection = Select(years[p], december, DueOn(years[p], december));
    return riba::Ritot(*selection.work).any;
  };
  const auto present = [&](int p) {
    const riba::FlowResult r = Present(selection, years[p], "Di nuovo " + years[p], D(2025, 1, 12));
    return r.end == riba::FlowEnd::kClosed ? 0 : 1;
  };
  std::vector<int> status = testing_support::RunTogether(2, present, select);
  program_.clear();
  std::sort(status.begin(), status.end());
  EXPECT_EQ(status, (std::vector<int>{0, 1})) << "each year must offer it, and only one present it";
  EXPECT_EQ(state("2024"), state("2025"));
  std::vector<std::string> live;
  for (const char* year : {"2024", "2025"}) {
    riba::RIBAFL reg(Year(year), true, true);
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
      if (reg.TFLUX() == "P") live.push_back(rt::AllTrim(reg.NFLUX()));
    }
  }
  EXPECT_EQ(live.size(), 2u) << "December's flow and the one new presentation";
}

// December's receipt returned unpaid, recorded by the clerk in the new year
// (outcome flow 2500001), then presented again from the old year (flow
// 2400002, its number lower than the outcome's): the receipt is at the bank
// in both years, and the next return file of 2400002 applies, read in
// either year, to both years' records. Each case: the days in January of
// the outcome and of the new presentation, the year that reads the next
// return file (unpaid again) and what both records then hold.
struct PresentedAgain {
  int outcomeDay, againDay;
  const char* readIn;
  const char* outcomeFlow;
  const char* after;
};

void PrintTo(const PresentedAgain& c, std::ostream* os) {
  *os << "outcome on " << c.outcomeDay << ", again on " << c.againDay << ", read in " << c.readIn;
}

class PresentedAgainAfterTheOutcomeTest : public RecalledAfterTheYearChangeTest,
                                          public ::testing::WithParamInterface<PresentedAgain> {};

TEST_P(PresentedAgainAfterTheOutcomeTest, TheReceiptIsAtTheBankAndItsNextReturnFileApplies) {
  const PresentedAgain& c = GetParam();
  const rt::Date december = D(2024, 12, 31);
  const riba::OutcomeResult unpaid = ReadOutcome(false, D(2025, 1, c.outcomeDay));
  ASSERT_EQ(unpaid.end, riba::OutcomeResult::End::kRecorded);
  ASSERT_EQ(unpaid.flow, "2500001");
  const rt::Date againDay = D(2025, 1, c.againDay);
  const riba::FlowResult again = IssueFlow("2024", december, DueOn("2024", december), "Di nuovo", againDay);
  ASSERT_EQ(again.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  ASSERT_EQ(again.flowNumber, "2400002");
  EXPECT_EQ(DecemberIn("2024"), "A|G|2400002||2500001");
  EXPECT_EQ(DecemberIn("2025"), DecemberIn("2024"));
  ExpectAtTheBankIn2400002(againDay + 1);

  const riba::OutcomeResult next = ReadOutcome(false, againDay + 5, c.readIn, "esito-2400002", againDay + 4);
  ASSERT_EQ(next.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(next.flow, c.outcomeFlow);
  EXPECT_EQ(next.unpaid, 1);
  EXPECT_EQ(DecemberIn("2024"), c.after);
  EXPECT_EQ(DecemberIn("2025"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Days, PresentedAgainAfterTheOutcomeTest,
                         ::testing::Values(PresentedAgain{9, 10, "2024", "2400003", "A|R|||2400003"},
                                           PresentedAgain{10, 10, "2025", "2500002", "A|R|||2500002"}));

// December's flow recalled by a recall flow of the new year (2500001) on
// the day in January of the parameter, the receipt then presented again
// from the old year (2400002) on the 10th: it is at the bank in both years,
// and deleting the new year's recall flow leaves it there.
class PresentedAgainAfterTheRecallTest : public RecalledAfterTheYearChangeTest,
                                         public ::testing::WithParamInterface<int> {};

TEST_P(PresentedAgainAfterTheRecallTest, DeletingTheRecallLeavesTheReceiptAtTheBank) {
  const rt::Date december = D(2024, 12, 31);
  {
    Selection s = Select("2025", december, DueOn("2025", december), "R");
    const riba::FlowResult recall = Present(s, "2025", "Richiamo", D(2025, 1, GetParam()), "", "R");
    ASSERT_EQ(recall.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    ASSERT_EQ(recall.flowNumber, "2500001");
  }
  const riba::FlowResult again = IssueFlow("2024", december, DueOn("2024", december), "Di nuovo", D(2025, 1, 10));
  ASSERT_EQ(again.end, riba::FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  ASSERT_EQ(again.flowNumber, "2400002");
  EXPECT_EQ(DecemberIn("2024"), "A|G|2400002|2500001|");
  ExpectAtTheBankIn2400002(D(2025, 1, 11));

  In("2025");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, "2500001"), true);
    sink_.AnswerNext(true);
    ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  EXPECT_EQ(DecemberIn("2024"), "A|G|2400002|2500001|");
  EXPECT_EQ(DecemberIn("2025"), DecemberIn("2024"));
  ExpectAtTheBankIn2400002(D(2025, 1, 12));
}

INSTANTIATE_TEST_SUITE_P(Days, PresentedAgainAfterTheRecallTest, ::testing::Values(9, 10));

// "date amount [entry] its lines' dates" of the payments stored in the year
// folder `folder`, from disk.
std::vector<std::string> BookedPayments(const std::string& folder) {
  documents::MOVIDOC m(folder, true, true);
  journal::PNOTAD lines(folder, true, true);
  std::vector<std::string> out;
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (!m.CAUSALE().starts_with("P")) continue;
    std::string row = rt::DTOC(m.DATAPROT()) + " " + rt::FormatItalian(m.IMPORTO(), 2, false) + " [" +
                      rt::AllTrim(m.PNOTA()) + "]";
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.NUMPROT() == m.NUMPROT()) row += " " + rt::DTOC(lines.DATAPROT());
    }
    out.push_back(row);
  }
  return out;
}

// The three instalments presented in one flow on 9 January; return files
// of the bank naming some of them read by the clerk of either year.
class PresentationDayFileTest : public CarriedDueDatesTest {
 protected:
  // The bank's return file `identity`, made on `created`, naming the
  // instalments due on `dues` `paid` or unpaid, read on `year`'s desk on
  // `on`.
  riba::OutcomeResult ReadFile(const std::vector<rt::Date>& dues, bool paid, const rt::Date& created,
                               const std::string& identity, const std::string& year, const rt::Date& on) {
    riba::ReturnFlowReading file;
    file.opened = file.trailer = true;
    file.bankDescription = "Banca Due";
    for (const rt::Date& due : dues) {
      duedates::TODO t(Year("2025"), true, true);
      EXPECT_TRUE(t.GoTo(DueOn("2025", due)));
      riba::Receipt r;
      r.name = "CLIENTE";
      r.due = due;
      r.number = rt::PadL(rt::AllTrim(t.PROTRI()), 10);
      r.sign = paid ? "+" : "-";
      (paid ? r.amount : r.reversed) = t.IMPORTO();
      r.created = created;
      file.receipts.push_back(r);
    }
    file.identity = identity;
    In(year);
    return riba::RecordReturnFlow(file, identity + ".txt", year, on);
  }

  // Every file of both years' folders (or of `years`'), by path, with its
  // bytes; the notes of record locks (the LOCK table) aside, which note each
  // hold taken while a file is judged and drop it when it is let go.
  std::map<std::string, std::string> BothYearsFiles(const std::vector<std::string>& years = {"2024", "2025"}) const {
    std::map<std::string, std::string> out;
    for (const std::string& year : years) {
      for (const auto& e : fs::directory_iterator(Year(year))) {
        if (!e.is_regular_file() || e.path().filename().string().starts_with("lock.")) continue;
        out[e.path().string()] = testing_support::ReadFileBytes(e.path().string());
      }
    }
    return out;
  }

  // Files made before the presentation, or on its day, naming `dues` paid,
  // read on each year's desk: each receipt is told as not theirs, and not a
  // byte of either year changes.
  void ExpectPresentationDayFilesTold(const std::vector<rt::Date>& dues) {
    const std::map<std::string, std::string> before = BothYearsFiles();
    for (const rt::Date& created : {D(2025, 1, 8), D(2025, 1, 9)}) {
      for (const char* year : {"2024", "2025"}) {
        SCOPED_TRACE(rt::DTOC(created) + " read in " + year);
        sink_.Clear();
        const riba::OutcomeResult r = ReadFile(dues, true, created, "esito-" + rt::DTOS(created), year, D(2025, 1, 14));
        EXPECT_EQ(r.end, riba::OutcomeResult::End::kNothingNew);
        EXPECT_EQ(r.paid, 0);
        ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
        EXPECT_NE(sink_.Texts(Event::Information)[0].find(
                      std::to_string(dues.size()) + " Ri.Ba. presentate dopo la creazione del file, o nel suo stesso "
                                                    "giorno, lasciate come sono"),
                  std::string::npos)
            << sink_.Texts(Event::Information)[0];
        const std::map<std::string, std::string> after = BothYearsFiles();
        for (const auto& [path, bytes] : after) {
          const auto was = before.find(path);
          EXPECT_TRUE(was != before.end() && was->second == bytes) << path << " changed";
        }
        EXPECT_EQ(after.size(), before.size());
      }
    }
    sink_.Clear();
  }

  // The bank's true file of a later day, naming `dues` paid, read on
  // `year`'s desk: each is paid and settled in both years' agendas.
  void ExpectLaterFileApplied(const std::vector<rt::Date>& dues, const std::string& year, double total) {
    const size_t payments = PaymentsIn("2024").size() + PaymentsIn("2025").size();
    const riba::OutcomeResult r = ReadFile(dues, true, D(2025, 1, 15), "esito-dopo", year, D(2025, 1, 16));
    ASSERT_EQ(r.end, riba::OutcomeResult::End::kRecorded)
        << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    EXPECT_EQ(r.paid, static_cast<int>(dues.size()));
    EXPECT_NEAR(r.paidTotal, total, 0.001);
    EXPECT_EQ(PaymentsIn("2024").size() + PaymentsIn("2025").size(), payments + dues.size());
    for (const rt::Date& due : dues) {
      for (const char* y : {"2024", "2025"}) {
        duedates::TODO t(Year(y), true, true);
        ASSERT_TRUE(t.GoTo(DueOn(y, due)));
        EXPECT_EQ(rt::AllTrim(t.OK()), "X") << rt::DTOC(due) << " in " << y;
      }
    }
  }
};

// The desk that presented the three instalments, and the one that read the
// bank's outcome returning December's unpaid.
struct PresentedAndReturned {
  const char* presentedIn;
  const char* returnedIn;
};
void PrintTo(const PresentedAndReturned& c, std::ostream* os) {
  *os << "presented in " << c.presentedIn << ", returned unpaid in " << c.returnedIn;
}

class ReturnedOnEitherDeskTest : public PresentationDayFileTest,
                                 public ::testing::WithParamInterface<PresentedAndReturned> {};

// December's receipt returned unpaid, its outcome read on either year's
// desk, whichever presented it: a file made on its presentation day or
// before naming it paid is told on both desks and applied to nothing, in
// either year; the bank's file of a later day pays it.
TEST_P(ReturnedOnEitherDeskTest, AFileOfThePresentationDayIsToldOnBothDesks) {
  const PresentedAndReturned& c = GetParam();
  PresentAllFromTheNewYear(c.presentedIn);
  const rt::Date december = D(2024, 12, 31);
  const riba::OutcomeResult unpaid = ReadFile({december}, false, D(2025, 1, 11), "esito-insoluto", c.returnedIn,
                                              D(2025, 1, 12));
  ASSERT_EQ(unpaid.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  ASSERT_EQ(unpaid.unpaid, 1);
  ExpectPresentationDayFilesTold({december});
  ExpectLaterFileApplied({december}, c.returnedIn, 163.94);
}

INSTANTIATE_TEST_SUITE_P(Desks, ReturnedOnEitherDeskTest,
                         ::testing::Values(PresentedAndReturned{"2025", "2024"}, PresentedAndReturned{"2025", "2025"},
                                           PresentedAndReturned{"2024", "2025"}, PresentedAndReturned{"2024", "2024"}));

class DeletedFlowTest : public PresentationDayFileTest, public ::testing::WithParamInterface<const char*> {};

// The flow of the three instalments recalled and then deleted on the desk
// that presented it, either year's: a file made on its day or before naming
// them paid is told on both desks and applied to none, in either year; the
// bank's file of a later day pays all three.
TEST_P(DeletedFlowTest, AFileOfTheDeletedFlowsDayIsToldOnBothDesks) {
  const std::string year = GetParam();
  PresentAllFromTheNewYear(year);
  In(year);
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, year.substr(2) + "00001"), true);
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
    sink_.AnswerNext(true);
    ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  const std::vector<rt::Date> all{D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
  ExpectPresentationDayFilesTold(all);
  ExpectLaterFileApplied(all, year, 491.84);
}

INSTANTIATE_TEST_SUITE_P(Desks, DeletedFlowTest, ::testing::Values("2024", "2025"));

// A due date the clerk settled in the agenda for less than its amount stays
// settled while its own payment stands: a credit note, or another payment
// added or deleted, never reopens it, and the credit comes off the latest
// open one; deleting its own payment reopens it. Both years read from disk
// after each step.
TEST_F(CarriedDueDatesTest, AnInstalmentSettledInTheAgendaStaysSettledWhileItsOwnPaymentStands) {
  AddSubject();
  Walk({{"settled in the new year's agenda for 100,00",
         [&] { SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 100); },
         {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}},
        {"a credit note of 50,00 in the old year",
         [&] {
           In("2024");
           AddDocument("BVN", "6", "4", 40.98, 9.02);
           ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
         },
         {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 113,96 A"}},
        {"another payment on the invoice",
         [&] { EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 163.94, D(2024, 12, 14)))); },
         {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 113,96 A"}},
        {"that payment deleted", [&] { DeletePayment("2024", 0); },
         {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 113,96 A"}},
        {"the agenda's own payment deleted", [&] { DeletePayment("2025", 0); },
         {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 113,96 A"}}},
       {"2024", "2025"}, "4");
  EXPECT_DOUBLE_EQ(Asked("2025"), 441.84);
  EXPECT_EQ(InvoiceState(), "R");
}

// The customer pays two instalments at once and the clerk settles the first
// in the agenda for both: the second is paid too, in both agendas. Its
// payment lowered on the invoice but still paying the first leaves the first
// settled and opens the second again.
TEST_F(CarriedDueDatesTest, AnInstalmentSettledInTheAgendaForMoreSettlesTheNextToo) {
  AddSubject();
  Walk({{"the old invoice's first settled in the new year's agenda for 327,88",
         [&] { SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 327.88); },
         {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}}},
       {"2024", "2025"}, "4");
  const uint32_t bianchi = AddNewYearInvoice("7", "2", "BIANCHI");
  Walk({{"the new invoice's first settled in its agenda for 317,20",
         [&] { SettleInAgenda("2025", D(2025, 2, 28), D(2025, 1, 20), 317.2, "7"); },
         {"28/02/25 158,60 X", "31/03/25 158,60 X", "30/04/25 158,60 A"}},
        {"its payment lowered to 200,00 on the invoice",
         [&] {
           sink_.AnswerNext(true);  // the last payment corrected
           ASSERT_TRUE(documents::PayDocument(bianchi, 200, D(2025, 1, 23)));
         },
         {"28/02/25 158,60 X", "31/03/25 158,60 A", "30/04/25 158,60 A"}}},
       {"2025"}, "7");
}

// An invoice of 1.220,00 (406,66 + 406,66 + 406,68) carried into the new
// year: its first instalment settled in the new year's agenda for 300,00,
// then a credit note of 122,00 in the old year. The settled one stays as the
// clerk closed it and the credit comes off the latest open one: both
// agendas ask 691,34, never the 1.098,00 that asks the 300,00 received again.
class SettledForLessTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    AddDocument("BVF", "9", "", 1000, 220);
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("9", 12);
    args.taxable = 1000;
    args.vat = 220;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 3u);
  }
};

TEST_F(SettledForLessTest, ACreditNoteAsksWhatIsOwedInBothYears) {
  AddSubject();
  Walk({{"the first instalment settled in the new year's agenda for 300,00",
         [&] { SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8), 300, "9"); },
         {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 406,68 A"}},
        {"a credit note of 122,00 in the old year",
         [&] {
           In("2024");
           AddDocument("BVN", "10", "9", 100, 22);
           documents::MOVIDOC m;
           for (m.GoTop(); !m.Eof() && rt::AllTrim(m.NUMPROT()) != "9"; m.Skip()) {
           }
           ASSERT_TRUE(documents::SettleInvoiceAt(m.RecNo(), D(2025, 1, 12)));
         },
         {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 284,68 A"}}},
       {"2024", "2025"}, "9");
  EXPECT_DOUBLE_EQ(Asked("2024", "9"), 691.34);
  EXPECT_DOUBLE_EQ(Asked("2025", "9"), 691.34);
}

// The record of the invoice `protocol` in `year`'s documents.
uint32_t InvoiceIn(const std::string& folder, const std::string& protocol) {
  documents::MOVIDOC m(folder, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (rt::AllTrim(m.NUMPROT()) == protocol && m.CAUSALE() == "BVF") return m.RecNo();
  }
  ADD_FAILURE() << "no invoice " << protocol;
  return 0;
}

// One step of the clerk, and each year's agenda of the invoice and what it
// asks afterwards, from disk.
struct YearsStep {
  const char* what;
  std::function<void()> act;
  std::vector<std::string> old, carried;  // the agendas of 2024 and 2025
  double asked = 0;
};

// The 1.220,00 invoice settled in the agenda, then a credit note of
// 1.000,00 that takes its other two instalments whole (186,66 reduce no
// open due date), all in December: the new year carries nothing. In
// January, in the old year, the agenda's payment deleted or lowered to
// 100,00: the first instalment opens again and the credit that found no
// room lowers it to 220,00. The new year's copy made for it holds what the
// old year's holds: both agendas, and both years' selections, ask 220,00,
// or the 120,00 the payment lowered to 100,00 leaves.
class CreditedAfterTheSettlementTest : public SettledForLessTest, public ::testing::WithParamInterface<bool> {
 protected:
  void BeforeNewYear() override {
    SettledForLessTest::BeforeNewYear();
    SettleInAgenda("2024", D(2024, 12, 31), D(2024, 12, 28), 0, "9");
    AddDocument("BVN", "10", "9", 819.67, 180.33);
    ASSERT_TRUE(documents::SettleInvoiceAt(InvoiceIn(Year("2024"), "9"), D(2024, 12, 29)));
  }
};

TEST_P(CreditedAfterTheSettlementTest, TheCopyMadeOnReopeningHoldsWhatTheOldYearHolds) {
  ASSERT_EQ(Agenda("2024", "9"), (std::vector<std::string>{"31/12/24 406,66 X", "31/01/25 0,00 X", "28/02/25 0,00 X"}));
  ASSERT_TRUE(Agenda("2025", "9").empty());
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2024");
  if (GetParam()) {
    sink_.AnswerNext(true);  // the agenda's payment corrected
    ASSERT_TRUE(documents::PayDocument(InvoiceIn(Year("2024"), "9"), 100, D(2025, 1, 10)));
  } else {
    DeletePayment("2024", 0);
  }
  EXPECT_EQ(Agenda("2024", "9"), (std::vector<std::string>{"31/12/24 220,00 A", "31/01/25 0,00 X", "28/02/25 0,00 X"}));
  EXPECT_EQ(Agenda("2025", "9"), std::vector<std::string>{"31/12/24 220,00 A"});
  const double asked = GetParam() ? 120 : 220;
  for (const char* year : {"2024", "2025"}) {
    EXPECT_DOUBLE_EQ(Asked(year, "9"), asked) << year;
    const std::vector<std::string> offered = Offered(year, D(2024, 12, 1), D(2024, 12, 31));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "31/12/24 " + rt::FormatItalian(asked, 2, false)), 1)
        << year;
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "31/12/24 406,66"), 0) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(PaymentLowered, CreditedAfterTheSettlementTest, ::testing::Bool());

// An invoice of 1.220,00 in one Ri.Ba. instalment on 30/11/2024 and a credit
// note of 500,00; the 720,00 left presented in flow 2400001 and paid at the
// counter with the clerk's yes, all before the new year. In January, in the
// old year, the credit note deleted gives the 500,00 back as a new due date
// on the same date, which the new year's agenda holds too; presented in the
// old year, it is at the bank in both years, and the new year's agenda asks
// about that flow before settling it. The paid instalment of that date is
// never taken for it.
class OneDateTwoInstalmentsTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    {
      tables::PAGAMEN pag;
      ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                  return pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL("RB1", 4)) &&
                         pag.PAGAMENTO("RIBA 10 FM") && pag.FM(true) && pag.RIBA(true) && pag.S(1, "10");
                }),
                data::WriteResult::kWritten);
    }
    invoice_ = AddDocument("BVF", "11", "", 1000, 220);
    {
      documents::MOVIDOC m;
      ASSERT_TRUE(m.GoTo(invoice_));
      ASSERT_EQ(data::UpdateRecord(m, [&](db::DbServer&) { return m.COD_PAG("RB1"); }), data::WriteResult::kWritten);
    }
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("11", 12);
    args.paymentCode = "RB1";
    args.taxable = 1000;
    args.vat = 220;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 1u);
    credit_ = AddDocument("BVN", "12", "11", 409.84, 90.16);
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 11, 21)));
    AddSubject();
    const data::TableDef* work = data::FindTable("S_RIBA");  // the selection's, made at the first opening
    ASSERT_EQ(data::CREAMYDB(root_.path() + "/", std::span(&work, 1), true, {}), "");
    const riba::FlowResult flow = IssueFlow("2024", D(2024, 11, 30), DueOn("2024", D(2024, 11, 30), "11"), "Novembre",
                                            D(2024, 11, 22));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    first_ = flow.flowNumber;
    sink_.AnswerNext(true);  // the customer paid at the counter: settled with this payment
    PayOnTheForm(invoice_, 720, D(2024, 11, 28));
  }
  // The open due date of the invoice in `year`'s agenda.
  uint32_t OpenOne(const std::string& year) const {
    duedates::TODO t(Year(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (rt::AllTrim(t.N_PROT()) == "11" && t.OK() == duedates::kOpen) return t.RecNo();
    }
    ADD_FAILURE() << "no open due date in " << year;
    return 0;
  }
  uint32_t credit_ = 0;
  std::string first_;
};

TEST_F(OneDateTwoInstalmentsTest, TheNewDueDateAndItsCopyAreOneInstalment) {
  ASSERT_EQ(Agenda("2024", "11"), std::vector<std::string>{"30/11/24 720,00 X" + first_});
  ASSERT_TRUE(Agenda("2025", "11").empty());

  In("2024");
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit_));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
  }
  EXPECT_EQ(Agenda("2024", "11"), (std::vector<std::string>{"30/11/24 500,00 A", "30/11/24 720,00 X" + first_}));
  EXPECT_EQ(Agenda("2025", "11"), std::vector<std::string>{"30/11/24 500,00 A"});

  const riba::FlowResult again =
      IssueFlow("2024", D(2024, 11, 30), OpenOne("2024"), "Resto", D(2025, 1, 9));
  ASSERT_EQ(again.end, riba::FlowEnd::kClosed);
  ASSERT_NE(again.flowNumber, first_);
  EXPECT_EQ(Agenda("2024", "11"),
            (std::vector<std::string>{"30/11/24 500,00 A" + again.flowNumber, "30/11/24 720,00 X" + first_}));
  EXPECT_EQ(Agenda("2025", "11"), std::vector<std::string>{"30/11/24 500,00 A" + again.flowNumber});

  // The clerk in the new year would settle it: told which flow holds it,
  // the clerk keeps it at the bank.
  In("2025");
  sink_.Clear();
  {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(OpenOne("2025")));
    duedates::MemoEditor editor(t, 'K', D(2025, 1, 10), false, "2025");
    editor.Values().dataOk = D(2025, 1, 10);
    sink_.AnswerNext(false);
    EXPECT_FALSE(editor.Save());
  }
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("flusso " + again.flowNumber), std::string::npos) << asked[0];
  EXPECT_EQ(Agenda("2024", "11"),
            (std::vector<std::string>{"30/11/24 500,00 A" + again.flowNumber, "30/11/24 720,00 X" + first_}));
  EXPECT_EQ(Agenda("2025", "11"), std::vector<std::string>{"30/11/24 500,00 A" + again.flowNumber});
}

// The 1.220,00 invoice in December: its first instalment paid on the
// invoice (406,66), its second settled in the agenda for 150,00 and its
// third for 250,00, all on 28/12; nothing is carried. In January both
// agenda payments turn out wrong entries and go, one by one: each
// settlement goes with its own payment, whatever other payment of that day
// stands, and the invoice's payment keeps the first instalment settled.
class SettledWithTheirOwnPaymentsTest : public SettledForLessTest {
 protected:
  void BeforeNewYear() override {
    SettledForLessTest::BeforeNewYear();
    EXPECT_EQ(PayAnsweringDefaults(InvoiceIn(Year("2024"), "9"), 406.66, D(2024, 12, 28)),
              std::vector<std::string>{});
    SettleInAgenda("2024", D(2025, 1, 31), D(2024, 12, 28), 150, "9");
    SettleInAgenda("2024", D(2025, 2, 28), D(2024, 12, 28), 250, "9");
  }
};

TEST_F(SettledWithTheirOwnPaymentsTest, EachSettlementGoesWithItsOwnPayment) {
  ASSERT_EQ(Agenda("2024", "9"),
            (std::vector<std::string>{"31/12/24 406,66 X", "31/01/25 406,66 X", "28/02/25 406,68 X"}));
  ASSERT_TRUE(Agenda("2025", "9").empty());
  const YearsStep steps[] = {
      {"the second's payment deleted", [&] { DeletePayment("2024", 1); },
       {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 406,68 X"}, {"31/01/25 406,66 A"}, 406.66},
      {"the third's payment deleted", [&] { DeletePayment("2024", 1); },
       {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 406,68 A"},
       {"31/01/25 406,66 A", "28/02/25 406,68 A"}, 813.34},
  };
  for (const YearsStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Agenda("2024", "9"), step.old);
    EXPECT_EQ(Agenda("2025", "9"), step.carried);
    EXPECT_DOUBLE_EQ(Asked("2024", "9"), step.asked);
    EXPECT_DOUBLE_EQ(Asked("2025", "9"), step.asked);
  }
}

// The 1.220,00 invoice carried whole; in January, in the old year, its
// first instalment settled in the agenda for 100,00, the rest let go: the
// payment goes into the new year, where it was received. The customer paid
// more, and the clerk corrects that payment in the new year's payments
// window: raised to 200,00 the settlement for less stands as it was made;
// raised to 1.000,00 the first instalment is paid whole, only the rest
// settles the next and lowers the last, which asks the 220,00 owed in both
// agendas.
TEST_F(SettledForLessTest, ItsOwnPaymentRaisedPaysItWholeAndOnlyTheRestGoesOn) {
  // The carry-over copied each instalment with its identity.
  const auto identities = [&](const std::string& year) {
    duedates::TODO t(Year(year), true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (rt::AllTrim(t.N_PROT()) == "9") out.push_back(t.IDRATA());
    }
    return out;
  };
  const std::vector<std::string> made = identities("2024");
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 3u);
  EXPECT_EQ(std::count(made.begin(), made.end(), ""), 0);
  EXPECT_EQ(identities("2025"), made);
  const auto corrected = [&](const char* amount) {
    ASSERT_EQ(PaymentRecords("2025").size(), 1u);
    EXPECT_TRUE(CorrectInThePaymentsWindow("2025", PaymentRecords("2025").front(), amount));
  };
  const YearsStep steps[] = {
      {"settled in the old year's agenda for 100,00",
       [&] { SettleInAgenda("2024", D(2024, 12, 31), D(2025, 1, 8), 100, "9"); },
       {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 406,68 A"}, {}, 813.34},
      {"its payment raised to 200,00", [&] { corrected("200,00"); },
       {"31/12/24 406,66 X", "31/01/25 406,66 A", "28/02/25 406,68 A"}, {}, 813.34},
      {"its payment raised to 1.000,00", [&] { corrected("1000,00"); },
       {"31/12/24 406,66 X", "31/01/25 406,66 X", "28/02/25 406,68 A"}, {}, 220},
  };
  for (const YearsStep& step : steps) {
    SCOPED_TRACE(step.what);
    In("2024");
    step.act();
    EXPECT_EQ(Agenda("2024", "9"), step.old);
    EXPECT_EQ(Agenda("2025", "9"), step.old);
    EXPECT_DOUBLE_EQ(Asked("2024", "9"), step.asked);
    EXPECT_DOUBLE_EQ(Asked("2025", "9"), step.asked);
  }
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"9 5 20/11/24 1000,00"});
}

// The same within one year: a new year's invoice settled in its own agenda;
// its own payment lowered on the invoice reopens it.
TEST_F(CarriedDueDatesTest, AnInstalmentSettledInTheAgendaOfItsYearStaysSettledWhileItsOwnPaymentStands) {
  const uint32_t bianchi = AddNewYearInvoice("7", "2", "BIANCHI");
  Walk({{"settled in the agenda for 100,00", [&] { SettleInAgenda("2025", D(2025, 2, 28), D(2025, 1, 20), 100, "7"); },
         {"28/02/25 158,60 X", "31/03/25 158,60 A", "30/04/25 158,60 A"}},
        {"a credit note of 20,00",
         [&] {
           AddDocument("BVN", "8", "7", 16.39, 3.61);
           ASSERT_TRUE(documents::SettleInvoiceAt(bianchi, D(2025, 1, 21)));
         },
         {"28/02/25 158,60 X", "31/03/25 158,60 A", "30/04/25 138,60 A"}},
        {"another payment on the invoice",
         [&] {
           sink_.AnswerNext(false);  // a payment of its own beside the agenda's
           ASSERT_TRUE(documents::PayDocument(bianchi, 158.6, D(2025, 1, 22)));
         },
         {"28/02/25 158,60 X", "31/03/25 158,60 X", "30/04/25 138,60 A"}},
        {"that payment deleted", [&] { DeletePayment("2025", 1, "2"); },
         {"28/02/25 158,60 X", "31/03/25 158,60 A", "30/04/25 138,60 A"}},
        {"the agenda's own payment lowered to 60,00 on the invoice",
         [&] {
           sink_.AnswerNext(true);  // the last payment corrected
           ASSERT_TRUE(documents::PayDocument(bianchi, 60, D(2025, 1, 23)));
           EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"7 2 09/01/25 60,00"});
         },
         {"28/02/25 158,60 A", "31/03/25 158,60 A", "30/04/25 138,60 A"}}},
       {"2025"}, "7");
}

// The first instalment at the bank in the new year's flow (the old year's
// invoice, or one of the new year); the customer pays it and the clerk takes
// the payment on the invoice's form in the invoice's year. The clerk is told
// which flow and receipt hold it: by default the payment settles the next
// instalment and the bank's collection settles the one presented; with the
// clerk's yes the payment settles it, and the bank's "paid", the invoice
// still owing the rest, is the invoice's payment: the clerk's payment then
// settles the next instalment. The same file read again tells nothing new.
class BankPaidTwiceTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(BankPaidTwiceTest, APaymentSettlesAnInstalmentAtTheBankOnlyWithTheClerksYes) {
  const auto [yes, acrossTheYears] = GetParam();
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  // The invoice, its first two due dates, what each falls due, and where it
  // and its payment are filed.
  uint32_t invoice = invoice_;
  std::string protocol = "4", year = "2024", payment = "4 5 20/11/24 163,94";
  rt::Date first = D(2024, 12, 31), second = D(2025, 1, 31);
  double amount = 163.94;
  std::vector<std::string> agendas{"2024", "2025"};
  if (!acrossTheYears) {
    invoice = AddNewYearInvoice("7", "2", "CLIENTE");
    protocol = "7";
    year = "2025";
    payment = "7 2 09/01/25 158,60";
    first = D(2025, 2, 28);
    second = D(2025, 3, 31);
    amount = 158.6;
    agendas = {"2025"};
  }
  const riba::FlowResult flow = IssueFlow("2025", first, DueOn("2025", first, protocol), "Prima", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  const std::string receipt = ReceiptOf(first, protocol);
  const auto expect = [&](bool firstSettled, bool secondSettled) {
    const std::string figure = " " + rt::FormatItalian(amount, 2, false) + " ";
    for (const std::string& y : agendas) {
      const std::vector<std::string> rows = Agenda(y, protocol);
      ASSERT_EQ(rows.size(), 3u) << y;
      EXPECT_EQ(rows[0], rt::DTOC(first) + figure + (firstSettled ? "X" : "A") + flow.flowNumber) << y;
      EXPECT_EQ(rows[1], rt::DTOC(second) + figure + (secondSettled ? "X" : "A")) << y;
    }
  };

  In(year);
  sink_.Clear();
  sink_.AnswerNext(yes);
  PayOnTheForm(invoice, amount, year == "2024" ? D(2024, 12, 30) : D(2025, 1, 10));
  const std::vector<std::string> payments = PaymentsIn(year);
  EXPECT_EQ(std::count(payments.begin(), payments.end(), payment), 1);
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("flusso " + flow.flowNumber + ", ricevuta n. " + receipt), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("la banca la incasserà comunque"), std::string::npos) << asked[0];
  expect(yes, !yes);

  // The bank's return file: the receipt paid.
  sink_.Clear();
  riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20), first, protocol, amount);
  EXPECT_EQ(outcome.already, 0);
  const auto told = [&] {
    std::string all;
    for (const auto& e : sink_.Entries()) all += e.text + "\n";
    return all;
  };
  std::string said = told();
  // The invoice still owes the rest either way: the bank's money is its
  // payment, and the clerk's payment settles the next instalment.
  EXPECT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(outcome.paid, 1);
  EXPECT_TRUE(outcome.twice.empty()) << said;
  EXPECT_EQ(said.find("due volte"), std::string::npos) << said;
  if (yes) {
    sink_.Clear();
    outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 21), first, protocol, amount);
    EXPECT_TRUE(outcome.twice.empty());
    said = told();
    EXPECT_EQ(said.find("due volte"), std::string::npos) << said;
    EXPECT_NE(said.find("già registrati"), std::string::npos) << said;
  }
  expect(true, true);
}

INSTANTIATE_TEST_SUITE_P(ClerksAnswer, BankPaidTwiceTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// The last instalment collected by the bank (its return file read in the
// new year), then the first paid on the invoice in the old year, and that
// payment deleted: the first opens again, the one the bank collected stays
// settled by the bank's payment.
TEST_F(CarriedDueDatesTest, AReceiptTheBankCollectedStaysSettledWhenAnotherPaymentGoes) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const riba::FlowResult flow =
      IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28)), "Febbraio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  ASSERT_EQ(ReadOutcomeInTheNewYear(true, D(2025, 1, 12), D(2025, 2, 28), "4", 163.96).end,
            riba::OutcomeResult::End::kRecorded);
  Walk({{"the first paid on the invoice",
         [&] {
           In("2024");
           EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 163.94, D(2024, 12, 14))));
         },
         {"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 X" + flow.flowNumber}},
        {"that payment deleted", [&] { DeletePayment("2024", 0); },
         {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 X" + flow.flowNumber}}},
       {"2024", "2025"}, "4");
}

// The bank's money for the receipts of invoice 4 counted once: the clerk
// takes a payment at the counter, answering No to the bank questions, then
// the bank's return file says the receipts at the bank paid. What the
// invoice still owes of the bank's money is its payment (in the year the
// file is read, on the receipt's day); the rest is told as collected twice,
// to be given back, and stays on the receipt. Read again, the file changes
// nothing.
class BankMoneyTest : public CarriedDueDatesTest {
 protected:
  void SetUp() override {
    CarriedDueDatesTest::SetUp();
    for (const char* year : {"2024", "2025"}) {
      In(year);
      AddSubject();
    }
  }

  // The clerk in 2025 presents the receipts of invoice 4 due on `days` in
  // one flow of 9 January.
  std::string PresentInOneFlow(const std::vector<rt::Date>& days, const std::string& protocol = "4") {
    In("2025");
    EXPECT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {days.front(), days.back(), false, "P", ""});
    std::set<uint32_t> wanted;
    for (const rt::Date& day : days) wanted.insert(DueOn("2025", day, protocol));
    for (s.work->GoTop(); !s.work->Eof(); s.work->Skip()) {
      riba::SetTick(*s.work, wanted.count(static_cast<uint32_t>(s.work->NREC())) != 0 ? "X" : " ");
    }
    const riba::FlowResult flow = Present(s, "2025", "Gennaio", D(2025, 1, 9));
    EXPECT_EQ(flow.end, riba::FlowEnd::kClosed);
    return flow.flowNumber;
  }

  // The bank's return file of 15 January, as the bank writes it: the
  // receipts of invoice 4 due on `days`, each paid; read from its file as
  // the flow register reads it.
  riba::ReturnFlowReading BankFile(const std::vector<rt::Date>& days, const std::string& protocol = "4") {
    std::vector<std::pair<rt::Date, bool>> paid;
    for (const rt::Date& day : days) paid.emplace_back(day, true);
    return BankFileOf(paid, protocol);
  }
  // The same with each receipt paid (true) or returned unpaid, for what it
  // was presented for.
  riba::ReturnFlowReading BankFileOf(const std::vector<std::pair<rt::Date, bool>>& outcomes,
                                     const std::string& protocol = "4") {
    using riba::testsupport::Rec;
    std::string text = riba::testsupport::IbRecord("03069", "A1B2C", "150125");
    int n = 0;
    for (const auto& [day, paid] : outcomes) {
      duedates::TODO t(Year("2025"), true, true);
      EXPECT_TRUE(t.GoTo(DueOn("2025", day, protocol)));
      const std::string cents = std::to_string(std::llround(duedates::AskedAmount(t) * 100));
      const std::string ddmmyy = rt::DTOS(day).substr(6, 2) + rt::DTOS(day).substr(4, 2) + rt::DTOS(day).substr(2, 2);
      ++n;
      text += Rec("14", {{4, rt::PadL(std::to_string(n), 7, "0")}, {23, ddmmyy}, {29, "30000"},
                         {34, rt::PadL(cents, 13, "0")}, {47, paid ? "+" : "-"}}) +
              Rec("30", {{11, "CLIENTE"}}) + Rec("40", {{11, "Via Roma 1"}, {41, "20100"}, {46, "Milano"}}) +
              Rec("51", {{11, rt::PadL(rt::AllTrim(t.PROTRI()), 10, "0")}, {87, "00000"}}) + Rec("70", {});
    }
    text += riba::testsupport::EfRecord(n, 2 + 5 * n);
    const std::string path = root_.file("esito.txt");
    testing_support::WriteFileBytes(path, text);
    riba::ReturnFlowContext context;
    context.abi = "03069";
    context.accountDescription = "Banca Due";
    context.sia = "A1B2C";
    const riba::ReturnFlowReading reading = riba::ReadReturnFlow(path, context);
    EXPECT_EQ(reading.fault, "");
    EXPECT_EQ(reading.receipts.size(), outcomes.size());
    return reading;
  }

  // The clerk in 2025 records the bank's file on 20 January; what was said.
  std::string Record(const riba::ReturnFlowReading& file, riba::OutcomeResult* result = nullptr,
                     const std::string& year = "2025") {
    In(year);
    sink_.Clear();
    const riba::OutcomeResult r = riba::RecordReturnFlow(file, root_.file("esito.txt"), year, D(2025, 1, 20));
    if (result != nullptr) *result = r;
    std::string said;
    for (const auto& e : sink_.Entries()) said += e.text + "\n";
    return said;
  }

  // The counter payment of `amount` taken on the invoice in 2024, each bank
  // question answered with its default (No).
  void PayAtTheCounter(double amount) {
    In("2024");
    sink_.Clear();
    PayAnsweringDefaults(invoice_, amount, D(2024, 12, 30));
  }

  // Every payment of both years, and the invoice's state, from disk.
  std::vector<std::string> Payments() const {
    std::vector<std::string> out = PaymentsIn("2024");
    for (const std::string& p : PaymentsIn("2025")) out.push_back("2025: " + p);
    return out;
  }
};

class BankMoneyCountedOnceTest : public BankMoneyTest, public ::testing::WithParamInterface<int> {};

// One receipt's case: what is at the bank, what the counter took, and what
// the bank's file then leaves.
struct BankMoneyCase {
  const char* what;
  std::vector<rt::Date> atTheBank;
  double counter;
  std::vector<std::string> payments;  // 2024's (December's bank payment too), then 2025's
  std::string twice;                  // what the receipt told as collected twice says
};

const BankMoneyCase kBankMoneyCases[] = {
    {"two receipts of the invoice in one file, 327,90 at the counter",
     {D(2024, 12, 31), D(2025, 1, 31)},
     327.9,
     {"4 5 20/11/24 327,90", "4 5 20/11/24 163,94"},
     "31/01/25 (€ 163,94): il documento era già pagato da altri pagamenti"},
    {"400,00 at the counter while 31/12 is at the bank",
     {D(2024, 12, 31)},
     400,
     {"4 5 20/11/24 400,00", "4 5 20/11/24 91,84"},
     "31/12/24 (€ 163,94): il documento doveva ancora € 91,84: € 72,10 incassati due volte, da restituire"},
    {"491,83 at the counter while 31/12 is at the bank",
     {D(2024, 12, 31)},
     491.83,
     {"4 5 20/11/24 491,83", "4 5 20/11/24 0,01"},
     "31/12/24 (€ 163,94): il documento doveva ancora € 0,01: € 163,93 incassati due volte, da restituire"},
};

TEST_P(BankMoneyCountedOnceTest, TheBankIsPaidWhatTheInvoiceStillOwedTheRestToldAsCollectedTwice) {
  const BankMoneyCase& c = kBankMoneyCases[GetParam()];
  SCOPED_TRACE(c.what);
  const std::string flow = PresentInOneFlow(c.atTheBank);
  PayAtTheCounter(c.counter);
  const riba::ReturnFlowReading file = BankFile(c.atTheBank);
  riba::OutcomeResult outcome;
  const std::string said = Record(file, &outcome);
  EXPECT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(Payments(), c.payments) << said;
  ASSERT_EQ(outcome.twice.size(), 1u) << said;
  EXPECT_NE(outcome.twice[0].find(c.twice), std::string::npos) << outcome.twice[0];
  EXPECT_NE(outcome.twice[0].find("CLIENTE"), std::string::npos) << outcome.twice[0];
  EXPECT_NE(said.find("incassato due volte, da restituire"), std::string::npos) << said;
  std::vector<std::string> agenda{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  for (size_t i = 0; i < c.atTheBank.size(); ++i) agenda[i] += flow;
  EXPECT_EQ(Agenda("2024"), agenda);
  EXPECT_EQ(Agenda("2025"), agenda);
  EXPECT_EQ(InvoiceState(), "V");
  // The money collected twice stays on the receipt it came with.
  const double back = rt::Round(c.counter + 163.94 * static_cast<double>(c.atTheBank.size()) - 491.84, 2);
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", c.atTheBank.back())));
    EXPECT_DOUBLE_EQ(t.IMPINC(), back);
  }

  // Read again, the file changes nothing.
  const std::string again = Record(file);
  EXPECT_NE(again.find("già registrati"), std::string::npos) << again;
  EXPECT_EQ(Payments(), c.payments);
  EXPECT_EQ(Agenda("2025"), agenda);
}

INSTANTIATE_TEST_SUITE_P(Counter, BankMoneyCountedOnceTest, ::testing::Range(0, 3));

// Invoice 4 with 31/12 and 28/02 at the bank in one flow; 31/01 settled in
// the old year's agenda for 100,00, the rest kept asked on it; then 391,84
// at the counter, each bank question answered No: it settles 31/01 beside
// the clerk's part, the rest left for the receipts. The bank's files then
// say each receipt paid: the invoice owed nothing more, so all the bank's
// money is to give back, written as no payment, and no instalment opens
// again in either year.
TEST_F(BankMoneyTest, ReceiptsCollectedTwiceReopenNoInstalmentSettledBesideTheClerksPart) {
  const std::string flow = PresentInOneFlow({D(2024, 12, 31), D(2025, 2, 28)});
  In("2024");
  SettleInAgenda("2024", D(2025, 1, 31), D(2024, 12, 28), 100, "4", true);
  PayAtTheCounter(391.84);
  const std::vector<std::string> payments{"4 5 20/11/24 100,00", "4 5 20/11/24 391,84"};
  ASSERT_EQ(Payments(), payments);
  std::vector<std::string> agenda{"31/12/24 163,94 A" + flow, "31/01/25 163,94 X", "28/02/25 163,96 A" + flow};
  for (const size_t i : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(agenda[i]);
    riba::OutcomeResult outcome;
    const std::string said = Record(BankFile({i == 0 ? D(2024, 12, 31) : D(2025, 2, 28)}), &outcome);
    EXPECT_EQ(outcome.twice.size(), 1u) << said;
    agenda[i] = agenda[i].substr(0, 16) + "X" + flow;
    Expect(agenda, 0, "the bank's file read");
    EXPECT_EQ(Payments(), payments);
  }
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    EXPECT_DOUBLE_EQ(t.IMPINC(), 163.94) << year;
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 2, 28))));
    EXPECT_DOUBLE_EQ(t.IMPINC(), 163.96) << year;
    EXPECT_DOUBLE_EQ(Asked(year), 0);
  }
}

// The payment that made the bank's money "twice" deleted in the old year
// after the new year's return file: the bank's money it left out is written
// as the invoice's payment where the file wrote the bank's payments (the old
// year, the year of the receipt's day), so that the invoice, "Incasso" and both
// agendas say what is owed. The counter payment settled the receipt at the
// bank with the clerk's Yes (the bank's "paid", the invoice owing the rest,
// was its payment at once), or the clerk answered No and the bank's "paid"
// wrote what the invoice owed.
class BankMoneyWrittenTest : public BankMoneyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BankMoneyWrittenTest, TheBankMoneyIsWrittenWhenThePaymentThatMadeItTwiceGoes) {
  {
    const bool yes = GetParam();
    SCOPED_TRACE(yes ? "the receipt settled at the counter" : "400,00 at the counter, the receipt left to the bank");
    const std::string flow = PresentInOneFlow({D(2024, 12, 31)});
    In("2024");
    sink_.Clear();
    sink_.AnswerNext(yes);
    PayOnTheForm(invoice_, yes ? 163.94 : 400, D(2024, 12, 30));
    const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
    riba::OutcomeResult outcome;
    const std::string said = Record(file, &outcome);
    // Settled at the counter, the receipt's money is still what the invoice
    // owes: the bank's "paid" is its payment at once.
    ASSERT_EQ(outcome.twice.size(), yes ? 0u : 1u) << said;
    EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{yes ? "4 5 20/11/24 163,94" : "4 5 20/11/24 400,00",
                                                            yes ? "4 5 20/11/24 163,94" : "4 5 20/11/24 91,84"}));
    EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});

    DeletePayment("2024", 0);
    EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
    EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
    const std::vector<std::string> agenda{"31/12/24 163,94 X" + flow, "31/01/25 163,94 A", "28/02/25 163,96 A"};
    EXPECT_EQ(Agenda("2024"), agenda);
    EXPECT_EQ(Agenda("2025"), agenda);
    EXPECT_EQ(InvoiceState(), "R");
    In("2024");
    EXPECT_DOUBLE_EQ(Proposed(invoice_), 327.9);
    {
      duedates::TODO t(Year("2025"), true, true);
      ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
      EXPECT_DOUBLE_EQ(t.IMPINC(), 0);
      documents::MOVIDOC m(Year("2024"), true, true);
      ASSERT_EQ(PaymentRecords("2024").size(), 1u);
      ASSERT_TRUE(m.GoTo(PaymentRecords("2024").front()));
      EXPECT_EQ(m.DATAPROT(), D(2024, 12, 31));
      EXPECT_EQ(t.IDINC(), "2024" + m.NUMPROT());
    }

    // Read again, the file changes nothing.
    const std::string again = Record(file);
    EXPECT_NE(again.find("già registrati"), std::string::npos) << again;
    EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
    EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
    EXPECT_EQ(Agenda("2025"), agenda);
  }
}

INSTANTIATE_TEST_SUITE_P(ClerksAnswer, BankMoneyWrittenTest, ::testing::Bool());

// The counter payment that made part of the bank's money "twice" (400,00
// at the counter, 31/12 at the bank: 91,84 paid, 72,10 collected twice)
// lowered to 200,00 in the old year's payments window: the bank's payment,
// in the old year beside it (the year of its day, though the file was read
// in the new year), records the whole receipt again, and "Incasso" and
// "Saldo" ask what is owed (127,90).
TEST_F(BankMoneyTest, TheBankMoneyIsWrittenWhenThePaymentThatMadeItTwiceIsLowered) {
  const std::string flow = PresentInOneFlow({D(2024, 12, 31)});
  PayAtTheCounter(400);
  const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
  ASSERT_NE(Record(file).find("€ 72,10 incassati due volte"), std::string::npos);
  ASSERT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 400,00", "4 5 20/11/24 91,84"}));
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  ASSERT_EQ(PaymentRecords("2024").size(), 2u);
  const uint32_t bank = PaymentRecords("2024").back();

  EXPECT_TRUE(CorrectInThePaymentsWindow("2024", PaymentRecords("2024").front(), "200"));
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 200,00", "4 5 20/11/24 163,94"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) {
    const std::vector<std::string> agenda = Agenda(year);
    ASSERT_EQ(agenda.size(), 3u) << year;
    EXPECT_EQ(agenda[0], "31/12/24 163,94 X" + flow) << year;
    EXPECT_EQ(agenda[1], "31/01/25 163,94 X") << year;
    EXPECT_TRUE(agenda[2].ends_with(" A")) << agenda[2];
  }
  EXPECT_EQ(InvoiceState(), "R");
  In("2024");
  EXPECT_DOUBLE_EQ(Proposed(invoice_), 127.9);
  std::string balance;
  EXPECT_TRUE(CorrectInThePaymentsWindow("2024", bank, "163,94", nullptr, &balance));
  EXPECT_EQ(balance, "127,90");

  // Read again, the file changes nothing.
  EXPECT_NE(Record(file).find("già registrati"), std::string::npos);
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 200,00", "4 5 20/11/24 163,94"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
}

// The bank's payment that the money collected twice would raise has its
// journal entry printed definitively: deleting the counter payment is
// refused in words, and nothing is written.
TEST_F(BankMoneyTest, APrintedBankPaymentRefusesTheDeletionInWords) {
  PresentInOneFlow({D(2024, 12, 31)});
  PayAtTheCounter(400);
  ASSERT_NE(Record(BankFile({D(2024, 12, 31)})).find("€ 72,10 incassati due volte"), std::string::npos);
  // The bank's payment stands in the old year, the year of its day, beside
  // the counter payment.
  ASSERT_EQ(PaymentRecords("2024").size(), 2u);
  {
    settings::PARAC parac(false, false, Year("2024"));
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
    ASSERT_TRUE(parac.GoTo(10) && parac.RLock() && parac.DVAL(D(2024, 12, 31)) && parac.Commit());
    parac.Unlock();
    documents::MOVIDOC m(Year("2024"));
    ASSERT_TRUE(m.GoTo(PaymentRecords("2024").back()) && m.RLock() && m.PNOTA("         1") && m.TIPOCAU("G") &&
                m.Commit());
    m.Unlock();
  }
  const std::vector<std::string> agenda = Agenda("2024");
  In("2024");
  sink_.Clear();
  documents::MOVIDOC m;
  ASSERT_TRUE(m.GoTo(PaymentRecords("2024").front()));
  EXPECT_FALSE(documents::ELIMOV(m, "P", "V", "F"));
  const std::vector<std::string> errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("stampato definitivamente il 31/12/24"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("€ 72,10"), std::string::npos) << errors[0];
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 400,00", "4 5 20/11/24 91,84"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2024"), agenda);
  EXPECT_EQ(Agenda("2025"), agenda);
}

// The bank's payment of a new year's invoice lowered in the payment box
// (158,60 to 100,00): the clerk is asked, naming the receipt, and on Yes the
// receipt is open again for what the bank's payment no longer pays.
TEST_F(BankMoneyTest, TheBankPaymentLoweredInThePaymentBoxReopensItsReceipt) {
  const uint32_t invoice = AddNewYearInvoice("7", "2", "CLIENTE");
  const riba::FlowResult flow =
      IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28), "7"), "Febbraio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  ASSERT_EQ(ReadOutcomeInTheNewYear(true, D(2025, 1, 20), D(2025, 2, 28), "7", 158.6).end,
            riba::OutcomeResult::End::kRecorded);
  ASSERT_EQ(Agenda("2025", "7").front(), "28/02/25 158,60 X" + flow.flowNumber);
  In("2025");
  sink_.Clear();
  sink_.AnswerNext(true);  // the last payment corrected
  sink_.AnswerNext(true);  // the bank's payment lowered
  EXPECT_TRUE(documents::PayDocument(invoice, 100, D(2025, 3, 1)));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("Ri.Ba. n. " + ReceiptOf(D(2025, 2, 28), "7") + " del 28/02/25"), std::string::npos)
      << asked[1];
  std::vector<std::string> payments;
  for (const std::string& p : PaymentsIn("2025")) {
    if (p.starts_with("7 ")) payments.push_back(p);
  }
  EXPECT_EQ(payments, std::vector<std::string>{"7 2 09/01/25 100,00"});
  const std::vector<std::string> agenda = Agenda("2025", "7");
  ASSERT_EQ(agenda.size(), 3u);
  EXPECT_TRUE(agenda[0].starts_with("28/02/25 ") && agenda[0].ends_with(" A")) << agenda[0];
  EXPECT_EQ(InvoiceState("2025", invoice), "R");
  EXPECT_DOUBLE_EQ(Proposed(invoice), 375.8);
  // The 100,00 left is a payment of the invoice as any other: the receipt
  // open again asks the rest, and the agenda what the invoice owes.
  EXPECT_DOUBLE_EQ(Asked("2025", "7"), 375.8);
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2025, 2, 28), "7")));
    EXPECT_DOUBLE_EQ(duedates::AskedAmount(t), 58.6);
  }
  const std::vector<std::string> offered = Offered("2025", D(2025, 2, 1), D(2025, 2, 28));
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "28/02/25 58,60"), 1) << ::testing::PrintToString(offered);
}

// The bank's payment of the old invoice's January receipt, written in the
// new year (the year of its day), lowered to 100,00 on the invoice's
// payment box in the old year: the box names it with its year, the bank's
// question names the receipt, and on Yes to both it is lowered in 2025, the
// receipt open again in both agendas, the 100,00 left paying the earliest
// instalment, December's, as any payment's money. No to the bank's question
// writes nothing.
TEST_F(BankMoneyTest, TheBankPaymentOfTheNewYearLoweredOnTheOldYearsBox) {
  PresentInOneFlow({D(2025, 1, 31)});
  Record(BankFile({D(2025, 1, 31)}));
  ASSERT_EQ(Payments(), std::vector<std::string>{"2025: 4 5 20/11/24 163,94"});
  const std::string receipt = ReceiptOf(D(2025, 1, 31));
  const std::vector<std::string> agenda = Agenda("2024");
  for (const bool lowered : {false, true}) {
    SCOPED_TRACE(lowered);
    In("2024");
    sink_.Clear();
    sink_.AnswerNext(true);     // the last payment corrected
    sink_.AnswerNext(lowered);  // the bank's payment lowered
    EXPECT_EQ(documents::PayDocument(invoice_, 100, D(2025, 1, 25)), lowered);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
    EXPECT_TRUE(asked[0].starts_with("Per questo documento risulta un incasso di € 163,94, registrato il "))
        << asked[0];
    EXPECT_NE(asked[0].find(" nell'anno 2025."), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("Ri.Ba. n. " + receipt + " del 31/01/25"), std::string::npos) << asked[1];
    if (!lowered) {
      EXPECT_EQ(Payments(), std::vector<std::string>{"2025: 4 5 20/11/24 163,94"});
      EXPECT_EQ(Agenda("2025"), agenda);
      continue;
    }
    EXPECT_EQ(Payments(), std::vector<std::string>{"2025: 4 5 20/11/24 100,00"});
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_DOUBLE_EQ(Asked(year), 391.84);
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 1, 31))));
      EXPECT_EQ(t.OK(), duedates::kOpen);
      EXPECT_DOUBLE_EQ(duedates::AskedAmount(t), 163.94);
      ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
      EXPECT_EQ(t.OK(), duedates::kOpen);
      EXPECT_DOUBLE_EQ(duedates::AskedAmount(t), 63.94);
    }
  }
}

// The bank's payment of the December receipt, its file read in the new
// year, written in the old year (the year of its day), lowered there in the
// payments window (163,94 to 100,00), Yes to the
// question naming the receipt: the receipt is open again for what the
// bank's payment no longer pays, and both agendas ask what the invoice owes.
TEST_F(BankMoneyTest, TheBankPaymentLoweredInThePaymentsWindowLeavesBothAgendasAskingWhatIsOwed) {
  PresentInOneFlow({D(2024, 12, 31)});
  const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
  ASSERT_EQ(Record(file).find("due volte"), std::string::npos);
  sink_.Clear();
  sink_.AnswerNext(true);  // the bank's payment lowered
  ASSERT_EQ(PaymentRecords("2024").size(), 1u);
  EXPECT_TRUE(CorrectInThePaymentsWindow("2024", PaymentRecords("2024").front(), "100"));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Ri.Ba. n. " + ReceiptOf() + " del 31/12/24"), std::string::npos) << asked[0];
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  const std::vector<std::string> agenda{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year), agenda) << year;
    EXPECT_DOUBLE_EQ(Asked(year), 391.84) << year;
  }
  EXPECT_EQ(InvoiceState(), "R");
  In("2024");
  EXPECT_DOUBLE_EQ(Proposed(invoice_), 391.84);
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2024, 12, 31)), std::vector<std::string>{"31/12/24 63,94"});

  // Read again, the file changes nothing.
  EXPECT_NE(Record(file).find("già registrati"), std::string::npos);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(Asked("2025"), 391.84);
}

// The payment a paid return file wrote, deleted by the clerk: the question
// names the receipt the bank collected and defaults to No (nothing goes);
// on Yes the receipt follows it, open in both agendas and presentable again.
TEST_F(BankMoneyTest, TheBankPaymentDeletedAsksAndReopensItsReceipt) {
  const std::string flow = PresentInOneFlow({D(2024, 12, 31)});
  const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
  ASSERT_EQ(Record(file).find("due volte"), std::string::npos);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});

  // Yes, or the question's default, in the old year that holds it.
  const auto remove = [&](bool yes) {
    In("2024");
    rt::RecordingSink boxes(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(boxes);
    documents::MOVIDOC m;
    ASSERT_EQ(PaymentRecords("2024").size(), 1u);
    ASSERT_TRUE(m.GoTo(PaymentRecords("2024").front()));
    if (yes) boxes.AnswerNext(true);
    EXPECT_EQ(documents::ELIMOV(m, "P", "V", "F"), yes);
    const std::vector<std::string> asked = boxes.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 1u);
    const std::string receipt = ReceiptOf();
    EXPECT_NE(asked[0].find("Ri.Ba. n. " + receipt + " del 31/12/24"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("L'incasso sarà cancellato."), std::string::npos) << asked[0];
  };
  remove(false);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
  EXPECT_EQ(Agenda("2025").front(), "31/12/24 163,94 X" + flow);

  remove(true);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  const std::vector<std::string> agenda{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), agenda);
  EXPECT_EQ(Agenda("2025"), agenda);
  EXPECT_DOUBLE_EQ(Asked("2024"), 491.84);
  EXPECT_DOUBLE_EQ(Asked("2025"), 491.84);
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2024, 12, 31)), std::vector<std::string>{"31/12/24 163,94"});

  // Read again, the file changes nothing.
  const std::string again = Record(file);
  EXPECT_NE(again.find("già registrati"), std::string::npos) << again;
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2025"), agenda);
}

// Invoice 8 of 20/11/24, 327,88 in two Ri.Ba. instalments (163,94 on
// 31/12/24, 163,94 on 31/01/25), carried into the new year like invoice 4.
class TwoReceiptsTest : public BankMoneyTest {
 protected:
  void BeforeNewYear() override { two_ = AddInvoiceNine("RB2", "RIBA 30 60 FM", {"30", "60"}, 268.75, 59.13); }
  uint32_t two_ = 0;
};

// A credit note of 12,83 lowers the last instalment; both receipts are
// presented; the whole rest (315,05) is paid at the counter, No to both
// bank questions; the bank's return collects both, told as collected twice;
// the counter payment is lowered to 200,00 in the payments window (the
// bank's money of December's receipt written as the invoice's payment,
// 115,05, in the old year, the year of that receipt's day); that payment of
// the bank deleted (Sì), January's receipt's money then written for it, in
// the new year.
// The invoice is paid. Then 9,24 of the credit note is refunded: the
// invoice owes 9,24 again, which the bank's money kept collected twice on
// the other receipt (36,06) pays, as the clerk is told: the instalment
// given back is settled by the bank's payment, raised to 124,29, the
// receipt keeping 26,82 to give back; nothing is asked in either year.
TEST_F(TwoReceiptsTest, ARefundBesideACollectedReceiptIsPaidByTheBanksMoneyKeptThere) {
  In("2024");
  const uint32_t credit = AddDocument("BVN", "6", "8", 10.52, 2.31);
  ASSERT_TRUE(documents::SettleInvoiceAt(two_, D(2024, 12, 5)));
  PresentInOneFlow({D(2024, 12, 31), D(2025, 1, 31)}, "8");
  In("2024");
  EXPECT_EQ(PayAnsweringDefaults(two_, 315.05, D(2024, 12, 30)).size(), 2u);
  ASSERT_NE(Record(BankFile({D(2024, 12, 31), D(2025, 1, 31)}, "8")).find("incassato due volte"), std::string::npos);
  EXPECT_TRUE(CorrectInThePaymentsWindow("2024", PaymentRecords("2024").back(), "200"));
  ASSERT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"8 9 20/11/24 200,00", "8 9 20/11/24 115,05"}));
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  {
    In("2024");
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(PaymentRecords("2024").back()));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
  }
  ASSERT_EQ(PaymentsIn("2024"), std::vector<std::string>{"8 9 20/11/24 200,00"});
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"8 9 20/11/24 115,05"});
  EXPECT_EQ(InvoiceState("2024", two_), "V");
  EXPECT_DOUBLE_EQ(Asked("2024", "8"), 0);

  In("2024");
  rt::RecordingSink boxes(rt::RecordingSink::Unscripted::UseDefault);
  {
    rt::ScopedMessageSink guard(boxes);
    ASSERT_TRUE(documents::PayDocument(credit, 9.24, D(2024, 12, 23)));
  }
  const std::vector<std::string> told = boxes.Texts(Event::Information);
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& t) {
    return t.find("€ 9,24 sono ora registrati come pagamento della fattura.") != std::string::npos;
  })) << ::testing::PrintToString(told);
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"8 9 20/11/24 200,00", "8 5 20/11/24 -9,24"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"8 9 20/11/24 124,29"});
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Agenda(year, "8"),
              (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 151,11 X2500001", "31/01/25 9,24 X"}));
    EXPECT_DOUBLE_EQ(Asked(year, "8"), 0);
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 1, 31), "8")));
    EXPECT_DOUBLE_EQ(rt::Round(std::fabs(t.IMPINC()), 2), 26.82);
  }
  EXPECT_EQ(InvoiceState("2024", two_), "V");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// Two desks on one data folder: desk A, in the old year, deletes or lowers
// the counter payment that settled December's receipt at the bank (the
// clerk's Yes), its question left open for a while; desk B, in the new
// year, records the bank's return file saying that receipt paid, a little
// before or after. Whichever desk comes second sees what the first did: the
// bank's money counts once, as the invoice's payment (beside the counter
// payment when A, finding the invoice held by B too long, was refused), and
// someone is told.
std::vector<std::string> AsksIn(const std::string& folder);
std::string StateIn(const std::string& folder, uint32_t recno);

struct BankMoneyOnTwoDesksCase {
  const char* what;
  int changedAfterMs;  // when A chooses "Elimina" or "Incasso"
  int boxOpenMs;       // how long A's question stays open
  int readAfterMs;     // when B reads the return file
};
void PrintTo(const BankMoneyOnTwoDesksCase& c, std::ostream* os) { *os << c.what; }

// A's question box naming `words` (none: no box), left open `ms` before
// the clerk's Yes; any other answered by default.
class BoxLeftOpen final : public rt::ForwardingSink {
 public:
  BoxLeftOpen(rt::MessageSink& next, int ms, std::string words) : ForwardingSink(next), ms_(ms), words_(words) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    Next().Ask(title, text, defaultYes);
    if (words_.empty() || text.find(words_) == std::string_view::npos) return defaultYes;
    ::usleep(static_cast<useconds_t>(ms_) * 1000);
    return true;
  }

 private:
  int ms_;
  std::string words_;
};

class BankMoneyOnTwoDesksTest : public BankMoneyTest,
                                public ::testing::WithParamInterface<BankMoneyOnTwoDesksCase> {
 protected:
  // A: done, done telling the bank's money written, refused in words. B:
  // recorded paid, recorded as collected twice, refused as held.
  static constexpr int kDone = 0, kDoneWritingTheBanks = 1, kRefused = 2, kKept = 3, kOther = 4;
  static constexpr int kPaid = 0, kTwice = 1, kHeld = 3;

  void SetUp() override {
    BankMoneyTest::SetUp();
    flow_ = PresentInOneFlow({D(2024, 12, 31)});
    In("2024");
    sink_.Clear();
    sink_.AnswerNext(true);
    PayOnTheForm(invoice_, 163.94, D(2024, 12, 30));
    ASSERT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
    ASSERT_EQ(Agenda("2025").front(), "31/12/24 163,94 X" + flow_);
    file_ = BankFile({D(2024, 12, 31)});
    counter_ = PaymentRecords("2024").front();
  }

  // A's `change` (its question, naming `box`, left open as the case says)
  // and B's reading of the file, each in a process of its own, at the
  // case's offsets; a file refused as held is read again by its clerk. A's
  // end and B's.
  using Told = std::function<bool(const char*)>;
  std::pair<int, int> AtTwoDesks(const std::string& box, const std::function<int(const Told&)>& change) {
    const BankMoneyOnTwoDesksCase& c = GetParam();
    const std::vector<int> ended = testing_support::RunTogether(2, [&](int desk) -> int {
      data::testsupport::QuickPauseClock realTime;
      data::ScopedRetryClock clock(realTime);
      rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
      BoxLeftOpen open(said, c.boxOpenMs, box);
      OldYearPayments answers(open);
      rt::ScopedMessageSink guard(answers);
      if (desk == 0) {
        ::usleep(static_cast<useconds_t>(c.changedAfterMs) * 1000);
        In("2024");
        return change([&](const char* words) {
          return std::any_of(said.Entries().begin(), said.Entries().end(),
                             [&](const auto& e) { return e.text.find(words) != std::string::npos; });
        });
      }
      ::usleep(static_cast<useconds_t>(c.readAfterMs) * 1000);
      In("2025");
      const riba::OutcomeResult r = riba::RecordReturnFlow(file_, root_.file("esito.txt"), "2025", D(2025, 1, 20));
      if (r.end == riba::OutcomeResult::End::kHeld) return kHeld;
      if (r.end != riba::OutcomeResult::End::kRecorded) return kOther;
      if (r.twice.size() == 1 && r.paid == 0) return kTwice;
      return r.twice.empty() && r.paid == 1 ? kPaid : kOther;
    });
    EXPECT_EQ(ended.size(), 2u);
    if (ended.size() != 2u) return {kOther, kOther};
    int b = ended[1];
    if (b == kHeld) {
      riba::OutcomeResult again;
      const std::string said = Record(file_, &again);
      EXPECT_EQ(again.end, riba::OutcomeResult::End::kRecorded) << said;
      b = again.twice.empty() ? kPaid : kTwice;
    }
    return {ended[0], b};
  }

  // December's receipt from disk, and the bank's money it keeps (IMPINC);
  // when none, the bank's payment it names: the old year's last, on the
  // receipt's day, whichever desk read the file; the new year holds none.
  void ExpectTheBanksMoney(double kept) {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
    EXPECT_DOUBLE_EQ(t.IMPINC(), kept);
    if (kept > 0) return;
    EXPECT_EQ(PaymentRecords("2025").size(), 0u);
    const std::vector<uint32_t> banks = PaymentRecords("2024");
    ASSERT_FALSE(banks.empty());
    documents::MOVIDOC m(Year("2024"), true, true);
    ASSERT_TRUE(m.GoTo(banks.back()));
    EXPECT_EQ(m.DATAPROT(), D(2024, 12, 31));
    EXPECT_EQ(t.IDINC(), "2024" + m.NUMPROT());
  }

  // After A lowered the counter payment to 100,00 (A's end and B's).
  void ExpectLoweredOnce(const std::pair<int, int>& ends);

  // A refused in words (the invoice held by B's reading longer than A
  // waits), or its clerk keeping the bank's payment that its correction
  // named last: the counter payment stays as it was, and B found the receipt
  // settled at the counter while the invoice still owed the bank's money,
  // its payment then: both count, the January instalment paid by them.
  void ExpectTheCounterPaymentKept(int b) {
    EXPECT_EQ(b, kPaid);
    EXPECT_EQ(Payments(), (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94"}));
    ExpectTheBanksMoney(0);
    const std::vector<std::string> agenda{"31/12/24 163,94 X" + flow_, "31/01/25 163,94 X", "28/02/25 163,96 A"};
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Agenda(year), agenda) << year;
      EXPECT_DOUBLE_EQ(Asked(year), 163.96) << year;
    }
    EXPECT_EQ(InvoiceState(), "R");
  }

  std::string flow_;
  riba::ReturnFlowReading file_;
  uint32_t counter_ = 0;
};

TEST_P(BankMoneyOnTwoDesksTest, ThePaymentDeletedAndTheFileReadCountTheMoneyOnce) {
  const auto [a, b] = AtTwoDesks("sarà cancellat", [&](const Told& told) {
    documents::MOVIDOC m;
    if (!m.GoTo(counter_)) return kOther;
    if (!documents::ELIMOV(m, "P", "V", "F")) return told("utilizzat") ? kRefused : kOther;
    return told("sono ora registrati come pagamento della fattura") ? kDoneWritingTheBanks : kDone;
  });
  ASSERT_NE(a, kOther);
  ASSERT_NE(b, kOther);
  if (a == kRefused) {
    ExpectTheCounterPaymentKept(b);
    return;
  }

  // The customer's money and the bank's count once: 163,94 paid, both
  // agendas asking the other two instalments.
  const std::vector<std::string> agenda{"31/12/24 163,94 X" + flow_, "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), agenda);
  EXPECT_EQ(Agenda("2025"), agenda);
  EXPECT_EQ(InvoiceState(), "R");
  // The counter payment gone, the bank's money is the invoice's payment,
  // in the year of the receipt's day, named by the receipt; told by A when
  // it wrote it, by B's outcome when B found the receipt open again.
  EXPECT_EQ(Payments(), std::vector<std::string>{"4 5 20/11/24 163,94"});
  ExpectTheBanksMoney(0);
  EXPECT_TRUE((a == kDoneWritingTheBanks && b == kTwice) || (a == kDone && b != kTwice)) << a << " " << b;
}

// The counter payment lowered to 100,00 by "Incasso" on the invoice (Yes to
// the correction), or in the payments window (what its F5 does): the bank's
// money is the invoice's payment whichever desk comes first, and the
// agendas ask the rest. After the file, the bank's payment stands in the
// old year after the counter payment (the year and the day of its receipt):
// the correction's question names two payments, the last the bank's, and
// its Yes lowers that one only on the Yes to the question naming the
// receipt, whose default No keeps both payments as they were.
TEST_P(BankMoneyOnTwoDesksTest, ThePaymentLoweredAndTheFileReadCountTheMoneyOnce) {
  ExpectLoweredOnce(AtTwoDesks("Per questo documento risult", [&](const Told& told) {
    if (documents::PayDocument(invoice_, 100, D(2025, 1, 12))) {
      return told("sono ora registrati come pagamento della fattura") ? kDoneWritingTheBanks : kDone;
    }
    if (told("utilizzat")) return kRefused;
    return told("l'ultimo è di € 163,94, registrato il 31/12/24.") && told("la ricevuta tornerà da incassare")
               ? kKept
               : kOther;
  }));
}

TEST_P(BankMoneyOnTwoDesksTest, ThePaymentLoweredInItsWindowAndTheFileReadCountTheMoneyOnce) {
  ExpectLoweredOnce(AtTwoDesks("", [&](const Told& told) {
    documents::MOVIDOC docs;
    if (!docs.GoTo(counter_)) return kOther;
    const documents::PaymentSave saved =
        documents::SavePayment(docs, docs.NUMPROT(), {docs.DATAPROT(), docs.IMPORTO()}, docs.DATAPROT(), 100);
    if (saved != documents::PaymentSave::kSaved) return told("utilizzat") ? kRefused : kOther;
    return told("sono ora registrati come pagamento della fattura") ? kDoneWritingTheBanks : kDone;
  }));
}

void BankMoneyOnTwoDesksTest::ExpectLoweredOnce(const std::pair<int, int>& ends) {
  const auto [a, b] = ends;
  ASSERT_NE(a, kOther);
  ASSERT_NE(b, kOther);
  if (a == kRefused || a == kKept) {
    ExpectTheCounterPaymentKept(b);
    return;
  }
  EXPECT_EQ(Payments(), (std::vector<std::string>{"4 5 20/11/24 100,00", "4 5 20/11/24 163,94"}));
  ExpectTheBanksMoney(0);
  EXPECT_EQ(AsksIn(Year("2024")), AsksIn(Year("2025")));
  EXPECT_DOUBLE_EQ(Asked("2024"), 227.9);
  EXPECT_DOUBLE_EQ(Asked("2025"), 227.9);
  EXPECT_TRUE((a == kDoneWritingTheBanks && b == kTwice) || (a == kDone && b != kTwice)) << a << " " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, BankMoneyOnTwoDesksTest,
    ::testing::Values(BankMoneyOnTwoDesksCase{"the file read while A's question is open 3 s", 0, 3000, 300},
                      BankMoneyOnTwoDesksCase{"the file read while A's question is open 0,5 s", 0, 500, 100},
                      BankMoneyOnTwoDesksCase{"both at once", 0, 0, 0},
                      BankMoneyOnTwoDesksCase{"the file 20 ms after A", 0, 0, 20},
                      BankMoneyOnTwoDesksCase{"the file 60 ms after A", 0, 0, 60},
                      BankMoneyOnTwoDesksCase{"A 30 ms after the file", 30, 0, 0},
                      BankMoneyOnTwoDesksCase{"A 300 ms after the file", 300, 0, 0}));

struct RenumberedOnTwoDesksCase {
  const char* what;
  bool bankReturn;  // B records the bank's return file; else B settles in the agenda
  int typingMs;     // how long A's invoice stands open in its form before the new number's F5
  int afterMs;      // when B starts, after A opened the invoice
};
void PrintTo(const RenumberedOnTwoDesksCase& c, std::ostream* os) { *os << c.what; }

// The clerk's Yes to the question naming both numbers; every other box
// answered by its default.
class NumberChangeConfirmed final : public rt::ForwardingSink {
 public:
  using ForwardingSink::ForwardingSink;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    return Next().Ask(title, text, defaultYes) || text.find("Confermi il cambio del numero") != std::string_view::npos;
  }
};

// Desk A opens the old invoice (n. 5) in its form, types 15 over its number
// and saves it; desk B, meanwhile, settles its December instalment in the
// new year's agenda ("Evadi", Return at every box), or records the bank's
// return file that pays it. Whichever comes first, no payment names a number
// or a date the invoice no longer has: the invoice counts the payment, both
// agendas ask what it owes, and a desk that could not do its part was told.
class RenumberedOnTwoDesksTest : public BankMoneyTest,
                                 public ::testing::WithParamInterface<RenumberedOnTwoDesksCase> {
 protected:
  // A: saved, saved telling due dates or payments to correct by hand, or
  // refused in words (B held the invoice first). B: paid, refused in words.
  static constexpr int kSaved = 0, kSavedTellingToCorrect = 1, kNotSaved = 2, kPaid = 0, kRefused = 1, kOther = 4;
};

TEST_P(RenumberedOnTwoDesksTest, APaymentNamesTheNumberItsInvoiceHasNow) {
  const RenumberedOnTwoDesksCase& c = GetParam();
  riba::ReturnFlowReading file;
  if (c.bankReturn) {
    PresentInOneFlow({D(2024, 12, 31)});
    file = BankFile({D(2024, 12, 31)});
  }
  const uint32_t december = DueOn("2025", D(2024, 12, 31));
  const std::vector<int> ended = testing_support::RunTogether(2, [&](int desk) -> int {
    data::testsupport::QuickPauseClock realTime;
    data::ScopedRetryClock clock(realTime);
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    NumberChangeConfirmed confirmed(said);
    OldYearPayments answers(confirmed);
    rt::ScopedMessageSink guard(answers);
    const auto told = [&](rt::RecordingSink::Event kind) { return !said.Texts(kind).empty(); };
    if (desk == 0) {
      In("2024");
      documents::form::MoviformLogic form;
      OpenInvoice(form, invoice_);
      ::usleep(static_cast<useconds_t>(c.typingMs) * 1000);
      form.State().ctl.CNUMDOC = "15";
      if (!form.SaveByKey().empty()) return told(Event::Warning) || told(Event::Error) ? kNotSaved : kOther;
      for (const std::string& w : said.Texts(Event::Warning)) {
        if (w.find("vanno corrett") != std::string::npos) return kSavedTellingToCorrect;
      }
      return kSaved;
    }
    ::usleep(static_cast<useconds_t>(c.afterMs) * 1000);
    In("2025");
    if (c.bankReturn) {
      const riba::OutcomeResult r = riba::RecordReturnFlow(file, root_.file("esito.txt"), "2025", D(2025, 1, 20));
      if (r.end == riba::OutcomeResult::End::kRecorded) return kPaid;
      return told(Event::Error) || told(Event::Warning) ? kRefused : kOther;
    }
    duedates::TODO t;
    if (!t.GoTo(december)) return kOther;
    duedates::MemoEditor editor(t, 'K', D(2025, 1, 10), false, "2025");
    editor.Values().dataOk = D(2025, 1, 10);
    if (editor.Save()) return told(Event::Warning) ? kOther : kPaid;
    return told(Event::Warning) ? kRefused : kOther;
  });
  ASSERT_EQ(ended.size(), 2u);
  const int a = ended[0];
  int b = ended[1];
  ASSERT_NE(a, kOther);
  ASSERT_NE(b, kOther);
  SCOPED_TRACE("A " + std::to_string(a) + ", B " + std::to_string(b));
  if (c.bankReturn && b == kRefused) {
    // The outcome left to complete is completed at the next opening of the
    // flows, as the clerk was told.
    Record(file);
    b = PaymentsIn("2024").empty() ? kRefused : kPaid;
  }

  // The invoice as it stands, and every payment of both years naming it so.
  documents::MOVIDOC invoice(Year("2024"), true, true);
  ASSERT_TRUE(invoice.GoTo(invoice_));
  const std::string number = rt::AllTrim(invoice.NUMDOC());
  EXPECT_EQ(number, a == kNotSaved ? "5" : "15");
  const std::string named = "4 " + number + " " + rt::DTOC(invoice.DATADOC()) + " 163,94";
  // The bank's payment is in the year of the receipt's day, the agenda's in
  // the year of its settlement.
  const std::vector<std::string> paid = b == kPaid ? std::vector<std::string>{(c.bankReturn ? "" : "2025: ") + named}
                                                   : std::vector<std::string>{};
  EXPECT_EQ(Payments(), paid);
  if (a == kSavedTellingToCorrect) return;  // A was told which due dates keep the old number

  // Each due date of both years names the invoice as it stands, and both
  // agendas ask what the invoice owes; the bank's payment, when written, is
  // named by both copies of its receipt.
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    duedates::TODO t(Year(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      EXPECT_TRUE(duedates::NumberNames(t.NDOC(), "PVF", number, "2024")) << t.NDOC();
    }
    EXPECT_DOUBLE_EQ(Asked(year), b == kPaid ? 327.9 : 491.84);
  }
  EXPECT_EQ(AsksIn(Year("2024")), AsksIn(Year("2025")));
  if (c.bankReturn && b == kPaid) {
    duedates::TODO older(Year("2024"), true, true), newer(Year("2025"), true, true);
    ASSERT_TRUE(older.GoTo(DueOn("2024", D(2024, 12, 31))));
    ASSERT_TRUE(newer.GoTo(december));
    EXPECT_FALSE(newer.IDINC().empty());
    EXPECT_EQ(older.IDINC(), newer.IDINC());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, RenumberedOnTwoDesksTest,
    ::testing::Values(RenumberedOnTwoDesksCase{"agenda at once", false, 1200, 0},
                      RenumberedOnTwoDesksCase{"agenda 0,3 s after", false, 1200, 300},
                      RenumberedOnTwoDesksCase{"agenda 0,9 s after", false, 1200, 900},
                      RenumberedOnTwoDesksCase{"agenda 2 s after", false, 1200, 2000},
                      RenumberedOnTwoDesksCase{"agenda 3 s after", false, 1200, 3000},
                      RenumberedOnTwoDesksCase{"return at once", true, 1200, 0},
                      RenumberedOnTwoDesksCase{"return 0,9 s after", true, 1200, 900},
                      RenumberedOnTwoDesksCase{"return 3 s after", true, 1200, 3000},
                      RenumberedOnTwoDesksCase{"return while the invoice stays open 3 s", true, 3000, 0}));

// Desk 1, working in the old year, holds invoice 4 open in its form while
// desk 2, in the new year, records the bank's return file of its three
// receipts, read from the file as the bank writes it. The outcome stops at
// the first paid receipt, naming the invoice as the clerk knows it, who holds
// it and where the outcome completes; that receipt stays settled, its bank's
// payment still to be recorded. Desk 1 lets the invoice go and changes its
// payments; the flows window, opened again in either year, writes each
// bank's payment for what the invoice owes by then and keeps the rest on the
// receipt as collected twice: no payment taken at the counter, added,
// deleted or lowered meanwhile, is ever taken for the bank's money.
struct StoppedReturnCase {
  const char* what;
  bool januaryPaid;      // else January's receipt comes back unpaid
  double before;         // taken at the counter after the presentation, before the file (0: none)
  double meanwhile;      // taken at the counter while the outcome waits (0: none)
  const char* change;    // then the first counter payment: "" left, "-" deleted, else lowered to it
  const char* opensIn;   // the year whose flows window is opened again
  std::vector<std::string> payments;  // 2024's (December's bank payment too), then 2025's
  double asked;          // what both agendas ask of the invoice at the end
  double twice;          // what the receipts keep as collected twice at the end
};
void PrintTo(const StoppedReturnCase& c, std::ostream* os) { *os << c.what; }

class StoppedReturnOnTwoDesksTest : public BankMoneyTest, public ::testing::WithParamInterface<StoppedReturnCase> {
 protected:
  // The clerk opens the flows window in `year` and leaves it; what it said.
  std::string OpenTheFlows(const std::string& year) {
    In(year);
    sink_.Clear();
    auto todo = riba::OpenTodo();
    duedates::reports::RibaOpening opening;
    opening.from = "01/01/25";
    opening.to = "28/02/25";
    opening.bank = "Banca Due";
    QPointer<riba::RIFLUX> window = new riba::RIFLUX(nullptr, *todo, opening, riba::FlowEnv{});
    window->ABBANDONA();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }, 5000));
    std::string said;
    for (const auto& e : sink_.Entries()) said += e.text + "\n";
    return said;
  }
  // The invoice's receipts in `year`'s agenda, from disk: date, state, what
  // they keep as collected twice, and whether their bank's payment waits.
  std::vector<std::string> Receipts(const std::string& year) const {
    std::vector<std::string> out;
    for (const rt::Date& day : {D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)}) {
      duedates::TODO t(Year(year), true, true);
      EXPECT_TRUE(t.GoTo(DueOn(year, day)));
      out.push_back(rt::DTOC(day) + " " + t.OK() + rt::AllTrim(t.RBOK()) + " " +
                    rt::FormatItalian(t.IMPINC(), 2, false) + (t.BankPaymentToRecord() ? " da registrare" : ""));
    }
    return out;
  }
};

TEST_P(StoppedReturnOnTwoDesksTest, TheBanksMoneyCountsOnceWhateverThePaymentsDidMeanwhile) {
  const StoppedReturnCase& c = GetParam();
  const std::string flow = PresentInOneFlow({D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)});
  if (c.before > 0) PayAtTheCounter(c.before);
  const riba::ReturnFlowReading file =
      BankFileOf({{D(2024, 12, 31), true}, {D(2025, 1, 31), c.januaryPaid}, {D(2025, 2, 28), true}});
  const std::string desk1 = Workstation("desk1");
  {
    testing_support::HoldingProcess form([&]() -> std::shared_ptr<void> {
      program_ = desk1;
      shell::Glob().operatorName = "giulia";
      In("2024");
      auto held = std::make_shared<documents::form::MoviformLogic>();
      OpenInvoice(*held, invoice_);
      return held;
    });
    ASSERT_TRUE(form.ready());
    riba::OutcomeResult outcome;
    Record(file, &outcome);
    EXPECT_EQ(outcome.end, riba::OutcomeResult::End::kFailed);
    const std::vector<std::string> errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    for (const char* words : {"Ri.Ba. del 31/12/24 (€ 163,94) di CLIENTE, documento n. 5 del 20/11/24",
                              "Il documento della scadenza è utilizzato d", "ancora da registrare",
                              "sarà completato alla prossima apertura dei flussi Ri.Ba., in questo anno o in un altro"}) {
      EXPECT_NE(errors[0].find(words), std::string::npos) << words << "\n" << errors[0];
    }
    EXPECT_EQ(errors[0].find("documento 4"), std::string::npos) << errors[0];
  }
  // Until the outcome completes, the receipt says its bank's payment waits,
  // and the agenda refuses to delete it in those words.
  for (const char* year : {"2024", "2025"}) EXPECT_EQ(Receipts(year)[0], "31/12/24 XR 163,94 da registrare") << year;
  EXPECT_TRUE(PaymentsIn("2025").empty());
  EXPECT_EQ(PaymentsIn("2024").size(), c.before > 0 ? 1u : 0u);
  {
    In("2025");
    sink_.Clear();
    duedates::TODO t;
    EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn("2025", D(2024, 12, 31))), duedates::DeleteResult::kRefused);
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Il pagamento della banca (€ 163,94) è ancora da registrare"), std::string::npos)
        << told[0];
  }

  // Desk 1, the invoice let go, changes its payments.
  if (c.meanwhile > 0) PayAtTheCounter(c.meanwhile);
  if (std::string_view(c.change) == "-") {
    DeletePayment("2024", 0);
  } else if (*c.change != '\0') {
    EXPECT_TRUE(CorrectInThePaymentsWindow("2024", PaymentRecords("2024").front(), c.change));
  }

  const std::string said = OpenTheFlows(c.opensIn);
  EXPECT_NE(said.find("La registrazione dell'esito"), std::string::npos) << said;
  EXPECT_NE(said.find("dell'anno 2025, rimasta a metà, è stata completata"), std::string::npos) << said;
  if (c.twice > 0) {
    EXPECT_NE(said.find(rt::FormatItalian(c.twice, 2, false) + " incassati due volte, da restituire"),
              std::string::npos)
        << said;
  }
  EXPECT_EQ(Payments(), c.payments) << said;
  for (const char* year : {"2024", "2025"}) {
    EXPECT_DOUBLE_EQ(Asked(year), c.asked) << year;
    double twice = 0;
    for (const std::string& r : Receipts(year)) EXPECT_EQ(r.find("da registrare"), std::string::npos) << r;
    for (const rt::Date& day : {D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)}) {
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, day)));
      twice += t.IMPINC();
    }
    EXPECT_DOUBLE_EQ(rt::Round(twice, 2), c.twice) << year;
  }
  EXPECT_EQ(AsksIn(Year("2024")), AsksIn(Year("2025")));
  // Every receipt the bank's payment records names it: December's, in the
  // old year, the year of its day.
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
    const std::string named = t.IDINC();
    bool found = false;
    for (const uint32_t recno : PaymentRecords("2024")) {
      documents::MOVIDOC m(Year("2024"), true, true);
      ASSERT_TRUE(m.GoTo(recno));
      found = found || (named == "2024" + m.NUMPROT() && m.DATAPROT() == D(2024, 12, 31));
    }
    EXPECT_TRUE(found) << named;
  }
  // Opened again, the flows have nothing left to complete.
  EXPECT_EQ(OpenTheFlows("2025"), "");
  EXPECT_EQ(Payments(), c.payments);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, StoppedReturnOnTwoDesksTest,
    ::testing::Values(
        StoppedReturnCase{"100,00 at the counter, opened in the new year", false, 0, 100, "", "2025",
                          {"4 5 20/11/24 100,00", "4 5 20/11/24 163,94", "2025: 4 5 20/11/24 163,96"}, 63.94,
                          0},
        StoppedReturnCase{"all paid, 163,94 at the counter, opened in the old year", true, 0, 163.94, "", "2024",
                          {"4 5 20/11/24 163,94", "4 5 20/11/24 163,94", "2025: 4 5 20/11/24 163,94",
                           "2025: 4 5 20/11/24 0,02"},
                          0, 163.94},
        StoppedReturnCase{"a payment of before deleted, opened in the new year", false, 100, 0, "-", "2025",
                          {"4 5 20/11/24 163,94", "2025: 4 5 20/11/24 163,96"}, 163.94, 0},
        StoppedReturnCase{"100,00 at the counter lowered to 40,00, opened in the old year", false, 0, 100, "40",
                          "2024",
                          {"4 5 20/11/24 40,00", "4 5 20/11/24 163,94", "2025: 4 5 20/11/24 163,96"}, 123.94,
                          0}),
    [](const ::testing::TestParamInfo<StoppedReturnCase>& info) { return "Case" + std::to_string(info.index); });

// Two desks, the bank's money partly the invoice's payment: 400,00 at the
// counter, 31/12 left to the bank. Desk B records the return file (91,84 the
// invoice's payment, 72,10 collected twice) and, once it has let the invoice
// go and before it writes the bank's payment, desk A lowers the counter
// payment to 200,00 in the payments window, or deletes it from the list.
// The bank's 163,94 counts once, as one payment the receipt names, nothing
// left on it, both agendas asking what is owed, and the clerk who writes
// the bank's money left collected twice is told.
class BankMoneyWrittenMeanwhileTest : public BankMoneyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BankMoneyWrittenMeanwhileTest, ThePaymentChangedWhileTheFileWritesTheBanksPaymentCountsTheMoneyOnce) {
  const bool deleted = GetParam();
  PresentInOneFlow({D(2024, 12, 31)});
  PayAtTheCounter(400);
  const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
  const uint32_t counter = PaymentRecords("2024").front();
  const std::string gap = root_.file("gap.txt");
  const auto reached = [&] { return std::filesystem::exists(gap); };
  // Each desk's end: done (B told the bank's money written), or not.
  constexpr int kDone = 0, kDoneTelling = 1, kNoGap = 2, kOther = 3;
  const std::vector<int> ended = testing_support::RunTogether(2, [&](int desk) -> int {
    data::testsupport::QuickPauseClock realTime;
    data::ScopedRetryClock clock(realTime);
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(said);
    if (desk == 0) {
      for (int i = 0; i < 1000 && !reached(); ++i) ::usleep(10000);
      if (!reached()) return kNoGap;
      In("2024");
      documents::MOVIDOC docs;
      if (!docs.GoTo(counter)) return kOther;
      if (deleted) {
        said.AnswerNext(true);
        if (!documents::ELIMOV(docs, "P", "V", "F")) return kOther;
      } else if (documents::SavePayment(docs, docs.NUMPROT(), {docs.DATAPROT(), docs.IMPORTO()}, docs.DATAPROT(),
                                        200) != documents::PaymentSave::kSaved) {
        return kOther;
      }
      return std::any_of(said.Entries().begin(), said.Entries().end(),
                         [](const auto& e) {
                           return e.text.find("€ 72,10 sono ora registrati come pagamento della fattura") !=
                                  std::string::npos;
                         })
                 ? kDoneTelling
                 : kDone;
    }
    riba::SetFlowStepHook([&](riba::FlowStep step) {
      if (step != riba::FlowStep::kPaidDocumentsLetGo) return;
      std::ofstream(gap) << "let go\n";
      ::usleep(1500 * 1000);
    });
    In("2025");
    const riba::OutcomeResult r = riba::RecordReturnFlow(file, root_.file("esito.txt"), "2025", D(2025, 1, 20));
    if (r.end != riba::OutcomeResult::End::kRecorded) return kOther;
    const bool told = std::any_of(said.Entries().begin(), said.Entries().end(), [](const auto& e) {
      return e.text.find("€ 72,10 sono ora registrati come pagamento della fattura") != std::string::npos;
    });
    return told ? kDoneTelling : kDone;
  });
  ASSERT_EQ(ended.size(), 2u);
  // The correction and the deletion settle the invoice's due dates again,
  // which B holds until its file is recorded: A waits for B, then writes the
  // bank's money B had left collected twice, and its clerk is told.
  EXPECT_EQ(ended, (std::vector<int>{kDoneTelling, kDone}));
  const std::vector<std::string> payments =
      deleted ? std::vector<std::string>{"4 5 20/11/24 163,94"}
              : std::vector<std::string>{"4 5 20/11/24 200,00", "4 5 20/11/24 163,94"};
  EXPECT_EQ(Payments(), payments);
  duedates::TODO t(Year("2025"), true, true);
  ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
  EXPECT_DOUBLE_EQ(t.IMPINC(), 0);
  // The bank's payment, in the old year (the year of the receipt's day).
  documents::MOVIDOC m(Year("2024"), true, true);
  ASSERT_FALSE(PaymentRecords("2024").empty());
  ASSERT_TRUE(m.GoTo(PaymentRecords("2024").back()));
  EXPECT_EQ(m.DATAPROT(), D(2024, 12, 31));
  EXPECT_EQ(t.IDINC(), "2024" + m.NUMPROT());
  EXPECT_EQ(AsksIn(Year("2024")), AsksIn(Year("2025")));
  EXPECT_DOUBLE_EQ(Asked("2024"), deleted ? 327.9 : 127.9);
  EXPECT_DOUBLE_EQ(Asked("2025"), deleted ? 327.9 : 127.9);
}

INSTANTIATE_TEST_SUITE_P(LoweredOrDeleted, BankMoneyWrittenMeanwhileTest, ::testing::Bool());

// January's instalment of invoice 4 keeps a part of 100,00 settled in the
// new year's agenda ("Evadi" for less, the rest kept asked); December,
// January (for its 63,94) and February are then presented in one flow. The
// clerk later deletes the agenda's payment from the list, and the bank's
// return file is read from its file as the flow register reads it.
class PartGivenBackAtTheBankTest : public BankMoneyTest {
 protected:
  void SetUp() override {
    BankMoneyTest::SetUp();
    if (HasFatalFailure()) return;
    In("2025");
    SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 8), 100, "4", true);
    ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 100,00"});
    agendasPayment_ = PaymentRecords("2025").front();
    flow_ = PresentInOneFlow({D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)});
    for (const char* year : {"2024", "2025"}) {
      ASSERT_EQ(AsksIn(Year(year)), (std::vector<std::string>{"31/12/24 163,94 A" + flow_,
                                                              "31/01/25 63,94 A" + flow_,
                                                              "28/02/25 163,96 A" + flow_}))
          << year;
    }
    sink_.Clear();
  }

  // The clerk deletes the agenda's payment from the new year's list, Yes
  // to the question; whether it went.
  bool DeleteTheAgendasPayment(rt::RecordingSink& sink) {
    In("2025");
    documents::MOVIDOC m;
    if (!m.GoTo(agendasPayment_)) return false;
    sink.AnswerNext(true);
    return documents::ELIMOV(m, "P", "V", "F");
  }

  // What invoice 4 owes, from disk: its total less its payments of both years.
  double Owed() const {
    double paid = 0;
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC m(Year(year), true, true);
      for (m.GoTop(); !m.Eof(); m.Skip()) {
        if (m.CAUSALE() == "PVF" && rt::AllTrim(m.NUMDOC()) == "5" && m.DATADOC() == D(2024, 11, 20)) {
          paid += m.IMPORTO();
        }
      }
    }
    return rt::Round(491.84 - paid, 2);
  }

  // Each due date of invoice 4 in `year`'s agenda with all that the roads
  // change of it, from disk, in the order of their identities.
  std::vector<std::string> Records(const std::string& year) const {
    duedates::TODO t(Year(year), true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.N_PROT() != duedates::ProtocolKey("4")) continue;
      out.push_back(t.IDRATA() + " " + rt::DTOC(t.DATA()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " " +
                    rt::FormatItalian(t.IMPACC(), 2, false) + " " + rt::FormatItalian(t.IMPPAG(), 2, false) + " " +
                    t.IDPAG() + " " + StateIn(Year(year), t.RecNo()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The texts of every box in `entries` joined, one a line.
  static std::string Said(const std::vector<rt::RecordingSink::Entry>& entries) {
    std::string said;
    for (const auto& e : entries) said += e.text + "\n";
    return said;
  }

  uint32_t agendasPayment_ = 0;
  std::string flow_;
};

// One desk: the agenda's payment deleted, January's 100,00 comes back as a
// new due date beside the receipt at the bank, which keeps asking its
// 63,94; the bank's file then returns that receipt unpaid, alone or beside
// the other two paid. Nobody else holds anything, so no box speaks of
// another operator, and both agendas ask what the invoice owes: January's
// receipt presentable again for its 63,94, the 100,00 beside it.
struct UnpaidAfterThePartCameBackCase {
  const char* what;
  bool othersPaid;  // December and February paid in the same file
};
void PrintTo(const UnpaidAfterThePartCameBackCase& c, std::ostream* os) { *os << c.what; }

class UnpaidAfterThePartCameBackTest : public PartGivenBackAtTheBankTest,
                                       public ::testing::WithParamInterface<UnpaidAfterThePartCameBackCase> {};

TEST_P(UnpaidAfterThePartCameBackTest, NoBoxSpeaksOfAnotherOperator) {
  const bool othersPaid = GetParam().othersPaid;
  ASSERT_TRUE(DeleteTheAgendasPayment(sink_));
  std::string said = Said(sink_.Entries());
  EXPECT_EQ(said.find("altro operatore"), std::string::npos) << said;
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(AsksIn(Year(year)),
              (std::vector<std::string>{"31/12/24 163,94 A" + flow_, "31/01/25 63,94 A" + flow_, "31/01/25 100,00 A",
                                        "28/02/25 163,96 A" + flow_}))
        << year;
  }
  std::vector<std::pair<rt::Date, bool>> outcomes{{D(2025, 1, 31), false}};
  if (othersPaid) outcomes = {{D(2024, 12, 31), true}, {D(2025, 1, 31), false}, {D(2025, 2, 28), true}};
  riba::OutcomeResult outcome;
  said = Record(BankFileOf(outcomes), &outcome);
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(outcome.unpaid, 1);
  EXPECT_EQ(outcome.paid, othersPaid ? 2 : 0);
  EXPECT_EQ(said.find("altro operatore"), std::string::npos) << said;
  const std::string atTheBank = othersPaid ? "X" : "A";
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)), (std::vector<std::string>{"31/12/24 163,94 " + atTheBank + flow_,
                                                            "31/01/25 63,94 A", "31/01/25 100,00 A",
                                                            "28/02/25 163,96 " + atTheBank + flow_}));
    EXPECT_DOUBLE_EQ(Asked(year), Owed());
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)),
              (std::vector<std::string>{"31/01/25 63,94", "31/01/25 100,00"}));
  }
  EXPECT_DOUBLE_EQ(Owed(), othersPaid ? 163.94 : 491.84);
  EXPECT_EQ(Records("2024"), Records("2025"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnpaidAfterThePartCameBackTest,
                         ::testing::Values(UnpaidAfterThePartCameBackCase{"January alone", false},
                                           UnpaidAfterThePartCameBackCase{"the others paid", true}));

// Two desks: B reads the bank's file, every receipt paid, on a loaded
// machine that keeps the receipts held 6 s before it writes the bank's
// payments; A deletes the agenda's payment, before or after B started.
// Whatever the order, January's 100,00 comes back once: both agendas
// alike, never asking more than the invoice owes, and after the next
// reconciliation exactly that, one open due date of 31/01 for 100,00, the
// next selection offering no more.
struct PartGivenBackOnTwoDesksCase {
  const char* what;
  int deletedAfterMs;  // when A deletes
  int readAfterMs;     // when B starts reading
};
void PrintTo(const PartGivenBackOnTwoDesksCase& c, std::ostream* os) { *os << c.what; }

class PartGivenBackOnTwoDesksTest : public PartGivenBackAtTheBankTest,
                                    public ::testing::WithParamInterface<PartGivenBackOnTwoDesksCase> {};

TEST_P(PartGivenBackOnTwoDesksTest, ThePartComesBackOnce) {
  const PartGivenBackOnTwoDesksCase& c = GetParam();
  const riba::ReturnFlowReading file =
      BankFileOf({{D(2024, 12, 31), true}, {D(2025, 1, 31), true}, {D(2025, 2, 28), true}});
  constexpr int kDone = 0, kRefused = 1, kHeld = 2, kOther = 3;
  const std::vector<int> ended = testing_support::RunTogether(2, [&](int desk) -> int {
    data::testsupport::QuickPauseClock realTime;
    data::ScopedRetryClock clock(realTime);
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(said);
    if (desk == 0) {
      ::usleep(static_cast<useconds_t>(c.deletedAfterMs) * 1000);
      return DeleteTheAgendasPayment(said) ? kDone : kRefused;
    }
    ::usleep(static_cast<useconds_t>(c.readAfterMs) * 1000);
    riba::SetFlowStepHook([](riba::FlowStep step) {
      if (step == riba::FlowStep::kPaidDocumentsLetGo) ::usleep(6000 * 1000);
    });
    In("2025");
    const riba::OutcomeResult r = riba::RecordReturnFlow(file, root_.file("esito.txt"), "2025", D(2025, 1, 20));
    return r.end == riba::OutcomeResult::End::kRecorded ? kDone
           : r.end == riba::OutcomeResult::End::kHeld   ? kHeld
                                                        : kOther;
  });
  ASSERT_EQ(ended.size(), 2u);
  ASSERT_NE(ended[0], kOther);
  ASSERT_NE(ended[1], kOther);
  ASSERT_NE(ended[0], kHeld);
  if (ended[1] == kHeld) {
    riba::OutcomeResult again;
    const std::string said = Record(file, &again);
    ASSERT_EQ(again.end, riba::OutcomeResult::End::kRecorded) << said;
  }
  const auto openOnJanuary = [&](const std::string& year) {
    int n = 0;
    for (const std::string& row : AsksIn(Year(year))) n += row == "31/01/25 100,00 A" ? 1 : 0;
    return n;
  };
  {
    SCOPED_TRACE("as the desks left it");
    for (const char* year : {"2024", "2025"}) {
      EXPECT_LE(Asked(year), Owed()) << year;
      EXPECT_LE(openOnJanuary(year), 1) << year;
    }
  }
  In("2024");
  sink_.Clear();
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 21)));
  {
    SCOPED_TRACE("after the next reconciliation");
    const double owed = Owed();
    EXPECT_EQ(Records("2024"), Records("2025"));
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_DOUBLE_EQ(Asked(year), owed);
      EXPECT_EQ(openOnJanuary(year), owed > 0 ? 1 : 0);
      double offered = 0;
      for (const std::string& row : Offered(year, D(2024, 12, 1), D(2025, 2, 28))) {
        offered += rt::ValItalian(row.substr(9));
      }
      EXPECT_DOUBLE_EQ(rt::Round(offered, 2), owed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PartGivenBackOnTwoDesksTest,
    ::testing::Values(PartGivenBackOnTwoDesksCase{"both at once", 0, 0},
                      PartGivenBackOnTwoDesksCase{"the file 0,2 s after A", 0, 200},
                      PartGivenBackOnTwoDesksCase{"A 0,2 s after the file", 200, 0},
                      PartGivenBackOnTwoDesksCase{"A 1 s after the file", 1000, 0},
                      PartGivenBackOnTwoDesksCase{"A 3 s after the file", 3000, 0}));

// The bank's payments by the invoice they pay, in its year.
class BankPaymentOfTheInvoiceTest : public BankMoneyTest {
 protected:
  // The clerk in `year` deletes the payment (or the document of `cls` and
  // `kind`) `recno` from the list, Yes to the question; the one question
  // asked.
  std::string DeleteAnsweringYes(const std::string& year, uint32_t recno, const char* cls = "P",
                                 const char* kind = "F") {
    In(year);
    sink_.Clear();
    sink_.AnswerNext(true);
    documents::MOVIDOC m;
    EXPECT_TRUE(m.GoTo(recno));
    EXPECT_TRUE(documents::ELIMOV(m, cls, "V", kind));
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    EXPECT_EQ(asked.size(), 1u);
    return asked.empty() ? std::string() : asked.front();
  }
};

// The old invoice as the office makes it: typed directly, or from a DDT,
// an order, or a quote through an order (the invoice then stands in its
// source's group, which its payments carry). The bank's money is found by
// the invoice whatever its group.
struct MadeFrom {
  const char* what;
  std::vector<std::pair<const char*, const char*>> sources;  // causale and protocol, in the group
  const char* group;                                         // the invoice's group and its payments'
};

void PrintTo(const MadeFrom& c, std::ostream* os) { *os << c.what; }

const MadeFrom kMadeFrom[] = {
    {"typed directly", {}, "4"},
    {"from a DDT", {{"BVD", "3"}}, "3"},
    {"from an order", {{"BVO", "3"}}, "3"},
    {"from a quote through an order", {{"BVO", "2"}, {"BVO", "3"}}, "2"},
};

class BankMoneyOfAnInvoiceMadeFromTest : public BankPaymentOfTheInvoiceTest,
                                         public ::testing::WithParamInterface<std::tuple<MadeFrom, int>> {
 protected:
  void SetUp() override {
    BankPaymentOfTheInvoiceTest::SetUp();
    const MadeFrom& c = std::get<0>(GetParam());
    In("2024");
    for (const auto& [causale, protocol] : c.sources) {
      documents::MOVIDOC m;
      ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                  return m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE(causale) && m.STATO("E") &&
                         m.NUMDOC(rt::PadL(protocol, 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 11, 10)) &&
                         m.DATAPROT(D(2024, 11, 10)) && m.IDENTIPROT(rt::PadL(c.group, 12));
                }),
                data::WriteResult::kWritten);
    }
    if (!c.sources.empty()) {
      documents::MOVIDOC m;
      ASSERT_TRUE(m.GoTo(invoice_) && m.RLock() && m.IDENTIPROT(rt::PadL(c.group, 12)) && m.Commit());
      m.Unlock();
    }
  }
  std::string Paid(const char* amount) const { return std::string(std::get<0>(GetParam()).group) + " 5 20/11/24 " + amount; }
};

// 400,00 at the counter while 31/12 is at the bank: the return file writes
// 91,84 in the old year (the year of the receipt's day, though read in the
// new year) and keeps 72,10 collected twice. The counter payment deleted
// from the list, or lowered to 200,00 in the payments window or by the save
// the window makes (the payment box corrects the last payment, now the
// bank's): the bank's money is then the invoice's payment. Then the bank's
// own payment deleted: the question names its receipt, which opens again in
// both agendas.
TEST_P(BankMoneyOfAnInvoiceMadeFromTest, TheBankMoneyFollowsTheInvoiceOnEveryRoad) {
  const int road = std::get<1>(GetParam());
  const bool deleted = road == 0;
  const std::string flow = PresentInOneFlow({D(2024, 12, 31)});
  PayAtTheCounter(400);
  const riba::ReturnFlowReading file = BankFile({D(2024, 12, 31)});
  const std::string said = Record(file);
  ASSERT_NE(said.find("€ 72,10 incassati due volte"), std::string::npos) << said;
  ASSERT_EQ(PaymentsIn("2024"), (std::vector<std::string>{Paid("400,00"), Paid("91,84")}));
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  ASSERT_EQ(PaymentRecords("2024").size(), 2u);
  const uint32_t counter = PaymentRecords("2024").front();

  sink_.Clear();
  if (deleted) {
    DeletePayment("2024", 0);
    EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{Paid("163,94")});
  } else {
    if (road == 1) {
      EXPECT_TRUE(CorrectInThePaymentsWindow("2024", counter, "200"));
    } else {
      In("2024");
      documents::MOVIDOC docs;
      ASSERT_TRUE(docs.GoTo(counter));
      EXPECT_EQ(documents::SavePayment(docs, docs.NUMPROT(), {docs.DATAPROT(), docs.IMPORTO()}, docs.DATAPROT(), 200),
                documents::PaymentSave::kSaved);
    }
    EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{Paid("200,00"), Paid("163,94")}));
  }
  std::string told;
  for (const std::string& text : sink_.Texts(Event::Information)) told += text + "\n";
  EXPECT_NE(told.find("€ 72,10 sono ora registrati come pagamento della fattura"), std::string::npos) << told;
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  const double owed = deleted ? 327.9 : 127.9;
  for (const char* year : {"2024", "2025"}) {
    const std::vector<std::string> agenda = Agenda(year);
    ASSERT_EQ(agenda.size(), 3u) << year;
    EXPECT_EQ(agenda[0], "31/12/24 163,94 X" + flow) << year;
    EXPECT_DOUBLE_EQ(Asked(year), owed) << year;
  }
  EXPECT_EQ(InvoiceState(), "R");
  In("2024");
  EXPECT_DOUBLE_EQ(Proposed(invoice_), owed);

  // The bank's own payment deleted in the old year: asked, default No.
  const std::string asked = DeleteAnsweringYes("2024", PaymentRecords("2024").back());
  EXPECT_NE(asked.find("Ri.Ba. n. " + ReceiptOf() + " del 31/12/24"), std::string::npos) << asked;
  const std::vector<std::string> left =
      deleted ? std::vector<std::string>{} : std::vector<std::string>{Paid("200,00")};
  EXPECT_EQ(PaymentsIn("2024"), left);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year).front(), "31/12/24 163,94 A") << year;
    EXPECT_DOUBLE_EQ(Asked(year), rt::Round(owed + 163.94, 2)) << year;
  }
  EXPECT_EQ(InvoiceState(), "R");
  In("2024");
  EXPECT_DOUBLE_EQ(Proposed(invoice_), rt::Round(owed + 163.94, 2));

  // Read again, the file changes nothing.
  EXPECT_NE(Record(file).find("già registrati"), std::string::npos);
  EXPECT_EQ(PaymentsIn("2024"), left);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Invoices, BankMoneyOfAnInvoiceMadeFromTest,
                         ::testing::Combine(::testing::ValuesIn(kMadeFrom), ::testing::Range(0, 3)));

// Every receipt of a new year's invoice collected by the bank after the
// counter paid it all in that year: the counter payment deleted, the bank's
// money pays the invoice whole ("V"); one of those bank payments then
// deleted, its receipt open again, the invoice is "R" (its group kept for
// the bank's money as for a payment typed on it).
TEST_F(BankPaymentOfTheInvoiceTest, TheBankMoneyWrittenForTheInvoiceSettlesItAgainWhenDeleted) {
  const uint32_t invoice = AddNewYearInvoice("7", "2", "CLIENTE");
  const std::vector<rt::Date> days{D(2025, 2, 28), D(2025, 3, 31), D(2025, 4, 30)};
  const std::string flow = PresentInOneFlow(days, "7");
  In("2025");
  PayAnsweringDefaults(invoice, 475.8, D(2025, 1, 10));
  ASSERT_NE(Record(BankFile(days, "7")).find("incassato due volte"), std::string::npos);
  DeletePayment("2025", 0, "2");
  ASSERT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"7 2 09/01/25 158,60", "7 2 09/01/25 158,60",
                                                          "7 2 09/01/25 158,60"}));
  EXPECT_EQ(InvoiceState("2025", invoice), "V");

  EXPECT_NE(DeleteAnsweringYes("2025", PaymentRecords("2025").back()).find("del 30/04/25"), std::string::npos);
  EXPECT_EQ(Agenda("2025", "7"),
            (std::vector<std::string>{"28/02/25 158,60 X" + flow, "31/03/25 158,60 X" + flow, "30/04/25 158,60 A"}));
  EXPECT_EQ(InvoiceState("2025", invoice), "R");
  In("2025");
  EXPECT_DOUBLE_EQ(Proposed(invoice), 158.6);
}

// A credit note of the invoice (244,00) and the rest paid at the counter
// while 31/12 is at the bank; the bank collects 31/12 all the same, twice.
// The credit note deleted: the invoice owes 244,00 again, of which the bank
// holds 163,94: that is now its payment, told, and both agendas ask the
// 80,06 left. The credit note lowered to 122,00 (saved again, as the form
// settles its group): the bank's 122,00 pays what it owes again, 41,94 stay
// collected twice on the receipt.
class CreditNoteAfterTheBankCollectedTwiceTest : public BankPaymentOfTheInvoiceTest,
                                                 public ::testing::WithParamInterface<bool> {};

TEST_P(CreditNoteAfterTheBankCollectedTwiceTest, TheBankMoneyPaysWhatTheInvoiceOwesAgain) {
  const bool deleted = GetParam();
  const std::string flow = PresentInOneFlow({D(2024, 12, 31)});
  In("2024");
  const uint32_t credit = AddDocument("BVN", "6", "4", 200, 44);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 5)));
  PayAtTheCounter(247.84);
  ASSERT_EQ(InvoiceState(), "V");
  const std::string said = Record(BankFile({D(2024, 12, 31)}));
  ASSERT_NE(said.find("incassato due volte"), std::string::npos) << said;
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{});

  if (deleted) {
    DeleteAnsweringYes("2024", credit, "B", "N");
  } else {
    In("2024");
    sink_.Clear();
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit) && m.RLock() && m.IMPORTO(100) && m.IVA(22) && m.Commit());
    m.Unlock();
    ASSERT_TRUE(documents::SettleGroupInvoices(m.IDENTIPROT(), 'V', D(2025, 1, 21)));
  }
  const char* const written = deleted ? "163,94" : "122,00";
  std::string told;
  for (const std::string& text : sink_.Texts(Event::Information)) told += text + "\n";
  EXPECT_NE(told.find("€ " + std::string(written) + " sono ora registrati come pagamento della fattura"),
            std::string::npos)
      << told;
  // Written in the year of the receipt's day, the old year.
  EXPECT_EQ(PaymentsIn("2024"),
            (std::vector<std::string>{"4 5 20/11/24 247,84", "4 5 20/11/24 " + std::string(written)}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  const double owed = deleted ? 80.06 : 0;
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year).front(), "31/12/24 163,94 X" + flow) << year;
    EXPECT_DOUBLE_EQ(Asked(year), owed) << year;
  }
  EXPECT_EQ(InvoiceState(), deleted ? "R" : "V");
  duedates::TODO t(Year("2025"), true, true);
  ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
  EXPECT_DOUBLE_EQ(t.IMPINC(), deleted ? 0 : 41.94);
  if (deleted) {
    In("2024");
    EXPECT_DOUBLE_EQ(Proposed(invoice_), owed);
  }
}

INSTANTIATE_TEST_SUITE_P(DeletedOrLowered, CreditNoteAfterTheBankCollectedTwiceTest, ::testing::Bool());

// A credit note of 100,00, then all three receipts presented (391,84); the
// customer pays 391,84 at the counter, No to the bank questions, and the
// bank's return pays the three all the same: 391,84 kept as collected twice.
// A refund of 40,00 of the credit note makes 40,00 of that money the
// invoice's payment (and, the counter payment then lowered to 371,84 in the
// payments window, 20,00 more). The refund deleted, the 40,00 it made a
// payment are given back to the receipt they came from: no bank's payment
// (or 20,00, what the invoice still owes of the bank's money), the rest to
// give back in one place, nothing asked in either year, and neither an
// excess nor credit left without an instalment told.
class RefundOfCollectedTwiceTest : public BankPaymentOfTheInvoiceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefundOfCollectedTwiceTest, ARefundDeletedGivesTheReceiptBackTheBanksMoneyItMadeAPayment) {
  const bool lowered = GetParam();
  In("2024");
  const uint32_t credit = AddDocument("BVN", "6", "4", 81.97, 18.03);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 5)));
  const std::vector<rt::Date> days{D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
  const std::string flow = PresentInOneFlow(days);
  PayAtTheCounter(391.84);
  ASSERT_NE(Record(BankFile(days)).find("incassato due volte"), std::string::npos);
  ASSERT_EQ(Payments(), std::vector<std::string>{"4 5 20/11/24 391,84"});
  // What the receipts keep collected twice, and the payments they name.
  const auto kept = [&](const char* year) {
    duedates::TODO t(Year(year), true, true);
    double twice = 0;
    std::string named;
    for (const rt::Date& day : days) {
      EXPECT_TRUE(t.GoTo(DueOn(year, day)));
      twice += t.IMPINC();
      named += t.IDINC();
    }
    return rt::FormatItalian(twice, 2, false) + " [" + named + "]";
  };
  const auto told = [&](Event kind) {
    std::string all;
    for (const std::string& text : sink_.Texts(kind)) all += text + "\n";
    return all;
  };

  In("2024");
  sink_.Clear();
  ASSERT_TRUE(documents::PayDocument(credit, 40, D(2024, 12, 31)));
  EXPECT_NE(told(Event::Information).find("€ 40,00 sono ora registrati come pagamento della fattura"),
            std::string::npos)
      << told(Event::Information);
  // The bank's money is written in the year of December's receipt's day,
  // after the refund.
  ASSERT_EQ(Payments(), (std::vector<std::string>{"4 5 20/11/24 391,84", "4 5 20/11/24 -40,00",
                                                  "4 5 20/11/24 40,00"}));
  ASSERT_EQ(PaymentRecords("2024").size(), 3u);
  const uint32_t refund = PaymentRecords("2024")[1];
  std::string bank;
  {
    documents::MOVIDOC m(Year("2024"), true, true);
    ASSERT_TRUE(m.GoTo(PaymentRecords("2024").back()));
    EXPECT_EQ(m.DATAPROT(), D(2024, 12, 31));
    bank = "2024" + m.NUMPROT();
  }
  if (lowered) {
    ASSERT_TRUE(CorrectInThePaymentsWindow("2024", PaymentRecords("2024").front(), "371,84"));
    ASSERT_EQ(Payments(), (std::vector<std::string>{"4 5 20/11/24 371,84", "4 5 20/11/24 -40,00",
                                                    "4 5 20/11/24 60,00"}));
  }
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(kept(year), (lowered ? "331,84 [" : "351,84 [") + bank + "]") << year;
    EXPECT_DOUBLE_EQ(Asked(year), 0) << year;
  }

  DeleteAnsweringYes("2024", refund, "P", "N");
  EXPECT_NE(told(Event::Information).find("€ 40,00 non sono più pagamento della fattura e restano incassati due "
                                          "volte, da restituire"),
            std::string::npos)
      << told(Event::Information);
  EXPECT_EQ(told(Event::Warning), "");
  EXPECT_EQ(Payments(), (lowered ? std::vector<std::string>{"4 5 20/11/24 371,84", "4 5 20/11/24 20,00"}
                                  : std::vector<std::string>{"4 5 20/11/24 391,84"}));
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(kept(year), lowered ? "371,84 [" + bank + "]" : "391,84 []");
    // The instalment the refund gave back is taken whole by the credit note again.
    EXPECT_EQ(Agenda(year), (std::vector<std::string>{"31/12/24 163,94 X" + flow, "31/01/25 163,94 X" + flow,
                                                      "28/02/25 63,96 X" + flow, "28/02/25 0,00 X"}));
    EXPECT_DOUBLE_EQ(Asked(year), 0);
  }
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(CounterPaymentKeptOrLowered, RefundOfCollectedTwiceTest, ::testing::Bool());

// Every field of every record of `t`, as stored, deleted ones marked.
std::vector<std::string> StoredRecords(db::DbServer& t) {
  std::vector<std::string> out;
  const uint32_t last = t.LastRec();
  for (uint32_t r = 1; r <= last; ++r) {
    if (!t.GoTo(r)) continue;
    std::string row = t.Deleted() ? "*" : " ";
    for (const db::FieldSpec& f : t.Fields()) {
      const db::Value v = t.FieldGet(f.name);
      if (const auto* s = std::get_if<std::string>(&v)) row += "|" + *s;
      if (const auto* d = std::get_if<double>(&v)) row += "|" + rt::FormatItalian(*d, 4, false);
      if (const auto* d = std::get_if<rt::Date>(&v)) row += "|" + rt::DTOS(*d);
      if (const auto* b = std::get_if<bool>(&v)) row += *b ? "|T" : "|F";
    }
    out.push_back(row);
  }
  return out;
}

// The agenda's deletion question ("Elimina") on a due date, left open
// `ms` and answered No.
class DeletionQuestionLeftOpen final : public rt::ForwardingSink {
 public:
  DeletionQuestionLeftOpen(rt::MessageSink& next, int ms) : ForwardingSink(next), ms_(ms) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    Next().Ask(title, text, defaultYes);
    ::usleep(static_cast<useconds_t>(ms_) * 1000);
    return false;
  }

 private:
  int ms_;
};

// Invoice 4 with a credit note of 100,00 (its 28/02 instalment lowered to
// 63,96) refunded for 40,00 (given back there: 103,96): the agendas ask
// 431,84. Another desk keeps one of the invoice's due dates, in either
// year's agenda, by a plain hold or by the agenda's deletion question left
// open. A counter payment of 100,00 taken on the invoice, that payment
// deleted, the refund deleted and a refund taken again, each from the old
// year, are refused in words naming the due date kept, and nothing is
// written; once the other
// desk lets go, each is written whole, and both agendas and the next flow
// of both years ask what is owed.
class HeldDueDateTest : public BankPaymentOfTheInvoiceTest {
 protected:
  // Every document and due date of both years, and the payments' notes.
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC m(Year(year), true, true);
      duedates::TODO t(Year(year), true, true);
      for (db::DbServer* table : {static_cast<db::DbServer*>(&m), static_cast<db::DbServer*>(&t)}) {
        for (const std::string& row : StoredRecords(*table)) out.push_back(std::string(year) + row);
      }
    }
    for (const documents::PaymentNote& n : documents::PendingPaymentNotes()) out.push_back("note " + n.protocol);
    return out;
  }

  // What each year's agenda and its next flow ask of the invoice.
  void ExpectAsked(double owed) {
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_DOUBLE_EQ(Asked(year), owed);
      double offered = 0;
      for (const std::string& row : Offered(year, D(2024, 12, 1), D(2025, 3, 31))) {
        offered += rt::Val(rt::StrTran(rt::SubStr(row, 10), ",", "."));
      }
      EXPECT_DOUBLE_EQ(rt::Round(offered, 2), owed);
    }
  }

  // Whether the clerk was told the due date `due` of `year`'s agenda is
  // kept, then `then`.
  bool ToldKept(const char* year, const rt::Date& due, const std::string& then) const {
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    return told.size() == 1 && told[0].starts_with("La scadenza del " + rt::DTOC(due, true)) &&
           told[0].find("nell'agenda dell'anno " + std::string(year) + ", è utilizzata da") != std::string::npos &&
           told[0].ends_with(":\r" + then);
  }

  // In the old year, invoice 4 credited for 100,00 (`credit`) and the credit
  // note refunded for 40,00 (`refund`): the agendas ask 431,84.
  void CreditAndRefund(uint32_t& credit, uint32_t& refund) {
    In("2024");
    credit = AddDocument("BVN", "6", "4", 81.97, 18.03);
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 5)));
    ASSERT_TRUE(documents::PayDocument(credit, 40, D(2024, 12, 10)));
    refund = PaymentRecords("2024").back();
    ASSERT_NO_FATAL_FAILURE(ExpectAsked(431.84));
  }

  // Another desk's hold on the due date `due` of `year`'s agenda.
  std::function<std::shared_ptr<void>()> Keeper(const std::string& year, const rt::Date& due) const {
    const uint32_t recno = DueOn(year, due);
    const std::string folder = Year(year);
    return [recno, folder]() -> std::shared_ptr<void> {
      auto t = std::make_shared<duedates::TODO>(folder);
      return t->IsOpen() && t->RLock(recno) ? t : nullptr;
    };
  }

  // `run`, from the old year, while another desk keeps each of the
  // invoice's due dates of both years in turn: refused, the clerk told the
  // one kept then `refused`, nothing written.
  void ExpectRefusedWhileEachDueDateIsKept(const std::function<bool()>& run, const std::string& refused) {
    const std::vector<std::string> before = Stored();
    for (const char* year : {"2024", "2025"}) {
      for (const rt::Date& due : {D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)}) {
        SCOPED_TRACE(std::string(year) + " " + rt::DTOC(due));
        testing_support::HoldingProcess other(Keeper(year, due));
        ASSERT_TRUE(other.ready());
        In("2024");
        sink_.Clear();
        EXPECT_FALSE(run());
        EXPECT_TRUE(ToldKept(year, due, refused)) << ::testing::PrintToString(sink_.Texts(Event::Warning));
        EXPECT_EQ(Stored(), before);
      }
    }
  }
};

TEST_F(HeldDueDateTest, APaymentOrRefundWaitsForEveryDueDateItSettlesOrFrees) {
  uint32_t credit = 0, refund = 0;
  ASSERT_NO_FATAL_FAILURE(CreditAndRefund(credit, refund));
  sink_.Clear();

  // A road from the old year, each box answered Yes; whether it was done.
  uint32_t counter = 0;
  struct Road {
    const char* what;
    std::function<bool()> run;
    const char* refused;  // what the clerk is told after the due date kept
    double owed;          // once done
  };
  const std::vector<Road> roads = {
      {"a counter payment taken",
       [&] {
         if (!documents::PayDocument(invoice_, 100, D(2024, 12, 20))) return false;
         counter = PaymentRecords("2024").back();
         return true;
       },
       "Il pagamento non è stato registrato.", 331.84},
      {"that payment deleted",
       [&] {
         documents::MOVIDOC m;
         sink_.AnswerNext(true);
         return m.GoTo(counter) && documents::ELIMOV(m, "P", "V", "F");
       },
       "Impossibile effettuare la cancellazione.", 431.84},
      {"the refund deleted",
       [&] {
         documents::MOVIDOC m;
         sink_.AnswerNext(true);
         return m.GoTo(refund) && documents::ELIMOV(m, "P", "V", "N");
       },
       "Impossibile effettuare la cancellazione.", 391.84},
      {"a refund taken again", [&] { return documents::PayDocument(credit, 40, D(2024, 12, 22)); },
       "Il pagamento non è stato registrato.", 431.84},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::vector<std::string> before = Stored();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileEachDueDateIsKept(road.run, road.refused));
    // The agenda's deletion question left open on 28/02 in the new year
    // while the road is taken in the old one.
    const uint32_t february = DueOn("2025", D(2025, 2, 28));
    const std::vector<int> ends = testing_support::RunTogether(2, [&](int desk) -> int {
      if (desk == 0) {
        rt::RecordingSink asked(rt::RecordingSink::Unscripted::UseDefault);
        DeletionQuestionLeftOpen open(asked, 1500);
        rt::ScopedMessageSink guard(open);
        In("2025");
        duedates::TODO t;
        return duedates::MEMOELIMINA(t, february) == duedates::DeleteResult::kCancelled ? 0 : 1;
      }
      ::usleep(500 * 1000);
      In("2024");
      sink_.Clear();
      return !road.run() && ToldKept("2025", D(2025, 2, 28), road.refused) ? 0 : 1;
    });
    EXPECT_EQ(ends, (std::vector<int>{0, 0}));
    EXPECT_EQ(Stored(), before);

    In("2024");
    sink_.Clear();
    EXPECT_TRUE(road.run());
    EXPECT_THAT(sink_.Texts(Event::Warning), ::testing::IsEmpty());
    ASSERT_NO_FATAL_FAILURE(ExpectAsked(road.owed));
  }
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// Invoice 4 credited for 100,00 and the credit note refunded for 40,00
// (the agendas ask 431,84); the refund then lowered in the old year's
// payments window while another desk keeps one of the invoice's due dates
// in either year's agenda, each in turn: the save is refused naming the
// due date kept, nothing written, the window left as typed. Let go, the
// refund lowered frees what it no longer refunds: both agendas and the
// next flows ask 411,84.
TEST_F(HeldDueDateTest, ARefundCorrectedInThePaymentsWindowWaitsForTheInvoicesDueDates) {
  uint32_t credit = 0, refund = 0;
  ASSERT_NO_FATAL_FAILURE(CreditAndRefund(credit, refund));
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileEachDueDateIsKept(
      [&] { return CorrectInThePaymentsWindow("2024", refund, "-20,00"); },
      "Il pagamento non è stato modificato: riprovare il salvataggio più tardi."));
  sink_.Clear();
  EXPECT_TRUE(CorrectInThePaymentsWindow("2024", refund, "-20,00"));
  EXPECT_THAT(sink_.Texts(Event::Warning), ::testing::IsEmpty());
  ASSERT_NO_FATAL_FAILURE(ExpectAsked(411.84));
}

// The bank's return file holds a receipt's due date, then its invoice; a
// payment taken at that moment takes them in the same order: it waits for
// the due date without holding the invoice, so the file's desk gets the
// invoice and ends its work whole, and the payment is written once the due
// date is let go.
TEST_F(HeldDueDateTest, APaymentWaitingForADueDateLeavesItsInvoiceToTheDeskHoldingTheDueDate) {
  const uint32_t december = DueOn("2024", D(2024, 12, 31));
  const std::string folder = Year("2024");
  const size_t before = PaymentRecords("2024").size();
  const std::vector<int> ends = testing_support::RunTogether(2, [&](int desk) -> int {
    // Both desks wait as the program does, in real time.
    data::testsupport::QuickPauseClock realTime;
    data::ScopedRetryClock clock(realTime);
    if (desk == 0) {
      ::usleep(200 * 1000);
      In("2024");
      return documents::PayDocument(invoice_, 100, D(2024, 12, 20)) ? 0 : 1;
    }
    duedates::TODO receipt(folder);
    if (!receipt.IsOpen() || !receipt.RLock(december)) return 2;
    ::usleep(600 * 1000);
    documents::MOVIDOC invoice(folder);
    if (!invoice.IsOpen() || !invoice.GoTo(invoice_)) return 3;
    return data::LOCKR(invoice, 2) ? 0 : 1;
  });
  EXPECT_EQ(ends, (std::vector<int>{0, 0})) << "the payment's desk, the file's desk";
  EXPECT_EQ(PaymentRecords("2024").size(), before + 1);
}

// A counter payment of 100,00 on invoice 4 (the agendas ask 391,84).
// Another desk (a process of its own) keeps one of the invoice's due dates
// in either year's agenda, each in turn. The payment lowered to 50,00 in
// the old year's payments window, 31/01 settled in the new year's agenda,
// that settlement undone there, 28/02 lowered by hand to 150,00 there and
// then removed, are each refused naming the due date kept, nothing written; once the other desk lets go, each is written
// whole, and both years' copies hold the same money and ask what is owed.
TEST_F(HeldDueDateTest, TheAgendaAndThePaymentsWindowHoldEveryDueDateTheySettle) {
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 20)));
  const uint32_t counter = PaymentRecords("2024").back();
  ASSERT_NO_FATAL_FAILURE(ExpectAsked(391.84));
  // The money of the invoice's due dates of `year`'s agenda, each copy's
  // own record number and memo aside.
  const auto money = [&](const char* year) {
    duedates::TODO t(Year(year), true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.N_PROT() != duedates::ProtocolKey("4")) continue;
      std::string row = rt::DTOS(t.DATA());
      for (const char* f :
           {"OK", "DATA_OK", "RBOK", "IMPORTO", "IMPNC", "IMPPAG", "IMPACC", "IDPAG", "IMPINC", "IDINC", "PAGPARZ"}) {
        const db::Value v = t.FieldGet(f);
        if (const auto* text = std::get_if<std::string>(&v)) row += "|" + rt::AllTrim(*text);
        if (const auto* n = std::get_if<double>(&v)) row += "|" + rt::FormatItalian(*n, 2, false);
        if (const auto* d = std::get_if<rt::Date>(&v)) row += "|" + rt::DTOS(*d);
      }
      out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const rt::Date january = D(2025, 1, 31);
  struct Road {
    const char* what;
    std::function<bool()> run;
    const char* refused;  // what the clerk is told after the due date kept
    double owed;          // once done
    rt::Date own{};       // the new year's due date the agenda acts on: held, it is told as ever
    bool byHand = false;  // the agenda then asks what the clerk typed, not what the invoice owes
  };
  const rt::Date february = D(2025, 2, 28);
  const std::vector<Road> roads = {
      {"the counter payment lowered in the payments window",
       [&] { return CorrectInThePaymentsWindow("2024", counter, "50,00"); },
       "Il pagamento non è stato modificato: riprovare il salvataggio più tardi.", 441.84},
      {"31/01 settled in the new year's agenda",
       [&] {
         In("2025");
         duedates::TODO t;
         if (!t.GoTo(DueOn("2025", january))) return false;
         duedates::MemoEditor editor(t, 'K', D(2025, 1, 10), false, "2025");
         editor.Values().dataOk = D(2025, 1, 10);
         return editor.Save() && t.GoTo(DueOn("2025", january)) && t.OK() == duedates::kSettled;
       },
       "il saldo non è stato registrato.", 277.90, january},
      {"that settlement undone in the new year's agenda",
       [&] {
         In("2025");
         duedates::TODO t;
         return duedates::MEMORECUPERA(t, DueOn("2025", january), D(2025, 1, 11));
       },
       "la scadenza non è stata riaperta.", 277.90, january},
      {"28/02 lowered by hand in the new year's agenda",
       [&] {
         In("2025");
         duedates::TODO t;
         if (!t.GoTo(DueOn("2025", february))) return false;
         duedates::MemoEditor editor(t, 'M', D(2025, 1, 12), false, "2025");
         editor.Values().importo = 150;
         return editor.Save();
       },
       "la modifica non è stata salvata.", 263.94, february, true},
      {"28/02 removed from the new year's agenda",
       [&] {
         In("2025");
         duedates::TODO t;
         // Yes to the question (left unused when the due date itself is kept).
         if (sink_.PendingAnswers() == 0) sink_.AnswerNext(true);
         return duedates::MEMOELIMINA(t, DueOn("2025", february)) == duedates::DeleteResult::kDeleted;
       },
       "la scadenza non è stata eliminata.", 113.94, february, true},
  };
  const std::vector<std::pair<const char*, rt::Date>> dues = {
      {"2024", D(2024, 12, 31)}, {"2024", january}, {"2024", february},
      {"2025", D(2024, 12, 31)}, {"2025", january}, {"2025", february}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::vector<std::string> before = Stored();
    for (const auto& [year, due] : dues) {
      SCOPED_TRACE(std::string(year) + " " + rt::DTOC(due));
      testing_support::HoldingProcess other(Keeper(year, due));
      ASSERT_TRUE(other.ready());
      sink_.Clear();
      EXPECT_FALSE(road.run());
      EXPECT_EQ(Stored(), before);
      // The agenda's own due date held is told as the agenda tells it.
      if (std::string(year) == "2025" && due == road.own) continue;
      const std::vector<std::string> told = sink_.Texts(Event::Warning);
      EXPECT_TRUE(told.size() == 1 && told[0].starts_with("La scadenza del " + rt::DTOC(due, true)) &&
                  told[0].find("nell'agenda dell'anno " + std::string(year) + ", è utilizzata da") !=
                      std::string::npos &&
                  told[0].ends_with(std::string(":\r") + road.refused))
          << ::testing::PrintToString(told);
    }
    sink_.Clear();
    EXPECT_TRUE(road.run());
    EXPECT_THAT(sink_.Texts(Event::Warning), ::testing::IsEmpty());
    ASSERT_NO_FATAL_FAILURE(ExpectAsked(road.owed));
    EXPECT_EQ(money("2024"), money("2025"));
    if (!road.byHand) {
      EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
    }
  }
}

// A new year's invoice whose 28/02 receipt the new year presented; the
// bank's return file read on a desk still in the old year. The bank's
// payment is written in the invoice's year (named and numbered there),
// never in the old year: the invoice counts it and asks the rest; deleted
// in the new year, the bank's question is asked and the receipt opens.
TEST_F(BankPaymentOfTheInvoiceTest, AReturnFileReadInTheOldYearPaysTheNewYearsInvoiceInItsYear) {
  const uint32_t invoice = AddNewYearInvoice("7", "2", "CLIENTE");
  const riba::FlowResult flow =
      IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28), "7"), "Febbraio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  const std::vector<std::string> before2024 = PaymentsIn("2024");
  riba::OutcomeResult outcome;
  const std::string said = Record(BankFile({D(2025, 2, 28)}, "7"), &outcome, "2024");
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(PaymentsIn("2024"), before2024);
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"7 2 09/01/25 158,60"});
  EXPECT_EQ(Agenda("2025", "7").front(), "28/02/25 158,60 X" + flow.flowNumber);
  EXPECT_EQ(InvoiceState("2025", invoice), "R");
  {
    documents::MOVIDOC m(Year("2025"), true, true);
    ASSERT_TRUE(m.GoTo(invoice));
    EXPECT_DOUBLE_EQ(documents::CoveredAmount(m), 158.6);
  }
  EXPECT_DOUBLE_EQ(Asked("2025", "7"), 317.2);
  In("2025");
  EXPECT_DOUBLE_EQ(Proposed(invoice), 317.2);

  const std::string asked = DeleteAnsweringYes("2025", PaymentRecords("2025").front());
  EXPECT_NE(asked.find("Ri.Ba. n. " + ReceiptOf(D(2025, 2, 28), "7") + " del 28/02/25"), std::string::npos) << asked;
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2025", "7").front(), "28/02/25 158,60 A");
  EXPECT_DOUBLE_EQ(Asked("2025", "7"), 475.8);
  EXPECT_EQ(InvoiceState("2025", invoice), "R");
}

// The same invoice paid at the counter in the new year with the clerk's Yes
// at the bank's question (its 28/02 receipt alone, or the whole invoice),
// the bank's return then read in the old year, its outcome recorded there.
// The bank's money is the invoice's payment as far as the invoice still
// owes it: written by the return file, or, collected twice whole, when the
// counter payment is deleted; either way in the invoice's year, not the
// outcome's.
class BankMoneyOfANewYearsInvoiceTest : public BankPaymentOfTheInvoiceTest,
                                        public ::testing::WithParamInterface<bool> {};

TEST_P(BankMoneyOfANewYearsInvoiceTest, IsWrittenInItsYear) {
  const bool whole = GetParam();
  const uint32_t invoice = AddNewYearInvoice("7", "2", "CLIENTE");
  ASSERT_EQ(IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28), "7"), "Febbraio", D(2025, 1, 9)).end,
            riba::FlowEnd::kClosed);
  In("2025");
  sink_.Clear();
  sink_.AnswerNext(true);
  PayOnTheForm(invoice, whole ? 475.8 : 158.6, D(2025, 1, 10));
  const std::string counter = whole ? "7 2 09/01/25 475,80" : "7 2 09/01/25 158,60";
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{counter});
  const std::vector<std::string> before2024 = PaymentsIn("2024");
  riba::OutcomeResult outcome;
  const std::string said = Record(BankFile({D(2025, 2, 28)}, "7"), &outcome, "2024");
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(PaymentsIn("2024"), before2024);
  if (whole) {
    ASSERT_EQ(outcome.twice.size(), 1u) << said;
    ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{counter});
  } else {
    // The invoice still owed 317,20: the bank's money is its payment.
    ASSERT_TRUE(outcome.twice.empty()) << said;
    EXPECT_EQ(outcome.paid, 1);
    ASSERT_EQ(PaymentsIn("2025"), (std::vector<std::string>{counter, "7 2 09/01/25 158,60"}));
    EXPECT_DOUBLE_EQ(Asked("2025", "7"), 158.6);
  }

  DeletePayment("2025", 0, "2");
  EXPECT_EQ(PaymentsIn("2024"), before2024);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"7 2 09/01/25 158,60"});
  EXPECT_EQ(Agenda("2025", "7").front().substr(0, 17), "28/02/25 158,60 X");
  EXPECT_DOUBLE_EQ(Asked("2025", "7"), 317.2);
  EXPECT_EQ(InvoiceState("2025", invoice), "R");
  In("2025");
  EXPECT_DOUBLE_EQ(Proposed(invoice), 317.2);
}

INSTANTIATE_TEST_SUITE_P(TheReceiptOrTheWholeInvoicePaid, BankMoneyOfANewYearsInvoiceTest, ::testing::Bool());

// The first instalment paid in December and the last taken whole by a
// December credit note, before the new year is made: neither is carried.
// Opened again in January from the old year (the payment deleted, the
// payment lowered (it asks the rest), the credit note deleted), each stands
// in the new year's agenda as the carry-over would have put it there: both
// agendas ask what is owed, and each year's selection offers it once. The
// due date recovered by hand in the agenda is settled again by its payment,
// which stands: neither agenda asks it.
class ReopenedAfterTheYearChangeTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<int> {
 protected:
  void BeforeNewYear() override {
    EXPECT_EQ(PayAnsweringDefaults(invoice_, 163.94, D(2024, 12, 20)), std::vector<std::string>{});
    credit_ = AddDocument("BVN", "6", "4", 134.39, 29.57);
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 21)));
  }
  uint32_t credit_ = 0;
};

TEST_P(ReopenedAfterTheYearChangeTest, BothAgendasAskWhatIsOwed) {
  ASSERT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 0,00 X"}));
  ASSERT_EQ(Agenda("2025"), std::vector<std::string>{"31/01/25 163,94 A"});
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2024");
  std::string reopened;
  switch (GetParam()) {
    case 0:
      DeletePayment("2024", 0);
      reopened = "31/12/24 163,94";
      break;
    case 1:
      sink_.AnswerNext(true);  // the payment corrected
      ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2025, 1, 10)));
      reopened = "31/12/24 63,94";  // it asks what the 100,00 left
      break;
    case 2: {
      documents::MOVIDOC m;
      ASSERT_TRUE(m.GoTo(credit_));
      sink_.AnswerNext(true);
      ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
      reopened = "28/02/25 163,96";
      break;
    }
    default: {
      // Recovered by hand in the old year's agenda.
      duedates::TODO t;
      ASSERT_TRUE(duedates::MEMORECUPERA(t, DueOn("2024", D(2024, 12, 31))));
      reopened = "31/12/24 163,94";
    }
  }
  const bool recovered = GetParam() == 3;
  const double owed = GetParam() == 2 ? 327.9 : GetParam() == 1 ? 227.88 : recovered ? 163.94 : 327.88;
  EXPECT_DOUBLE_EQ(Asked("2024"), owed);
  EXPECT_DOUBLE_EQ(Asked("2025"), owed);
  // The open ones stand in both years alike (one recovered and settled
  // again keeps the copy its reopening carried, settled alike).
  const auto open = [this](const std::string& year) {
    std::vector<std::string> rows = Agenda(year);
    std::erase_if(rows, [](const std::string& row) { return row.find(" X") != std::string::npos; });
    return rows;
  };
  EXPECT_EQ(open("2025"), open("2024"));
  if (!recovered) {
    EXPECT_EQ(Agenda("2025"), open("2024"));
  }
  for (const char* year : {"2024", "2025"}) {
    const std::vector<std::string> offered = Offered(year, D(2024, 12, 1), D(2025, 3, 31));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), reopened), recovered ? 0 : 1) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ReopenedAfterTheYearChangeTest, ::testing::Range(0, 4));

// Two desks in January. Desk A made the new year and works in both; desk B
// was started before (its year list holds the old year alone) and works in
// the old year. The old year holds four invoices of 491,84 in three Ri.Ba.
// instalments, all carried: 4, 8, 9 and 12. After each step both years'
// agendas, payments and flows are read from disk: no due date of a deleted
// invoice stands, each carried due date stands once in each year, both
// agendas ask what each invoice owes, no receipt is presented twice, and a
// refused step writes nothing.
class TwoDesksInJanuaryTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    for (const auto& [protocol, number] : {std::pair{"8", "6"}, std::pair{"9", "7"}, std::pair{"12", "8"}}) {
      documents::MOVIDOC m;
      ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                  return m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                         m.NUMDOC(rt::PadL(number, 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 11, 20)) &&
                         m.DATAPROT(D(2024, 11, 20)) && m.IMPORTO(403.15) && m.IVA(88.69) && m.COD_PAG("RB3") &&
                         m.IDENTIPROT(rt::PadL(protocol, 12));
                }),
                data::WriteResult::kWritten);
      recno_[protocol] = m.RecNo();
      duedates::InscadArgs args = Args(0);
      args.protocol = rt::PadL(protocol, 12);
      args.number = number;
      args.write = true;
      ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 3u);
    }
  }
  void SetUp() override {
    CarriedDueDatesTest::SetUp();
    recno_["4"] = invoice_;
    for (const char* year : {"2024", "2025"}) {
      In(year);
      AddSubject();
    }
    deskB_ = Workstation("deskB");
  }
  void DeskA(const std::string& year) {
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    program_.clear();
    shell::RefreshYearList();
    In(year);
    sink_.Clear();
  }
  void DeskB() {
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    program_ = deskB_;
    In("2024");
    shell::Glob().yearList = {"2024"};
    sink_.Clear();
  }

  // What the invoice `protocol` (number `number`) owes from disk: its
  // instalments less its payments of both years (whole instalments,
  // earliest first) and its standing credit notes (off the latest open).
  double Owed(const std::string& protocol, const std::string& number) const {
    std::vector<double> open{163.94, 163.94, 163.96};
    double paid = 0, credited = 0;
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC m(Year(year), true, true);
      for (m.GoTop(); !m.Eof(); m.Skip()) {
        if (m.CAUSALE() == "PVF" && rt::AllTrim(m.NUMDOC()) == number && m.DATADOC() == D(2024, 11, 20)) {
          paid += m.IMPORTO();
        }
        if (std::string_view(year) == "2024" && m.CAUSALE() == "BVN" &&
            rt::AllTrim(m.IDENTIPROT()) == protocol) {
          credited += m.IMPORTO() + m.IVA();
        }
      }
    }
    while (!open.empty() && rt::Round(paid - open.front(), 2) >= 0) {
      paid -= open.front();
      open.erase(open.begin());
    }
    for (size_t i = open.size(); i-- > 0 && credited > 0;) {
      const double off = std::min(open[i], credited);
      open[i] -= off;
      credited -= off;
    }
    double owed = 0;
    for (double o : open) owed += o;
    return rt::Round(owed, 2);
  }

  // The invariants after `step`; the invoices deleted are in `deleted_`.
  void Check(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(sink_.PendingAnswers(), 0u) << "a question expected was not asked";
    for (const auto& [protocol, number] :
         {std::pair{"4", "5"}, std::pair{"8", "6"}, std::pair{"9", "7"}, std::pair{"12", "8"}}) {
      SCOPED_TRACE(protocol);
      for (const char* year : {"2024", "2025"}) {
        const std::vector<std::string> rows = Agenda(year, protocol);
        std::set<std::string> days;
        for (const std::string& row : rows) EXPECT_TRUE(days.insert(row.substr(0, 8)).second) << year << " " << row;
        if (deleted_.count(protocol)) {
          EXPECT_EQ(rows, std::vector<std::string>{}) << year;
        } else {
          EXPECT_DOUBLE_EQ(Asked(year, protocol), Owed(protocol, number)) << year;
        }
      }
    }
    std::map<std::string, int> receipts;
    if (fs::exists(root_.file("export"))) {
      for (const auto& e : fs::directory_iterator(root_.file("export"))) {
        const std::string file = testing_support::ReadFileBytes(e.path().string());
        for (size_t at = 0; at + 122 <= file.size(); at += 122) {
          if (file.substr(at + 1, 2) == "51") ++receipts[file.substr(at + 10, 10)];
        }
      }
    }
    for (const auto& [receipt, times] : receipts) EXPECT_EQ(times, 1) << receipt;
  }

  // The tables of both years, byte for byte, but the register of who holds
  // which lock, which any attempt writes.
  std::map<std::string, std::string> Disk() const {
    std::map<std::string, std::string> out;
    for (const char* year : {"2024", "2025"}) {
      for (const auto& e : fs::directory_iterator(root_.file(year))) {
        const std::string name = e.path().filename().string();
        if ((name.ends_with(".tdz") || name.ends_with(".fpt")) && name != "lock.tdz") {
          out[std::string(year) + "/" + name] = testing_support::ReadFileBytes(e.path().string());
        }
      }
    }
    return out;
  }

  void ExpectUnchanged(const std::map<std::string, std::string>& before) const {
    for (const auto& [name, bytes] : Disk()) {
      if (!before.count(name) || before.at(name) != bytes) ADD_FAILURE() << name << " changed";
    }
  }

  // B's program killed while it pays invoice 9: its payment written, its
  // entry being proposed, the invoice not yet settled. The exit status of B.
  std::vector<int> KillBPayingInvoice9() {
    return testing_support::RunTogether(1, [&](int) {
      DeskB();
      shell::Glob().settings.autoC = true;
      documents::PayDocument(recno_["9"], 163.94, D(2024, 12, 30),
                             [](uint32_t, int, const rt::Date&, double) { ::_exit(9); });
      return 0;
    });
  }

  std::map<std::string, uint32_t> recno_;
  std::set<std::string> deleted_;
  std::string deskB_;
};

TEST_F(TwoDesksInJanuaryTest, EachStepLeavesBothYearsAsTheInvoicesStand) {
  Check("carried");

  // A presents invoice 4's December instalment from the old year.
  DeskA("2024");
  const riba::FlowResult december =
      IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2025, 1, 8));
  ASSERT_EQ(december.end, riba::FlowEnd::kClosed);
  Check("December presented from the old year");

  // B pays invoice 4 on the document; told of the receipt at the bank, it
  // settles it all the same.
  DeskB();
  sink_.AnswerNext(true);
  PayOnTheForm(recno_["4"], 163.94, D(2024, 12, 30));
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Question));
  EXPECT_EQ(Agenda("2025", "4")[0], "31/12/24 163,94 X" + december.flowNumber);
  EXPECT_EQ(Agenda("2024", "4"), Agenda("2025", "4"));
  Check("B paid invoice 4");

  // A deletes invoice 8: its due dates go from both years.
  DeskA("2024");
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(recno_["8"]));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::form::DeleteDocument(m, "B", "V", "F"));
  }
  deleted_.insert("8");
  Check("A deleted invoice 8");

  // A presents invoice 12's February instalment from the new year: B's
  // deletion of the invoice is refused naming the flow, nothing written.
  DeskA("2025");
  const riba::FlowResult february =
      IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28), "12"), "Febbraio", D(2025, 1, 11));
  ASSERT_EQ(february.end, riba::FlowEnd::kClosed);
  Check("A presented invoice 12's February from the new year");
  DeskB();
  {
    const auto before = Disk();
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(recno_["12"]));
    EXPECT_FALSE(documents::form::DeleteDocument(m, "B", "V", "F"));
    const std::vector<std::string> errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_NE(errors[0].find("flusso Ri.Ba. " + february.flowNumber), std::string::npos) << errors[0];
    ExpectUnchanged(before);
  }
  Check("B's deletion of invoice 12 refused");
  DeskA("2025");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_TRUE(riba::FindFlow(reg, february.flowNumber));
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  Check("A recalled the flow");

  // B deletes invoice 12: its copies in the new year go too.
  DeskB();
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(recno_["12"]));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::form::DeleteDocument(m, "B", "V", "F"));
  }
  deleted_.insert("12");
  Check("B deleted invoice 12");

  // B, whose form was open on invoice 8, pays it: refused, nothing written.
  DeskB();
  {
    const auto before = Disk();
    EXPECT_FALSE(documents::PayDocument(recno_["8"], 163.94, D(2025, 1, 11)));
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Il documento è stato eliminato da un altro operatore: il pagamento non è "
                                       "stato registrato."});
    ExpectUnchanged(before);
  }
  Check("B's payment of invoice 8 refused");

  // B saves a credit note of invoice 9; A deletes it.
  DeskB();
  const uint32_t credit = AddDocument("BVN", "10", "9", 134.39, 29.57);
  ASSERT_TRUE(documents::SettleGroupInvoices(rt::PadL("9", 12), 'V', D(2025, 1, 12)));
  EXPECT_EQ(Agenda("2025", "9"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A",
                                                            "28/02/25 0,00 X"}));
  Check("B credited invoice 9");
  DeskA("2024");
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
  }
  EXPECT_EQ(Agenda("2025", "9"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}));
  Check("A deleted the credit note");

  // The bank's return file, read by A in the new year: December's receipt
  // paid, which B's payment settled while the invoice owed the rest: the
  // bank's money is the invoice's payment, in the old year (the year of the
  // receipt's day) beside B's, and B's pays January.
  DeskA("2025");
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
  EXPECT_EQ(outcome.twice.size(), 0u);
  EXPECT_EQ(outcome.paid, 1);
  EXPECT_EQ(outcome.already, 0);
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94"}));
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  Check("the return file read in the new year");
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 3, 31)).size(), 4u);
  EXPECT_EQ(Offered("2024", D(2024, 12, 1), D(2025, 3, 31)).size(), 4u);
  Check("both selections opened");

  // B's program is killed while it pays invoice 9: its payment written, its
  // entry being proposed, the invoice not yet settled.
  const std::vector<int> killed = KillBPayingInvoice9();
  ASSERT_EQ(killed, std::vector<int>{9});
  EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94",
                                                          "9 7 20/11/24 163,94"}));

  // A goes on with invoice 9: a credit note of its last instalment, then
  // another payment on the document, added to B's.
  DeskA("2024");
  AddDocument("BVN", "11", "9", 134.39, 29.57);
  ASSERT_TRUE(documents::SettleGroupInvoices(rt::PadL("9", 12), 'V', D(2025, 1, 14)));
  Check("A credited invoice 9 after the kill");
  DeskA("2024");
  sink_.AnswerNext(false);  // a new payment, not B's corrected
  ASSERT_TRUE(documents::PayDocument(recno_["9"], 163.94, D(2024, 12, 31)));
  EXPECT_EQ(Agenda("2025", "9"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 X",
                                                            "28/02/25 0,00 X"}));
  EXPECT_EQ(InvoiceState("2024", recno_["9"]), "V");
  Check("A paid invoice 9 after the kill");
}

// B's program is killed between invoice 9's payment and the reconciliation
// of its due dates: the payment stands while both agendas still ask the
// whole amount and the instalment it paid is open to the bank. The next
// start, in the new year, settles it from the note B left; a note of a
// program still at work is left alone.
TEST_F(TwoDesksInJanuaryTest, APaymentCutShortIsReconciledAtTheNextStart) {
  Check("carried");
  const std::vector<int> killed = KillBPayingInvoice9();
  ASSERT_EQ(killed, std::vector<int>{9});
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"9 7 20/11/24 163,94"});
  const std::string note = root_.file("2024") + "/pagamento9.jrn";
  ASSERT_TRUE(fs::exists(note));
  // The fault the note is there for: the paid instalment still open.
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year, "9").front().substr(0, 16), "31/12/24 163,94 ") << year;
    EXPECT_NE(Agenda(year, "9").front().substr(16, 1), "X") << year;
  }

  // A program at work on invoice 8's payment: its note is not touched.
  DeskA("2025");
  ASSERT_TRUE(documents::WritePaymentNote(
      {shell::SessionIdentity(), "2024", rt::PadL("8", 12), "6", D(2024, 11, 20), D(2025, 1, 14)}));
  const std::string live = root_.file("2024") + "/pagamento8.jrn";
  const std::string liveBytes = testing_support::ReadFileBytes(live);

  const std::vector<std::string> before = Agenda("2025", "8");
  documents::RepairPaymentsOnOpening();
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information).front().find("n. 7 del 20/11/24"), std::string::npos);
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  EXPECT_FALSE(fs::exists(note));
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year, "9").front(), "31/12/24 163,94 X") << year;
  }
  Check("the payment cut short reconciled");
  EXPECT_EQ(testing_support::ReadFileBytes(live), liveBytes);
  EXPECT_EQ(Agenda("2025", "8"), before);

  // Nothing left: the next start tells nothing.
  ASSERT_TRUE(documents::RemovePaymentNote("2024", rt::PadL("8", 12)));
  sink_.Clear();
  documents::RepairPaymentsOnOpening();
  EXPECT_TRUE(sink_.Texts(Event::Information).empty());
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());
}

// B's payment of invoice 9 cut short, and another workstation keeps the
// instalment it paid in the new year's agenda (its deletion question open)
// as the next start repairs it: the repair writes nothing and names that due
// date, its note kept; the start after the other desk let go settles the
// invoice in both years.
TEST_F(TwoDesksInJanuaryTest, APaymentCutShortWaitsForTheDueDateAnotherDeskKeeps) {
  ASSERT_EQ(KillBPayingInvoice9(), std::vector<int>{9});
  const std::string note = root_.file("2024") + "/pagamento9.jrn";
  ASSERT_TRUE(fs::exists(note));
  DeskA("2025");
  const uint32_t copy = DueOn("2025", D(2024, 12, 31), "9");
  const std::vector<std::string> before2024 = Agenda("2024", "9");
  const std::vector<std::string> before2025 = Agenda("2025", "9");
  {
    testing_support::HoldingProcess held([&]() -> std::shared_ptr<void> {
      auto agenda = std::make_shared<duedates::TODO>(Year("2025"));
      return agenda->IsOpen() && agenda->RLock(copy) ? agenda : nullptr;
    });
    ASSERT_TRUE(held.ready());
    documents::RepairPaymentsOnOpening();
    EXPECT_TRUE(sink_.Texts(Event::Information).empty());
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Pagamento interrotto del documento n. 7 del 20/11/24", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("non completato, la scadenza del 31/12/2024 (€ 163,94) del documento, nell'agenda "
                           "dell'anno 2025, è utilizzata da un altro operatore"),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(fs::exists(note));
    EXPECT_EQ(Agenda("2024", "9"), before2024);
    EXPECT_EQ(Agenda("2025", "9"), before2025);
  }
  sink_.Clear();
  documents::RepairPaymentsOnOpening();
  EXPECT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_FALSE(fs::exists(note));
  for (const char* year : {"2024", "2025"}) EXPECT_EQ(Agenda(year, "9").front(), "31/12/24 163,94 X") << year;
  Check("the payment cut short reconciled once let go");
}

// B deletes invoice 9's payment and its program stops before the invoice
// is settled again: the note it left before the deletion has the next start
// reopen the instalment the payment had settled, in both years.
TEST_F(TwoDesksInJanuaryTest, APaymentDeletionCutShortIsReconciledAtTheNextStart) {
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["9"], 163.94, D(2024, 12, 20)));
  Check("invoice 9 paid");
  ASSERT_EQ(Agenda("2025", "9").front(), "31/12/24 163,94 X");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());

  // What B's program leaves: the note, then the payment deleted, then nothing.
  const std::vector<int> killed = testing_support::RunTogether(1, [&](int) {
    DeskB();
    documents::MOVIDOC m;
    for (m.GoTop(); !m.Eof() && m.CAUSALE() != "PVF"; m.Skip()) {
    }
    if (m.Eof() || !documents::WritePaymentNote({shell::SessionIdentity(), "2024", rt::PadL("9", 12), "7",
                                                  D(2024, 11, 20), D(2025, 1, 13)})) {
      return 1;
    }
    if (!m.RLock() || !m.Delete() || !m.Commit()) return 2;
    ::_exit(9);
  });
  ASSERT_EQ(killed, std::vector<int>{9});
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(Agenda("2025", "9").front(), "31/12/24 163,94 X");

  DeskA("2025");
  documents::RepairPaymentsOnOpening();
  EXPECT_EQ(sink_.Texts(Event::Information).size(), 1u);
  for (const char* year : {"2024", "2025"}) EXPECT_NE(Agenda(year, "9").front(), "31/12/24 163,94 X") << year;
  Check("the deletion cut short reconciled");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());

  // A deletion that ends leaves no note.
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["9"], 163.94, D(2024, 12, 20)));
  DeletePayment("2024", 0, "7");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());
  Check("paid and deleted again");
}

// Desk A corrects invoice 4's receipt in the payments window of the old
// year while desk B, in a process of its own, works on the same invoice:
// its form open on it, or its receipt corrected or deleted from it. A
// correction holds what it pays before it writes and writes only the
// receipt it showed; each desk is told what stopped it.
class TwoDesksOnTheReceiptTest : public TwoDesksInJanuaryTest {
 protected:
  // B, operator "giulia", opens invoice 4 in its form and stays there.
  std::unique_ptr<testing_support::HoldingProcess> FormOfB() {
    return std::make_unique<testing_support::HoldingProcess>([&]() -> std::shared_ptr<void> {
      DeskB();
      shell::Glob().operatorName = "giulia";
      auto form = std::make_shared<documents::form::MoviformLogic>();
      OpenInvoice(*form, recno_["4"]);
      return form;
    });
  }
  // B's work in a process of its own; B's exit status.
  static int AtDeskB(const std::function<int()>& work) {
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) { return work(); });
    return status.size() == 1 ? status[0] : -1;
  }
  // A's payments window on the payment `recno` of the old year, as the
  // document list opens it.
  struct Window {
    documents::MOVIDOC docs;
    std::unique_ptr<documents::MOVIPAGA> window;
  };
  void Open(Window& w, uint32_t recno) {
    DeskA("2024");
    ASSERT_TRUE(w.docs.GoTo(recno));
    w.window = std::make_unique<documents::MOVIPAGA>(w.docs, "V", [] {});
    w.window->show();
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  }
  // A types `amount` over the receipt's and presses F5: whether the window
  // closed (else it told why).
  bool Save(Window& w, const char* amount) {
    sink_.Clear();
    documents::MOVIPAGA& window = *w.window;
    window.CPAGA()->setFocus(Qt::TabFocusReason);
    window.CPAGA()->selectAll();
    QTest::keyClicks(window.CPAGA(), amount);
    QTest::keyClick(window.CPAGA(), Qt::Key_F5);
    return QTest::qWaitFor([&] { return !window.isVisible() || !sink_.Entries().empty(); }, 2000) &&
           !window.isVisible();
  }
  // Invoice 4 in both years' agendas and its state, from disk.
  void ExpectInvoice4(const std::vector<std::string>& agenda, const char* state) const {
    for (const char* year : {"2024", "2025"}) EXPECT_EQ(Agenda(year, "4"), agenda) << year;
    EXPECT_EQ(InvoiceState("2024", recno_.at("4")), state);
  }
};

// B has the invoice open in its form: A's correction of its receipt is
// refused naming B, nothing written and the window left as typed; once B
// has left, the same F5 corrects it and both agendas follow.
TEST_F(TwoDesksOnTheReceiptTest, ACorrectionWaitsForTheInvoiceOpenInAnotherDesksForm) {
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["4"], 163.94, D(2024, 12, 20)));
  const uint32_t receipt = PaymentRecords("2024").front();
  Check("the first instalment paid");
  const std::vector<std::string> first{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};

  std::unique_ptr<testing_support::HoldingProcess> formB = FormOfB();
  ASSERT_TRUE(formB->ready());
  Window a;
  Open(a, receipt);
  const auto before = Disk();
  const QString date = a.window->CDATADOC()->text();
  EXPECT_FALSE(Save(a, "327,88"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il documento n. 5 del 20/11/24 è utilizzato dall'operatore GIULIA.\rIl "
                                     "pagamento non è stato modificato: riprovare il salvataggio più tardi."});
  EXPECT_EQ(a.window->CPAGA()->text(), "327,88");
  EXPECT_EQ(a.window->CDATADOC()->text(), date);
  ExpectUnchanged(before);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 163,94"});
  ExpectInvoice4(first, "R");

  formB->LetGo();
  EXPECT_TRUE(Save(a, "327,88"));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 327,88"});
  ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 A"}, "R");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());
  Check("the receipt raised once B left");
}

// A's window shows the receipt of 327,88; B, on the invoice, corrects it to
// 491,84 ("Incasso", Yes to the correction): A's 100,00 is refused naming
// B's change, nothing written, the window showing 491,84. B then deletes
// the receipt: A's next save is refused as deleted.
TEST_F(TwoDesksOnTheReceiptTest, AReceiptChangedOrDeletedMeanwhileIsNotWrittenBack) {
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["4"], 327.88, D(2024, 12, 20)));
  const uint32_t receipt = PaymentRecords("2024").front();
  Window a;
  Open(a, receipt);

  EXPECT_EQ(AtDeskB([&] {
              DeskB();
              sink_.AnswerNext(true);  // the receipt corrected
              if (!documents::PayDocument(recno_["4"], 491.84, D(2024, 12, 20))) return 1;
              const std::vector<std::string> asked = sink_.Texts(Event::Question);
              return asked.size() == 1 && asked[0].starts_with("Per questo documento risulta un incasso di € 327,88, "
                                                               "registrato il 20/12/24.")
                         ? 0
                         : 2;
            }),
            0)
      << "1: B's payment refused; 2: B asked otherwise";
  const std::vector<std::string> paid{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"};
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 491,84"});
  ExpectInvoice4(paid, "V");
  Check("B corrected the receipt on the invoice");

  DeskA("2024");
  auto before = Disk();
  EXPECT_FALSE(Save(a, "100,00"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il pagamento del 20/12/24 è stato cambiato da un altro operatore: l'importo è "
                                     "passato da € 327,88 a € 491,84.\rLa modifica non è stata salvata: il pagamento "
                                     "è mostrato com'è ora."});
  EXPECT_EQ(a.window->CPAGA()->text(), "491,84");
  EXPECT_EQ(a.window->CTOTPAG()->text(), "491,84");
  ExpectUnchanged(before);
  ExpectInvoice4(paid, "V");

  EXPECT_EQ(AtDeskB([&] {
              DeskB();
              documents::MOVIDOC m;
              if (!m.GoTo(receipt)) return 1;
              sink_.AnswerNext(true);
              return documents::ELIMOV(m, "P", "V", "F") ? 0 : 2;
            }),
            0);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  const std::vector<std::string> open{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  ExpectInvoice4(open, "R");
  Check("B deleted the receipt");

  DeskA("2024");
  before = Disk();
  EXPECT_FALSE(Save(a, "200,00"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il pagamento del 20/12/24 è stato cambiato da un altro operatore: è stato "
                                     "eliminato.\rLa modifica non è stata salvata."});
  EXPECT_FALSE(a.window->CPAGA()->isEnabled());
  ExpectUnchanged(before);
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  ExpectInvoice4(open, "R");
  a.window->reject();
}

// A's window shows invoice 4's one receipt (163,94) and A types 327,88 for
// two instalments, while B, in a process of its own, takes 163,94 more on
// the invoice: A is told the other payments changed and asked (No the
// default): No writes nothing of A's. With the window read again, B takes
// the last 163,96 and A's Yes writes 327,88: the invoice, paid 655,78 on
// 491,84, is closed and the 163,94 paid in more are told, naming the
// customer.
TEST_F(TwoDesksOnTheReceiptTest, ACorrectionAsksWhenTheInvoicesOtherPaymentsChangedMeanwhile) {
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["4"], 163.94, D(2024, 12, 20)));
  const uint32_t receipt = PaymentRecords("2024").front();
  const auto paidAtB = [&](double amount) {
    return AtDeskB([&] {
      DeskB();
      sink_.AnswerNext(false);  // a payment of its own, not a correction
      return documents::PayDocument(recno_["4"], amount, D(2024, 12, 21)) ? 0 : 1;
    });
  };
  const std::string asked = "Gli altri pagamenti del documento n. 5 del 20/11/24 sono cambiati dopo la lettura: ";
  {
    Window a;
    Open(a, receipt);
    ASSERT_EQ(paidAtB(163.94), 0);
    DeskA("2024");
    const auto before = Disk();
    sink_.AnswerNext(false);
    Save(a, "327,88");
    EXPECT_EQ(sink_.Texts(Event::Question),
              std::vector<std::string>{asked + "erano € 0,00, ora sono € 163,94 (da un altro operatore).\rCon questo "
                                               "pagamento il documento risulterà pagato per € 491,82.\r\rSalvare "
                                               "comunque la modifica ?"});
    ExpectUnchanged(before);
    EXPECT_EQ(PaymentsIn("2024"), (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94"}));
    Check("A's correction declined");
  }
  Window a;
  Open(a, receipt);
  ASSERT_EQ(paidAtB(163.96), 0);
  DeskA("2024");
  sink_.AnswerNext(true);
  EXPECT_TRUE(Save(a, "327,88"));
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_TRUE(sink_.Texts(Event::Question)[0].starts_with(asked + "erano € 163,94, ora sono € 327,90"))
      << sink_.Texts(Event::Question)[0];
  const std::vector<std::string> told = sink_.Texts(Event::Warning);
  EXPECT_NE(std::find(told.begin(), told.end(),
                      "€ 163,94 pagati in più dal cliente CLIENTE: la fattura n. 5 del 20/11/24 chiede € 491,84, i "
                      "suoi pagamenti e le note di credito ne coprono € 655,78."),
            told.end())
      << ::testing::PrintToString(told);
  EXPECT_EQ(PaymentsIn("2024"),
            (std::vector<std::string>{"4 5 20/11/24 327,88", "4 5 20/11/24 163,94", "4 5 20/11/24 163,96"}));
  ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 X"}, "V");
  Check("A's correction confirmed");
}

// The new year's receipt of the old invoice (the agenda's settlement),
// deleted from the new year's list while B has the invoice open in its
// form: refused before anything goes; once B has left, the deletion opens
// the instalment again in both years.
TEST_F(TwoDesksOnTheReceiptTest, AReceiptIsDeletedOnlyOnceItsInvoiceIsHeldByTheDeletion) {
  DeskA("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 8));
  ASSERT_EQ(PaymentRecords("2025").size(), 1u);
  const uint32_t receipt = PaymentRecords("2025").front();
  Check("settled in the new year's agenda");
  const auto remove = [&] {
    DeskA("2025");
    documents::MOVIDOC m;
    EXPECT_TRUE(m.GoTo(receipt));
    sink_.AnswerNext(true);
    return documents::ELIMOV(m, "P", "V", "F");
  };
  {
    std::unique_ptr<testing_support::HoldingProcess> formB = FormOfB();
    ASSERT_TRUE(formB->ready());
    const auto before = Disk();
    EXPECT_FALSE(remove());
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_TRUE(told[0].starts_with("La fattura n. 5 del 20/11/24 è utilizzata d")) << told[0];
    EXPECT_TRUE(told[0].ends_with("\rImpossibile effettuare la cancellazione.")) << told[0];
    ExpectUnchanged(before);
    ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R");
  }
  EXPECT_TRUE(remove());
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  ExpectInvoice4({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());
  Check("the receipt deleted once B left");
}

// A credit note of the last instalment refunded while B has the invoice
// open: the invoice's settlement is left noted. A's own next step completes
// it, without waiting for a restart: a save in the payments window (the
// receipt untouched), or a payment of another invoice.
class LeftBehindTest : public TwoDesksOnTheReceiptTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeftBehindTest, ASettlementLeftBehindIsCompletedByTheSameProgramsNextStep) {
  const bool inTheWindow = GetParam();
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["4"], 163.94, D(2024, 12, 20)));
  const uint32_t receipt = PaymentRecords("2024").front();
  const uint32_t credit = AddDocument("BVN", "10", "4", 134.39, 29.57);
  ASSERT_TRUE(documents::SettleGroupInvoices(rt::PadL("4", 12), 'V', D(2024, 12, 21)));
  ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 0,00 X"}, "R");
  {
    std::unique_ptr<testing_support::HoldingProcess> formB = FormOfB();
    ASSERT_TRUE(formB->ready());
    DeskA("2024");
    ASSERT_TRUE(documents::PayDocument(credit, 163.96, D(2024, 12, 22)));
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("utilizzata dall'operatore GIULIA"), std::string::npos) << told[0];
    // Refunded, the credit note no longer pays the invoice: still credited.
    ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 0,00 X"}, "R");
  }
  if (inTheWindow) {
    Window a;
    Open(a, receipt);
    EXPECT_TRUE(Save(a, "163,94"));
  } else {
    DeskA("2024");
    ASSERT_TRUE(documents::PayDocument(recno_["9"], 163.94, D(2024, 12, 23)));
  }
  const std::vector<std::string> said = sink_.Texts(Event::Information);
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_NE(said[0].find("n. 5 del 20/11/24 (protocollo 4, anno 2024): completato"), std::string::npos) << said[0];
  ExpectInvoice4({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, "R");
  EXPECT_TRUE(documents::PendingPaymentNotes().empty());
}

INSTANTIATE_TEST_SUITE_P(InTheWindowOrByAPayment, LeftBehindTest, ::testing::Bool());

// December's receipt at the bank; the customer's payment of 100,00 taken on
// the invoice, then raised in the payments window to the instalment, Yes at
// the bank question: the due date names the receipt it was settled with.
TEST_F(TwoDesksOnTheReceiptTest, TheBanksQuestionAnsweredYesNamesTheReceiptSaved) {
  DeskA("2024");
  const riba::FlowResult december =
      IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2025, 1, 8));
  ASSERT_EQ(december.end, riba::FlowEnd::kClosed);
  DeskA("2024");
  ASSERT_TRUE(documents::PayDocument(recno_["4"], 100, D(2024, 12, 20)));
  const uint32_t receipt = PaymentRecords("2024").front();
  Window a;
  Open(a, receipt);
  sink_.AnswerNext(true);  // settled though the bank holds it
  const bool closed = Save(a, "163,94");
  EXPECT_TRUE(closed);
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("flusso " + december.flowNumber), std::string::npos) << asked[0];
  documents::MOVIDOC m(Year("2024"), true, true);
  ASSERT_TRUE(m.GoTo(receipt));
  const std::string link = duedates::PaymentLink("2024", m.NUMPROT());
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    EXPECT_EQ(rt::AllTrim(t.OK()), "X") << year;
    EXPECT_EQ(t.IDPAG(), link) << year;
    EXPECT_DOUBLE_EQ(t.IMPPAG(), 163.94) << year;
  }
}

// December's receipt of invoice 4, presented from the old year, is paid on
// the document by B (started before the new year), the clerk's answer to
// the bank question as given; the bank returns it unpaid and A reads the
// file in the new year. Settled by B's payment, it is never offered again
// (the customer would be charged twice); left to the bank, it is offered
// once by each year's next selection; both agendas ask what is owed. B's
// payment deleted, December is owed again and offered once.
class ReturnedUnpaidAfterThePaymentTest : public TwoDesksInJanuaryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReturnedUnpaidAfterThePaymentTest, TheReceiptIsOfferedOnlyWhenThePaymentLeftItToTheBank) {
  const bool yes = GetParam();
  DeskA("2024");
  const riba::FlowResult december =
      IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2025, 1, 8));
  ASSERT_EQ(december.end, riba::FlowEnd::kClosed);
  DeskB();
  sink_.AnswerNext(yes);
  PayOnTheForm(recno_["4"], 163.94, D(2024, 12, 30));
  Check("B paid invoice 4");
  DeskA("2025");
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(false, D(2025, 1, 20));
  EXPECT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  Check("returned unpaid");
  EXPECT_EQ(Agenda("2024", "4"), Agenda("2025", "4"));
  EXPECT_EQ(Agenda("2025", "4"), (std::vector<std::string>{yes ? "31/12/24 163,94 X" : "31/12/24 163,94 A",
                                                            yes ? "31/01/25 163,94 A" : "31/01/25 163,94 X",
                                                            "28/02/25 163,96 A"}));
  EXPECT_EQ(outcome.keptSettled.size(), yes ? 1u : 0u);
  const std::vector<std::string> told = sink_.Texts(Event::Information);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].find("lasciate saldate") != std::string::npos, yes) << told[0];
  EXPECT_EQ(told[0].find("riaperte") != std::string::npos, !yes) << told[0];
  // Invoices 8, 9 and 12 fall due on the same day for the same amount.
  for (const char* year : {"2024", "2025"}) {
    const std::vector<std::string> offered = Offered(year, D(2024, 12, 1), D(2024, 12, 31));
    EXPECT_EQ(offered.size(), yes ? 3u : 4u) << year;
  }

  // B's payment deleted: December is owed again and offered once.
  DeskB();
  DeletePayment("2024", 0);
  Check("B's payment deleted");
  EXPECT_EQ(Agenda("2024", "4"), Agenda("2025", "4"));
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2024, 12, 31)).size(), 4u) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(ClerksAnswer, ReturnedUnpaidAfterThePaymentTest, ::testing::Bool());
// A presents invoice 8's January instalment from the new year; B, started
// before, settles the old year's copy in its agenda: told which flow and
// receipt hold it, its No writes nothing, its Yes settles both copies.
TEST_F(TwoDesksInJanuaryTest, TheAgendaSettlesAReceiptAtTheBankOnlyWithTheClerksYes) {
  DeskA("2025");
  const riba::FlowResult january =
      IssueFlow("2025", D(2025, 1, 31), DueOn("2025", D(2025, 1, 31), "8"), "Gennaio", D(2025, 1, 11));
  ASSERT_EQ(january.end, riba::FlowEnd::kClosed);
  const std::string receipt = ReceiptOf(D(2025, 1, 31), "8");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    DeskB();
    const auto before = Disk();
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueOn("2024", D(2025, 1, 31), "8")));
    duedates::MemoEditor editor(t, 'K', D(2025, 1, 12), false, "2024");
    editor.Values().dataOk = D(2025, 1, 12);
    sink_.AnswerNext(yes);
    EXPECT_EQ(editor.Save(), yes);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("flusso " + january.flowNumber + ", ricevuta n. " + receipt), std::string::npos)
        << asked[0];
    if (!yes) ExpectUnchanged(before);
    const std::string state = yes ? " X" : " A";
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Agenda(year, "8"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94" + state +
                                                                  january.flowNumber,
                                                              "28/02/25 163,96 A"}))
          << year;
    }
    Check(yes ? "Yes" : "No");
  }
  // Dated in the new year, the payment is that year's whole.
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"8 6 20/11/24 163,94"});
}

// The state of the instalment due on `due` of invoice 4 in `year`'s agenda,
// from disk: open letter, state letter, presentation, recall and outcome.
std::string StateIn(const std::string& folder, uint32_t recno) {
  duedates::TODO t(folder, true, true);
  EXPECT_TRUE(t.GoTo(recno));
  return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::AllTrim(t.NFLUP()) + "|" +
         rt::AllTrim(t.NFLUR()) + "|" + rt::AllTrim(t.NFLUE());
}

// A return file of the bank for the receipts of invoice 4 due on `days`
// (their numbers read from `year`'s agenda), each `paid` or returned unpaid.
riba::ReturnFlowReading ReturnFile(const std::string& folder, const std::vector<std::pair<rt::Date, uint32_t>>& days,
                                   bool paid, const std::string& identity) {
  riba::ReturnFlowReading file;
  file.opened = file.trailer = true;
  file.bankDescription = "Banca Due";
  file.identity = identity;
  for (const auto& [day, recno] : days) {
    duedates::TODO t(folder, true, true);
    EXPECT_TRUE(t.GoTo(recno));
    riba::Receipt r;
    r.name = "CLIENTE";
    r.due = day;
    r.number = rt::PadL(rt::AllTrim(t.PROTRI()), 10);
    r.sign = paid ? "+" : "-";
    (paid ? r.amount : r.reversed) = std::fabs(t.IMPORTO());
    file.receipts.push_back(r);
  }
  return file;
}

// December's flow of the old year holds the receipts of 31/12 and 31/01;
// on 28/12 the customer pays the first at the counter and the clerk lets
// the payment settle it. The new year is made; the bank's return file says
// both receipts paid (or both unpaid), and the clerk reads it in either
// year: the first, settled before the new year and so in the old year's
// agenda alone, is paid for what the invoice still owed (an unpaid one
// stays settled), the second recorded in both years, once.
class DecemberFlowOfTwoReceiptsTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    const data::TableDef* work = data::FindTable("S_RIBA");
    ASSERT_EQ(data::CREAMYDB(root_.path() + "/", std::span(&work, 1), true, {}), "");
    ASSERT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {D(2024, 12, 1), D(2025, 1, 31), false, "P", ""});
    for (s.work->GoTop(); !s.work->Eof(); s.work->Skip()) riba::SetTick(*s.work, "X");
    ASSERT_EQ(riba::Ritot(*s.work).total, 327.88);
    const riba::FlowResult flow = Present(s, "2024", "Dicembre", D(2024, 12, 10));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    ASSERT_EQ(flow.flowNumber, "2400001");
    sink_.Clear();
    sink_.AnswerNext(true);  // the bank question
    PayOnTheForm(invoice_, 163.94, D(2024, 12, 28));
    ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
    ASSERT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X2400001", "31/01/25 163,94 A2400001",
                                                         "28/02/25 163,96 A"}));
    sink_.Clear();
  }
};

class ReturnFileReadInEitherYearTest : public DecemberFlowOfTwoReceiptsTest,
                                       public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(ReturnFileReadInEitherYearTest, TheReturnFileIsRecordedInEitherYear) {
  const auto [year, paid] = GetParam();
  EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/01/25 163,94 A2400001", "28/02/25 163,96 A"}));
  const uint32_t december = DueOn("2024", D(2024, 12, 31)), january = DueOn("2024", D(2025, 1, 31));
  const riba::ReturnFlowReading file =
      ReturnFile(Year("2024"), {{D(2024, 12, 31), december}, {D(2025, 1, 31), january}}, paid, "esito-gennaio");
  In(year);
  sink_.Clear();
  const riba::OutcomeResult outcome = riba::RecordReturnFlow(file, "esito.txt", year, D(2025, 1, 15));
  std::string said;
  for (const auto& e : sink_.Entries()) said += e.text + "\n";
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded) << said;
  EXPECT_EQ(said.find("non corrispondono"), std::string::npos) << said;
  const std::string flow = outcome.flow;
  if (paid) {
    // The invoice still owed both receipts: the bank's money is its payment,
    // and the counter's payment leaves February asking 0,02.
    EXPECT_EQ(outcome.paid, 2);
    EXPECT_TRUE(outcome.twice.empty()) << said;
    EXPECT_EQ(said.find("due volte"), std::string::npos) << said;
    EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X2400001", "31/01/25 163,94 X2400001",
                                                         "28/02/25 163,96 A"}));
    EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/01/25 163,94 X2400001", "28/02/25 163,96 A"}));
    EXPECT_EQ(StateIn(Year("2024"), december), "X|R|2400001||" + flow);
    // The counter's payment and the bank's for each receipt, once.
    std::vector<std::string> payments = PaymentsIn("2024");
    const std::vector<std::string> more = PaymentsIn("2025");
    payments.insert(payments.end(), more.begin(), more.end());
    EXPECT_EQ(payments,
              (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94", "4 5 20/11/24 163,94"}));
    EXPECT_EQ(Asked("2024"), 0.02);
    EXPECT_EQ(Asked("2025"), 0.02);
  } else {
    EXPECT_EQ(outcome.unpaid, 1);
    EXPECT_EQ(outcome.keptSettled.size(), 1u);
    EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 A",
                                                         "28/02/25 163,96 A"}));
    EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/01/25 163,94 A", "28/02/25 163,96 A"}));
    EXPECT_EQ(StateIn(Year("2024"), december), "X|R|||" + flow);
    EXPECT_EQ(Asked("2024"), 327.9);
    EXPECT_EQ(Asked("2025"), 327.9);
  }
  EXPECT_EQ(StateIn(Year("2024"), january), StateIn(Year("2025"), DueOn("2025", D(2025, 1, 31))));
  // The same file read again, in either year, changes nothing.
  const std::vector<std::string> before2024 = Agenda("2024"), before2025 = Agenda("2025");
  for (const char* again : {"2024", "2025"}) {
    In(again);
    sink_.Clear();
    const riba::OutcomeResult second = riba::RecordReturnFlow(file, "esito.txt", again, D(2025, 1, 16));
    EXPECT_NE(second.end, riba::OutcomeResult::End::kRecorded) << again;
    EXPECT_TRUE(second.twice.empty()) << again;
  }
  EXPECT_EQ(Agenda("2024"), before2024);
  EXPECT_EQ(Agenda("2025"), before2025);
}

INSTANTIATE_TEST_SUITE_P(ReadInAndOutcome, ReturnFileReadInEitherYearTest,
                         ::testing::Combine(::testing::Values("2025", "2024"), ::testing::Bool()));

// The outcome read in the new year stopped before its first change: its
// note names the old year's record of December's receipt, and the next
// opening of the flows completes it there, once.
TEST_F(DecemberFlowOfTwoReceiptsTest, AnOutcomeCutShortIsCompletedInTheOldYearsAgenda) {
  const uint32_t december = DueOn("2024", D(2024, 12, 31));
  In("2025");
  {
    riba::RIBAFL reg;
    ASSERT_TRUE(reg.IsOpen());
  }
  ASSERT_TRUE(riba::WriteFlowJournal({riba::FlowJournal::Kind::kOutcome, "2500001", "E", "esito.txt",
                                      {{december, "T", "", "", "", "2024"}}, "Banca Due", 0, ""}));
  auto todo = riba::OpenTodo();
  sink_.Clear();
  riba::RepairFlowsOnOpening(*todo);
  EXPECT_TRUE(riba::PendingFlowJournals().empty());
  EXPECT_EQ(StateIn(Year("2024"), december), "X|R|2400001||2500001");
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  riba::RepairFlowsOnOpening(*todo);
  EXPECT_EQ(StateIn(Year("2024"), december), "X|R|2400001||2500001");
}

// December's receipt of invoice 4, presented from the new year in flow
// 2500001, is settled by the clerk's yes (the customer paid at the counter)
// and the settlement is then undone by one road or another: the receipt
// stays in its flow, in both years, offered by no selection and deleted by
// no "Elimina" until the bank answers; the bank's outcome then applies once.
class AtTheBankUntilTheBankAnswersTest : public CarriedDueDatesTest {
 protected:
  void PresentDecember() {
    const riba::FlowResult flow = PresentDecemberFrom("2025", "Prima", D(2025, 1, 9));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    ASSERT_EQ(flow.flowNumber, "2500001");
    sink_.Clear();
  }
  // The customer pays December's receipt at the counter, on the invoice in
  // the old year, and the clerk lets the payment settle it.
  void PaidAtTheCounter() {
    In("2024");
    sink_.Clear();
    sink_.AnswerNext(true);
    PayOnTheForm(invoice_, 163.94, D(2024, 12, 30));
    ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
    ASSERT_EQ(Agenda("2025").front(), "31/12/24 163,94 X2500001");
  }
  // December's receipt still at the bank in 2500001, in both years.
  void ExpectAtTheBank(const char* step) {
    SCOPED_TRACE(step);
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(Agenda(year).front().substr(0, 15), "31/12/24 163,94");
      EXPECT_EQ(Agenda(year).front().substr(17), "2500001");
      EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2024, 12, 31)), std::vector<std::string>{});
      In(year);
      sink_.Clear();
      sink_.AnswerNext(false);  // were it asked, nothing would go
      duedates::TODO t;
      EXPECT_EQ(duedates::MEMOELIMINA(t, DueOn(year, D(2024, 12, 31))), duedates::DeleteResult::kRefused);
      ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
      EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("La scadenza è nel flusso Ri.Ba. 2500001"), 0u);
    }
    sink_.Clear();
  }
  // The bank's "paid" read in the new year is recorded once: settled in
  // both years, the same file read again changing nothing.
  void ExpectPaidOnce() {
    riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
    ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded)
        << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    EXPECT_EQ(outcome.paid + static_cast<int>(outcome.twice.size()), 1);
    const std::string state = StateIn(Year("2025"), DueOn("2025", D(2024, 12, 31)));
    EXPECT_EQ(state, "X|R|2500001||" + outcome.flow);
    EXPECT_EQ(StateIn(Year("2024"), DueOn("2024", D(2024, 12, 31))), state);
    const std::vector<std::string> payments = PaymentsIn("2025");
    sink_.Clear();
    outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 21));
    EXPECT_NE(outcome.end, riba::OutcomeResult::End::kRecorded);
    EXPECT_EQ(PaymentsIn("2025"), payments);
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2024, 12, 31)), std::vector<std::string>{}) << year;
    }
  }
};

TEST_F(AtTheBankUntilTheBankAnswersTest, ThePaymentDeletedLeavesTheReceiptAtTheBank) {
  PresentDecember();
  PaidAtTheCounter();
  // The clerk is told the receipt is no longer settled, as when the payment
  // is lowered.
  DeletePayment("2024", 0, "5", "La scadenza del 31/12/2024 (€ 163,94), presentata in banca con il flusso 2500001");
  ExpectAtTheBank("payment deleted");
  EXPECT_EQ(Asked("2025"), 491.84);
  ExpectPaidOnce();
  EXPECT_EQ(Asked("2025"), 327.9);
}

TEST_F(AtTheBankUntilTheBankAnswersTest, ThePaymentCorrectedDownLeavesTheReceiptAtTheBank) {
  PresentDecember();
  PaidAtTheCounter();
  In("2024");
  sink_.Clear();
  sink_.AnswerNext(true);  // the last payment corrected
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 30)));
  ExpectAtTheBank("payment corrected");
  ExpectPaidOnce();
}

class RecoveredAtTheBankTest : public AtTheBankUntilTheBankAnswersTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(RecoveredAtTheBankTest, RecoveringTheSettlementLeavesTheReceiptAtTheBank) {
  const bool inTheAgenda = GetParam();
  PresentDecember();
  if (inTheAgenda) {
    In("2025");
    sink_.AnswerNext(true);  // the bank question
    SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 10));
    ASSERT_EQ(Agenda("2024").front(), "31/12/24 163,94 X2500001");
  } else {
    PaidAtTheCounter();
  }
  In("2025");
  duedates::TODO t;
  ASSERT_TRUE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31))));
  ExpectAtTheBank("recovered");
  ExpectPaidOnce();
}

INSTANTIATE_TEST_SUITE_P(SettledInTheAgenda, RecoveredAtTheBankTest, ::testing::Bool());

// The bank's "paid" for the receipt the clerk's payment settled, while the
// invoice still owes more, is the invoice's payment and ends the
// presentation; the clerk's payment then deleted (given back to the
// customer), the receipt stays settled by the bank: both agendas ask the
// rest, no selection offers it.
TEST_F(AtTheBankUntilTheBankAnswersTest, TheBanksCollectionStaysWhenTheClerksPaymentIsDeleted) {
  PresentDecember();
  PaidAtTheCounter();
  // The invoice still owed 327,90: the bank's money is its payment.
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
  ASSERT_EQ(outcome.twice.size(), 0u);
  ASSERT_EQ(outcome.paid, 1);
  DeletePayment("2024", 0);
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year).front(), "31/12/24 163,94 X2500001") << year;
    EXPECT_EQ(Asked(year), 327.9) << year;
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2024, 12, 31)), std::vector<std::string>{}) << year;
  }
  sink_.Clear();
  EXPECT_NE(ReadOutcomeInTheNewYear(true, D(2025, 1, 21)).end, riba::OutcomeResult::End::kRecorded);
  EXPECT_EQ(Asked("2025"), 327.9);
}

// The customer pays at the counter the whole invoice while December's
// receipt is at the bank, the clerk keeping it there: the bank's "paid" is
// money collected twice, told with the debtor and the amount; no second
// payment is written and the receipt's presentation ends.
TEST_F(AtTheBankUntilTheBankAnswersTest, ThePaidOutcomeOfAnInvoiceAlreadyPaidWritesNoSecondPayment) {
  PresentDecember();
  In("2024");
  sink_.Clear();
  sink_.AnswerNext(false);  // kept at the bank
  PayOnTheForm(invoice_, 491.84, D(2024, 12, 30));
  ASSERT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 A2500001", "31/01/25 163,94 X",
                                                       "28/02/25 163,96 X"}));
  sink_.Clear();
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
  std::string said;
  for (const auto& e : sink_.Entries()) said += e.text + "\n";
  ASSERT_EQ(outcome.twice.size(), 1u) << said;
  EXPECT_EQ(outcome.paid, 0);
  EXPECT_NE(said.find("incassato due volte"), std::string::npos) << said;
  EXPECT_NE(said.find("CLIENTE"), std::string::npos) << said;
  EXPECT_NE(said.find("163,94"), std::string::npos) << said;
  EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{"4 5 20/11/24 491,84"});
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year).front(), "31/12/24 163,94 X2500001") << year;
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2024, 12, 31))), "X|R|2500001||" + outcome.flow) << year;
    EXPECT_EQ(Asked(year), 0) << year;
  }
  sink_.Clear();
  EXPECT_NE(ReadOutcomeInTheNewYear(true, D(2025, 1, 21)).end, riba::OutcomeResult::End::kRecorded);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
}

// December's flow recalled and the recall recorded, its flow not deleted:
// the receipt is no longer at the bank, and paid at the counter (on the
// invoice, or in the agenda) it is settled with no bank question, the next
// instalment left open.
class PaidAfterTheRecallTest : public RecalledAfterTheYearChangeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PaidAfterTheRecallTest, TheRecalledReceiptIsPaidWithNoBankQuestion) {
  const bool inTheAgenda = GetParam();
  In("2024");
  {
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, "2400001"), true);
    ASSERT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
  }
  rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
  OldYearPayments answers(clerk);
  {
    rt::ScopedMessageSink guard(answers);
    if (inTheAgenda) {
      In("2025");
      SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 10));
    } else {
      In("2024");
      PayOnTheForm(invoice_, 163.94, D(2025, 1, 10));
    }
  }
  EXPECT_EQ(clerk.Texts(Event::Question), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) {
    const std::vector<std::string> rows = Agenda(year);
    ASSERT_EQ(rows.size(), 3u) << year;
    EXPECT_EQ(rows[0].substr(0, 17), "31/12/24 163,94 X") << year;
    EXPECT_EQ(rows[1], "31/01/25 163,94 A") << year;
    EXPECT_EQ(Asked(year), 327.9) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(Road, PaidAfterTheRecallTest, ::testing::Bool());

// What reaches December's receipt around its recall: the invoice paid whole
// at the counter while the receipt is at the bank (the bank's question
// answered No), or a credit note of 400,00, before or after the recall.
enum class AroundTheRecall { kPaidAtTheBank, kCreditedAtTheBank, kCreditedAfter };

class BackFromTheBankTest : public RecalledAfterTheYearChangeTest,
                            public ::testing::WithParamInterface<std::tuple<AroundTheRecall, bool>> {
 protected:
  // The clerk in the old year recalls December's flow: in the register, or
  // with a recall flow of its own ("Richiamo"); the flow to delete after.
  std::string Recall(bool flowOfItsOwn) {
    In("2024");
    if (!flowOfItsOwn) {
      riba::RIBAFL reg;
      auto todo = riba::OpenTodo();
      EXPECT_EQ(riba::FindFlow(reg, "2400001"), true);
      EXPECT_EQ(riba::RecallFlow(reg, *todo), riba::RegisterChange::kDone);
      return "2400001";
    }
    Selection s = Select("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "R");
    const riba::FlowResult recall = Present(s, "2024", "Richiamo", D(2024, 12, 10), "", "R");
    EXPECT_EQ(recall.end, riba::FlowEnd::kClosed);
    return recall.flowNumber;
  }
  void CreditNote() {
    In("2024");
    AddDocument("BVN", "6", "4", 327.87, 72.13);  // 400,00
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 12)));
  }
};

// December's receipt presented in 2400001 and recalled is back from the
// bank: what pays or credits its invoice reaches it as it reaches one never
// presented, before the recall (at the recall, which settles the invoice
// again) or after it, and before the recalled flow is deleted. Paid, it is
// settled and asks nothing; credited 400,00, January and February go whole
// and December asks the 91,84 still owed. Both agendas from disk, and the
// next selection of either year, at once where a recall flow took it back,
// else once the flow is deleted.
TEST_P(BackFromTheBankTest, TheRecalledReceiptAsksWhatTheInvoiceOwes) {
  const auto [around, flowOfItsOwn] = GetParam();
  const bool paid = around == AroundTheRecall::kPaidAtTheBank;
  rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
  rt::ScopedMessageSink guard(clerk);
  if (paid) {
    In("2024");
    ASSERT_TRUE(documents::PayDocument(invoice_, 491.84, D(2024, 12, 5)));
    ASSERT_EQ(Agenda("2024").front(), "31/12/24 163,94 A2400001");
  }
  if (around == AroundTheRecall::kCreditedAtTheBank) {
    ASSERT_NO_FATAL_FAILURE(CreditNote());
  }
  const std::string recalled = Recall(flowOfItsOwn);
  ASSERT_FALSE(recalled.empty());
  clerk.Clear();
  if (around == AroundTheRecall::kCreditedAfter) {
    ASSERT_NO_FATAL_FAILURE(CreditNote());
    for (const std::string& text : clerk.Texts(Event::Warning)) {
      EXPECT_EQ(text.find("la nota di credito non la riduce"), std::string::npos) << text;
    }
  }
  const std::vector<std::string> offered =
      paid ? std::vector<std::string>{} : std::vector<std::string>{"31/12/24 91,84"};
  const auto expect = [&](const std::string& flow, bool offeredNow) {
    const std::vector<std::string> rows =
        paid ? std::vector<std::string>{"31/12/24 163,94 X" + flow, "31/01/25 163,94 X", "28/02/25 163,96 X"}
             : std::vector<std::string>{"31/12/24 91,84 A" + flow, "31/01/25 0,00 X", "28/02/25 0,00 X"};
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(Agenda(year), rows);
      EXPECT_DOUBLE_EQ(Asked(year), paid ? 0 : 91.84);
      EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)), offeredNow ? offered : std::vector<std::string>{});
    }
  };
  {
    SCOPED_TRACE("recalled");
    expect("2400001", flowOfItsOwn);
  }
  {
    SCOPED_TRACE("the recalled flow deleted");
    In("2024");
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    ASSERT_EQ(riba::FindFlow(reg, recalled), true);
    clerk.AnswerNext(true);
    ASSERT_EQ(riba::DeleteFlow(reg, *todo), riba::RegisterChange::kDone);
    expect("", true);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackFromTheBankTest,
                         ::testing::Combine(::testing::Values(AroundTheRecall::kPaidAtTheBank,
                                                              AroundTheRecall::kCreditedAtTheBank,
                                                              AroundTheRecall::kCreditedAfter),
                                            ::testing::Bool()));

// Beside invoice 5, the public body's invoice 1-P of 10 December, 122,00 in
// three Ri.Ba. instalments, both carried into the new year. In January its
// first instalment and invoice 5's second are settled in the new year's
// agenda, and invoice 5's first is received on the invoice in the old year;
// then the new year's first invoice is made, its number left to the counter
// (false) or typed "1" (true).
class DecemberPaymentsInJanuaryTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("7", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("1-P", 15)) && m.SEZ("P") && m.NOME("CLIENTE") &&
                       m.DATADOC(D(2024, 12, 10)) && m.DATAPROT(D(2024, 12, 10)) && m.IMPORTO(100) && m.IVA(22) &&
                       m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("7", 12);
    args.number = "1-P";
    args.date = D(2024, 12, 10);
    args.taxable = 100;
    args.vat = 22;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 12, 10)).size(), 3u);
  }
};

TEST_P(DecemberPaymentsInJanuaryTest, TheNewYearsFirstInvoiceIsNumberOneWithNoQuestion) {
  const bool typed = GetParam();
  In("2024");
  PayOnTheForm(invoice_, 163.94, D(2025, 1, 8));
  In("2025");
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 8), 0, "7");
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 8));
  // The old year's January payment is in the new year, where it was received.
  ASSERT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 5 20/11/24 163,94", "7 1-P 10/12/24 40,66",
                                                          "4 5 20/11/24 163,94"}));
  ASSERT_EQ(PaymentsIn("2024"), (std::vector<std::string>{}));
  sink_.Clear();

  // 8 January: the number typed or left, the customer chosen and left.
  documents::form::MoviformLogic form;
  documents::form::FormParams params;
  params.side = "V";
  params.kind = "F";
  params.mode = documents::form::kModeNew;
  params.opener = documents::form::kOpenerDocuments;
  form.Open(params);
  documents::form::HeaderControls& c = form.State().ctl;
  c.CDATAPROT = D(2025, 1, 8);
  if (typed) c.CNUMDOC = "1";
  c.CCBNOME = "CLIENTE";
  form.EDITFOCUSCHANGE("CCBNOME");
  if (!form.State().Stored()) {
    EXPECT_EQ(form.SALVA(), "");
  }
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{});
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{});
  documents::MOVIDOC stored(Year("2025"), true, true);
  ASSERT_TRUE(stored.GoTo(form.HeaderRecNo()));
  EXPECT_EQ(stored.CAUSALE(), "BVF");
  EXPECT_EQ(rt::AllTrim(stored.NUMDOC()), "1");
}

INSTANTIATE_TEST_SUITE_P(Number, DecemberPaymentsInJanuaryTest, ::testing::Bool());

// December's purchase invoice "A/77" paid in January from the new year's
// agenda; the refunds of supplier credit note 1 and sales credit note 1 and
// the receipt of sales invoice 1-P and down payments of orders 1 written in
// January as every payment road writes them; then the new year's first documents: a sales invoice (its
// number left, typed "1" or typed "1-P"), a credit note by its counter, a
// purchase invoice with last year's supplier number "A/77", a supplier
// credit note 1, the first orders.
class JanuaryPaymentsOfDecemberDocumentsTest : public CarriedDueDatesTest,
                                               public ::testing::WithParamInterface<const char*> {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("8", 12)) && m.CAUSALE("BAF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("A/77", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 12, 10)) &&
                       m.DATAPROT(D(2024, 12, 10)) && m.IMPORTO(100) && m.IVA(22) && m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("8", 12);
    args.number = "A/77";
    args.date = D(2024, 12, 10);
    args.taxable = 100;
    args.vat = 22;
    args.causale = "PAF";
    args.payable = true;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 12, 10)).size(), 3u);
  }
  static void PaidInJanuary(const char* side, const char* kind, const char* protocol, const char* number) {
    documents::Payment p;
    p.side = side;
    p.kind = kind;
    p.nome = "CLIENTE";
    p.amount = 10;
    p.date = D(2025, 1, 8);
    p.numprot = rt::PadL(protocol, 12);
    p.numdoc = rt::PadL(number, 15);
    p.datadoc = D(2024, 12, 12);
    p.instalment = true;
    ASSERT_TRUE(documents::PAGFAT(p).has_value());
  }
  // A new document of the new year on 9 January, saved by its first pass.
  uint32_t NewDocument(const char* side, const char* kind, const std::string& number, const rt::Date& date = {},
                       const char* subject = "CLIENTE") {
    documents::form::MoviformLogic form;
    documents::form::FormParams params;
    params.side = side;
    params.kind = kind;
    params.mode = documents::form::kModeNew;
    params.opener = documents::form::kOpenerDocuments;
    form.Open(params);
    documents::form::HeaderControls& c = form.State().ctl;
    c.CDATAPROT = D(2025, 1, 9);
    if (rt::AllTrim(c.CCAUSALE).empty()) c.CCAUSALE = "ACQUISTO";  // what the clerk types for a purchase
    c.CNUMDOC = number;
    c.CDATADOC = date;
    c.CCBNOME = subject;
    form.EDITFOCUSCHANGE("CCBNOME");
    if (!form.State().Stored()) {
      EXPECT_EQ(form.SALVA(), "");
    }
    return form.HeaderRecNo();
  }
};

TEST_P(JanuaryPaymentsOfDecemberDocumentsTest, TheNewYearsFirstNumbersAreItsOwn) {
  In("2025");
  SettleInAgenda("2025", D(2025, 1, 31), D(2025, 1, 8), 0, "8");
  PaidInJanuary("A", "N", "9", "1");
  PaidInJanuary("V", "N", "10", "1");
  PaidInJanuary("V", "F", "11", "1-P");
  PaidInJanuary("V", "O", "12", "1");  // down payments of last year's orders
  PaidInJanuary("A", "O", "13", "1");
  std::vector<std::string> payments;
  {
    documents::MOVIDOC m(Year("2025"), true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) payments.push_back(m.CAUSALE() + " " + rt::AllTrim(m.NUMDOC()));
  }
  ASSERT_EQ(payments, (std::vector<std::string>{"PAF A/77", "PAN 1", "PVN 1", "PVF 1-P", "PVO 1", "PAO 1"}));
  sink_.Clear();

  const std::string typed = GetParam();
  // A number of the public bodies' series is typed for a public body.
  const bool publicBody = typed.ends_with("-P");
  if (publicBody) {
    AppendSubject([](data::DataTable& r) {
      return r.PutText("NOME", "COMUNE") && r.PutText("T1", "X") && r.PutNum("FATEL", 2) &&
             r.PutText("CODPA", "UFABC1");
    });
  }
  const auto stored = [&](uint32_t recno) {
    documents::MOVIDOC m(Year("2025"), true, true);
    EXPECT_TRUE(m.GoTo(recno));
    return m.CAUSALE() + " " + rt::AllTrim(m.NUMDOC()) + " " + rt::DTOC(m.DATADOC()) + " " +
           rt::AllTrim(m.ORDIVA());
  };
  EXPECT_EQ(stored(NewDocument("V", "F", typed, {}, publicBody ? "COMUNE" : "CLIENTE")),
            "BVF " + (typed.empty() ? std::string("1") : typed) + " 09/01/25 ");
  // The register numbers are drawn by the documents' entries.
  EXPECT_EQ(stored(NewDocument("V", "N", "")), "BVN 1 09/01/25 ");
  EXPECT_EQ(stored(NewDocument("A", "F", "A/77", D(2025, 1, 5))), "BAF A/77 05/01/25 ");
  EXPECT_EQ(stored(NewDocument("A", "N", "1", D(2025, 1, 6))), "BAN 1 06/01/25 ");
  EXPECT_EQ(stored(NewDocument("V", "O", "")), "BVO 1 09/01/25 ");
  EXPECT_EQ(stored(NewDocument("A", "O", "")), "BAO 1 09/01/25 ");
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{});
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{});
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Number, JanuaryPaymentsOfDecemberDocumentsTest, ::testing::Values("", "1", "1-P"));

// Invoice 4's receipts of 31/12 and 31/01, presented from the new year on
// 09/01/2025; the bank's return file says both paid.
class ReturnFileOfTheNewYearTest : public TwoDesksInJanuaryTest {
 protected:
  void SetUp() override {
    TwoDesksInJanuaryTest::SetUp();
    if (HasFatalFailure()) return;
    DeskA("2025");
    const uint32_t december = DueOn("2025", D(2024, 12, 31)), january = DueOn("2025", D(2025, 1, 31));
    ASSERT_TRUE(riba::EmptyWorkTable());
    Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
    riba::FillWorkTable(*s.todo, *s.work, {D(2024, 12, 31), D(2025, 1, 31), false, "P", ""});
    for (s.work->GoTop(); !s.work->Eof(); s.work->Skip()) {
      const auto recno = static_cast<uint32_t>(s.work->NREC());
      riba::SetTick(*s.work, recno == december || recno == january ? "X" : " ");
    }
    ASSERT_EQ(Present(s, "2025", "Gennaio", D(2025, 1, 9)).flowNumber, "2500001");
    file_ = ReturnFile(Year("2025"), {{D(2024, 12, 31), december}, {D(2025, 1, 31), january}}, true, "esito-gennaio");
    sink_.Clear();
  }
  // Both receipts paid once, alike in both years.
  void ExpectPaidOnce(const std::string& outcome) {
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Agenda(year), (std::vector<std::string>{"31/12/24 163,94 X2500001", "31/01/25 163,94 X2500001",
                                                         "28/02/25 163,96 A"}))
          << year;
      EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2025, 1, 31))), "X|R|2500001||" + outcome) << year;
    }
    std::vector<std::string> payments;
    for (const char* year : {"2024", "2025"}) {
      for (const std::string& p : PaymentsIn(year)) {
        if (p.find(" 5 20/11/24 ") != std::string::npos) payments.push_back(p);
      }
    }
    EXPECT_EQ(payments, (std::vector<std::string>{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94"}));
    Check("paid once");
  }
  // The outcome flows of both years' registers.
  std::vector<std::string> OutcomeFlows() const {
    std::vector<std::string> out;
    for (const char* year : {"2024", "2025"}) {
      riba::RIBAFL reg(Year(year), true, true);
      for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
        if (reg.TFLUX() == "E") out.push_back(rt::AllTrim(reg.NFLUX()));
      }
    }
    return out;
  }
  riba::ReturnFlowReading file_;
};

// The file is read in the new year on 20/01; then "Recupera" of the
// receipt of 31/12 in the agenda (refused: the bank collected it), or the
// rest of the invoice paid at the counter;
// on 22/01 a workstation still in the old year reads the same file: told
// recorded in 2025 with its number, it writes nothing.
class ReturnFileOfTheNewYearReadInTheOldTest : public ReturnFileOfTheNewYearTest,
                                                public ::testing::WithParamInterface<const char*> {};

TEST_P(ReturnFileOfTheNewYearReadInTheOldTest, TheOldYearIsToldItIsRecordedAndNothingIsWritten) {
  DeskA("2025");
  const riba::OutcomeResult first = riba::RecordReturnFlow(file_, "esito.txt", "2025", D(2025, 1, 20));
  ASSERT_EQ(first.end, riba::OutcomeResult::End::kRecorded);
  ASSERT_EQ(first.flow, "2500002");
  ExpectPaidOnce(first.flow);
  const std::string meanwhile = GetParam();
  if (meanwhile == "Recovered") {
    duedates::TODO t;
    EXPECT_FALSE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31))));
    ASSERT_EQ(Agenda("2024").front(), "31/12/24 163,94 X2500001");
  } else if (meanwhile == "RestPaidAtTheCounter") {
    In("2024");
    const std::vector<std::string> asked = PayAnsweringDefaults(recno_["4"], 163.96, D(2025, 1, 21));
    ASSERT_EQ(asked.size(), 1u);
    // The old year's last payment is offered: the bank's of 31/12, which the
    // file wrote there, the year of its day.
    EXPECT_TRUE(asked[0].starts_with("Per questo documento risultano 2 pagamenti, per un incasso di € 327,88; "
                                     "l'ultimo è di € 163,94, registrato il 31/12/24.\r"))
        << asked[0];
  }
  const std::map<std::string, std::string> before = Disk();
  DeskB();
  const riba::OutcomeResult again = riba::RecordReturnFlow(file_, "esito.txt", "2024", D(2025, 1, 22));
  EXPECT_EQ(again.end, riba::OutcomeResult::End::kNothingNew);
  EXPECT_EQ(sink_.Texts(Event::Information),
            std::vector<std::string>{"Gli esiti di questo flusso sono già registrati nell'anno 2025 con il n. 2500002: "
                                     "nessun dato è stato modificato."});
  ExpectUnchanged(before);
  EXPECT_FALSE(fs::exists(Year("2024") + "ribaesiti.txt"));
  EXPECT_EQ(OutcomeFlows(), std::vector<std::string>{"2500002"});
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ReturnFileOfTheNewYearReadInTheOldTest,
                         ::testing::Values("Nothing", "Recovered", "RestPaidAtTheCounter"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two workstations, one in each year, read the file at the same moment:
// each holds only its own year's register, and the file is recorded once.
TEST_F(ReturnFileOfTheNewYearTest, TwoDesksReadingItAtOnceInTwoYearsRecordItOnce) {
  const std::vector<std::string> years{"2025", "2024"};
  const std::vector<int> status = testing_support::RunTogether(2, [&](int p) {
    data::SetRetryClock(nullptr);  // really wait for the other workstation
    if (p == 0) {
      DeskA(years[p]);
    } else {
      DeskB();
    }
    // Having found the file recorded nowhere, each waits a while for the
    // other to find the same.
    const std::string mine = root_.file("unrecorded" + years[p]), other = root_.file("unrecorded" + years[1 - p]);
    riba::SetFlowStepHook([&](riba::FlowStep step) {
      if (step != riba::FlowStep::kReturnFileUnrecorded) return;
      testing_support::WriteFileBytes(mine, "1");
      for (int waited = 0; waited < 300 && !fs::exists(other); ++waited) ::usleep(10000);
    });
    const riba::OutcomeResult r = riba::RecordReturnFlow(file_, "esito.txt", years[p], D(2025, 1, 20));
    if (r.end == riba::OutcomeResult::End::kRecorded) return 0;
    const std::vector<std::string> told = sink_.Texts(Event::Information);
    const bool recordedThere =
        told == std::vector<std::string>{"Gli esiti di questo flusso sono già registrati nell'anno " + years[1 - p] +
                                         " con il n. " + (years[1 - p] == "2025" ? "2500002" : "2400001") +
                                         ": nessun dato è stato modificato."};
    if (recordedThere) return 1;
    for (const auto& e : sink_.Entries()) std::fprintf(stderr, "%s\n", e.text.c_str());
    return 2;
  });
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(std::count(status.begin(), status.end(), 0), 1) << ::testing::PrintToString(status);
  EXPECT_EQ(std::count(status.begin(), status.end(), 1), 1) << ::testing::PrintToString(status);
  const std::vector<std::string> outcomes = OutcomeFlows();
  ASSERT_EQ(outcomes.size(), 1u);
  ExpectPaidOnce(outcomes[0]);
  // Read again in either year, nothing changes.
  const std::map<std::string, std::string> before = Disk();
  for (const std::string& year : years) {
    In(year);
    EXPECT_EQ(riba::RecordReturnFlow(file_, "esito.txt", year, D(2025, 1, 23)).end,
              riba::OutcomeResult::End::kNothingNew)
        << year;
  }
  ExpectUnchanged(before);
}

// December's receipt of invoice 4, presented from the old year on 10/12,
// paid: the bank's return file read on a workstation of the old year while
// another makes the new year, at one moment of the making or another. The
// outcome waits for the making (or the making for it), or is refused saying
// so with nothing written; no box calls for a maintenance. Either way the
// receipt ends paid once, alike in both years.
class ReturnFileDuringTheMakingTest : public FlowDuringTheMakingTest {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    program_ = Workstation("deskA");
    const uint32_t december = DueOn("2024", D(2024, 12, 31));
    ASSERT_EQ(IssueFlow("2024", D(2024, 12, 31), december, "Dicembre", D(2024, 12, 10)).flowNumber, "2400001");
    program_.clear();
    file_ = ReturnFile(Year("2024"), {{D(2024, 12, 31), december}}, true, "esito-dicembre");
    sink_.Clear();
  }
  riba::FlowStep Pause() const override { return riba::FlowStep::kReturnFileUnrecorded; }
  int Work() override {
    In("2024");
    const riba::OutcomeResult r = riba::RecordReturnFlow(file_, "esito.txt", "2024", D(2025, 1, 8));
    if (r.end != riba::OutcomeResult::End::kRecorded) return RefusedAsTold("Nessun dato è stato modificato.");
    const bool told = sink_.Texts(Event::Information) ==
                      std::vector<std::string>{"L'esito del flusso è stato registrato con il n. 2400002:\r"
                                               "1 Ri.Ba. pagate (€ 163,94): scadenze saldate"};
    return told && sink_.Texts(Event::Warning).empty() ? 0 : 3;
  }
  riba::ReturnFlowReading file_;
};

TEST_P(ReturnFileDuringTheMakingTest, TheReceiptIsPaidOnceAlikeInBothYears) {
  const std::vector<std::string> atTheBank{"31/12/24 163,94 A2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  if (flow_ == 2) {
    // Refused: nothing of it in either year; read again, it is recorded.
    EXPECT_EQ(Agenda("2024"), atTheBank);
    EXPECT_EQ(Agenda("2025"), atTheBank);
    EXPECT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
    const std::string year = GetParam().readIn;
    In(year);
    ASSERT_EQ(riba::RecordReturnFlow(file_, "esito.txt", year, D(2025, 1, 20)).end,
              riba::OutcomeResult::End::kRecorded);
  }
  const std::vector<std::string> paid{"31/12/24 163,94 X2400001", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), paid);
  // Paid before the making copied the due dates, the receipt is the old
  // year's alone.
  std::vector<std::string> carried = Agenda("2025");
  if (carried.size() == 2) carried.insert(carried.begin(), paid[0]);
  EXPECT_EQ(carried, paid);
  std::vector<std::string> payments = PaymentsIn("2024");
  for (const std::string& p : PaymentsIn("2025")) payments.push_back(p);
  EXPECT_EQ(payments, std::vector<std::string>{"4 5 20/11/24 163,94"});
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Asked(year), 327.9) << year;
    In(year);
    EXPECT_EQ(riba::RecordReturnFlow(file_, "esito.txt", year, D(2025, 1, 21)).end,
              riba::OutcomeResult::End::kNothingNew)
        << year;
  }
  EXPECT_EQ(Agenda("2024"), paid);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReturnFileDuringTheMakingTest,
    ::testing::Values(MakingMoment{"ReturnFirst", "", "2025"}, MakingMoment{"AtTheConfirm", kAtTheConfirm, "2024"},
                      MakingMoment{"AtTheFirstTableCopied", "Copia dati da:", "2025"},
                      MakingMoment{"AtTheDueDatesCarried", "Copia scadenze inevase", "2024"},
                      MakingMoment{"AtTheIndexRebuild", "indici", "2025"},
                      MakingMoment{"LongerThanTheReturnWaits", "Copia scadenze inevase", "2025", 8}),
    [](const ::testing::TestParamInfo<MakingMoment>& info) { return std::string(info.param.name); });

// December's receipt of invoice 4, presented from the old year on 10/12,
// its flow recalled (or, for the moments named "Deletion", recalled and
// then deleted) on a workstation of the old year while another makes the
// new year: the work waits for the making or is refused saying so, with
// nothing written; either way the receipt ends alike in both years.
class RecallDuringTheMakingTest : public FlowDuringTheMakingTest {
 protected:
  void BeforeNewYear() override {
    AddSubject();
    program_ = Workstation("deskA");
    ASSERT_EQ(IssueFlow("2024", D(2024, 12, 31), DueOn("2024", D(2024, 12, 31)), "Dicembre", D(2024, 12, 10))
                  .flowNumber,
              "2400001");
    program_.clear();
    if (Deletion()) {
      ASSERT_EQ(Change(), riba::RegisterChange::kDone);
    }
    sink_.Clear();
  }
  bool Deletion() const { return std::string(GetParam().name).starts_with("Deletion"); }
  // The clerk of the old year recalls the flow, or deletes it once recalled.
  riba::RegisterChange Change() {
    In("2024");
    riba::RIBAFL reg;
    auto todo = riba::OpenTodo();
    EXPECT_EQ(riba::FindFlow(reg, "2400001"), true);
    if (reg.TFLUX() == "P") return riba::RecallFlow(reg, *todo);
    sink_.AnswerNext(true);
    return riba::DeleteFlow(reg, *todo);
  }
  int Work() override {
    if (Change() == riba::RegisterChange::kDone) return sink_.Texts(Event::Warning).empty() ? 0 : 3;
    return RefusedAsTold(Deletion() ? "Il flusso non è stato eliminato." : "Il flusso non è stato richiamato.");
  }
};

TEST_P(RecallDuringTheMakingTest, TheReceiptEndsAlikeInBothYears) {
  if (flow_ == 2) {
    ASSERT_EQ(Change(), riba::RegisterChange::kDone);
  }
  // Recalled: back from the bank, held by the recall; deleted: presentable.
  const std::string state = Deletion() ? "A|Z|||" : "A|G|2400001|2400001|";
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2024, 12, 31))), state) << year;
    EXPECT_EQ(Asked(year), 491.84) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RecallDuringTheMakingTest,
    ::testing::Values(MakingMoment{"RecallAtTheConfirm", kAtTheConfirm, ""},
                      MakingMoment{"RecallAtTheDueDatesCarried", "Copia scadenze inevase", ""},
                      MakingMoment{"DeletionAtTheConfirm", kAtTheConfirm, ""},
                      MakingMoment{"DeletionLongerThanItWaits", "Copia scadenze inevase", "", 8}),
    [](const ::testing::TestParamInfo<MakingMoment>& info) { return std::string(info.param.name); });

// What `year`'s agenda asks of the old invoice, from disk: due date, what
// it asks (its amount less what the payments paid on it), state and flow.
std::vector<std::string> AsksIn(const std::string& folder) {
  duedates::TODO t(folder, true, true);
  t.SetOrder("NPROT");
  t.OrderScope(db::DbServer::kTop, duedates::ProtocolKey("4"));
  t.OrderScope(db::DbServer::kBottom, duedates::ProtocolKey("4"));
  std::vector<std::string> out;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    out.push_back(rt::DTOC(t.DATA()) + " " + rt::FormatItalian(duedates::AskedAmount(t), 2, false) + " " + t.OK() +
                  rt::AllTrim(t.NFLUP()));
  }
  return out;
}

// The amounts, in cents, of the receipts of the flow file `file`.
std::vector<std::string> FileAmounts(const std::string& file) {
  std::vector<std::string> out;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return out;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    const std::string text(line);
    if (text.starts_with(" 14") && text.size() > 46) out.push_back(text.substr(33, 13));
  }
  std::fclose(f);
  return out;
}

// December's receipt at the bank since 2 December; the customer pays
// 100,00 at the counter on 15 December, before the new year is made: the
// payment lowers January's instalment, which asks the rest in both years.
// The bank collects December's; January's selection presents what is owed,
// in its rows, its total and its file.
class PaidInPartWhileDecemberIsAtTheBankTest : public RecalledAfterTheYearChangeTest {
 protected:
  void BeforeNewYear() override {
    RecalledAfterTheYearChangeTest::BeforeNewYear();
    ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 15)));
    told_ = sink_.Texts(Event::Warning);
  }
  // The bank's return of January's flow, January's receipt (63,94) and
  // February's (163,96) both `paid` or both unpaid, its identity `identity`.
  riba::ReturnFlowReading JanuarysFlowReturned(bool paid, const std::string& identity) const {
    riba::ReturnFlowReading file;
    file.opened = file.trailer = true;
    file.bankDescription = "Banca Due";
    for (const auto& [due, amount] : {std::pair{D(2025, 1, 31), 63.94}, std::pair{D(2025, 2, 28), 163.96}}) {
      riba::Receipt r;
      r.name = "CLIENTE";
      r.due = due;
      r.number = rt::PadL(ReceiptOf(due), 10);
      r.sign = paid ? "+" : "-";
      (paid ? r.amount : r.reversed) = amount;
      file.receipts.push_back(r);
    }
    file.identity = identity;
    return file;
  }
  std::vector<std::string> told_;
};

TEST_F(PaidInPartWhileDecemberIsAtTheBankTest, JanuarysSelectionPresentsWhatIsOwed) {
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0],
            "La scadenza del 31/12/2024 (€ 163,94, flusso 2400001, ricevuta n. 2400000001) è presentata in banca e "
            "non è ridotta: i pagamenti riducono la scadenza del 31/01/2025, che chiede ora € 63,94.");
  const std::vector<std::string> lowered{"31/12/24 163,94 A2400001", "31/01/25 63,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(AsksIn(Year("2024")), lowered);
  EXPECT_EQ(AsksIn(Year("2025")), lowered);
  EXPECT_EQ(Agenda("2025"), (std::vector<std::string>{"31/12/24 163,94 A2400001", "31/01/25 163,94 A",
                                                      "28/02/25 163,96 A"}));

  const riba::OutcomeResult outcome = ReadOutcome(true, D(2025, 1, 8));
  const std::vector<std::string> collected{"31/12/24 163,94 X2400001", "31/01/25 63,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(AsksIn(Year("2024")), collected);
  EXPECT_EQ(AsksIn(Year("2025")), collected);

  EXPECT_EQ(Offered("2025", D(2025, 1, 1), D(2025, 2, 28)),
            (std::vector<std::string>{"31/01/25 63,94", "28/02/25 163,96"}));
  In("2025");
  ASSERT_TRUE(riba::EmptyWorkTable());
  Selection s{riba::OpenTodo(), std::make_unique<riba::S_RIBA>()};
  riba::FillWorkTable(*s.todo, *s.work, {D(2025, 1, 1), D(2025, 2, 28), false, "P", ""});
  EXPECT_DOUBLE_EQ(riba::Ritot(*s.work).total, 227.90);
  const riba::FlowResult flow = Present(s, "2025", "Gennaio", D(2025, 1, 9));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  EXPECT_EQ(FileAmounts(root_.file("export/Gennaio.cbi")),
            (std::vector<std::string>{"0000000006394", "0000000016396"}));
  {
    riba::RIBAFL reg(Year("2025"), true, true);
    reg.GoBottom();
    EXPECT_DOUBLE_EQ(reg.IMPORTO(), 227.90);
  }

  // The bank pays both: the invoice is paid, both agendas ask nothing.
  In("2025");
  sink_.Clear();
  riba::RecordReturnFlow(JanuarysFlowReturned(true, "esito-febbraio"), "esito-febbraio.txt", "2025", D(2025, 3, 5));
  for (const std::string& text : sink_.Texts(Event::Warning)) {
    EXPECT_EQ(text.find("è di €"), std::string::npos) << text;
  }
  const std::vector<std::string> paid{"31/12/24 163,94 X2400001", "31/01/25 63,94 X2500002",
                                      "28/02/25 163,96 X2500002"};
  EXPECT_EQ(AsksIn(Year("2024")), paid);
  EXPECT_EQ(AsksIn(Year("2025")), paid);
  EXPECT_EQ(InvoiceState(), "V");
  (void)outcome;
}

// Two desks: A takes 100,00 at the counter on invoice 4 ("Incasso", in the
// old year) while B, in the new year, selects December's receipt and
// presents it, a moment before or after, or holding it while A reads it. A
// due date is lowered only when read again under its lock: one B presented
// meanwhile is not (A is told it is at the bank, and January's is lowered);
// one A lowered first is presented for what it then asks. The flow file
// asks the bank what the receipt asks, and both agendas what is owed.
struct PartPaidBesideAFlowCase {
  const char* what;
  bool flowHoldsTheReceipt;  // B, having written the file, waits with the receipt held until A has read it
  int flowAfterMs;           // when B selects
};
void PrintTo(const PartPaidBesideAFlowCase& c, std::ostream* os) { *os << c.what; }

class PartPaidBesideAFlowTest : public BankMoneyTest, public ::testing::WithParamInterface<PartPaidBesideAFlowCase> {};

TEST_P(PartPaidBesideAFlowTest, TheFlowAsksTheBankWhatTheReceiptAsks) {
  const PartPaidBesideAFlowCase& c = GetParam();
  const uint32_t december = DueOn("2025", D(2024, 12, 31));
  const std::string read = root_.file("flow-file-written");
  constexpr int kTold = 0, kUntold = 1, kClosed = 0, kRefused = 1;
  const std::vector<int> ended = testing_support::RunTogether(2, [&](int desk) -> int {
    data::testsupport::QuickPauseClock realTime;
    data::ScopedRetryClock clock(realTime);
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(said);
    rt::ScopedMessageSink guard(answers);
    if (desk == 0) {
      for (int i = 0; c.flowHoldsTheReceipt && !fs::exists(read) && i < 500; ++i) ::usleep(10000);
      In("2024");
      if (!documents::PayDocument(invoice_, 100, D(2025, 1, 10))) return 2;
      for (const std::string& text : said.Texts(Event::Warning)) {
        if (text.find("31/12/2024 (€ 163,94, flusso") != std::string::npos &&
            text.find("è presentata in banca e non è ridotta: i pagamenti riducono la scadenza del 31/01/2025, che "
                      "chiede ora € 63,94.") != std::string::npos) {
          return kTold;
        }
      }
      return kUntold;
    }
    ::usleep(static_cast<useconds_t>(c.flowAfterMs) * 1000);
    if (c.flowHoldsTheReceipt) {
      riba::SetFlowStepHook([&](riba::FlowStep step) {
        if (step != riba::FlowStep::kFileWritten) return;
        testing_support::WriteFileBytes(read, "");
        ::usleep(1000 * 1000);
      });
    }
    Selection s = Select("2025", D(2024, 12, 31), december);
    const riba::FlowResult r = Present(s, "2025", "Gennaio", D(2025, 1, 9));
    return r.end == riba::FlowEnd::kClosed ? kClosed : r.reselect ? kRefused : 2;
  });
  ASSERT_EQ(ended.size(), 2u);
  const int a = ended[0], b = ended[1];
  ASSERT_NE(a, 2);
  ASSERT_NE(b, 2);
  // A flow refused as changed since its selection is selected again.
  if (b == kRefused) {
    Selection s = Select("2025", D(2024, 12, 31), december);
    ASSERT_EQ(Present(s, "2025", "Gennaio", D(2025, 1, 9)).end, riba::FlowEnd::kClosed);
  }

  // December at the bank for what it asks; both agendas ask 391,84.
  const std::vector<std::string> asks = AsksIn(Year("2025"));
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_EQ(AsksIn(Year("2024")), asks);
  EXPECT_DOUBLE_EQ(Asked("2024"), 391.84);
  EXPECT_DOUBLE_EQ(Asked("2025"), 391.84);
  duedates::TODO t(Year("2025"), true, true);
  ASSERT_TRUE(t.GoTo(december));
  ASSERT_FALSE(rt::AllTrim(t.NFLUP()).empty());
  EXPECT_EQ(FileAmounts(root_.file("export/Gennaio.cbi")),
            std::vector<std::string>{rt::PadL(std::to_string(std::llround(duedates::AskedAmount(t) * 100)), 13, "0")});
  if (rt::Round(duedates::AskedAmount(t) - 163.94, 2) == 0) {
    // Presented whole before A lowered it: A lowered January and said so.
    EXPECT_EQ(a, kTold);
    EXPECT_EQ(asks[1], "31/01/25 63,94 A");
  } else {
    EXPECT_EQ(a, kUntold);
    EXPECT_EQ(asks[0], "31/12/24 63,94 A" + rt::AllTrim(t.NFLUP()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PartPaidBesideAFlowTest,
    ::testing::Values(PartPaidBesideAFlowCase{"the flow holds the receipt while the payment reads it", true, 0},
                      PartPaidBesideAFlowCase{"both at once", false, 0},
                      PartPaidBesideAFlowCase{"the flow 150 ms after the payment", false, 150},
                      PartPaidBesideAFlowCase{"the flow 200 ms after the payment", false, 200},
                      PartPaidBesideAFlowCase{"the flow 250 ms after the payment", false, 250}));

// December's copy in the new year held by another desk while a payment of
// 100,00 is taken in the old year: the payment, which lowers December,
// waits for it and is refused in words naming it, nothing written. Once it
// is let go, the payment lowers December in both agendas alike.
TEST_F(CarriedDueDatesTest, ACopyHeldRefusesAPartPaymentThatThenLowersBothCopies) {
  const uint32_t copy = DueOn("2025", D(2024, 12, 31));
  const std::string folder = Year("2025");
  const std::vector<std::string> carried{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  {
    testing_support::HoldingProcess other([&]() -> std::shared_ptr<void> {
      auto t = std::make_shared<duedates::TODO>(folder);
      if (!t->GoTo(copy) || !t->RLock()) return nullptr;
      return t;
    });
    ASSERT_TRUE(other.ready());
    In("2024");
    sink_.Clear();
    EXPECT_FALSE(documents::PayDocument(invoice_, 100, D(2025, 1, 10)));
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"La scadenza del 31/12/2024 (€ 163,94) del documento, nell'agenda dell'anno "
                                       "2025, è utilizzata da un altro operatore:\rIl pagamento non è stato "
                                       "registrato."});
    EXPECT_TRUE(PaymentRecords("2024").empty());
    EXPECT_TRUE(PaymentRecords("2025").empty());
    EXPECT_EQ(AsksIn(Year("2024")), carried);
    EXPECT_EQ(AsksIn(Year("2025")), carried);
  }
  In("2024");
  sink_.Clear();
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2025, 1, 10)));
  EXPECT_THAT(sink_.Texts(Event::Warning), ::testing::IsEmpty());
  const std::vector<std::string> lowered{"31/12/24 63,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(AsksIn(Year("2024")), lowered);
  EXPECT_EQ(AsksIn(Year("2025")), lowered);
  EXPECT_DOUBLE_EQ(Asked("2025"), 391.84);
}

// January's and December's receipts at the bank; the customer pays 163,94
// at the counter and the clerk lets it settle neither: the last instalment
// takes it (the clerk is told why), and once the bank has paid both it
// asks 0,02 in both years.
TEST_F(CarriedDueDatesTest, APaymentAtTheCounterBesideTwoReceiptsAtTheBankLowersTheLast) {
  AddSubject();
  ASSERT_EQ(PresentOffered("2025", D(2024, 12, 1), D(2025, 1, 31), "Due", D(2025, 1, 5)), riba::FlowEnd::kClosed);
  In("2024");
  sink_.Clear();
  sink_.AnswerNext(false);
  sink_.AnswerNext(false);
  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2025, 1, 10)));
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
  const std::vector<std::string> told = sink_.Texts(Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Le scadenze del 31/12/2024 (€ 163,94, flusso 2500001, ricevuta n. 2500000001) e del "
                         "31/01/2025 (€ 163,94, flusso 2500001, ricevuta n. 2500000002) sono presentate in banca e "
                         "non sono ridotte: i pagamenti riducono la scadenza del 28/02/2025, che chiede ora € 0,02."),
            std::string::npos)
      << told[0];
  const std::vector<std::string> lowered{"31/12/24 163,94 A2500001", "31/01/25 163,94 A2500001", "28/02/25 0,02 A"};
  EXPECT_EQ(AsksIn(Year("2024")), lowered);
  EXPECT_EQ(AsksIn(Year("2025")), lowered);

  riba::ReturnFlowReading file;
  file.opened = file.trailer = true;
  file.bankDescription = "Banca Due";
  for (const rt::Date& due : {D(2024, 12, 31), D(2025, 1, 31)}) {
    riba::Receipt r;
    r.name = "CLIENTE";
    r.due = due;
    r.number = rt::PadL(ReceiptOf(due), 10);
    r.sign = "+";
    r.amount = 163.94;
    file.receipts.push_back(r);
  }
  file.identity = "esito-due";
  In("2025");
  riba::RecordReturnFlow(file, "esito-due.txt", "2025", D(2025, 2, 5));
  const std::vector<std::string> paid{"31/12/24 163,94 X2500001", "31/01/25 163,94 X2500001", "28/02/25 0,02 A"};
  EXPECT_EQ(AsksIn(Year("2024")), paid);
  EXPECT_EQ(AsksIn(Year("2025")), paid);
  EXPECT_EQ(Offered("2025", D(2025, 2, 1), D(2025, 2, 28)), std::vector<std::string>{"28/02/25 0,02"});
  Expect({"31/12/24 163,94 X2500001", "31/01/25 163,94 X2500001", "28/02/25 163,96 A"}, 0, "both paid by the bank");
}

// The old invoice's payment corrected in the old year's payments window,
// the rest then settled in the new year's agenda, and the payment deleted
// from its list: each time the instalment it no longer pays whole asks what
// is owed, in both years' agendas and selections; what it paid on the
// instalment the agenda settled since comes back beside it.
TEST_F(CarriedDueDatesTest, APaymentCorrectedAndDeletedLowersAndGivesBackTheNextInstalment) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 200, D(2024, 12, 20)));
  const uint32_t pay = PaymentRecords("2024").front();
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> asks;
    std::vector<std::string> offered;
  } steps[] = {
      {"paid 200,00", [] {}, {"31/12/24 163,94 X", "31/01/25 127,88 A", "28/02/25 163,96 A"},
       {"31/01/25 127,88", "28/02/25 163,96"}},
      {"lowered to 100,00", [&] { EXPECT_TRUE(CorrectInThePaymentsWindow("2024", pay, "100,00")); },
       {"31/12/24 63,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"},
       {"31/12/24 63,94", "31/01/25 163,94", "28/02/25 163,96"}},
      {"raised to 400,00", [&] { EXPECT_TRUE(CorrectInThePaymentsWindow("2024", pay, "400,00")); },
       {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 91,84 A"}, {"28/02/25 91,84"}},
      {"the rest settled in the new year's agenda",
       [&] {
         In("2025");
         SettleInAgenda("2025", D(2025, 2, 28), D(2025, 1, 20));
         EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 91,84"});
         EXPECT_EQ(InvoiceState(), "V");
       },
       {"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 91,84 X"}, {}},
      {"deleted",
       [&] {
         In("2024");
         documents::MOVIDOC m;
         ASSERT_TRUE(m.GoTo(pay));
         sink_.Clear();
         sink_.AnswerNext(true);
         ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
         EXPECT_EQ(sink_.Texts(Event::Warning),
                   std::vector<std::string>{"La scadenza del 28/02/2025 (€ 91,84) è già saldata: quanto i pagamenti "
                                            "le avevano pagato e non pagano più (€ 72,12) torna in una nuova "
                                            "scadenza aperta alla stessa data."});
         EXPECT_EQ(InvoiceState(), "R");
       },
       {"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 72,12 A", "28/02/25 91,84 X"},
       {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 72,12"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(AsksIn(Year("2024")), step.asks);
    EXPECT_EQ(AsksIn(Year("2025")), step.asks);
    EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)), step.offered);
    EXPECT_EQ(Offered("2024", D(2024, 12, 1), D(2025, 5, 31)), step.offered);
    const std::vector<std::string> agenda = Agenda("2025");
    In("2024");
    sink_.Clear();
    duedates::INSCAD(Args(0), D(2025, 1, 15));
    for (const std::string& text : sink_.Texts(Event::Warning)) {
      EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text;
    }
    EXPECT_EQ(Agenda("2024"), agenda);
  }
}


// Invoices of one to four Ri.Ba. instalments with odd cents, some paid in
// part in December before the new year is made; then, in January and in
// random order, payments on the document (two on one day at times),
// corrections in the payments window and deletions from the list in the
// year that holds the payment, credit notes, and settlements in either
// year's agenda of what an instalment asks. No instalment goes to the bank
// and none is settled for less, so after every step, from disk: the open
// instalments ask what is owed to the cent, each between nothing and its
// amount; only the earliest open one asks less than its amount; the amounts
// still total the document; the invoice is paid when nothing is asked; both
// years' copies say the same.
class PaidInPartRandomTest : public CarriedDueDatesRandomTest {
 protected:
  void BeforeNewYear() override {
    rng_.seed(static_cast<unsigned>(EnvNumber("ZUBO_PART_PAID_SEED", 20261215) + GetParam()));
    const Terms terms{{"RB1", {"30"}}, {"RB2", {"30", "60"}}, {"RB4", {"30", "60", "90", "120"}}};
    AddTerms(terms);
    AddSubject();
    invoices_.push_back({"4", invoice_, D(2024, 11, 20), "RB3", 403.15, 88.69, false, {}});
    for (size_t i = 0; i < terms.size(); ++i) {
      Invoice inv;
      inv.protocol = std::to_string(20 + i);
      inv.date = D(2024, 11, 1 + static_cast<int>(rng_() % 28));
      inv.term = terms[i].first;
      inv.taxable = rt::Round((2 * (rng_() % 40000) + 1001) / 100.0, 2);  // odd cents
      inv.vat = rt::Round(inv.taxable * 0.22, 2);
      inv.recno = AddInvoice(inv);
      duedates::InscadArgs args = ArgsOf(inv, 0);
      args.write = true;
      ASSERT_EQ(duedates::INSCAD(args, inv.date).size(), i == 0 ? 1u : i == 1 ? 2u : 4u);
      invoices_.push_back(inv);
    }
    for (std::optional<std::string> p; (p = documents::NPROT("1")) && rt::Val(*p) < 30;) {
    }
    for (const Invoice& inv : invoices_) {
      if (rng_() % 2 != 0) continue;
      rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
      rt::ScopedMessageSink guard(quiet);
      const double part = rt::Round(static_cast<double>(1 + rng_() % static_cast<unsigned>(inv.Due() * 100)) / 100, 2);
      ASSERT_TRUE(documents::PayDocument(inv.recno, part, D(2024, 12, 2 + static_cast<int>(rng_() % 20))));
      december_ += "paid in December " + inv.protocol + " " + rt::FormatFixed(part, 2) + "\n";
    }
  }

  // Two or three steps fall on one day.
  rt::Date Day() const { return D(2025, 1, 2 + static_cast<int>(step_ / 3)); }

  struct Due {
    uint32_t recno;
    rt::Date data;
    double amount, part, asked;
    bool open;
  };
  std::vector<Due> Dues(const std::string& year, const Invoice& inv) const {
    duedates::TODO t(Year(year), true, true);
    std::vector<Due> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.Deleted() || t.N_PROT() != duedates::ProtocolKey(inv.protocol) || t.DATADOC() != inv.date) continue;
      out.push_back(
          {t.RecNo(), t.DATA(), t.IMPORTO(), t.IMPACC(), duedates::AskedAmount(t), t.OK() == duedates::kOpen});
    }
    std::stable_sort(out.begin(), out.end(), [](const Due& a, const Due& b) { return a.data < b.data; });
    return out;
  }
  static std::string Text(const std::vector<Due>& dues) {
    std::string out;
    for (const Due& d : dues) {
      out += rt::DTOC(d.data) + " " + rt::FormatFixed(d.amount, 2) + "-" + rt::FormatFixed(d.part, 2) +
             (d.open ? " A" : " X") + "|";
    }
    return out;
  }
  // The payments of the invoice in either year: year, record.
  std::vector<std::pair<std::string, uint32_t>> PaymentsOf(const Invoice& inv) const {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC m(Year(year), true, true);
      for (m.GoTop(); !m.Eof(); m.Skip(1)) {
        if (!m.Deleted() && m.CAUSALE().starts_with("P") && m.IDENTIPROT() == rt::PadL(inv.protocol, 12)) {
          out.push_back({year, m.RecNo()});
        }
      }
    }
    return out;
  }
  double Owed(const Invoice& inv) const { return rt::Round(inv.Due() - Paid(inv) - Credited(inv), 2); }
  double AnAmount(const Invoice& inv) {
    const std::vector<Due> dues = Dues("2024", inv);
    double first = 0;
    for (const Due& d : dues) {
      if (d.open && d.asked > 0) {
        first = d.asked;
        break;
      }
    }
    double amount = 0;
    switch (rng_() % 5) {
      case 0: amount = first; break;
      case 1: amount = first + 0.01; break;
      case 2: amount = Owed(inv); break;
      case 3: amount = first - 0.01; break;
      default: amount = static_cast<double>(1 + rng_() % static_cast<unsigned>(inv.Due() * 100)) / 100; break;
    }
    return std::max(0.01, rt::Round(amount, 2));
  }

  // The payment box on the document: another payment, or (`correct`) the
  // last one corrected.
  std::string PayOnTheDocument(bool correct) {
    In("2024");
    Invoice& inv = AnyInvoice();
    const bool hasPayments = Paid(inv, {"2024"}) != 0;
    if (correct ? !hasPayments : Owed(inv) <= 0) return "";
    const double amount = AnAmount(inv);
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(clerk);
    rt::ScopedMessageSink guard(answers);
    if (hasPayments) clerk.AnswerNext(correct);
    const bool paid = documents::PayDocument(inv.recno, amount, Day());
    std::string told;
    for (const auto& e : clerk.Entries()) told += " [" + e.text + "]";
    return std::string(correct ? "corrected on the document " : "paid ") + inv.protocol + " " +
           rt::FormatFixed(amount, 2) + " on " + rt::DTOC(Day()) + (paid ? "" : " (refused)" + told);
  }

  std::string CorrectInTheWindow() {
    Invoice& inv = AnyInvoice();
    const auto payments = PaymentsOf(inv);
    if (payments.empty()) return "";
    const auto& [year, recno] = payments[rng_() % payments.size()];
    const double amount = AnAmount(inv);
    std::string typed = rt::FormatFixed(amount, 2);
    std::replace(typed.begin(), typed.end(), '.', ',');
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(clerk);
    rt::ScopedMessageSink guard(answers);
    const bool closed = CorrectInThePaymentsWindow(year, recno, typed.c_str());
    return "corrected in " + year + " a payment of " + inv.protocol + " to " + typed + (closed ? "" : " (refused)");
  }

  std::string DeleteFromTheList() {
    Invoice& inv = AnyInvoice();
    const auto payments = PaymentsOf(inv);
    if (payments.empty()) return "";
    const auto& [year, recno] = payments[rng_() % payments.size()];
    In(year);
    documents::MOVIDOC m;
    EXPECT_TRUE(m.GoTo(recno));
    const std::string amount = rt::FormatFixed(m.IMPORTO(), 2);
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(clerk);
    rt::ScopedMessageSink guard(answers);
    clerk.AnswerNext(true);
    const bool deleted = documents::ELIMOV(m, "P", "V", "F");
    return "deleted in " + year + " a payment of " + inv.protocol + " of " + amount + (deleted ? "" : " (refused)");
  }

  std::string SettleWhatItAsks() {
    const std::string year = AnyYear();
    In(year);
    Invoice& inv = AnyInvoice();
    std::vector<Due> open;
    for (const Due& d : Dues(year, inv)) {
      if (d.open && d.asked > 0) open.push_back(d);
    }
    if (open.empty()) return "";
    const Due& d = open[rng_() % open.size()];
    double proposed = 0;
    const bool saved = SettleOn(year, d.recno, Day(), &proposed);
    EXPECT_EQ(rt::FormatFixed(proposed, 2), rt::FormatFixed(d.asked, 2)) << "the settlement's proposal";
    return "settled in " + year + " " + inv.protocol + " " + rt::DTOC(d.data) + " for " +
           rt::FormatFixed(d.asked, 2) + (saved ? "" : " (refused)");
  }

  void Expect(const std::string& steps) {
    SCOPED_TRACE(steps);
    const std::string year = shell::Glob().workingYear;
    for (const Invoice& inv : invoices_) {
      const std::vector<Due> dues = Dues("2024", inv);
      const double total = inv.Due(), paid = Paid(inv), credited = Credited(inv);
      const std::string detail = "invoice " + inv.protocol + ": " + Text(dues) + " total " +
                                 rt::FormatFixed(total, 2) + " paid " + rt::FormatFixed(paid, 2) + " credited " +
                                 rt::FormatFixed(credited, 2);
      // The new year holds each open instalment and what it settled since;
      // what was settled before it was made stays in the old year alone.
      std::vector<Due> carried;
      for (const Due& d : dues) {
        if (d.open) carried.push_back(d);
      }
      std::vector<Due> next = Dues("2025", inv);
      for (const Due& d : next) {
        if (!d.open) {
          const std::string row = Text({d});
          EXPECT_NE(Text(dues).find(row), std::string::npos) << "the copies disagree: " << row << " " << detail;
        }
      }
      std::erase_if(next, [](const Due& d) { return !d.open; });
      EXPECT_EQ(Text(next), Text(carried)) << "the copies disagree: " << detail;
      double asked = 0, amounts = 0;
      int lowered = 0;
      bool earlierOpen = false;
      for (const Due& d : dues) {
        amounts += d.amount;
        if (!d.open) continue;
        EXPECT_GE(d.part, 0) << detail;
        EXPECT_GE(d.asked, 0) << detail;
        EXPECT_LE(d.asked, d.amount) << detail;
        if (d.part > 0.005) {
          ++lowered;
          EXPECT_FALSE(earlierOpen) << "a later instalment is lowered: " << detail;
        }
        earlierOpen = true;
        asked += d.asked;
      }
      EXPECT_LE(lowered, 1) << detail;
      EXPECT_EQ(rt::FormatFixed(asked, 2), rt::FormatFixed(std::max(0.0, Owed(inv)), 2))
          << "the agenda does not ask what is owed: " << detail;
      EXPECT_LE(rt::Round(amounts - total, 2), 0) << detail;
      EXPECT_GE(rt::Round(amounts - (total - credited), 2), 0) << detail;
      EXPECT_EQ(State(inv), rt::Round(asked, 2) == 0 ? "V" : "R") << detail;
      In("2024");
      sink_.Clear();
      duedates::INSCAD(ArgsOf(inv, credited), D(2025, 1, 20));
      for (const std::string& text : sink_.Texts(Event::Warning)) {
        EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text << "\n" << detail;
      }
    }
    In(year);
    sink_.Clear();
  }

  std::string december_;
};

TEST_P(PaidInPartRandomTest, TheOpenInstalmentsAskWhatIsOwed) {
  std::string steps = december_ + "new year made\n";
  Expect(steps);
  for (step_ = 1; step_ <= 30 && !HasFailure(); ++step_) {
    std::string what;
    switch (rng_() % 8) {
      case 0:
      case 1: what = PayOnTheDocument(false); break;
      case 7: what = PayOnTheDocument(true); break;
      case 2: what = CorrectInTheWindow(); break;
      case 3: what = DeleteFromTheList(); break;
      case 4: what = Credit(); break;
      default: what = SettleWhatItAsks(); break;
    }
    if (what.empty()) continue;
    steps += what + "\n";
    EXPECT_EQ(sink_.PendingAnswers(), 0u) << steps;
    Expect(steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, PaidInPartRandomTest,
                         ::testing::Range(0, EnvNumber("ZUBO_PART_PAID_SEQUENCES", 4)));

// The old invoice (163,94 + 163,94 + 163,96) paid at the counter in
// January: each step's asks in both years, from disk.
TEST_F(CarriedDueDatesTest, PaymentsThatPayNoWholeInstalmentLowerTheNextInBothYears) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const auto pay = [&](double amount) {
    In("2024");
    if (!PaymentRecords("2024").empty()) sink_.AnswerNext(false);  // another payment, not a correction
    ASSERT_TRUE(documents::PayDocument(invoice_, amount, D(2024, 12, 10)));
  };
  const auto expectBoth = [&](const std::vector<std::string>& asks) {
    EXPECT_EQ(AsksIn(Year("2024")), asks);
    EXPECT_EQ(AsksIn(Year("2025")), asks);
  };
  const std::vector<std::string> whole{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  {
    SCOPED_TRACE("an instalment and a cent");
    pay(163.95);
    expectBoth({"31/12/24 163,94 X", "31/01/25 163,93 A", "28/02/25 163,96 A"});
    EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)),
              (std::vector<std::string>{"31/01/25 163,93", "28/02/25 163,96"}));
    DeletePayment("2024", 0);
    expectBoth(whole);
  }
  {
    SCOPED_TRACE("two payments on one day");
    pay(100);
    pay(100);
    expectBoth({"31/12/24 163,94 X", "31/01/25 127,88 A", "28/02/25 163,96 A"});
    DeletePayment("2024", 1);
    expectBoth({"31/12/24 63,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"});
    DeletePayment("2024", 0);
    expectBoth(whole);
    EXPECT_EQ(InvoiceState(), "R");
  }
  {
    SCOPED_TRACE("a credit note that takes the lowered instalment whole");
    pay(200);
    const uint32_t credit = AddDocument("BVN", "6", "4", 239.21, 52.63);  // 291,84: what is owed
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
    EXPECT_EQ(Asked("2024"), 0);
    EXPECT_EQ(Asked("2025"), 0);
    EXPECT_EQ(AsksIn(Year("2025")), AsksIn(Year("2024")));
    EXPECT_EQ(InvoiceState(), "V");
    Expect(Agenda("2024"), 291.84, "credited");
    In("2024");
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "B", "V", "N"));
    // What the credit note took of January's comes back beside the part the
    // payment paid, which stays settled.
    expectBoth({"31/12/24 163,94 X", "31/01/25 127,88 A", "31/01/25 36,06 X", "28/02/25 163,96 A"});
    EXPECT_EQ(InvoiceState(), "R");
  }
}

// 200,00 paid at the counter in December, before the new year is made: the
// copies carry what it paid on January's instalment; the payment deleted
// from the old year's list gives it back in both years.
class PaidInPartInDecemberTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override { ASSERT_TRUE(documents::PayDocument(invoice_, 200, D(2024, 12, 15))); }
};

TEST_F(PaidInPartInDecemberTest, ThePaymentDeletedInTheOldYearGivesBothYearsBackTheWholeInstalment) {
  AddSubject();
  In("2024");
  AddSubject();
  // December's, settled before the year was made, stays in the old year alone.
  EXPECT_EQ(AsksIn(Year("2024")),
            (std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 127,88 A", "28/02/25 163,96 A"}));
  EXPECT_EQ(AsksIn(Year("2025")), (std::vector<std::string>{"31/01/25 127,88 A", "28/02/25 163,96 A"}));
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)),
            (std::vector<std::string>{"31/01/25 127,88", "28/02/25 163,96"}));
  DeletePayment("2024", 0);
  const std::vector<std::string> whole{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  EXPECT_EQ(AsksIn(Year("2024")), whole);
  EXPECT_EQ(AsksIn(Year("2025")), whole);  // December's reopened, and so carried
  const std::vector<std::string> offered{"31/12/24 163,94", "31/01/25 163,94", "28/02/25 163,96"};
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 5, 31)), offered);
  EXPECT_EQ(Offered("2024", D(2024, 12, 1), D(2025, 5, 31)), offered);
  EXPECT_EQ(InvoiceState(), "R");
}

// A clerk at the program's boxes: Return at each, but "No" at the question
// whether the rest of a due date settled for less stays asked when
// `keepRest` is false (or `answer` at the box holding `noTo`); the texts of
// the boxes in `said`.
class Clerk {
 public:
  Clerk(QStringList& said, bool keepRest) : Clerk(said, keepRest ? QString() : "Lasciare chiesto il resto ?") {}
  Clerk(QStringList& said, const QString& noTo, const QString& answer = "No") {
    QObject::connect(&timer_, &QTimer::timeout, [&said, noTo, answer] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (box == nullptr || !box->isVisible()) continue;
        if (!noTo.isEmpty() && box->text().contains(noTo)) {
          said << box->text();
          gui::guitest::Click(box, answer);
          return;
        }
        QString text;
        if (gui::guitest::PressReturnOnTheBox(&text)) said << text;
        return;
      }
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

// The clerk works in the new year's agenda by keys, its boxes the program's
// own, answered as a clerk would.
class AgendaByKeysTest : public AtTheBankUntilTheBankAnswersTest {
 protected:
  // "Evadi" of the due date on `due` in `year`'s agenda, `amount` typed over
  // what it asks, F5.
  void SettleByKeys(const rt::Date& due, const char* amount, const std::string& year = "2025") {
    FromTheMenu(
        due, Qt::Key_V,
        [amount](duedates::MEMODLG* dialog) {
          auto* field = dialog->findChild<QLineEdit*>("C_IMPORTO");
          field->setFocus(Qt::TabFocusReason);
          field->selectAll();
          QTest::keyClicks(field, amount);
          QTest::keyClick(dialog, Qt::Key_F5);
        },
        year);
  }

  // The same in the new year's agenda with the clerk at the boxes (Clerk,
  // keeping the rest of a due date settled for less asked or not): the texts
  // of the boxes.
  QStringList SettleByKeysAtTheBoxes(const rt::Date& due, const char* amount, bool keepRest) {
    QStringList said;
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, keepRest);
    SettleByKeys(due, amount);
    return said;
  }

  // What both years' agendas ask and what the next selection offers.
  void ExpectBothYears(const std::vector<std::string>& asks, const std::vector<std::string>& offered) {
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(AsksIn(Year(year)), asks);
      EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)), offered);
    }
  }

  // January settled by "Evadi" for 60,00 and then for 40,00, the rest kept
  // asked each time: the second box names the 63,94 left.
  void TwoPartsOnJanuary() {
    ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 1, 31), "60", true).size(), 1);
    const QStringList said = SettleByKeysAtTheBoxes(D(2025, 1, 31), "40", true);
    ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
    EXPECT_TRUE(said[0].startsWith("La scadenza del 31/01/2025 chiede € 103,94: il pagamento di € 40,00 ne lascia "
                                   "€ 63,94."))
        << said[0].toStdString();
  }

  // After the later payment and the credit note, each agenda payment of
  // January's two parts deleted in turn gives January back exactly its own.
  void EachAgendaPaymentDeletedGivesJanuaryBackItsOwn() {
    {
      SCOPED_TRACE("the first agenda payment deleted");
      DeletePayment("2025", 0);
      ExpectBothYears({"31/12/24 113,94 A", "31/01/25 123,94 A", "28/02/25 63,96 A"},
                      {"31/12/24 113,94", "31/01/25 123,94", "28/02/25 63,96"});
    }
    {
      SCOPED_TRACE("the second agenda payment deleted");
      DeletePayment("2025", 0);
      ExpectBothYears({"31/12/24 113,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
                      {"31/12/24 113,94", "31/01/25 163,94", "28/02/25 63,96"});
    }
    EXPECT_EQ(InvoiceState(), "R");
  }

  // With January asking 63,94 after the parts the clerk settled on it: a
  // later payment of 50,00 on the old year's desk (the box names the agenda's
  // payments of 2025; its default, No, adds the payment typed) lowers
  // December, and a credit note of 100,00 lowers February; January keeps
  // its own parts.
  void ALaterPaymentAndACreditNoteLeaveJanuaryItsOwn() {
    {
      SCOPED_TRACE("a later payment on the old year's desk");
      In("2024");
      EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 50, D(2024, 12, 20))));
      ExpectBothYears({"31/12/24 113,94 A", "31/01/25 63,94 A", "28/02/25 163,96 A"},
                      {"31/12/24 113,94", "31/01/25 63,94", "28/02/25 163,96"});
    }
    {
      SCOPED_TRACE("a credit note");
      In("2024");
      AddDocument("BVN", "6", "4", 81.97, 18.03);  // 100,00
      ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
      ExpectBothYears({"31/12/24 113,94 A", "31/01/25 63,94 A", "28/02/25 63,96 A"},
                      {"31/12/24 113,94", "31/01/25 63,94", "28/02/25 63,96"});
    }
  }
};

class SettledForLessByKeysTest : public AgendaByKeysTest, public ::testing::WithParamInterface<bool> {};

// In the new year's agenda the old invoice's December instalment (163,94)
// is settled by "Evadi" for 100,00: the clerk is asked, naming the 63,94
// left. Return keeps it asked: the instalment stays open asking 63,94 in
// both years, not marked paid by hand, and the next selection offers it
// for that; "No" closes it for 100,00, as the agenda always did.
TEST_P(SettledForLessByKeysTest, TheClerkIsAskedWhetherTheRestStaysAsked) {
  const bool keep = GetParam();
  const QStringList said = SettleByKeysAtTheBoxes(D(2024, 12, 31), "100", keep);
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("La scadenza del 31/12/2024 chiede € 163,94: il pagamento di € 100,00 ne lascia "
                                 "€ 63,94."))
      << said[0].toStdString();
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  EXPECT_EQ(InvoiceState(), "R");
  const std::vector<std::string> asks =
      keep ? std::vector<std::string>{"31/12/24 63,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}
           : std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)), asks);
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2024, 12, 31))), keep ? "A||||" : "X|V|||");
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 2, 28)),
            keep ? (std::vector<std::string>{"31/12/24 63,94", "31/01/25 163,94", "28/02/25 163,96"})
                 : (std::vector<std::string>{"31/01/25 163,94", "28/02/25 163,96"}));
}

INSTANTIATE_TEST_SUITE_P(ReturnOrNo, SettledForLessByKeysTest, ::testing::Bool());

// January's instalment, not the earliest open one, settled in the new
// year's agenda by "Evadi" for 100,00 with the rest kept asked: the 100,00
// is January's own, so January asks 63,94 and December its whole, in both
// years and in the next selection. It stays there whatever follows: a
// later payment lowers December, a credit note the latest open one, and
// the agenda's payment deleted gives January back exactly its 100,00.
TEST_F(AgendaByKeysTest, APartSettledOnALaterInstalmentStaysOnIt) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const QStringList said = SettleByKeysAtTheBoxes(D(2025, 1, 31), "100", true);
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("La scadenza del 31/01/2025 chiede € 163,94: il pagamento di € 100,00 ne lascia "
                                 "€ 63,94."))
      << said[0].toStdString();
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 5 20/11/24 100,00"});
  {
    SCOPED_TRACE("settled for less");
    ExpectBothYears({"31/12/24 163,94 A", "31/01/25 63,94 A", "28/02/25 163,96 A"},
               {"31/12/24 163,94", "31/01/25 63,94", "28/02/25 163,96"});
    EXPECT_EQ(StateIn(Year("2025"), DueOn("2025", D(2025, 1, 31))), "A||||");
  }
  ALaterPaymentAndACreditNoteLeaveJanuaryItsOwn();
  {
    SCOPED_TRACE("the agenda's payment deleted");
    DeletePayment("2025", 0);
    ExpectBothYears({"31/12/24 113,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
               {"31/12/24 113,94", "31/01/25 163,94", "28/02/25 63,96"});
  }
  EXPECT_EQ(InvoiceState(), "R");
}

// January's instalment settled in the new year's agenda by two "Evadi" for
// less, 60,00 then 40,00, the rest kept asked each time: both parts are
// January's own, so January asks 63,94 and December its whole, in both
// years and in the next selection. They stay there through a later payment
// and a credit note, and each agenda payment deleted in turn gives January
// back exactly its own part.
TEST_F(AgendaByKeysTest, TwoPartsSettledOnALaterInstalmentBothStayOnIt) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_NO_FATAL_FAILURE(TwoPartsOnJanuary());
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 5 20/11/24 60,00", "4 5 20/11/24 40,00"}));
  {
    SCOPED_TRACE("settled for less twice");
    ExpectBothYears({"31/12/24 163,94 A", "31/01/25 63,94 A", "28/02/25 163,96 A"},
               {"31/12/24 163,94", "31/01/25 63,94", "28/02/25 163,96"});
  }
  ALaterPaymentAndACreditNoteLeaveJanuaryItsOwn();
  EachAgendaPaymentDeletedGivesJanuaryBackItsOwn();
}

// A data folder made by an earlier version: the old year's agenda is of a
// structure without the field of the further parts (PAGPARZ), as no start
// in the new year upgrades it; the new year's agenda is of today's.
class AgendaOfAnEarlierStructureTest : public AgendaByKeysTest {
 protected:
  void BeforeNewYear() override {
    const std::string folder = Year("2024");
    const std::string aside = root_.file("aside") + "/";
    fs::create_directory(aside);
    for (const char* ext : {".tdz", ".fpt", ".cdx"}) fs::rename(folder + "todo" + ext, aside + "todo" + ext);
    std::vector<db::FieldSpec> old;
    for (const data::FieldDef& f : data::FindTable("TODO")->fields) {
      if (std::string_view(f.name) != "PAGPARZ") old.push_back({std::string(f.name), f.type, f.len, f.dec});
    }
    ASSERT_TRUE(db::DbServer::Create(folder + "todo.tdz", old).ok());
    {
      db::DbServer t;
      ASSERT_TRUE(t.Open(folder + "todo.tdz", false));
      ASSERT_TRUE(t.AppendFrom(aside + "todo.tdz"));
    }
    ASSERT_TRUE(data::CREAINDICI().flagTaken);
  }
  static bool HoldsParts(const std::string& folder) { return duedates::TODO(folder, true, true).FieldPos("PAGPARZ"); }
};

// January's instalment settled in the new year's agenda by "Evadi" for
// 60,00 and then 40,00, the rest kept asked each time, while the old year's
// agenda cannot hold a further part: both parts are January's in both years'
// agendas and the next selection. Once the old year is chosen (its agenda
// upgraded) they stay so, through a later payment, a credit note and each
// agenda payment deleted in turn.
TEST_F(AgendaOfAnEarlierStructureTest, BothPartsStayOnTheInstalmentTheClerkSettled) {
  ASSERT_FALSE(HoldsParts(Year("2024")));
  ASSERT_TRUE(HoldsParts(Year("2025")));
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_NO_FATAL_FAILURE(TwoPartsOnJanuary());
  const std::vector<std::string> onJanuary{"31/12/24 163,94 A", "31/01/25 63,94 A", "28/02/25 163,96 A"};
  const std::vector<std::string> offered{"31/12/24 163,94", "31/01/25 63,94", "28/02/25 163,96"};
  {
    SCOPED_TRACE("settled for less twice");
    ExpectBothYears(onJanuary, offered);
  }
  {
    SCOPED_TRACE("the old year chosen");
    static const bool registered = [] {
      data::RegisterUpgradeConversion("todo", duedates::TakeFurtherPartsFromCopies);
      return true;
    }();
    ASSERT_TRUE(registered);
    data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
    ASSERT_EQ(choice.CONFERMA("2024", false), data::SELANNO::Outcome::kClosed);
    ASSERT_EQ(shell::Glob().workingYear, "2024");
    ASSERT_TRUE(HoldsParts(Year("2024")));
    ExpectBothYears(onJanuary, offered);
  }
  ALaterPaymentAndACreditNoteLeaveJanuaryItsOwn();
  EachAgendaPaymentDeletedGivesJanuaryBackItsOwn();
}

// January's instalment settled in three goes in the new year's agenda:
// "Evadi" for 60,00 and for 40,00, the rest kept asked, then "Evadi" for the
// 63,94 it proposes: settled, it is listed as the 163,94 it was in both
// years, and the next selection offers the others whole.
TEST_F(AgendaByKeysTest, AnInstalmentSettledInThreePartsShowsItsWholeAmount) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 1, 31), "60", true).size(), 1);
  ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 1, 31), "40", true).size(), 1);
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, true);
    FromTheMenu(D(2025, 1, 31), Qt::Key_V, [](duedates::MEMODLG* dialog) { QTest::keyClick(dialog, Qt::Key_F5); });
  }
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  EXPECT_EQ(PaymentsIn("2025"),
            (std::vector<std::string>{"4 5 20/11/24 60,00", "4 5 20/11/24 40,00", "4 5 20/11/24 63,94"}));
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    const uint32_t settled = DueOn(year, D(2025, 1, 31));
    EXPECT_EQ(StateIn(Year(year), settled), "X|V|||");
    EXPECT_EQ(AsksIn(Year(year)),
              (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 63,94 X", "28/02/25 163,96 A"}));
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)),
              (std::vector<std::string>{"31/12/24 163,94", "28/02/25 163,96"}));
    In(year);
    duedates::AGENDA agenda(nullptr, D(2025, 1, 10));
    agenda.SelectNode("TODO_ROOT");
    const auto row = std::find_if(agenda.Rows().begin(), agenda.Rows().end(),
                                  [&](const duedates::AgendaRow& r) { return r.recno == settled; });
    ASSERT_NE(row, agenda.Rows().end());
    EXPECT_EQ(row->amount, "163,94");
  }
  // Its last payment deleted, it opens again holding its two parts.
  DeletePayment("2025", 2);
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)),
              (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 63,94 A", "28/02/25 163,96 A"}));
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)),
              (std::vector<std::string>{"31/12/24 163,94", "31/01/25 63,94", "28/02/25 163,96"}));
  }
}

class SettledInTwoPartsByKeysTest : public AgendaByKeysTest, public ::testing::WithParamInterface<bool> {};

// December's instalment (or January's) settled in the new year's agenda in
// two parts, "Evadi" for 100,00 with the rest kept asked, then "Evadi" for
// the 63,94 it proposes: paid whole, it is listed in both years' agendas
// and printed as the 163,94 it was, as one settled in one go is, and the
// other instalments ask their whole.
TEST_P(SettledInTwoPartsByKeysTest, TheInstalmentShowsItsWholeAmount) {
  const rt::Date due = GetParam() ? D(2024, 12, 31) : D(2025, 1, 31);
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_EQ(SettleByKeysAtTheBoxes(due, "100", true).size(), 1);
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, true);
    FromTheMenu(due, Qt::Key_V, [](duedates::MEMODLG* dialog) { QTest::keyClick(dialog, Qt::Key_F5); });
  }
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  EXPECT_EQ(PaymentsIn("2025"), (std::vector<std::string>{"4 5 20/11/24 100,00", "4 5 20/11/24 63,94"}));
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    const uint32_t settled = DueOn(year, due);
    EXPECT_EQ(StateIn(Year(year), settled), "X|V|||");
    // What each asked beside its state (AskedAmount): the open ones ask
    // their whole.
    EXPECT_EQ(AsksIn(Year(year)),
              GetParam() ? (std::vector<std::string>{"31/12/24 63,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"})
                         : (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 63,94 X", "28/02/25 163,96 A"}));
    EXPECT_EQ(Offered(year, D(2024, 12, 1), D(2025, 2, 28)),
              GetParam() ? (std::vector<std::string>{"31/01/25 163,94", "28/02/25 163,96"})
                         : (std::vector<std::string>{"31/12/24 163,94", "28/02/25 163,96"}));
    In(year);
    duedates::AGENDA agenda(nullptr, D(2025, 1, 10));
    agenda.SelectNode("TODO_ROOT");
    const auto row = std::find_if(agenda.Rows().begin(), agenda.Rows().end(),
                                  [&](const duedates::AgendaRow& r) { return r.recno == settled; });
    ASSERT_NE(row, agenda.Rows().end());
    EXPECT_EQ(row->amount, "163,94");
    duedates::reports::PrintEnv env;
    env.report = duedates::reports::DueReportEnv::FromRun();
    env.report.fontFolder = pdf_test::InstallFolder();
    env.report.programFolder = Year(year);
    env.report.logo = Year(year) + "kvx.jdz";
    ASSERT_TRUE(testing_support::WriteFileBytes(env.report.logo, pdf_test::MakeJpeg(3)));
    std::string printed;
    env.print = [&](const std::string& file) {
      printed = pdf_test::PdfText(file);
      return true;
    };
    duedates::reports::PrintChoice evase;
    evase.from = due;
    evase.to = due;
    evase.state = "X";
    duedates::TODO todo(Year(year));
    ASSERT_EQ(duedates::reports::PrintOrExport(todo, 0, evase, env), duedates::reports::PrintOutcome::kDone);
    EXPECT_NE(printed.find("Incasso € 163,94"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("€ 63,94"), std::string::npos) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(DecemberOrJanuary, SettledInTwoPartsByKeysTest, ::testing::Bool());

class SettledInTheOldYearByKeysTest : public AgendaByKeysTest, public ::testing::WithParamInterface<bool> {};

// In the old year's agenda, after the new year was made, the clerk settles
// December's instalment by "Evadi" on 10/01/2025: asked first, before
// anything is written, where the payment goes. Return (Yes) writes it whole
// in 2025: its record dated 10/01/2025 under 2025's next protocol, none in
// 2024, the instalment settled with that payment named in both agendas and
// the invoice counting it. "No" writes nothing in either year and says so:
// the instalment stays open to be settled again.
TEST_P(SettledInTheOldYearByKeysTest, APaymentDatedInTheNewYearIsWrittenWholeThereOrNotAtAll) {
  const bool yes = GetParam();
  const auto payments = [](const std::string& folder) {
    documents::MOVIDOC m(folder, true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE().starts_with("P")) {
        out.push_back(rt::AllTrim(m.NUMPROT()) + " " + rt::DTOC(m.DATAPROT()) + " " + rt::AllTrim(m.IDENTIPROT()) +
                      " " + rt::FormatItalian(m.IMPORTO(), 2, false));
      }
    }
    return out;
  };
  const std::string counter2025 = [&] {
    In("2025");
    const std::optional<std::string> next = documents::NPROT("1");
    EXPECT_TRUE(next.has_value());
    documents::NPROT("1", *next);  // given back: the payment takes it
    return rt::AllTrim(next.value_or(""));
  }();
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, yes ? QString() : "saranno registrati nell'anno 2025");
    FromTheMenu(
        D(2024, 12, 31), Qt::Key_V,
        [&](duedates::MEMODLG* dialog) {
          QTest::keyClick(dialog, Qt::Key_F5);
          if (yes) return;
          // Not saved, the editor stays for another date: the clerk leaves it.
          EXPECT_TRUE(QTest::qWaitFor([&] { return said.size() >= 2; }, 5000));
          if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
        },
        "2024");
  }
  ASSERT_GE(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("La data del pagamento (10/01/25) è dell'anno 2025: il pagamento e il suo "
                                 "movimento contabile saranno registrati nell'anno 2025"))
      << said[0].toStdString();
  EXPECT_TRUE(payments(Year("2024")).empty());
  const std::vector<std::string> open{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  if (!yes) {
    ASSERT_GE(said.size(), 2) << said.join(" | ").toStdString();
    EXPECT_EQ(said[1].toStdString(), "Il pagamento non è stato registrato.");
    EXPECT_TRUE(payments(Year("2025")).empty());
    for (const char* year : {"2024", "2025"}) EXPECT_EQ(AsksIn(Year(year)), open) << year;
    EXPECT_EQ(InvoiceState(), "R");
    return;
  }
  EXPECT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_EQ(payments(Year("2025")), std::vector<std::string>{counter2025 + " 10/01/25 4 163,94"});
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)), settled);
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    EXPECT_EQ(t.IDPAG(), duedates::PaymentLink("2025", counter2025));
    EXPECT_EQ(rt::DTOC(t.DATA_OK()), "10/01/25");
  }
  EXPECT_EQ(Offered("2024", D(2024, 12, 1), D(2025, 2, 28)),
            (std::vector<std::string>{"31/01/25 163,94", "28/02/25 163,96"}));
  EXPECT_EQ(InvoiceState(), "R");
}

INSTANTIATE_TEST_SUITE_P(YesOrNo, SettledInTheOldYearByKeysTest, ::testing::Bool());

// What the clerk does at the box that names the invoice's January payment
// when 10,00 is typed again on it in the old year, and what both years then
// hold.
struct TypedAgainCase {
  const char* name;
  bool correct;                           // "Sì" at the box; else Return (No: a payment of its own)
  bool printed;                           // 2025's journal book printed definitively up to 31/01/2025
  std::vector<std::string> laterBoxes;    // the boxes after the one naming the payment
  std::vector<std::string> payments2025;  // date, amount, entry: the first one the 100,00's record
  std::vector<std::string> proposals;     // year, mode, amount of the entry proposed
  double asked;                           // what both agendas ask of the invoice
  std::vector<std::string> lines2025;     // side and amount of each line of 2025's journal
};

void PrintTo(const TypedAgainCase& c, std::ostream* os) { *os << c.name; }

class TypedAgainOnTheOldYearsBoxTest : public TwoDesksInJanuaryTest,
                                      public ::testing::WithParamInterface<std::tuple<TypedAgainCase, bool>> {};

// On the old year's desk invoice 5 is paid 100,00 on 10/01/2025: written in
// 2025 (Return at the year's box), its entry saved there. The amount was
// wrong: 10,00 is typed on the same box, on that desk or on one started
// before 2025 was made. Before anything is written the box names the
// payment and its year; "Sì" corrects it in 2025 (its record, its entry
// proposed there, a definitive print of 2025's book refusing it in words),
// Return adds a payment of its own after the year's box. Both years and
// both agendas from disk.
TEST_P(TypedAgainOnTheOldYearsBoxTest, TheBoxNamesThePaymentOfTheNewYearAndCorrectsItThere) {
  const TypedAgainCase& c = std::get<0>(GetParam());
  const bool otherDesk = std::get<1>(GetParam());
  const auto payments = [this](const std::string& year) {
    documents::MOVIDOC m(Year(year), true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (!m.CAUSALE().starts_with("P")) continue;
      out.push_back(rt::DTOC(m.DATAPROT()) + " " + rt::FormatItalian(m.IMPORTO(), 2, false) + " " +
                    rt::AllTrim(m.PNOTA()));
    }
    return out;
  };
  std::vector<std::string> proposals;
  uint32_t proposedRecord = 0;
  const documents::JournalProposal propose = [&](uint32_t recno, int mode, const rt::Date&, double amount) {
    documents::MOVIDOC m({}, true, true);
    const std::string year = m.Folder() == Year("2025") ? "2025" : m.Folder() == Year("2024") ? "2024" : m.Folder();
    proposals.push_back(year + " " + std::to_string(mode) + " " +
                        rt::FormatItalian(amount, 2, false));
    proposedRecord = recno;
  };
  QStringList said;
  DeskA("2024");
  shell::Glob().settings.autoC = true;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, QString());
    ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2025, 1, 10), propose));
  }
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  ASSERT_TRUE(said[0].startsWith("La data del pagamento (10/01/25) è dell'anno 2025")) << said[0].toStdString();
  const std::vector<uint32_t> written = PaymentRecords("2025");
  ASSERT_EQ(written.size(), 1u);
  {
    // The entry the clerk saved in 2025, and the book printed there.
    documents::MOVIDOC m(Year("2025"));
    ASSERT_TRUE(m.GoTo(written[0]) && m.RLock() && m.PNOTA("         1") && m.TIPOCAU("G") && m.Commit());
    m.Unlock();
    journal::PNOTAD lines(Year("2025"));
    for (const char* side : {"D", "A"}) {
      ASSERT_EQ(data::AppendRecord(lines, [&](db::DbServer&) {
                  return lines.NUMPROT(m.NUMPROT()) && lines.DATAPROT(D(2025, 1, 10)) && lines.DA(side) &&
                         (side[0] == 'D' ? lines.DARE(100) : lines.AVERE(100));
                }),
                data::WriteResult::kWritten);
    }
  }
  const auto lines2025 = [this] {
    journal::PNOTAD lines(Year("2025"), true, true);
    std::vector<std::string> out;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      out.push_back(lines.DA() + " " + rt::FormatItalian(lines.DARE() + lines.AVERE(), 2, false));
    }
    return out;
  };
  if (c.printed) {
    settings::PARAC parac(false, false, Year("2025"));
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
    ASSERT_TRUE(parac.GoTo(10) && parac.RLock() && parac.DVAL(D(2025, 1, 31)) && parac.Commit());
    parac.Unlock();
  }
  said.clear();
  proposals.clear();
  if (otherDesk) DeskB();
  shell::Glob().settings.autoC = true;
  bool paid = false;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, c.correct ? "Per questo documento" : "", "Sì");
    paid = documents::PayDocument(invoice_, 10, D(2025, 1, 12), propose);
  }
  EXPECT_EQ(paid, !c.printed);
  ASSERT_EQ(static_cast<size_t>(said.size()), 1 + c.laterBoxes.size()) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("Per questo documento risulta un incasso di € 100,00, registrato il 10/01/25 "
                                 "nell'anno 2025."))
      << said[0].toStdString();
  for (size_t i = 0; i < c.laterBoxes.size(); ++i) {
    const QString& box = said[static_cast<int>(i) + 1];
    EXPECT_TRUE(box.startsWith(QString::fromStdString(c.laterBoxes[i]))) << box.toStdString();
  }
  EXPECT_EQ(payments("2025"), c.payments2025);
  EXPECT_EQ(PaymentRecords("2025").front(), written[0]);
  EXPECT_EQ(payments("2024"), std::vector<std::string>{});
  EXPECT_EQ(proposals, c.proposals);
  if (!c.proposals.empty()) {
    EXPECT_EQ(proposedRecord, PaymentRecords("2025").back());
  }
  for (const char* year : {"2024", "2025"}) EXPECT_DOUBLE_EQ(Asked(year), c.asked) << year;
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(lines2025(), c.lines2025);
  journal::PNOTAD lines2024(Year("2024"), true, true);
  lines2024.GoTop();
  EXPECT_TRUE(lines2024.Eof()) << "a line of 2025's entry in 2024";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TypedAgainOnTheOldYearsBoxTest,
    ::testing::Combine(
        ::testing::Values(
            TypedAgainCase{"a payment of its own", false, false,
                           {"La data del pagamento (12/01/25) è dell'anno 2025"},
                           {"10/01/25 100,00 1", "12/01/25 10,00 "},
                           {"2025 0 10,00"},
                           381.84,
                           {"D 100,00", "A 100,00"}},
            TypedAgainCase{"corrected", true, false, {}, {"10/01/25 10,00 1"}, {"2025 2 10,00"}, 481.84,
                           {"D 10,00", "A 10,00"}},
            TypedAgainCase{"its entry printed", true, true,
                           {"Il movimento contabile del pagamento è stato stampato definitivamente il 31/01/25"},
                           {"10/01/25 100,00 1"},
                           {},
                           391.84,
                           {"D 100,00", "A 100,00"}}),
        ::testing::Bool()));

// The working year's receipt reason "INCASSO" (customer credited, cash
// debited) and the two accounts it posts to.
void AddReceiptReason() {
  const auto put = [](const char* table, const std::vector<std::pair<const char*, std::string>>& fields) {
    auto t = data::OpenTable(table);
    ASSERT_TRUE(t && t->IsOpen() && t->Append()) << table;
    for (const auto& [name, value] : fields) ASSERT_TRUE(t->PutText(name, value)) << table << "." << name;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  };
  put("PDC", {{"PE", "P"}, {"CODICE", " 1. 1.    1"}, {"DES_SUBCON", "CLIENTE"}});
  put("PDC", {{"PE", "P"}, {"CODICE", " 4. 1.    1"}, {"DES_SUBCON", "CASSA"}});
  put("CAUCON_S", {{"CAUSALE", "INCASSO"}, {"TIPO", "G"}});
  put("CAUCON", {{"CAUSALE", "INCASSO"}, {"ORDINE", "  1"}, {"CONTO", " 1"}, {"DA", "A"}, {"TC", "C"}});
  put("CAUCON", {{"CAUSALE", "INCASSO"}, {"ORDINE", "  2"}, {"CONTO", " 4. 1.    1"}, {"DA", "D"}});
}

// The three instalments presented on 9 January; the clerk makes a bank
// payment's entry as the program tells him to, in the payments window of
// the year holding it (F3 on the payment, F5), the proposal of entries on.
class BankPaymentYearTest : public PresentationDayFileTest {
 protected:
  void SetUp() override {
    PresentationDayFileTest::SetUp();
    shell::Glob().accounts.mastroC = " 1";
    shell::Glob().settings.autoC = true;
    for (const char* year : {"2024", "2025"}) {
      In(year);
      ASSERT_NO_FATAL_FAILURE(AddReceiptReason());
    }
    documents::SetPaymentEntryProposal(
        [this](QWidget* owner, documents::MOVIDOC& docs, const rt::Date& date, double amount, bool follow) {
          proposed_ = journal::OpenDocumentEntry(owner, docs, date, amount, {}, follow);
        });
  }
  void TearDown() override {
    documents::SetPaymentEntryProposal({});
    delete proposed_.data();
    PresentationDayFileTest::TearDown();
  }

  // "registration date amount [entry] its lines' dates" of `year`'s
  // payments, from disk.
  std::vector<std::string> Booked(const std::string& year) const { return BookedPayments(Year(year)); }

  // On `year`'s desk, F3 on its one payment in the payments window, F5.
  void SaveInThePaymentsWindow(const std::string& year) {
    In(year);
    documents::MOVIDOC docs;
    for (docs.GoTop(); !docs.Eof() && !docs.CAUSALE().starts_with("P"); docs.Skip()) {
    }
    ASSERT_FALSE(docs.Eof()) << "no payment in " << year;
    documents::MOVIPAGA window(docs, "V", {});
    window.accept();
  }

  // A payment of the invoice's instalment of `day`, written in `year`'s
  // documents as an earlier version's return file wrote it, in the year of
  // the desk that read the file: a December collection read in the new
  // year, a January one read in the old year.
  void KeptByAnEarlierVersion(const std::string& year, const rt::Date& day) {
    In(year);
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("50", 12)) && m.CAUSALE("PVF") && m.DCAUSAL("INCASSO FATTURA") &&
                       m.DATAPROT(day) && m.NUMDOC(rt::PadL("5", 15)) && m.DATADOC(D(2024, 11, 20)) &&
                       m.NOME("CLIENTE") && m.IMPORTO(163.94) && m.IDENTIPROT(rt::PadL("4", 12));
              }),
              data::WriteResult::kWritten);
  }

  QPointer<journal::PRNOTAFORM> proposed_;
  // Every box reaches the clerk here, those about a payment's date too.
  rt::ScopedMessageSink direct_{sink_};
};

class BankPaymentYearOnEitherDeskTest : public BankPaymentYearTest,
                                        public ::testing::WithParamInterface<PresentedAndReturned> {};

// The bank pays December's and January's receipts; its file read on
// either year's desk, whichever year presented them: each payment is in the
// year its receipt fell due, dated that day, and its entry, made from that
// year's payments window, is there on the same day; nothing is asked,
// nothing of either payment is in the other year.
TEST_P(BankPaymentYearOnEitherDeskTest, EachPaymentAndItsEntryAreInTheYearOfItsDay) {
  const PresentedAndReturned& c = GetParam();
  PresentAllFromTheNewYear(c.presentedIn);
  const riba::OutcomeResult r =
      ReadFile({D(2024, 12, 31), D(2025, 1, 31)}, true, D(2025, 2, 3), "esito-pagate", c.returnedIn, D(2025, 2, 4));
  ASSERT_EQ(r.end, riba::OutcomeResult::End::kRecorded)
      << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(r.paid, 2);
  EXPECT_EQ(Booked("2024"), std::vector<std::string>{"31/12/24 163,94 []"});
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"31/01/25 163,94 []"});
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    ASSERT_NO_FATAL_FAILURE(SaveInThePaymentsWindow(year));
    ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed_, " 1. 1.    1"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning));
  }
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question)[0];
  EXPECT_EQ(Booked("2024"), std::vector<std::string>{"31/12/24 163,94 [1] 31/12/24 31/12/24"});
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"31/01/25 163,94 [1] 31/01/25 31/01/25"});
  for (const rt::Date& due : {D(2024, 12, 31), D(2025, 1, 31)}) {
    for (const char* year : {"2024", "2025"}) {
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, due)));
      EXPECT_EQ(rt::AllTrim(t.OK()) + " " + rt::DTOC(t.DATA_OK()), "X " + rt::DTOC(due)) << year;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Desks, BankPaymentYearOnEitherDeskTest,
                         ::testing::Values(PresentedAndReturned{"2025", "2024"}, PresentedAndReturned{"2025", "2025"},
                                           PresentedAndReturned{"2024", "2025"}, PresentedAndReturned{"2024", "2024"}));

// The paths of both years' folders (those there) whose bytes differ from
// `before`, or that came or went.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> out;
  for (const auto& [path, bytes] : after) {
    const auto was = before.find(path);
    if (was == before.end() || was->second != bytes) out.push_back(path);
  }
  for (const auto& [path, bytes] : before) {
    if (after.count(path) == 0) out.push_back(path);
  }
  return out;
}

// The old year's journal printed definitively to its last day: December's
// bank payment, the file read on the new year's desk, has no day left in
// the books of its year. The clerk is told so, nothing is asked, and not a
// byte of either year changes (January's payment is not written either:
// the file is recorded whole or not at all).
TEST_F(BankPaymentYearTest, AnOldYearPrintedToItsEndIsToldAndNothingIsWritten) {
  PresentAllFromTheNewYear("2025");
  In("2024");
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(2024, 12, 31), 1, ""}));
  const std::map<std::string, std::string> before = BothYearsFiles();
  const riba::OutcomeResult r =
      ReadFile({D(2024, 12, 31), D(2025, 1, 31)}, true, D(2025, 2, 3), "esito-pagate", "2025", D(2025, 2, 4));
  EXPECT_EQ(r.end, riba::OutcomeResult::End::kRefused);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question)[0];
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"I registri contabili del 2024 sono stati stampati fino al giorno 31/12/24:\rnon "
                                     "è possibile inserirvi il movimento contabile del pagamento.\rIl pagamento non è "
                                     "stato registrato."});
  EXPECT_EQ(ChangedFiles(before, BothYearsFiles()), std::vector<std::string>{});
}

class OldYearPrintedPastTheDayTest : public BankPaymentYearTest, public ::testing::WithParamInterface<bool> {};

// December's receipt falling due on 20/12/2024, its file read on the new
// year's desk while the old year's journal is printed definitively to
// 23/12/2024: before anything is written the clerk is offered 24/12/2024,
// the day after the print, as its registration date in the old year. Yes
// writes the payment there on that day (the instalment settled on its own
// day in both years), and F3 + F5 in the old year's payments window then
// proposes and saves its entry on that day, no date moved, nothing asked;
// No leaves the file unrecorded, not a byte of either year changed.
TEST_P(OldYearPrintedPastTheDayTest, TheDayAfterThePrintIsOfferedAndNothingIsWrittenUnanswered) {
  const bool yes = GetParam();
  const rt::Date december = D(2024, 12, 20);
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year));
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    ASSERT_TRUE(t.RLock() && t.DATA(december) && t.Commit());
    t.Unlock();
  }
  PresentAllFromTheNewYear("2025", december);
  In("2024");
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(2024, 12, 23), 1, ""}));
  const std::map<std::string, std::string> before = BothYearsFiles();
  sink_.AnswerNext(yes);
  const riba::OutcomeResult r = ReadFile({december}, true, D(2025, 2, 3), "esito-dicembre", "2025", D(2025, 2, 4));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_NE(asked[0].find("stampati fino al giorno 23/12/24"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("data di registrazione 24/12/24 ?"), std::string::npos) << asked[0];
  if (!yes) {
    EXPECT_EQ(r.end, riba::OutcomeResult::End::kRefused);
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Il flusso di esiti non è stato registrato: nessun dato è stato modificato."});
    EXPECT_EQ(ChangedFiles(before, BothYearsFiles()), std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(r.end, riba::OutcomeResult::End::kRecorded) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_EQ(Booked("2024"), std::vector<std::string>{"24/12/24 163,94 []"});
  EXPECT_TRUE(Booked("2025").empty());
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, december)));
    EXPECT_EQ(rt::AllTrim(t.OK()) + " " + rt::DTOC(t.DATA_OK()), "X 20/12/24") << year;
  }
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(SaveInThePaymentsWindow("2024"));
  ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed_, " 1. 1.    1"))
      << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question)[0];
  EXPECT_EQ(Booked("2024"), std::vector<std::string>{"24/12/24 163,94 [1] 24/12/24 24/12/24"});
  EXPECT_TRUE(Booked("2025").empty());
}

INSTANTIATE_TEST_SUITE_P(YesOrNo, OldYearPrintedPastTheDayTest, ::testing::Bool());

struct OldYearAbsentCase {
  const char* what;
  std::vector<bool> answers;
};
void PrintTo(const OldYearAbsentCase& c, std::ostream* os) { *os << c.what; }

class OldYearAbsentTest : public BankPaymentYearTest, public ::testing::WithParamInterface<OldYearAbsentCase> {};

// December's receipt presented from the new year, whose old year is then
// no longer in the data folder; the file read on the new year's desk. The
// clerk is asked, as a payment at the counter is, whether the payment is
// recorded in 2025 (No the default: told the year is not there), then
// whether it and its entry take 2025's first day, 2025's books holding no
// day of 2024 (No the default). Only both Yes write it, registered on
// 01/01/2025, the instalment settled on its own day; F3 + F5 in the
// payments window then saves its entry on that day, nothing asked. Any No
// leaves the file unrecorded, not a byte changed.
TEST_P(OldYearAbsentTest, TheClerkIsAskedAndNothingIsWrittenUnanswered) {
  const OldYearAbsentCase& c = GetParam();
  PresentAllFromTheNewYear("2025");
  fs::remove_all(Year("2024"));
  const std::map<std::string, std::string> before = BothYearsFiles({"2025"});
  for (const bool answer : c.answers) sink_.AnswerNext(answer);
  const riba::OutcomeResult r =
      ReadFile({D(2024, 12, 31)}, true, D(2025, 2, 3), "esito-dicembre", "2025", D(2025, 2, 4));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), c.answers.size()) << ::testing::PrintToString(asked);
  EXPECT_TRUE(asked[0].starts_with("La data del pagamento (31/12/24) della ")) << asked[0];
  EXPECT_TRUE(asked[0].ends_with(", incassata dalla banca, non corrisponde all'anno di esercizio 2025 !\rUn "
                                 "pagamento va registrato nell'anno in cui è ricevuto.\rConfermi la registrazione "
                                 "nel 2025 ?"))
      << asked[0];
  if (asked.size() > 1) {
    EXPECT_EQ(asked[1],
              "La data del pagamento (31/12/24) non è dell'anno 2025: il suo movimento contabile non può essere "
              "registrato il 31/12/24 nei registri del 2025.\rSe confermi, il pagamento e il suo movimento contabile "
              "saranno registrati con data 01/01/25.\rVuoi registrare il pagamento con data di registrazione "
              "01/01/25 ?");
  }
  if (c.answers != std::vector<bool>{true, true}) {
    EXPECT_EQ(r.end, riba::OutcomeResult::End::kRefused);
    std::vector<std::string> told;
    if (c.answers.size() == 1) told.push_back("Il pagamento non è stato registrato.\rL'anno 2024 non è presente in archivio.");
    told.push_back("Il flusso di esiti non è stato registrato: nessun dato è stato modificato.");
    EXPECT_EQ(sink_.Texts(Event::Warning), told);
    EXPECT_EQ(ChangedFiles(before, BothYearsFiles({"2025"})), std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(r.end, riba::OutcomeResult::End::kRecorded) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"01/01/25 163,94 []"});
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
    EXPECT_EQ(rt::AllTrim(t.OK()) + " " + rt::DTOC(t.DATA_OK()), "X 31/12/24");
  }
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(SaveInThePaymentsWindow("2025"));
  ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed_, " 1. 1.    1"))
      << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question)[0];
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"01/01/25 163,94 [1] 01/01/25 01/01/25"});
}

INSTANTIATE_TEST_SUITE_P(Answers, OldYearAbsentTest,
                         ::testing::Values(OldYearAbsentCase{"No", {false}}, OldYearAbsentCase{"YesNo", {true, false}},
                                           OldYearAbsentCase{"YesYes", {true, true}}),
                         [](const ::testing::TestParamInfo<OldYearAbsentCase>& i) { return std::string(i.param.what); });

// January's bank payment an earlier version wrote in 2024, saved unchanged in
// 2024's payments window once 2025 is made: the clerk is told it belongs to
// 2025 and how to record it there; its date is not moved, no entry is
// proposed, nothing is written.
TEST_F(BankPaymentYearTest, AJanuaryPaymentKeptInTheOldYearIsToldAndNotMovedByItsSave) {
  ASSERT_NO_FATAL_FAILURE(KeptByAnEarlierVersion("2024", D(2025, 1, 31)));
  ASSERT_NO_FATAL_FAILURE(SaveInThePaymentsWindow("2024"));
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La data del pagamento (31/01/25) è dell'anno 2025: un pagamento va registrato "
                                     "nell'anno in cui è ricevuto.\rLa modifica non è stata salvata: il pagamento "
                                     "resta com'era. Per registrarlo nell'anno 2025, eliminarlo dai documenti e "
                                     "registrarlo di nuovo sul suo documento con la nuova data (\"Incasso\", o "
                                     "\"Saldo\" sulla nota di credito)."});
  EXPECT_TRUE(proposed_.isNull());
  EXPECT_EQ(Booked("2024"), std::vector<std::string>{"31/01/25 163,94 []"});
  EXPECT_TRUE(Booked("2025").empty());
}

struct KeptDecemberCase {
  const char* what;
  std::vector<bool> answers;
  const char* registered;  // the payment's date after the save
};
void PrintTo(const KeptDecemberCase& c, std::ostream* os) { *os << c.what; }

class KeptDecemberPaymentTest : public BankPaymentYearTest, public ::testing::WithParamInterface<KeptDecemberCase> {};

// December's bank payment written in 2025 (its file read on the new year's
// desk), saved unchanged in 2025's payments window: asked whether it stays in 2025 (No the default:
// told where it belongs), then whether it and its entry take 2025's first
// day, 2025's books holding no day of 2024 (No the default). Its date moves
// only on both Yes, and its entry is then proposed and saved on that day;
// any No writes nothing and proposes nothing.
TEST_P(KeptDecemberPaymentTest, ItsDateMovesOnlyOnTheClerksYes) {
  const KeptDecemberCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(KeptByAnEarlierVersion("2025", D(2024, 12, 31)));
  for (const bool answer : c.answers) sink_.AnswerNext(answer);
  ASSERT_NO_FATAL_FAILURE(SaveInThePaymentsWindow("2025"));
  std::vector<std::string> questions{
      "La data del pagamento (31/12/24) non corrisponde all'anno di esercizio 2025 !\rUn pagamento va registrato "
      "nell'anno in cui è ricevuto.\rConfermi la registrazione nel 2025 ?"};
  if (c.answers.size() > 1) {
    questions.push_back(
        "La data del pagamento (31/12/24) non è dell'anno 2025: il suo movimento contabile non può essere registrato "
        "il 31/12/24 nei registri del 2025.\rSe confermi, il pagamento e il suo movimento contabile saranno "
        "registrati con data 01/01/25.\rVuoi registrare il pagamento con data di registrazione 01/01/25 ?");
  }
  EXPECT_EQ(sink_.Texts(Event::Question), questions);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            c.answers.size() == 1 ? std::vector<std::string>{"Il pagamento non è stato registrato.\rRegistrarlo "
                                                             "nell'anno 2024, scelto in Servizi > Anno attivo."}
                                  : std::vector<std::string>{});
  EXPECT_TRUE(Booked("2024").empty());
  if (std::string(c.registered) == "31/12/24") {
    EXPECT_TRUE(proposed_.isNull());
    EXPECT_EQ(Booked("2025"), std::vector<std::string>{"31/12/24 163,94 []"});
    return;
  }
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"01/01/25 163,94 []"});
  ASSERT_FALSE(proposed_.isNull());
  EXPECT_EQ(proposed_->CDATAPROT()->text(), "01/01/2025");
  ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed_, " 1. 1.    1"));
  EXPECT_EQ(Booked("2025"), std::vector<std::string>{"01/01/25 163,94 [1] 01/01/25 01/01/25"});
}

INSTANTIATE_TEST_SUITE_P(Answers, KeptDecemberPaymentTest,
                         ::testing::Values(KeptDecemberCase{"No", {false}, "31/12/24"},
                                           KeptDecemberCase{"YesNo", {true, false}, "31/12/24"},
                                           KeptDecemberCase{"YesYes", {true, true}, "01/01/25"}),
                         [](const ::testing::TestParamInfo<KeptDecemberCase>& i) { return std::string(i.param.what); });

class CorrectedPaymentsEntryByKeysTest : public TwoDesksInJanuaryTest,
                                         public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// On the old year's desk invoice 5 is paid 100,00 (on 20/12/2024 in 2024,
// or on 10/01/2025 in 2025 after Return at the year's box) and its proposed
// entry saved. 10,00 is typed again on the document's box and "Sì"
// corrects the payment: its entry is proposed at 10,00, and whether the
// clerk saves it by F5 or leaves it by Esc, the payment and its entry's
// lines hold 10,00 on disk in the payment's year, the other year untouched.
TEST_P(CorrectedPaymentsEntryByKeysTest, TheEntryPostsTheCorrectedAmountSavedOrLeft) {
  const bool later = std::get<0>(GetParam());
  const bool save = std::get<1>(GetParam());
  const std::string year = later ? "2025" : "2024";
  const std::string other = later ? "2024" : "2025";
  const rt::Date paidOn = later ? D(2025, 1, 10) : D(2024, 12, 20);
  for (const char* y : {"2024", "2025"}) {
    In(y);
    ASSERT_NO_FATAL_FAILURE(AddReceiptReason());
  }
  DeskA("2024");
  shell::Glob().settings.autoC = true;
  shell::Glob().accounts.mastroC = " 1";
  QPointer<journal::PRNOTAFORM> proposed;
  const documents::JournalProposal propose = [&](uint32_t recno, int, const rt::Date& date, double amount) {
    documents::MOVIDOC paid({}, true, true);
    ASSERT_TRUE(paid.GoTo(recno));
    proposed = journal::OpenDocumentEntry(nullptr, paid, date, amount, {});
  };
  // "date amount [entry] side amount..." of a year's payments and every
  // line of its journal, from disk.
  const auto booked = [this](const std::string& y) {
    documents::MOVIDOC m(Year(y), true, true);
    journal::PNOTAD lines(Year(y), true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (!m.CAUSALE().starts_with("P")) continue;
      out.push_back(rt::DTOC(m.DATAPROT()) + " " + rt::FormatItalian(m.IMPORTO(), 2, false) + " [" +
                    rt::AllTrim(m.PNOTA()) + "] " + rt::AllTrim(m.NUMPROT()));
    }
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      out.push_back(rt::AllTrim(lines.NUMPROT()) + " " + lines.DA() + " " +
                    rt::FormatItalian(lines.DARE() + lines.AVERE(), 2, false));
    }
    return out;
  };
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, QString());
    ASSERT_TRUE(documents::PayDocument(invoice_, 100, paidOn, propose));
  }
  ASSERT_EQ(said.size(), later ? 1 : 0) << said.join(" | ").toStdString();
  ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed, " 1. 1.    1"));
  const std::vector<std::string> first = booked(year);
  ASSERT_EQ(first.size(), 3u) << ::testing::PrintToString(first);
  const std::string protocol = first[0].substr(first[0].rfind(' ') + 1);
  const std::string day = rt::DTOC(paidOn);
  ASSERT_EQ(first, (std::vector<std::string>{day + " 100,00 [1] " + protocol, protocol + " A 100,00",
                                             protocol + " D 100,00"}));

  said.clear();
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, "Per questo documento", "Sì");
    ASSERT_TRUE(documents::PayDocument(invoice_, 10, later ? D(2025, 1, 12) : D(2024, 12, 22), propose));
  }
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("Per questo documento risulta un incasso di € 100,00")) << said[0].toStdString();
  ASSERT_FALSE(proposed.isNull());
  EXPECT_EQ(proposed->YearFolder(), Year(year));
  const QAbstractItemModel* grid = proposed->Grid()->model();
  EXPECT_EQ(grid->index(0, journal::EntryLinesModel::kAvere).data().toString(), "10,00");
  EXPECT_EQ(grid->index(1, journal::EntryLinesModel::kDare).data().toString(), "10,00");
  // The stored entry's lines already name the customer: F5 or Esc alone.
  proposed->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(proposed));
  QTest::keyClick(QApplication::focusWidget(), save ? Qt::Key_F5 : Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return proposed.isNull(); }, "the entry saved or left"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(booked(year), (std::vector<std::string>{day + " 10,00 [1] " + protocol, protocol + " A 10,00",
                                                    protocol + " D 10,00"}));
  EXPECT_EQ(booked(other), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(YearAndKey, CorrectedPaymentsEntryByKeysTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

class SettledOnAPrintedDayByKeysTest : public AgendaByKeysTest, public ::testing::WithParamInterface<bool> {};

// The new year's journal printed definitively to 10/01/2025; in the old
// year's agenda the clerk settles December's instalment by "Evadi" that day
// with "Contabilizza": the payment goes into 2025, and before anything is
// written he is told its entry cannot be dated on a printed day and offered
// 11/01/2025. Return writes the payment in 2025 registered on the 11th
// (the due date settled on its own day) and proposes its entry there, saved
// by F5; "No" writes nothing in either year
// and leaves the instalment open. Payments, entry and agendas from disk.
TEST_P(SettledOnAPrintedDayByKeysTest, ItsEntryIsOfferedTheDayAfterThePrintOrNothingIsWritten) {
  const bool yes = GetParam();
  In("2025");
  shell::Glob().accounts.mastroC = " 1";
  ASSERT_NO_FATAL_FAILURE(AddReceiptReason());
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(2025, 1, 10), 1, ""}));
  QPointer<journal::PRNOTAFORM> proposed;
  documents::RegisterPaymentService([&](uint32_t recno, int, const rt::Date& date, double amount) {
    documents::MOVIDOC paid({}, true, true);
    ASSERT_TRUE(paid.GoTo(recno));
    proposed = journal::OpenDocumentEntry(nullptr, paid, date, amount, {});
  });
  // "protocol date amount [entry] line dates" of a year's payments, from disk.
  const auto payments = [](const std::string& folder) { return BookedPayments(folder); };
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, yes ? QString() : "Vuoi registrare il pagamento");
    FromTheMenu(
        D(2024, 12, 31), Qt::Key_V,
        [&](duedates::MEMODLG* dialog) {
          auto* post = dialog->findChild<QCheckBox*>("CB_PNOTA");
          ASSERT_NE(post, nullptr);
          if (!post->isChecked()) {
            post->setFocus(Qt::TabFocusReason);
            QTest::keyClick(post, Qt::Key_Space);
          }
          ASSERT_TRUE(post->isChecked());
          QTest::keyClick(dialog, Qt::Key_F5);
          if (yes) return;
          // Not saved, the editor stays: the clerk leaves it.
          EXPECT_TRUE(QTest::qWaitFor([&] { return said.size() >= 2; }, 5000));
          if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
        },
        "2024");
  }
  ASSERT_EQ(said.size(), 2) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].contains("saranno registrati nell'anno 2025")) << said[0].toStdString();
  EXPECT_TRUE(said[1].contains("stampati fino al giorno 10/01/25")) << said[1].toStdString();
  EXPECT_TRUE(said[1].contains("data di registrazione 11/01/25")) << said[1].toStdString();
  EXPECT_TRUE(payments(Year("2024")).empty());
  if (!yes) {
    EXPECT_TRUE(proposed.isNull());
    EXPECT_TRUE(payments(Year("2025")).empty());
    const std::vector<std::string> open{"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"};
    for (const char* year : {"2024", "2025"}) EXPECT_EQ(AsksIn(Year(year)), open) << year;
    EXPECT_EQ(InvoiceState(), "R");
    return;
  }
  // The payment is its entry's header: it carries the registration date
  // agreed before its entry is saved.
  EXPECT_EQ(payments(Year("2025")), std::vector<std::string>{"11/01/25 163,94 []"});
  ASSERT_FALSE(proposed.isNull());
  EXPECT_EQ(proposed->YearFolder(), Year("2025"));
  EXPECT_EQ(proposed->CDATAPROT()->text(), "11/01/2025");
  ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed, " 1. 1.    1"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(payments(Year("2025")), std::vector<std::string>{"11/01/25 163,94 [1] 11/01/25 11/01/25"});
  const std::vector<std::string> settled{"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) EXPECT_EQ(AsksIn(Year(year)), settled) << year;
}

INSTANTIATE_TEST_SUITE_P(ReturnOrNo, SettledOnAPrintedDayByKeysTest, ::testing::Bool());

// December's receipt at the bank settled in the agenda for 100,00, the
// bank question answered Yes and the rest kept asked: the receipt stays at
// the bank as presented, and the 100,00 lowers January's instalment, which
// the next selection offers for the rest.
TEST_F(AtTheBankUntilTheBankAnswersTest, AReceiptAtTheBankSettledForLessKeepsItsPresentation) {
  PresentDecember();
  In("2025");
  sink_.AnswerNext(true);  // the bank question
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 10), 100, "4", true);
  const std::vector<std::string> questions = sink_.Texts(Event::Question);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[1].find("resta aperta e presentata in banca"), std::string::npos) << questions[1];
  const std::vector<std::string> asks{"31/12/24 163,94 A2500001", "31/01/25 63,94 A", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)), asks);
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2024, 12, 31))), "A|G|2500001||");
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 2, 28)),
            (std::vector<std::string>{"31/01/25 63,94", "28/02/25 163,96"}));
  EXPECT_EQ(InvoiceState(), "R");
}

// The customer paid December's receipt at the counter and the clerk let
// the payment settle it; the clerk then reopens it in the new year's agenda
// by "Recupera": the payment, no longer the receipt's, pays January's
// instalment, so both agendas ask 327,90 and the next flow presents
// February alone. The bank pays December: its money is the invoice's
// payment, in the old year beside the counter payment (the year of the
// receipt's day). December, collected by the bank, is not recovered again: the
// clerk is told so, and it keeps the bank's outcome and its payment.
TEST_F(AgendaByKeysTest, RecoveringAReceiptAtTheBankLeavesItsPaymentToTheNextInstalment) {
  PresentDecember();
  PaidAtTheCounter();
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const gui::guitest::ReturnClerk clerk(said);
    FromTheMenu(D(2024, 12, 31), Qt::Key_E);
  }
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  const std::vector<std::string> recovered{"31/12/24 163,94 A2500001", "31/01/25 163,94 X", "28/02/25 163,96 A"};
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(AsksIn(Year(year)), recovered);
    EXPECT_EQ(Asked(year), 327.9);
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 2, 28)), std::vector<std::string>{"28/02/25 163,96"});
  ASSERT_EQ(PresentOffered("2025", D(2024, 12, 1), D(2025, 2, 28), "Febbraio", D(2025, 1, 12)),
            riba::FlowEnd::kClosed);
  EXPECT_EQ(FileAmounts(root_.file("export/Febbraio.cbi")), std::vector<std::string>{"0000000016396"});

  sink_.Clear();
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
  EXPECT_EQ(outcome.paid, 1);
  EXPECT_TRUE(outcome.twice.empty()) << ::testing::PrintToString(outcome.twice);
  const std::vector<std::string> paid{"4 5 20/11/24 163,94", "4 5 20/11/24 163,94"};
  EXPECT_EQ(PaymentsIn("2024"), paid);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
  for (const char* year : {"2024", "2025"}) EXPECT_EQ(Asked(year), 163.96) << year;

  In("2025");
  std::string bankPayment;
  {
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
    bankPayment = t.IDINC();
    ASSERT_NE(bankPayment, "");
  }
  sink_.Clear();
  {
    duedates::TODO t;
    EXPECT_FALSE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31)), D(2025, 1, 21)));
  }
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("La scadenza del 31/12/2024 (€ 163,94) è stata incassata dalla banca"),
            0u);
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    EXPECT_EQ(t.OK(), duedates::kSettled);
    EXPECT_EQ(t.IDINC(), bankPayment);
    EXPECT_EQ(t.IMPINC(), 0);
    EXPECT_EQ(Asked(year), 163.96);
  }
  EXPECT_EQ(PaymentsIn("2024"), paid);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{});
}

// The clerk at the program's own boxes and the sales list, over the
// fixture `Base`.
template <class Base>
class AtTheSalesList : public Base {
 protected:
  // `act` with the program's own boxes, the clerk answering `answer` at the
  // one naming `words` and Return at the others: the texts of the boxes.
  QStringList AtTheBoxes(const QString& words, const QString& answer, const std::function<void()>& act) {
    QStringList said;
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, words, answer);
    act();
    return said;
  }
  // F6 on the payment `recno` of `year`'s sales list, on its page.
  void DeleteFromTheList(const std::string& year, uint32_t recno) {
    this->In(year);
    documents::lists::MOVIMENTI sales("V");
    sales.show();
    sales.Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kPayments));
    ASSERT_TRUE(sales.Table().GoTo(recno));
    sales.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sales));
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &sales, Qt::Key_F6);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }
  static bool Names(const QStringList& said, const char* words) {
    return std::any_of(said.begin(), said.end(), [&](const QString& box) { return box.contains(words); });
  }
};

class CounterPaymentOfAPresentedRestTest : public AtTheSalesList<AgendaByKeysTest>,
                                           public ::testing::WithParamInterface<bool> {};

// Invoice 4: December's instalment paid, then 100,00 on the document,
// which January keeps, asking 63,94; January presented for those. The
// customer pays the 63,94 at the counter and the clerk lets the payment
// settle the receipt. That payment is then deleted from the payments list
// (F6, "Sì"), or lowered to 40,00 on the document's box ("Sì"): January is
// at the bank again asking 63,94, its 100,00 kept, and February asks what
// no payment pays of it, in both years' agendas, the boxes, the document's
// "Incasso" and the next flow; 40,00 does not cover the receipt, and the
// clerk is not asked to settle it with them.
TEST_P(CounterPaymentOfAPresentedRestTest, JanuaryKeepsItsPartOnceAndFebruaryAsksTheRest) {
  const bool deleted = GetParam();
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  In("2024");
  AtTheBoxes({}, "No", [&] {
    ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2024, 12, 10)));
    ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2024, 12, 20)));
  });
  ExpectBothYears({"31/12/24 163,94 X", "31/01/25 63,94 A", "28/02/25 163,96 A"},
                  {"31/01/25 63,94", "28/02/25 163,96"});
  ASSERT_EQ(IssueFlow("2024", D(2025, 1, 31), DueOn("2024", D(2025, 1, 31)), "Gennaio", D(2024, 12, 22)).end,
            riba::FlowEnd::kClosed);
  EXPECT_EQ(FileAmounts(root_.file("export/Gennaio.cbi")), std::vector<std::string>{"0000000006394"});

  In("2024");
  QStringList said = AtTheBoxes("Saldarla con questo pagamento", "Sì",
                                [&] { ASSERT_TRUE(documents::PayDocument(invoice_, 63.94, D(2024, 12, 28))); });
  ASSERT_TRUE(Names(said, "Saldarla con questo pagamento")) << said.join(" | ").toStdString();
  ExpectBothYears({"31/12/24 163,94 X", "31/01/25 63,94 X2400001", "28/02/25 163,96 A"}, {"28/02/25 163,96"});
  const std::vector<std::string> before{"4 5 20/11/24 163,94", "4 5 20/11/24 100,00"};
  std::vector<std::string> paid = before;
  paid.push_back("4 5 20/11/24 63,94");
  ASSERT_EQ(PaymentsIn("2024"), paid);

  if (deleted) {
    said = AtTheBoxes("sarà cancellat", "Sì", [&] { DeleteFromTheList("2024", PaymentRecords("2024").back()); });
    EXPECT_EQ(PaymentsIn("2024"), before) << said.join(" | ").toStdString();
  } else {
    In("2024");
    said = AtTheBoxes("passerà da € 63,94 a € 40,00", "Sì",
                      [&] { ASSERT_TRUE(documents::PayDocument(invoice_, 40, D(2024, 12, 29))); });
    ASSERT_TRUE(Names(said, "passerà da € 63,94 a € 40,00")) << said.join(" | ").toStdString();
    paid.back() = "4 5 20/11/24 40,00";
    EXPECT_EQ(PaymentsIn("2024"), paid);
  }
  // After the question, the boxes tell, whether deleted or lowered, that
  // the receipt is no longer settled, then what the invoice now owes, and
  // ask nothing about the receipt at the bank.
  const std::string back = "La scadenza del 31/01/2025 (€ 63,94), presentata in banca con il flusso 2400001, ricevuta "
                           "n. 2400000001, non è più saldata: i pagamenti che la saldavano non la coprono più.\nLa "
                           "banca la incasserà, se la Ri.Ba. non viene richiamata.";
  EXPECT_EQ(said.mid(1).join(" | ").toStdString(),
            deleted ? back
                    : back + "\nLa scadenza del 31/01/2025 (€ 63,94, flusso 2400001, ricevuta n. 2400000001) è "
                             "presentata in banca e non è ridotta: i pagamenti riducono la scadenza del 28/02/2025, "
                             "che chiede ora € 123,96.");
  const char* february = deleted ? "163,96" : "123,96";
  ExpectBothYears({"31/12/24 163,94 X", "31/01/25 63,94 A2400001", std::string("28/02/25 ") + february + " A"},
                  {std::string("28/02/25 ") + february});
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2025, 1, 31))), "A|G|2400001||") << year;
    EXPECT_DOUBLE_EQ(Asked(year), deleted ? 227.90 : 187.90) << year;
  }
  // The counter is offered what the receipt at the bank leaves: February's.
  In("2024");
  EXPECT_DOUBLE_EQ(Proposed(invoice_), deleted ? 163.96 : 123.96);
  ASSERT_EQ(PresentOffered("2025", D(2025, 2, 1), D(2025, 2, 28), "Febbraio", D(2025, 2, 5)), riba::FlowEnd::kClosed);
  EXPECT_EQ(FileAmounts(root_.file("export/Febbraio.cbi")),
            std::vector<std::string>{deleted ? "0000000016396" : "0000000012396"});
  EXPECT_EQ(InvoiceState(), "R");
}

INSTANTIATE_TEST_SUITE_P(DeletedOrLowered, CounterPaymentOfAPresentedRestTest, ::testing::Bool());

// February settled by "Evadi" for 100,00 in the new year's agenda, the rest
// kept asked; a credit note of 63,96 then takes it down to exactly that
// part while December and January are unpaid: February is settled, in both
// years' agendas and the agenda's window, never a row open asking 0,00,
// and the next selection offers the two others alone.
TEST_F(AgendaByKeysTest, AnInstalmentACreditNoteTakesDownToItsOwnPartIsSettled) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 2, 28), "100", true).size(), 1);
  ExpectBothYears({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 63,96 A"},
                  {"31/12/24 163,94", "31/01/25 163,94", "28/02/25 63,96"});
  In("2024");
  AddDocument("BVN", "6", "4", 52.43, 11.53);  // 63,96
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  ExpectBothYears({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 100,00 X"},
                  {"31/12/24 163,94", "31/01/25 163,94"});
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_DOUBLE_EQ(Asked(year), 327.88);
    In(year);
    duedates::AGENDA agenda(nullptr, D(2025, 1, 10));
    agenda.SelectNode("TODO_ROOT");
    const uint32_t february = DueOn(year, D(2025, 2, 28));
    const auto row = std::find_if(agenda.Rows().begin(), agenda.Rows().end(),
                                  [&](const duedates::AgendaRow& r) { return r.recno == february; });
    ASSERT_NE(row, agenda.Rows().end());
    EXPECT_EQ(row->amount, "100,00");
  }
}

// Invoice 4 made instead on 31/10/2024, 917,38 in six monthly Ri.Ba.
// instalments (30/11/2024 to 30/04/2025, the last of 152,93, the others of
// 152,89), carried into the new year.
class SixInstalmentsTest : public AgendaByKeysTest {
 protected:
  void BeforeNewYear() override {
    {
      tables::PAGAMEN pag;
      ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                  bool ok = pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL("RB6", 4)) &&
                            pag.PAGAMENTO("RIBA MENSILI 6 FM") && pag.FM(true) && pag.RIBA(true);
                  for (int i = 1; i <= 6; ++i) ok = ok && pag.S(i, std::to_string(30 * i));
                  return ok;
                }),
                data::WriteResult::kWritten);
    }
    {
      documents::MOVIDOC m;
      ASSERT_TRUE(m.GoTo(invoice_) && m.RLock() && m.NUMDOC(rt::PadL("4", 15)) && m.DATADOC(D(2024, 10, 31)) &&
                  m.DATAPROT(D(2024, 10, 31)) && m.IMPORTO(751.95) && m.IVA(165.43) && m.COD_PAG("RB6") &&
                  m.Commit());
      m.Unlock();
    }
    {
      duedates::TODO t;
      for (t.GoTop(); !t.Eof(); t.Skip(1)) ASSERT_EQ(data::DeleteRecord(t), data::WriteResult::kWritten);
    }
    duedates::InscadArgs args = Args(0);
    args.paymentCode = "RB6";
    args.number = "4";
    args.date = D(2024, 10, 31);
    args.taxable = 751.95;
    args.vat = 165.43;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 10, 31)).size(), 6u);
  }

  // `act` with the program's own boxes, the clerk answering "Sì" at the one
  // naming `words` and Return at the others: the texts of the boxes.
  static QStringList AtTheBoxes(const QString& words, const std::function<void()>& act) {
    QStringList said;
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const Clerk clerk(said, words, "Sì");
    act();
    return said;
  }

  // What both years' agendas ask of the invoice, from disk: 30/11 to 31/03
  // each its whole 152,89, then `april`; and the parts the clerk settled
  // that the first record of 30/04 holds (what each pays there).
  void ExpectAprilAlone(const std::vector<std::string>& april, const std::vector<std::string>& parts, double asked) {
    std::vector<std::string> asks;
    for (const rt::Date& d : {D(2024, 11, 30), D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28), D(2025, 3, 31)}) {
      asks.push_back(rt::DTOC(d) + " 152,89 A");
    }
    asks.insert(asks.end(), april.begin(), april.end());
    // Two due dates of one day are listed in either order.
    std::sort(asks.begin(), asks.end());
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      std::vector<std::string> listed = AsksIn(Year(year));
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, asks);
      EXPECT_DOUBLE_EQ(Asked(year), asked);
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 4, 30))));
      std::vector<std::string> held;
      for (const duedates::OwnPart& p : t.OwnParts()) held.push_back(rt::FormatItalian(p.amount, 2, false));
      EXPECT_EQ(held, parts);
    }
  }
};

class PartKeptOnItsInstalmentTest : public SixInstalmentsTest, public ::testing::WithParamInterface<bool> {};

// In the new year's agenda 30/04 is settled by "Evadi" for 79,52 with the
// rest kept asked: that part is 30/04's own, which asks 73,41. Then, on the
// old year's desk, either the whole rest of the invoice is paid and that
// payment deleted (30/04 open again keeping its part, asking 73,41, as
// before the payment), or a credit note of 73,41 takes 30/04 down to its
// part (settled). The part's payment is then lowered to 29,92 on the
// document's box: 30/04 keeps a part of 29,92 and asks the rest, and every
// other instalment asks its whole; deleted, 30/04 asks all of it. Every
// instalment of both years from disk.
TEST_P(PartKeptOnItsInstalmentTest, ThePartStaysOnTheInstalmentTheClerkChose) {
  const bool credited = GetParam();
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_EQ(Agenda("2025").back(), "30/04/25 152,93 A");
  ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 4, 30), "79,52", true).size(), 1);
  ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 4 31/10/24 79,52"});
  {
    SCOPED_TRACE("settled for less");
    ExpectAprilAlone({"30/04/25 73,41 A"}, {"79,52"}, 837.86);
  }
  In("2024");
  if (credited) {
    SCOPED_TRACE("credited down to its part");
    AddDocument("BVN", "6", "4", 60.17, 13.24);  // 73,41
    ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
    for (const char* year : {"2024", "2025"}) EXPECT_EQ(Agenda(year).back(), "30/04/25 79,52 X") << year;
    EXPECT_DOUBLE_EQ(Asked("2025"), 764.45);
  } else {
    SCOPED_TRACE("the rest paid and its payment deleted");
    EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 837.86, D(2024, 12, 20))));
    EXPECT_DOUBLE_EQ(Asked("2025"), 0);
    In("2024");
    sink_.Clear();
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(PaymentRecords("2024").front()));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{});
    ExpectAprilAlone({"30/04/25 73,41 A"}, {"79,52"}, 837.86);
  }
  // What 30/04 now stands for: its part alone when credited, else its whole.
  const double april = credited ? 79.52 : 152.93;
  {
    SCOPED_TRACE("the part's payment lowered");
    In("2024");
    const QStringList said = AtTheBoxes("Per questo documento", [&] {
      ASSERT_TRUE(documents::PayDocument(invoice_, 29.92, D(2025, 1, 15)));
    });
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith("Per questo documento risulta un incasso di € 79,52")) << said[0].toStdString();
    ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 4 31/10/24 29,92"});
    ASSERT_EQ(PaymentsIn("2024"), std::vector<std::string>{});
    const double asks = rt::Round(april - 29.92, 2);
    ExpectAprilAlone({"30/04/25 " + rt::FormatItalian(asks, 2, false) + " A"}, {"29,92"},
                     rt::Round(764.45 + asks, 2));
  }
  {
    SCOPED_TRACE("the part's payment deleted");
    DeletePayment("2025", 0, "4");
    ExpectAprilAlone({"30/04/25 " + rt::FormatItalian(april, 2, false) + " A"}, {}, rt::Round(764.45 + april, 2));
  }
  EXPECT_EQ(InvoiceState(), "R");
}

INSTANTIATE_TEST_SUITE_P(PaidOrCredited, PartKeptOnItsInstalmentTest, ::testing::Bool());

// The same part, the whole rest of the invoice then paid on the old year's
// desk (every instalment settled), and the part's payment lowered to 29,92
// in its payments window while that payment stands: 30/04 opens again keeping its 29,92 and asks
// 49,60, what the invoice owes. The rest's payment then deleted, 30/04
// still keeps its part and asks 123,01; every other instalment asks its
// whole. Both years from disk.
TEST_F(SixInstalmentsTest, ThePartStaysWhenItsPaymentIsLoweredBeforeTheRestGoes) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  ASSERT_EQ(SettleByKeysAtTheBoxes(D(2025, 4, 30), "79,52", true).size(), 1);
  In("2024");
  EXPECT_TRUE(NamesTheNewYearsPayments(PayAnsweringDefaults(invoice_, 837.86, D(2024, 12, 20))));
  EXPECT_DOUBLE_EQ(Asked("2025"), 0);
  {
    SCOPED_TRACE("the part's payment lowered in its window");
    EXPECT_TRUE(CorrectInThePaymentsWindow("2025", PaymentRecords("2025").front(), "29,92"));
    ASSERT_EQ(PaymentsIn("2025"), std::vector<std::string>{"4 4 31/10/24 29,92"});
    std::vector<std::string> settled;
    for (const rt::Date& d : {D(2024, 11, 30), D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28), D(2025, 3, 31)}) {
      settled.push_back(rt::DTOC(d) + " 152,89 X");
    }
    settled.push_back("30/04/25 49,60 A");
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(AsksIn(Year(year)), settled);
      duedates::TODO t(Year(year), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 4, 30))));
      ASSERT_EQ(t.OwnParts().size(), 1u);
      EXPECT_DOUBLE_EQ(t.OwnParts().front().amount, 29.92);
    }
  }
  {
    SCOPED_TRACE("the rest's payment deleted");
    DeletePayment("2024", 0, "4");
    ExpectAprilAlone({"30/04/25 123,01 A"}, {"29,92"}, 887.46);
  }
  EXPECT_EQ(InvoiceState(), "R");
}

class CollectedBesideTheClerksSettlementTest : public AtTheBankUntilTheBankAnswersTest,
                                                public ::testing::WithParamInterface<int> {};

// December's receipt settled at the counter (the clerk's Yes at the bank
// question), then paid by the bank: what the invoice still owed of the
// bank's money is its payment, only the rest told as collected twice and
// kept on the receipt. With nothing more paid, all of it (February then
// asks the rest); with 300,00 more paid at the counter, 27,90 of it.
TEST_P(CollectedBesideTheClerksSettlementTest, TheBanksMoneyPaysWhatTheInvoiceStillOwes) {
  const struct {
    double more;
    const char* bankPayment;
    size_t twice;
    double asked;
    const char* state;
  } cases[] = {{0, "163,94", 0, 163.96, "R"}, {300, "27,90", 1, 0, "V"}};
  const auto& c = cases[GetParam()];
  PresentDecember();
  PaidAtTheCounter();
  if (c.more > 0) {
    In("2024");
    sink_.AnswerNext(false);  // a payment of its own beside the first
    PayOnTheForm(invoice_, c.more, D(2025, 1, 12));
  }
  sink_.Clear();
  const riba::OutcomeResult outcome = ReadOutcomeInTheNewYear(true, D(2025, 1, 20));
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded);
  EXPECT_EQ(outcome.paid, 1);
  ASSERT_EQ(outcome.twice.size(), c.twice);
  if (c.twice > 0) {
    EXPECT_NE(outcome.twice[0].find("€ 136,04 incassati due volte"), std::string::npos) << outcome.twice[0];
  }
  // The 300,00 dated in January is the new year's; the bank's money is the
  // old year's, the year of its receipt's day, beside the counter payment.
  std::vector<std::string> payments2025;
  if (c.more > 0) payments2025.push_back("4 5 20/11/24 300,00");
  EXPECT_EQ(PaymentsIn("2025"), payments2025);
  EXPECT_EQ(PaymentsIn("2024"),
            (std::vector<std::string>{"4 5 20/11/24 163,94", std::string("4 5 20/11/24 ") + c.bankPayment}));
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(StateIn(Year(year), DueOn(year, D(2024, 12, 31))), "X|R|2500001||" + outcome.flow);
    EXPECT_EQ(Asked(year), c.asked);
  }
  EXPECT_EQ(InvoiceState(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectedBesideTheClerksSettlementTest, ::testing::Range(0, 2));

// January's flow presents the two receipts a payment lowered (63,94 and
// 163,96) and the bank returns both unpaid: the register's outcome holds
// what the file returned, 227,90, in its list and in what "Visualizza
// dettaglio" hands to the selection.
TEST_F(PaidInPartWhileDecemberIsAtTheBankTest, TheRegisterHoldsWhatTheBankReturned) {
  ASSERT_EQ(PresentOffered("2025", D(2025, 1, 1), D(2025, 2, 28), "Gennaio", D(2025, 1, 9)), riba::FlowEnd::kClosed);
  sink_.Clear();
  const riba::OutcomeResult outcome =
      riba::RecordReturnFlow(JanuarysFlowReturned(false, "insoluti-febbraio"), "insoluti.txt", "2025", D(2025, 2, 5));
  ASSERT_EQ(outcome.end, riba::OutcomeResult::End::kRecorded);
  EXPECT_EQ(outcome.unpaidTotal, 227.9);
  {
    riba::RIBAFL reg(Year("2025"), true, true);
    ASSERT_EQ(riba::FindFlow(reg, outcome.flow), true);
    EXPECT_EQ(reg.TFLUX(), "E");
    EXPECT_DOUBLE_EQ(reg.IMPORTO(), 227.90);
  }
  auto todo = riba::OpenTodo();
  duedates::reports::RibaOpening opening;
  opening.from = "01/01/25";
  opening.to = "28/02/25";
  opening.bank = "Banca Due";
  QPointer<riba::RIFLUX> window = new riba::RIFLUX(nullptr, *todo, opening, riba::FlowEnv{});
  window->show();
  window->Tabs()->setCurrentIndex(1);
  ASSERT_EQ(window->Browser()->model()->rowCount(), 1);
  EXPECT_EQ(window->Browser()->model()->index(0, 3).data().toString().trimmed().toStdString(), "227,90");
  QTest::mouseClick(window->Button("MODIFICA"), Qt::LeftButton);
  auto* selection = window->findChild<riba::RIBA*>();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->Field("CTSCAD")->text().toStdString(), "227,90");
  selection->close();
  window->ABBANDONA();
  EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }, 5000));  // gone before the agenda it uses
}


// The texts of the boxes the clerk answers by Return while `act` runs,
// shown as the program shows them.
std::vector<std::string> SaidAtTheBoxes(const std::function<void()>& act) {
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const gui::guitest::ReturnClerk clerk(said);
    act();
  }
  std::vector<std::string> out;
  for (const QString& text : said) out.push_back(text.toStdString());
  return out;
}

// Every receipt of the invoice at the bank in one flow, the customer pays
// December's 163,94 at the counter. With the clerk's Yes at the bank
// question the payment settled December, and "Recupera" by keys in the new
// year's agenda reopens it: the payment then lowers no instalment, and the
// clerk hears it as the No at the bank question tells it: the 163,94 wait
// on the receipts the bank will collect beyond what is owed, and then go
// back to the customer. Either road leaves both agendas asking 491,84, the
// receipts at the bank, none offered again.
class PaymentOnNoInstalmentTest : public BankMoneyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PaymentOnNoInstalmentTest, IsToldOnTheRecoveryAsOnTheBanksQuestion) {
  const bool recovered = GetParam();
  const std::vector<rt::Date> days{D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
  const std::string flow = PresentInOneFlow(days);
  In("2024");
  sink_.Clear();
  // Yes at December's bank question, or No at it and at January's, the
  // other receipt the payment could settle whole.
  const size_t questions = recovered ? 1 : 2;
  for (size_t i = 0; i < questions; ++i) sink_.AnswerNext(recovered);
  PayOnTheForm(invoice_, 163.94, D(2024, 12, 30));
  ASSERT_EQ(sink_.Texts(Event::Question).size(), questions);
  std::vector<std::string> told = sink_.Texts(Event::Warning);
  if (recovered) {
    ASSERT_EQ(told, std::vector<std::string>{});
    ASSERT_EQ(Agenda("2025").front(), "31/12/24 163,94 X" + flow);
    told = SaidAtTheBoxes([&] { FromTheMenu(D(2024, 12, 31), Qt::Key_E); });
  }
  std::string receipts;
  const char* asks[] = {"163,94", "163,94", "163,96"};
  for (size_t i = 0; i < days.size(); ++i) {
    receipts += std::string(i == 0 ? "" : i + 1 == days.size() ? " e " : ", ") + "del " + rt::DTOC(days[i], true) +
                " (€ " + asks[i] + ", flusso " + flow + ", ricevuta n. " + ReceiptOf(days[i]) + ")";
  }
  EXPECT_EQ(told, std::vector<std::string>{"€ 163,94 dei pagamenti del documento non riducono nessuna scadenza: "
                                           "restano per le scadenze " +
                                           receipts + ", presentate in banca: se la banca le incassa, vanno "
                                                      "restituiti al cliente."});
  const std::vector<std::string> agenda{"31/12/24 163,94 A" + flow, "31/01/25 163,94 A" + flow,
                                        "28/02/25 163,96 A" + flow};
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Agenda(year), agenda);
    EXPECT_EQ(Asked(year), 491.84);
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 2, 28)), std::vector<std::string>{});
  EXPECT_EQ(Payments(), std::vector<std::string>{"4 5 20/11/24 163,94"});
  EXPECT_EQ(InvoiceState(), "R");
}

INSTANTIATE_TEST_SUITE_P(YesThenRecoveredOrNo, PaymentOnNoInstalmentTest, ::testing::Bool());

// 400,00 taken at the counter while December's receipt (163,94) is at the
// bank, the clerk leaving it to the bank; the bank's return file pays it:
// 91,84 is the invoice's payment, 72,10 kept on the receipt as collected
// twice. Neither "Recupera" nor "Rimuovi" of the receipt by keys, in either
// year's agenda, takes that money from it: each is refused in words that
// say what the clerk can do, and nothing is written.
class CollectedReceiptTest : public BankMoneyTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void Collect() {
    flow_ = PresentInOneFlow({D(2024, 12, 31)});
    PayAtTheCounter(400);
    riba::OutcomeResult outcome;
    ASSERT_NE(Record(BankFile({D(2024, 12, 31)}), &outcome).find("€ 72,10 incassati due volte"), std::string::npos);
    ASSERT_EQ(Payments(), payments_);
    state_ = "X|R|" + flow_ + "||" + outcome.flow;
    duedates::TODO t(Year("2025"), true, true);
    ASSERT_TRUE(t.GoTo(DueOn("2025", D(2024, 12, 31))));
    bankPayment_ = t.IDINC();
    ASSERT_NE(bankPayment_, "");
  }
  // The refusal of an action on the receipt: it "non può essere `done`",
  // and what the clerk can do, `first` being what it takes.
  std::string Refusal(const std::string& done, const std::string& first) const {
    return "La scadenza del 31/12/2024 (€ 163,94) è stata incassata dalla banca (flusso " + flow_ + ", ricevuta n. " +
           ReceiptOf() + "): non può essere " + done +
           ".\n€ 72,10 incassati due volte restano registrati sulla ricevuta: vanno restituiti al cliente.\n" + first +
           " il pagamento registrato per l'incasso della banca: la cancellazione lo chiede.";
  }
  // Both years as the return file left them, the bank's money on the receipt.
  void ExpectAsCollected() {
    const std::vector<std::string> agenda{"31/12/24 163,94 X" + flow_, "31/01/25 163,94 X", "28/02/25 163,96 X"};
    for (const char* y : {"2024", "2025"}) {
      SCOPED_TRACE(y);
      EXPECT_EQ(Agenda(y), agenda);
      EXPECT_EQ(StateIn(Year(y), DueOn(y, D(2024, 12, 31))), state_);
      duedates::TODO t(Year(y), true, true);
      ASSERT_TRUE(t.GoTo(DueOn(y, D(2024, 12, 31))));
      EXPECT_DOUBLE_EQ(t.IMPINC(), 72.1);
      EXPECT_EQ(t.IDINC(), bankPayment_);
      EXPECT_EQ(Asked(y), 0);
    }
    EXPECT_EQ(Payments(), payments_);
    EXPECT_EQ(InvoiceState(), "V");
  }
  // The bank's payment beside the counter one, in the year of the receipt's day.
  const std::vector<std::string> payments_{"4 5 20/11/24 400,00", "4 5 20/11/24 91,84"};
  std::string flow_;
  std::string state_;
  std::string bankPayment_;
};

// "Recupera" refused; the counter payment then deleted, the bank's whole
// money is the invoice's payment and no selection offers the receipt again.
class CollectedReceiptRecoveredTest : public CollectedReceiptTest {};

TEST_P(CollectedReceiptRecoveredTest, IsRefusedAndTheBanksMoneyStaysCounted) {
  ASSERT_NO_FATAL_FAILURE(Collect());
  const std::vector<std::string> said =
      SaidAtTheBoxes([&] { FromTheMenu(D(2024, 12, 31), Qt::Key_E, {}, GetParam()); });
  EXPECT_EQ(said, std::vector<std::string>{Refusal("riaperta", "Per riaprirla va eliminato")});
  ExpectAsCollected();

  DeletePayment("2024", 0);
  EXPECT_EQ(Payments(), std::vector<std::string>{"4 5 20/11/24 163,94"});
  const std::vector<std::string> owed{"31/12/24 163,94 X" + flow_, "31/01/25 163,94 A", "28/02/25 163,96 A"};
  for (const char* y : {"2024", "2025"}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Agenda(y), owed);
    EXPECT_EQ(Asked(y), 327.9);
  }
  EXPECT_EQ(Offered("2025", D(2024, 12, 1), D(2025, 2, 28)),
            (std::vector<std::string>{"31/01/25 163,94", "28/02/25 163,96"}));
}

INSTANTIATE_TEST_SUITE_P(EitherYear, CollectedReceiptRecoveredTest, ::testing::Values("2024", "2025"));

// "Rimuovi" refused before any question: the receipt stays in both years
// with the bank's money on it.
class CollectedReceiptDeletedTest : public CollectedReceiptTest {};

TEST_P(CollectedReceiptDeletedTest, IsRefusedAndTheBanksMoneyStaysOnIt) {
  ASSERT_NO_FATAL_FAILURE(Collect());
  const std::vector<std::string> said =
      SaidAtTheBoxes([&] { FromTheMenu(D(2024, 12, 31), Qt::Key_R, {}, GetParam()); });
  EXPECT_EQ(said, std::vector<std::string>{Refusal("eliminata", "Per eliminarla va prima eliminato")});
  ExpectAsCollected();
}

INSTANTIATE_TEST_SUITE_P(EitherYear, CollectedReceiptDeletedTest, ::testing::Values("2024", "2025"));

// Every receipt of the invoice paid by the bank's return file, each payment
// in the year of its day; 200,00 then typed as the invoice's payment in the
// old year. The box offers to correct the old year's last payment, the
// bank's collection of 31/12 (163,94); Sì there, and
// the clerk is asked again, the payment named as the bank's (its receipt
// and the outcome's flow), as lowering it asks. Return there (No, the
// default) writes nothing in either year; Sì raises it as the clerk chose.
class BankCollectionRaisedTest : public BankMoneyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BankCollectionRaisedTest, IsNamedAsTheBanksAndAskedWithNoTheDefault) {
  const bool raised = GetParam();
  const std::vector<rt::Date> days{D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
  const std::string flow = PresentInOneFlow(days);
  riba::OutcomeResult outcome;
  Record(BankFile(days), &outcome);
  const std::vector<std::string> payments{"4 5 20/11/24 163,94", "2025: 4 5 20/11/24 163,94",
                                          "2025: 4 5 20/11/24 163,96"};
  ASSERT_EQ(Payments(), payments);
  const std::vector<std::string> agenda{"31/12/24 163,94 X" + flow, "31/01/25 163,94 X" + flow,
                                        "28/02/25 163,96 X" + flow};
  ASSERT_EQ(Agenda("2025"), agenda);

  In("2024");
  QStringList said;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    // Sì at the box that offers the correction, and at the bank's question
    // too when the clerk raises it; Return at any other.
    const Clerk clerk(said, raised ? "Confermi ?" : "passerà da", "Sì");
    PayOnTheForm(invoice_, 200, D(2025, 3, 3));
  }
  ASSERT_GE(said.size(), 2) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("Per questo documento risultano 3 pagamenti, per un incasso di € 491,84; l'ultimo è "
                                 "di € 163,94, registrato il 31/12/24.\n"))
      << said[0].toStdString();
  EXPECT_EQ(said[1].toStdString(),
            "Questo è l'incasso della banca per la Ri.Ba. n. " + ReceiptOf(D(2024, 12, 31)) + " del 31/12/24 (€ 163,94, "
            "esito n. " + outcome.flow + "): portandolo da € 163,94 a € 200,00, € 36,06 risulterebbero incassati "
            "dalla banca, che non li ha incassati.\nL'incasso sarà modificato. Confermi ?");
  if (raised) {
    // What the clerk chose to record beyond the invoice is told as paid in
    // excess, as any payment above what is owed.
    ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
    EXPECT_TRUE(said[2].startsWith("€ 36,06 pagati in più dal cliente CLIENTE")) << said[2].toStdString();
    EXPECT_EQ(Payments(), (std::vector<std::string>{"4 5 20/11/24 200,00", "2025: 4 5 20/11/24 163,94",
                                                    "2025: 4 5 20/11/24 163,96"}));
  } else {
    EXPECT_EQ(said.size(), 2) << said.join(" | ").toStdString();
    EXPECT_EQ(Payments(), payments);
  }
  for (const char* y : {"2024", "2025"}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Agenda(y), agenda);
    EXPECT_EQ(Asked(y), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ReturnOrYes, BankCollectionRaisedTest, ::testing::Bool());


// A refund typed by mistake on the old year's credit note of 100,00 and
// deleted from the sales list (F6, "Sì"), in the year that holds it: a
// December refund in the old year, a January one in the new year. Beside
// no other payment, a counter payment, or a receipt the bank paid. After the
// deletion both years' agendas hold what they held before the refund and
// ask what is owed, and the next flow's selection offers that alone.
struct RefundDeletedCase {
  const char* what;
  std::vector<rt::Date> bankPaid;  // receipts presented and paid by the bank
  double counter;                  // paid at the counter in the old year
  rt::Date refundOn;
  const char* deletedIn;
  double owed;  // by the invoice with no refund
};
void PrintTo(const RefundDeletedCase& c, std::ostream* os) { *os << c.what; }

class RefundDeletedTest : public AtTheSalesList<BankMoneyTest>,
                          public ::testing::WithParamInterface<RefundDeletedCase> {};

TEST_P(RefundDeletedTest, BothAgendasAndTheNextFlowAskWhatIsOwed) {
  const RefundDeletedCase& c = GetParam();
  In("2024");
  const uint32_t credit = AddDocument("BVN", "6", "4", 81.97, 18.03);  // 100,00
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2024, 12, 5)));
  if (!c.bankPaid.empty()) {
    PresentInOneFlow(c.bankPaid);
    Record(BankFile(c.bankPaid));
  }
  if (c.counter > 0) PayAtTheCounter(c.counter);
  const std::vector<std::string> before = Agenda("2024");
  ASSERT_EQ(Agenda("2025"), before);
  for (const char* year : {"2024", "2025"}) ASSERT_DOUBLE_EQ(Asked(year), c.owed) << year;

  In("2024");
  PayAnsweringDefaults(credit, 40, c.refundOn);
  for (const char* year : {"2024", "2025"}) {
    ASSERT_DOUBLE_EQ(Asked(year), rt::Round(c.owed + 40, 2)) << year << ::testing::PrintToString(Agenda(year));
  }
  const auto refundIn = [&](const std::string& year) {
    documents::MOVIDOC m(Year(year), true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "PVN") return m.RecNo();
    }
    return uint32_t{0};
  };
  const uint32_t refund = refundIn(c.deletedIn);
  ASSERT_NE(refund, 0u);
  const QStringList said =
      AtTheBoxes("sarà cancellat", "Sì", [&] { DeleteFromTheList(c.deletedIn, refund); });
  ASSERT_TRUE(Names(said, "Il rimborso sarà cancellato.")) << said.join(" | ").toStdString();
  ASSERT_EQ(refundIn(c.deletedIn), 0u);

  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Agenda(year), before);
    EXPECT_DOUBLE_EQ(Asked(year), c.owed);
  }
  double offered = 0;
  for (const std::string& row : Offered("2025", D(2024, 12, 1), D(2025, 12, 31))) {
    offered += rt::Val(rt::StrTran(row.substr(row.rfind(' ') + 1), ",", "."));
  }
  EXPECT_DOUBLE_EQ(rt::Round(offered, 2), c.owed);
  EXPECT_EQ(InvoiceState(), c.owed > 0 ? "R" : "V");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RefundDeletedTest,
    ::testing::Values(
        RefundDeletedCase{"January refund, nothing paid", {}, 0, D(2025, 1, 22), "2025", 391.84},
        RefundDeletedCase{"December refund, nothing paid", {}, 0, D(2024, 12, 28), "2024", 391.84},
        RefundDeletedCase{"January refund beside a counter payment", {}, 163.94, D(2025, 1, 22), "2025", 227.90},
        RefundDeletedCase{"December refund beside a counter payment", {}, 163.94, D(2024, 12, 28), "2024", 227.90},
        RefundDeletedCase{"January refund, December paid by the bank", {D(2024, 12, 31)}, 0, D(2025, 1, 22), "2025",
                          227.90},
        RefundDeletedCase{"December refund, December paid by the bank", {D(2024, 12, 31)}, 0, D(2024, 12, 28),
                          "2024", 227.90}));


// Invoice n. 7 of 27/09/24, Ri.Ba. 30/60/90 end of month, 1.522,88: October
// settled in the new year's agenda; 344,52 paid on 30/11; November presented for the
// 163,10 it still asks; the number changed to 8; a credit note of 677,05
// while November is at the bank; the bank's return pays November, its
// 163,10 kept as collected twice; the date corrected to 07/09/24; 419,77 of
// the credit note refunded. The invoice owes 413,46 again: the bank's
// 163,10 becomes its payment, the receipt keeps nothing to give back, and
// both agendas and the books ask 250,36. The bank's payment then deleted
// from the list (Sì), its receipt is given back: both agendas and the books
// ask 413,46.
class CollectedTwiceThenRefundedTest : public AtTheSalesList<BankMoneyTest> {
 protected:
  void BeforeNewYear() override {
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("12", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("7", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 9, 27)) &&
                       m.DATAPROT(D(2024, 9, 27)) && m.IMPORTO(1248.26) && m.IVA(274.62) && m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
    seven_ = m.RecNo();
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("12", 12);
    args.number = "7";
    args.date = D(2024, 9, 27);
    args.taxable = 1248.26;
    args.vat = 274.62;
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 9, 27)).size(), 3u);
  }
  // The invoice opened in its form in 2024, `change` made to its header,
  // saved with the clerk's Yes to the question.
  void SaveTheHeader(const std::function<void(documents::form::MoviformLogic&)>& change) {
    In("2024");
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments answers(said);
    rt::ScopedMessageSink guard(answers);
    said.AnswerNext(true);
    documents::form::MoviformLogic form;
    OpenInvoice(form, seven_);
    change(form);
    ASSERT_EQ(form.SaveByKey(), "") << ::testing::PrintToString(said.Texts(Event::Warning));
  }
  // What the receipt of November keeps collected twice, in `year`.
  double KeptTwice(const std::string& year) const {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, D(2024, 11, 30), "12")));
    return rt::Round(std::fabs(t.IMPINC()), 2);
  }
  uint32_t seven_ = 0;
};

TEST_F(CollectedTwiceThenRefundedTest, TheBanksMoneyPaysWhatTheRefundAsksAgainAndIsCountedOnce) {
  ASSERT_EQ(Agenda("2025", "12"),
            (std::vector<std::string>{"31/10/24 507,62 A", "30/11/24 507,62 A", "31/12/24 507,64 A"}));
  SettleInAgenda("2024", D(2024, 10, 31), D(2024, 10, 31), 0, "12");
  In("2024");
  PayAnsweringDefaults(seven_, 344.52, D(2024, 11, 30));
  PresentInOneFlow({D(2024, 11, 30)}, "12");
  for (const char* year : {"2024", "2025"}) ASSERT_DOUBLE_EQ(Asked(year, "12"), 670.74) << year;
  ASSERT_NO_FATAL_FAILURE(SaveTheHeader([](documents::form::MoviformLogic& f) { f.State().ctl.CNUMDOC = "8"; }));
  In("2024");
  const uint32_t credit = AddDocument("BVN", "13", "12", 554.96, 122.09);  // 677,05
  ASSERT_TRUE(documents::SettleInvoiceAt(seven_, D(2024, 12, 5)));
  ASSERT_NE(Record(BankFile({D(2024, 11, 30)}, "12")).find("incassato due volte"), std::string::npos);
  ASSERT_DOUBLE_EQ(KeptTwice("2025"), 163.10);
  ASSERT_NO_FATAL_FAILURE(
      SaveTheHeader([](documents::form::MoviformLogic& f) { f.State().ctl.CDATADOC = D(2024, 9, 7); }));

  In("2024");
  PayAnsweringDefaults(credit, 419.77, D(2024, 12, 20));
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_DOUBLE_EQ(Asked(year, "12"), 250.36);
    EXPECT_DOUBLE_EQ(KeptTwice(year), 0);
  }
  // The bank's money the refund asks again is written in the year of its
  // receipt's day, the old year.
  const std::vector<std::string> before{"12 8 07/09/24 344,52", "12 5 20/11/24 -419,77"};
  std::vector<std::string> paid = before;
  paid.push_back("12 8 07/09/24 163,10");
  EXPECT_EQ(PaymentsIn("2024"), paid);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"12 8 07/09/24 507,62"});
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());

  ASSERT_EQ(PaymentRecords("2024").size(), 3u);
  const QStringList said = AtTheBoxes("sarà cancellat", "Sì",
                                      [&] { DeleteFromTheList("2024", PaymentRecords("2024").back()); });
  EXPECT_TRUE(Names(said, "la ricevuta tornerà da incassare")) << said.join(" | ").toStdString();
  EXPECT_EQ(PaymentsIn("2024"), before);
  EXPECT_EQ(PaymentsIn("2025"), std::vector<std::string>{"12 8 07/09/24 507,62"});
  for (const char* year : {"2024", "2025"}) {
    SCOPED_TRACE(year);
    EXPECT_DOUBLE_EQ(Asked(year, "12"), 413.46);
    EXPECT_DOUBLE_EQ(KeptTwice(year), 0);
  }
  EXPECT_EQ(InvoiceState("2024", seven_), "R");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}


// An invoice of 491,84 in three Ri.Ba. instalments: either the old year's,
// carried into the new year (both years' agendas hold it), or one of the
// new year alone, of 30 September (due 31/10, 30/11 and 31/12).
struct PartThenRestCase {
  const char* what;
  bool carried;
};
void PrintTo(const PartThenRestCase& c, std::ostream* os) { *os << c.what; }

class PartThenRestTest : public CarriedDueDatesTest, public ::testing::WithParamInterface<PartThenRestCase> {
 protected:
  void SetUp() override {
    CarriedDueDatesTest::SetUp();
    if (GetParam().carried) {
      years_ = {"2024", "2025"};
      dues_ = {D(2024, 12, 31), D(2025, 1, 31), D(2025, 2, 28)};
      return;
    }
    In("2025");
    documents::MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL("7", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("2", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2025, 9, 30)) &&
                       m.DATAPROT(D(2025, 9, 30)) && m.IMPORTO(403.15) && m.IVA(88.69) && m.COD_PAG("RB3");
              }),
              data::WriteResult::kWritten);
    invoice_ = m.RecNo();
    duedates::InscadArgs args = Args(0);
    args.protocol = rt::PadL("7", 12);
    args.number = "2";
    args.date = D(2025, 9, 30);
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2025, 9, 30)).size(), 3u);
    protocol_ = "7";
    number_ = "2";
    years_ = {"2025"};
    dues_ = {D(2025, 10, 31), D(2025, 11, 30), D(2025, 12, 31)};
  }

  // The desk the document is paid on: the invoice's year.
  std::string Desk() const { return years_.front(); }
  // A day of the invoice's year, or of the new year when it is carried.
  rt::Date Day(int month, int day, bool newYear = false) const {
    return GetParam().carried ? (newYear ? D(2025, 1, day) : D(2024, 12, day)) : D(2025, month, day);
  }

  // Every due date of the invoice in every year of its agenda, from disk:
  // day, amount and what it asks, state and presentation, what the payments
  // paid on it and its own parts.
  std::vector<std::string> Dues() const {
    std::vector<std::string> out;
    for (const std::string& year : years_) {
      duedates::TODO t(Year(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip(1)) {
        if (t.N_PROT() != duedates::ProtocolKey(protocol_)) continue;
        std::string parts;
        for (const duedates::OwnPart& p : t.OwnParts()) parts += " " + rt::FormatItalian(p.amount, 2, false);
        out.push_back(year + " " + rt::DTOC(t.DATA()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " asks " +
                      rt::FormatItalian(duedates::AskedAmount(t), 2, false) + " " + t.OK() +
                      rt::AllTrim(t.NFLUP()) + " paid " + rt::FormatItalian(t.IMPACC(), 2, false) + " own" +
                      parts);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // What each due date asks (a settled one: what it was settled for), in
  // date order, in each year: the same in all.
  void ExpectAsks(const std::vector<std::string>& asks) {
    for (const std::string& year : years_) {
      duedates::TODO t(Year(year), true, true);
      std::vector<std::pair<std::string, std::string>> found;
      for (t.GoTop(); !t.Eof(); t.Skip(1)) {
        if (t.N_PROT() != duedates::ProtocolKey(protocol_)) continue;
        found.emplace_back(rt::DTOS(t.DATA()), rt::DTOC(t.DATA()) + " " +
                                                   rt::FormatItalian(duedates::ShownAmount(t), 2, false) + " " + t.OK());
      }
      std::sort(found.begin(), found.end());
      std::vector<std::string> rows;
      for (const auto& [day, row] : found) rows.push_back(row);
      EXPECT_EQ(rows, asks) << year;
    }
  }
  std::string Row(size_t i, const char* asks, const char* state) const {
    return rt::DTOC(dues_[i]) + " " + asks + " " + state;
  }

  std::vector<std::string> years_;
  std::vector<rt::Date> dues_;
  std::string protocol_ = "4", number_ = "5";
};

// 163,94 paid on the document settles the first instalment; the second is
// settled in the agenda for 54,10 with the rest kept asked; then 273,80,
// all that is owed, is paid on the document, and that payment deleted. The
// second, of which its own payment paid only a part, opens again asking
// 109,84 and the third asks 163,96; the first stays settled by its own
// 163,94: every due date of every year is as the same steps without the
// deleted payment left it. The next flow presents each instalment on its
// own day for what it asks.
TEST_P(PartThenRestTest, ThePaymentOfTheRestDeletedLeavesWhatTheStepsBeforeItLeft) {
  for (const std::string& year : years_) {
    In(year);
    AddSubject();
  }
  In(Desk());
  PayAnsweringDefaults(invoice_, 163.94, Day(10, 10));
  ExpectAsks({Row(0, "163,94", "X"), Row(1, "163,94", "A"), Row(2, "163,96", "A")});

  SettleInAgenda(years_.back(), dues_[1], Day(10, 15, true), 54.10, protocol_, true);
  ExpectAsks({Row(0, "163,94", "X"), Row(1, "109,84", "A"), Row(2, "163,96", "A")});
  const std::vector<std::string> withoutTheRest = Dues();

  In(Desk());
  PayAnsweringDefaults(invoice_, 273.80, Day(10, 20));
  ExpectAsks({Row(0, "163,94", "X"), Row(1, "163,94", "X"), Row(2, "163,96", "X")});

  DeletePayment(Desk(), GetParam().carried ? 1 : 2, number_);
  ExpectAsks({Row(0, "163,94", "X"), Row(1, "109,84", "A"), Row(2, "163,96", "A")});
  EXPECT_EQ(Dues(), withoutTheRest);

  const std::string flowYear = years_.back();
  EXPECT_EQ(Offered(flowYear, dues_.front(), dues_.back()),
            (std::vector<std::string>{rt::DTOC(dues_[1]) + " 109,84", rt::DTOC(dues_[2]) + " 163,96"}));
  ASSERT_EQ(PresentOffered(flowYear, dues_.front(), dues_.back(), "Dopo", Day(10, 25, true)), riba::FlowEnd::kClosed);
  std::vector<std::string> presented;
  for (const auto& e : fs::directory_iterator(root_.file("export"))) {
    const std::string file = testing_support::ReadFileBytes(e.path().string());
    for (size_t at = 0; at + 122 <= file.size(); at += 122) {
      if (file.substr(at + 1, 2) == "14") presented.push_back(file.substr(at + 22, 6) + " " + file.substr(at + 33, 13));
    }
  }
  const auto ddmmyy = [](const rt::Date& d) { return rt::DTOS(d).substr(6, 2) + rt::DTOS(d).substr(4, 2) + rt::DTOS(d).substr(2, 2); };
  EXPECT_EQ(presented, (std::vector<std::string>{ddmmyy(dues_[1]) + " 0000000010984",
                                                 ddmmyy(dues_[2]) + " 0000000016396"}));
  EXPECT_EQ(InvoiceState(Desk(), invoice_), "R");
}

INSTANTIATE_TEST_SUITE_P(OrdinaryOrCarried, PartThenRestTest,
                         ::testing::Values(PartThenRestCase{"new year's invoice of 30 September", false},
                                           PartThenRestCase{"old year's invoice in January", true}));


// The bank's question to let a payment settle a receipt at the bank,
// answered `yes` and recorded; every other question goes on to `next`.
class BankQuestions final : public rt::ForwardingSink {
 public:
  BankQuestions(rt::MessageSink& next, bool yes) : ForwardingSink(next), yes_(yes) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    if (text.find("Saldarla con questo pagamento") == std::string_view::npos) {
      return ForwardingSink::Ask(title, text, defaultYes);
    }
    asked.emplace_back(text);
    return yes_;
  }
  std::vector<std::string> asked;

 private:
  bool yes_;
};

// Invoice n. 9 of 20/11/24 (protocol 8), 983,56 in one Ri.Ba. due on
// 28/02/25, in both years' agendas, its receipt presented in the new year's
// flow. The customer pays it at the counter in one, two or three goes on
// the invoice (the third go dated in the new year, which holds it), and
// the clerk answers Yes to the bank's question at the last go: the receipt
// is settled, the invoice paid.
struct PaidInGoes {
  const char* what;
  std::vector<std::pair<double, rt::Date>> goes;
};
const PaidInGoes kPaidInGoes[] = {
    {"OneGo", {{983.56, D(2024, 12, 20)}}},
    {"TwoGoes", {{540.96, D(2024, 12, 16)}, {442.60, D(2024, 12, 20)}}},
    {"ThreeGoes",
     {{300.00, D(2024, 12, 10)},
      {240.96, D(2024, 12, 16)},
      {442.60, D(2025, 1, 10)}}},
};

class ReceiptSettledInGoesTest : public CarriedDueDatesTest {
 protected:
  void BeforeNewYear() override { nine_ = AddInvoiceNine("RB1", "RIBA 90 FM", {"90"}, 806.20, 177.36); }

  // The receipt presented, then paid in `goes`, each go's record kept.
  void PresentAndPay(const PaidInGoes& goes) {
    for (const char* year : {"2024", "2025"}) {
      In(year);
      AddSubject();
    }
    const riba::FlowResult flow =
        IssueFlow("2025", D(2025, 2, 28), DueOn("2025", D(2025, 2, 28), "8"), "Febbraio", D(2025, 1, 9));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    flow_ = flow.flowNumber;
    for (size_t i = 0; i < goes.goes.size(); ++i) {
      const bool last = i + 1 == goes.goes.size();
      const size_t before = PaymentRecords("2024").size();
      In("2024");
      const std::vector<std::string> asked =
          Answering(last, [&](rt::RecordingSink&) { EXPECT_TRUE(documents::PayDocument(nine_, goes.goes[i].first, goes.goes[i].second)); });
      ASSERT_EQ(asked.size(), last ? 1u : 0u) << i << ::testing::PrintToString(asked);
      const std::string year = PaymentRecords("2024").size() > before ? "2024" : "2025";
      ASSERT_EQ(year, goes.goes[i].second.Year() == 2024 ? "2024" : "2025");
      paid_.push_back({year, PaymentRecords(year).back(), goes.goes[i].first});
    }
    ExpectSettled("paid");
  }

  // `act` done with the bank's question answered `yes` and every other box
  // as `act` scripts it on the sink it is given, or with its default: the
  // bank's questions asked meanwhile.
  static std::vector<std::string> Answering(bool yes, const std::function<void(rt::RecordingSink&)>& act) {
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    OldYearPayments january(quiet);
    BankQuestions bank(january, yes);
    rt::ScopedMessageSink guard(bank);
    act(quiet);
    return bank.asked;
  }

  // The go `i` corrected in its year's payments window to `amount`, dated
  // `date` ("ddmmyyyy") when given.
  void Correct(size_t i, double amount, const char* date = nullptr) {
    const std::string typed = rt::FormatItalian(amount, 2, false);
    EXPECT_TRUE(CorrectInThePaymentsWindow(paid_[i].year, paid_[i].recno, typed.c_str(), date));
  }
  // The go `i` taken back, as a payment whose entry cannot be saved is.
  void TakeBack(size_t i) {
    In(paid_[i].year);
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(paid_[i].recno));
    EXPECT_TRUE(documents::TakeBackPayment(m));
  }

  // Both years' agendas, from disk, hold the receipt `state` in its flow,
  // asking `asked`; no selection of either year offers it (February's of
  // invoice 4 alone), and the invoice is `invoice`.
  void Expect(const char* state, double asked, const char* invoice, const std::string& step) {
    SCOPED_TRACE(step);
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(Agenda(year, "8"), std::vector<std::string>{"28/02/25 983,56 " + std::string(state) + flow_});
      EXPECT_DOUBLE_EQ(Asked(year, "8"), asked);
      EXPECT_EQ(Offered(year, D(2025, 2, 1), D(2025, 2, 28)), std::vector<std::string>{"28/02/25 163,96"});
    }
    EXPECT_EQ(InvoiceState("2024", nine_), invoice);
  }
  void ExpectSettled(const std::string& step) { Expect("X", 0, "V", step); }
  void ExpectAtTheBank(const std::string& step) { Expect("A", 983.56, "R", step); }

  struct Go {
    std::string year;
    uint32_t recno;
    double amount;
  };
  uint32_t nine_ = 0;
  std::string flow_;
  std::vector<Go> paid_;
};

// A later settlement of the invoice: a credit note of 321,87, a payment of
// 1,00, the first or the last go re-dated or raised in the payments window.
// The receipt stays settled, in both years, no bank question asked; the
// first go then taken back, it is back at the bank.
enum class Later { kCreditNote, kPaymentOfOne, kFirstRedated, kLastRedated, kFirstRaised, kLastRaised };
const char* const kLaterNames[] = {"CreditNote",  "PaymentOfOne", "FirstRedated",
                                   "LastRedated", "FirstRaised",  "LastRaised"};

using LaterCase = std::tuple<int, Later>;  // of kPaidInGoes, then

class ReceiptSettledInGoesStaysTest : public ReceiptSettledInGoesTest,
                                      public ::testing::WithParamInterface<LaterCase> {};

TEST_P(ReceiptSettledInGoesStaysTest, ThroughEveryLaterSettlementWhileItsMoneyStands) {
  const auto [goes, later] = GetParam();
  PresentAndPay(kPaidInGoes[goes]);
  if (HasFatalFailure()) return;
  const Go first = paid_.front(), last = paid_.back();
  const auto redate = [](const Go& go) { return go.year == "2024" ? "28122024" : "20012025"; };
  const std::vector<std::string> asked = Answering(false, [&](rt::RecordingSink&) {
    switch (later) {
      case Later::kCreditNote:
        In("2024");
        AddDocument("BVN", "10", "8", 263.83, 58.04);
        EXPECT_TRUE(documents::SettleInvoiceAt(nine_, D(2025, 1, 12)));
        break;
      case Later::kPaymentOfOne:
        In("2024");
        EXPECT_TRUE(documents::PayDocument(nine_, 1, D(2024, 12, 28)));
        break;
      case Later::kFirstRedated:
        Correct(0, first.amount, redate(first));
        break;
      case Later::kLastRedated:
        Correct(paid_.size() - 1, last.amount, redate(last));
        break;
      case Later::kFirstRaised:
        Correct(0, first.amount + 50);
        break;
      case Later::kLastRaised:
        Correct(paid_.size() - 1, last.amount + 50);
        break;
    }
  });
  EXPECT_THAT(asked, ::testing::IsEmpty());
  ExpectSettled("later settlement");

  EXPECT_THAT(Answering(false, [&](rt::RecordingSink&) { TakeBack(0); }), ::testing::IsEmpty());
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year, "8"), std::vector<std::string>{"28/02/25 983,56 A" + flow_}) << year;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Goes, ReceiptSettledInGoesStaysTest,
    ::testing::Combine(::testing::Range(0, 3),
                       ::testing::Values(Later::kCreditNote, Later::kPaymentOfOne, Later::kFirstRedated,
                                         Later::kLastRedated, Later::kFirstRaised, Later::kLastRaised)),
    [](const ::testing::TestParamInfo<LaterCase>& info) {
      return std::string(kPaidInGoes[std::get<0>(info.param)].what) +
             kLaterNames[static_cast<int>(std::get<1>(info.param))];
    });

// Each go that settled the receipt lowered in the payments window (by 0,01),
// taken back or deleted from the list, in turn: the money that settled it
// no longer covers it, and it is back at the bank in both years asking what
// it was presented for, no bank question asked.
struct UndoneGo {
  int goes;  // of kPaidInGoes
  int go;
  enum Road { kLowered, kTakenBack, kDeleted } road;
};
const char* const kUndoneRoads[] = {"Lowered", "TakenBack", "Deleted"};

std::vector<UndoneGo> UndoneGoes() {
  std::vector<UndoneGo> out;
  for (int goes = 0; goes < 3; ++goes) {
    for (int go = 0; go <= goes; ++go) {
      for (const UndoneGo::Road road : {UndoneGo::kLowered, UndoneGo::kTakenBack, UndoneGo::kDeleted}) {
        out.push_back({goes, go, road});
      }
    }
  }
  return out;
}

class ReceiptSettledInGoesUndoneTest : public ReceiptSettledInGoesTest,
                                       public ::testing::WithParamInterface<UndoneGo> {};

TEST_P(ReceiptSettledInGoesUndoneTest, SendsItBackToTheBank) {
  const UndoneGo& c = GetParam();
  PresentAndPay(kPaidInGoes[c.goes]);
  if (HasFatalFailure()) return;
  const Go go = paid_[static_cast<size_t>(c.go)];
  const std::vector<std::string> asked = Answering(false, [&](rt::RecordingSink& said) {
    switch (c.road) {
      case UndoneGo::kLowered:
        Correct(static_cast<size_t>(c.go), go.amount - 0.01);
        break;
      case UndoneGo::kTakenBack:
        TakeBack(static_cast<size_t>(c.go));
        break;
      case UndoneGo::kDeleted: {
        In(go.year);
        documents::MOVIDOC m;
        ASSERT_TRUE(m.GoTo(go.recno));
        said.AnswerNext(true);
        EXPECT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
        break;
      }
    }
  });
  EXPECT_THAT(asked, ::testing::IsEmpty());
  ExpectAtTheBank("undone");
}

INSTANTIATE_TEST_SUITE_P(Goes, ReceiptSettledInGoesUndoneTest, ::testing::ValuesIn(UndoneGoes()),
                         [](const ::testing::TestParamInfo<UndoneGo>& info) {
                           return std::string(kPaidInGoes[info.param.goes].what) + "Go" +
                                  std::to_string(info.param.go + 1) + kUndoneRoads[info.param.road];
                         });

// The old invoice's receipt of 31/12/24 presented in the old year's flow,
// all of it paid in January from the old year's desk, in goes stored in
// the year of their date: the settlements the clerk chose are recorded on
// the receipt, in both years' agendas, and read back from disk.
class SettlementRecordTest : public ReceiptSettledInGoesTest {
 protected:
  void PresentDecember() {
    const riba::FlowResult flow = PresentDecemberFrom("2024", "Dicembre", D(2024, 12, 2));
    ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
    flow_ = flow.flowNumber;
  }
  // `amount` paid on the invoice on `on` from the old year's desk, the
  // bank's question (asked `questions` times) answered `yes`, every other
  // box at its default: the go kept.
  void Pay(double amount, const rt::Date& on, bool yes, size_t questions) {
    const size_t old = PaymentRecords("2024").size(), now = PaymentRecords("2025").size();
    In("2024");
    const std::vector<std::string> asked =
        Answering(yes, [&](rt::RecordingSink&) { EXPECT_TRUE(documents::PayDocument(invoice_, amount, on)); });
    EXPECT_EQ(asked.size(), questions) << ::testing::PrintToString(asked);
    const std::string year = PaymentRecords("2024").size() > old ? "2024" : "2025";
    ASSERT_GT(PaymentRecords(year).size(), year == "2024" ? old : now);
    ASSERT_EQ(year, std::to_string(on.Year()));
    paid_.push_back({year, PaymentRecords(year).back(), amount});
  }
  // The go `i` as the receipt's record names it.
  std::string Link(size_t i) const {
    documents::MOVIDOC m(Year(paid_[i].year), true, true);
    EXPECT_TRUE(m.GoTo(paid_[i].recno));
    return duedates::PaymentLink(paid_[i].year, m.NUMPROT());
  }
  // The record of the receipt in `year`'s agenda, from disk: each payment
  // that settles it and what it pays there.
  std::vector<std::string> Record(const std::string& year) const {
    duedates::TODO t(Year(year), true, true);
    EXPECT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    std::vector<std::string> out;
    if (!t.IDPAG().empty()) out.push_back(t.IDPAG() + "=" + rt::FormatItalian(t.IMPPAG(), 2, false));
    for (const duedates::OwnPart& p : t.FurtherParts()) {
      out.push_back(p.payment + "=" + rt::FormatItalian(p.amount, 2, false));
    }
    return out;
  }
  // Both years' agendas from disk: the receipt `state` in its flow, the
  // later instalments paid, and what the invoice is asked.
  void ExpectReceipt(const char* state, double asked, const std::string& step) {
    SCOPED_TRACE(step);
    for (const char* year : {"2024", "2025"}) {
      SCOPED_TRACE(year);
      EXPECT_EQ(Agenda(year), (std::vector<std::string>{"31/12/24 163,94 " + std::string(state) + flow_,
                                                        "31/01/25 163,94 X", "28/02/25 163,96 X"}));
      EXPECT_DOUBLE_EQ(Asked(year), asked);
    }
  }
  // What the boxes said of the receipt going back to the bank.
  static bool ToldBack(const std::vector<std::string>& said) {
    for (const std::string& text : said) {
      if (text.find("La scadenza del 31/12/2024 (€ 163,94), presentata in banca con il flusso") != std::string::npos &&
          text.find("non è più saldata") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// The two later instalments paid whole by 327,90 (No to the bank), then the
// receipt by 163,94 on the clerk's yes; that go then lowered to 129,51,
// taken back or deleted: the receipt alone goes back to the bank, asking
// what it was presented for, told on each road; the instalments the first
// go paid whole stay paid.
class ReceiptYesThenUndoneTest : public SettlementRecordTest,
                                 public ::testing::WithParamInterface<UndoneGo::Road> {};

TEST_P(ReceiptYesThenUndoneTest, SendsTheReceiptAloneBackToTheBankAndTellsIt) {
  PresentDecember();
  if (HasFatalFailure()) return;
  Pay(327.90, D(2025, 1, 8), false, 1);
  Pay(163.94, D(2025, 1, 9), true, 1);
  if (HasFatalFailure()) return;
  ExpectReceipt("X", 0, "paid");
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Record(year), std::vector<std::string>{Link(1) + "=163,94"}) << year;
  }
  std::vector<std::string> told;
  const std::vector<std::string> asked = Answering(false, [&](rt::RecordingSink& said) {
    switch (GetParam()) {
      case UndoneGo::kLowered:
        Correct(1, 129.51);
        break;
      case UndoneGo::kTakenBack:
        TakeBack(1);
        break;
      case UndoneGo::kDeleted: {
        In(paid_[1].year);
        documents::MOVIDOC m;
        ASSERT_TRUE(m.GoTo(paid_[1].recno));
        said.AnswerNext(true);
        EXPECT_TRUE(documents::ELIMOV(m, "P", "V", "F"));
        break;
      }
    }
    told = said.Texts(Event::Warning);
  });
  EXPECT_THAT(asked, ::testing::IsEmpty());
  ExpectReceipt("A", 163.94, "undone");
  EXPECT_TRUE(ToldBack(told)) << ::testing::PrintToString(told);
  for (const char* year : {"2024", "2025"}) EXPECT_THAT(Record(year), ::testing::IsEmpty()) << year;
}

INSTANTIATE_TEST_SUITE_P(Record, ReceiptYesThenUndoneTest,
                         ::testing::Values(UndoneGo::kLowered, UndoneGo::kTakenBack, UndoneGo::kDeleted),
                         [](const ::testing::TestParamInfo<UndoneGo::Road>& info) {
                           return std::string(kUndoneRoads[info.param]);
                         });

// 427,90 paid on 08/01/25 (stored in 2025; No to the bank: 100,00 are left
// for the receipt), then the rest, 63,94, dated 28/12/24 (stored in 2024),
// on the clerk's yes: the receipt records both goes, each for what it paid
// there, and stays settled through every later step while both stand. The
// earlier-dated go lowered, the receipt goes back to the bank; the later one
// lowered by a cent still pays what it paid the receipt, and the instalment
// its other money paid last asks that cent.
enum class AfterBoth { kPaymentOfOne, kCreditNote, kFirstRaised, kLastRedated, kLastLowered, kFirstLowered };
const char* const kAfterBothNames[] = {"PaymentOfOne", "CreditNote",  "FirstRaised",
                                       "LastRedated",  "LastLowered", "FirstLowered"};

class PaidAcrossTheYearsTest : public SettlementRecordTest, public ::testing::WithParamInterface<AfterBoth> {};

TEST_P(PaidAcrossTheYearsTest, TheReceiptStaysSettledWhileBothGoesStand) {
  PresentDecember();
  if (HasFatalFailure()) return;
  Pay(427.90, D(2025, 1, 8), false, 1);
  Pay(63.94, D(2024, 12, 28), true, 1);
  if (HasFatalFailure()) return;
  ExpectReceipt("X", 0, "paid");
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Record(year), (std::vector<std::string>{Link(1) + "=63,94", Link(0) + "=100,00"})) << year;
  }
  bool back = false;
  const std::vector<std::string> asked = Answering(false, [&](rt::RecordingSink&) {
    switch (GetParam()) {
      case AfterBoth::kPaymentOfOne:
        In("2024");
        EXPECT_TRUE(documents::PayDocument(invoice_, 1, D(2024, 12, 29)));
        break;
      case AfterBoth::kCreditNote:
        In("2024");
        AddDocument("BVN", "6", "4", 8.20, 1.80);
        EXPECT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
        break;
      case AfterBoth::kFirstRaised:
        Correct(0, 437.90);
        break;
      case AfterBoth::kLastRedated:
        Correct(1, 63.94, "30122024");
        break;
      case AfterBoth::kLastLowered:
        Correct(1, 63.93);
        back = true;
        break;
      case AfterBoth::kFirstLowered:
        Correct(0, 427.89);
        break;
    }
  });
  if (GetParam() == AfterBoth::kFirstLowered) {
    for (const char* year : {"2024", "2025"}) {
      EXPECT_EQ(Agenda(year), (std::vector<std::string>{"31/12/24 163,94 X" + flow_, "31/01/25 163,94 X",
                                                        "28/02/25 163,96 A"}))
          << year;
      EXPECT_DOUBLE_EQ(Asked(year), 0.01) << year;
    }
    return;
  }
  if (back) {
    // The 31/01 and 28/02 instalments stay paid by the money no record takes.
    ExpectReceipt("A", 163.94, "a go lowered");
  } else {
    EXPECT_THAT(asked, ::testing::IsEmpty());
    ExpectReceipt("X", 0, "later step");
    EXPECT_EQ(InvoiceState(), "V");
  }
}

INSTANTIATE_TEST_SUITE_P(Record, PaidAcrossTheYearsTest,
                         ::testing::Values(AfterBoth::kPaymentOfOne, AfterBoth::kCreditNote, AfterBoth::kFirstRaised,
                                           AfterBoth::kLastRedated, AfterBoth::kLastLowered,
                                           AfterBoth::kFirstLowered),
                         [](const ::testing::TestParamInfo<AfterBoth>& info) {
                           return std::string(kAfterBothNames[static_cast<int>(info.param)]);
                         });

// A folder of the earlier version: the receipt settled on the clerk's yes
// by the 63,94 go names that go alone for all it asked (163,94). Read by
// that one payment alone, it no longer stands at the next payment (1,00,
// the bank question answered Yes): told back at the bank, it is settled
// again with its record written, each payment for what it pays there.
TEST_F(SettlementRecordTest, AnEarlierVersionsReceiptIsSettledByTheOnePaymentItNames) {
  PresentDecember();
  if (HasFatalFailure()) return;
  Pay(427.90, D(2025, 1, 8), false, 1);
  Pay(63.94, D(2024, 12, 28), true, 1);
  if (HasFatalFailure()) return;
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year));
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.KeepOwnPayment(163.94, Link(1)); }),
              data::WriteResult::kWritten);
    EXPECT_EQ(Record(year), std::vector<std::string>{Link(1) + "=163,94"}) << year;
  }
  std::vector<std::string> told;
  const std::vector<std::string> asked = Answering(true, [&](rt::RecordingSink& said) {
    In("2024");
    EXPECT_TRUE(documents::PayDocument(invoice_, 1, D(2024, 12, 29)));
    told = said.Texts(Event::Warning);
  });
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(ToldBack(told)) << ::testing::PrintToString(told);
  paid_.push_back({"2024", PaymentRecords("2024").back(), 1});
  ExpectReceipt("X", 0, "settled again");
  for (const char* year : {"2024", "2025"}) {
    // The go typed, then the money the instalments paid by rule leave: they
    // took the earliest (the go of 28/12 and 264,00 of the one of 08/01).
    EXPECT_EQ(Record(year), (std::vector<std::string>{Link(2) + "=1,00", Link(0) + "=162,94"})) << year;
  }
}

// The bank's paid outcome of the receipt, read on the new year's desk: the
// receipt names in both years the payment the outcome wrote, for all it
// asked (nothing collected twice).
TEST_F(SettlementRecordTest, TheBanksPaidOutcomeRecordsItsPayment) {
  PresentDecember();
  if (HasFatalFailure()) return;
  ASSERT_EQ(ReadOutcomeInTheNewYear(true, D(2025, 1, 8)).end, riba::OutcomeResult::End::kRecorded);
  std::vector<std::string> links;
  for (const char* year : {"2024", "2025"}) {
    documents::MOVIDOC m(Year(year), true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE().starts_with("P") && rt::Round(m.IMPORTO(), 2) == 163.94) {
        links.push_back(duedates::PaymentLink(year, m.NUMPROT()));
      }
    }
  }
  ASSERT_EQ(links.size(), 1u);
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2024, 12, 31))));
    EXPECT_EQ(t.OK(), duedates::kSettled) << year;
    EXPECT_EQ(rt::AllTrim(t.IDINC()), rt::AllTrim(links.front())) << year;
    EXPECT_DOUBLE_EQ(t.IMPINC(), 0) << year;
  }
}

// The answers of a clerk settling a receipt at the bank in the agenda: Yes
// to the bank's question, `keepRest` to whether the rest stays asked, each
// box recorded; every other box at its default.
class SettlingAtTheBank final : public rt::ForwardingSink {
 public:
  SettlingAtTheBank(rt::MessageSink& next, bool keepRest) : ForwardingSink(next), keepRest_(keepRest) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    asked.emplace_back(text);
    if (text.find("Saldarla con questo pagamento") != std::string_view::npos) return true;
    if (text.find("Lasciare chiesto il resto") != std::string_view::npos) return keepRest_;
    return ForwardingSink::Ask(title, text, defaultYes);
  }
  std::vector<std::string> asked;

 private:
  bool keepRest_;
};

// February's receipt of invoice 4 presented in the old year's flow, the
// other two instalments paid; on the new year's desk the clerk settles it
// in two goes with "Evadi": 60,00 keeping the rest asked, then the 103,96
// the box proposes, naming the 60,00 as paid. The receipt records both
// goes; the first then lowered to 40,00 in the payments window, the
// receipt is back at the bank in both years asking what it was presented
// for, and the 20,00 are asked.
TEST_F(SettlementRecordTest, AReceiptSettledInTheAgendaInTwoGoesRecordsBoth) {
  for (const char* year : {"2024", "2025"}) {
    In(year);
    AddSubject();
  }
  const riba::FlowResult flow =
      IssueFlow("2024", D(2025, 2, 28), DueOn("2024", D(2025, 2, 28)), "Febbraio", D(2024, 12, 2));
  ASSERT_EQ(flow.end, riba::FlowEnd::kClosed);
  flow_ = flow.flowNumber;
  Pay(327.88, D(2025, 1, 8), false, 0);
  if (HasFatalFailure()) return;
  const auto agenda = [&](const char* february) {
    return std::vector<std::string>{"31/12/24 163,94 X", "31/01/25 163,94 X", "28/02/25 163,96 " +
                                                                               std::string(february) + flow_};
  };
  const auto go = [&](double typed, bool keepRest, double proposed, double alreadyPaid) {
    In("2025");
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    SettlingAtTheBank clerk(quiet, keepRest);
    rt::ScopedMessageSink guard(clerk);
    duedates::TODO t;
    EXPECT_TRUE(t.GoTo(DueOn("2025", D(2025, 2, 28))));
    duedates::MemoEditor editor(t, 'K', D(2025, 1, 10), false, "2025");
    EXPECT_DOUBLE_EQ(editor.Values().importo, proposed);
    EXPECT_DOUBLE_EQ(editor.AlreadyPaid(), alreadyPaid);
    editor.Values().dataOk = D(2025, 1, 10);
    editor.Values().importo = typed;
    EXPECT_TRUE(editor.Save());
    paid_.push_back({"2025", PaymentRecords("2025").back(), typed});
    return clerk.asked;
  };
  const std::vector<std::string> first = go(60, true, 163.96, 0);
  ASSERT_EQ(first.size(), 2u) << ::testing::PrintToString(first);
  // No other instalment is open: the box says the payment stays for the
  // receipt, not that it goes to the others.
  EXPECT_NE(first[1].find("il pagamento resta per questa scadenza"), std::string::npos) << first[1];
  EXPECT_EQ(first[1].find("altre scadenze"), std::string::npos) << first[1];
  for (const char* year : {"2024", "2025"}) EXPECT_EQ(Agenda(year), agenda("A")) << year;

  const std::vector<std::string> second = go(103.96, false, 103.96, 60);
  EXPECT_EQ(second.size(), 1u) << ::testing::PrintToString(second);
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year), agenda("X")) << year;
    duedates::TODO t(Year(year), true, true);
    ASSERT_TRUE(t.GoTo(DueOn(year, D(2025, 2, 28))));
    std::vector<std::string> record{t.IDPAG() + "=" + rt::FormatItalian(t.IMPPAG(), 2, false)};
    for (const duedates::OwnPart& p : t.FurtherParts()) {
      record.push_back(p.payment + "=" + rt::FormatItalian(p.amount, 2, false));
    }
    EXPECT_EQ(record, (std::vector<std::string>{Link(2) + "=103,96", Link(1) + "=60,00"})) << year;
  }
  EXPECT_EQ(InvoiceState(), "V");

  const std::vector<std::string> asked = Answering(false, [&](rt::RecordingSink&) { Correct(1, 40); });
  EXPECT_THAT(asked, ::testing::IsEmpty());
  for (const char* year : {"2024", "2025"}) {
    EXPECT_EQ(Agenda(year), agenda("A")) << year;
    EXPECT_DOUBLE_EQ(Asked(year), 163.96) << year;
  }
  EXPECT_EQ(InvoiceState(), "R");
}

}  // namespace
}  // namespace years
