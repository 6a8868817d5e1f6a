// Seeded random chains of documents and work sheets of two or three job
// orders, driven as a clerk drives them: rows saved, changed, removed and
// abandoned in the form, a job order chosen for a stored DDT, orders turned
// into DDT and DDT into invoices (whole or in part, with rows typed
// meanwhile), internal loads, deletions from the lists, batch issues,
// work-sheet rows saved, changed and removed with their overtime spread over
// the day, stock recomputations and, in every sequence, a new year whose
// steps after it work in the new year. Item codes are the item counter's
// right-aligned numbers, letter codes and codes wider than 12 (two alike in
// their first 12 characters), and one item is both on document lines and a
// work-sheet step. After every step each job order holds one part per
// component whose effective figures equal a count made from the document
// lines and work-sheet rows on disk, an abandon gives back exactly the
// figures the form was opened on, and a stock recomputation changes no
// item's stock: the row saves booked what the lines on disk count. The new
// year changes neither the job orders nor the stock; after it the job
// orders hold what the previous year's lines that stayed there and the new
// year's lines count.
// ZUBO_JOBCHAIN_SEED, ZUBO_JOBCHAIN_SEQUENCES and ZUBO_JOBCHAIN_STEPS run
// other seeds, more sequences and longer ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/table_folders.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/lines/elimov.h"
#include "documents/lines/job_charge.h"
#include "documents/rows/doc_actions.h"
#include "items/core/items.h"
#include "plant/commpa.h"
#include "plant/commvo.h"
#include "plant/stdett.h"
#include "plant/upcomm.h"
#include "platform/db/read_map.h"
#include "pricing/sconto.h"
#include "production/core/charges.h"
#include "production/core/worksheet.h"
#include "warehouse/stock/inventario.h"
#include "years/new_year.h"

namespace documents::form {
namespace {

namespace fs = std::filesystem;
using testsupport::EnvNumber;
using testsupport::FormTest;
using testsupport::N;
using testsupport::T;

constexpr const char* kJobs[] = {"26         1", "26         2", "26         3"};
// The item-code length is 13: the counter's numbers right-aligned in 13,
// letter codes, and two codes alike in their first 12 characters. The second
// item is also a work-sheet step.
constexpr int kCodeLength = 13;
const std::string kItems[] = {rt::PadL("1", kCodeLength), rt::PadL("2", kCodeLength), "VITE-A", "BULLONE-M6-01",
                              "BULLONE-M6-02"};
constexpr int kItemCount = 5;
const std::string& kStepItem = kItems[1];
constexpr const char* kDiscounts[] = {"", "", "10", "20", "50"};

// The figures of the job orders: "P" + job + part key -> {QTAE, COSTOE};
// "V" + job + row -> {QTAOK, 0}.
using Figures = std::map<std::string, std::pair<double, double>>;

std::string Show(const Figures& f) {
  std::ostringstream os;
  for (const auto& [k, v] : f) os << "  [" << k << "] " << v.first << " / " << v.second << "\n";
  return os.str();
}

class JobChainPropertyTest : public FormTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_,
                                  {"COMMPA", "COMMPA_V", "COMMVO", "COMMESSE", "STATIN", "STDETT", "ADDLAV",
                                   "QSEDEAP", "VCORRISP"});
    shell::Glob().settings.nbCod = kCodeLength;
    // Stock may go below zero, so that no row is refused for a shortage and
    // every item starts from nothing: its stock is what the lines moved.
    shell::Glob().settings.giacenzaMeno = true;
    production::SetOvertimePercent(50);
    Add("CAUSALTR", {{"DESCRIZ", T("RIENTRO DA COMMESSA")}, {"CAUSALE", T("_IC")}});
    for (const char* job : kJobs) {
      Add("COMMESSE", {{"NPROT", T(job)}, {"STATO", T("G")}});
      for (const char* row : {"    1", "    2"}) Add("COMMVO", {{"NPROT", T(job)}, {"COMP", T(row)}});
    }
    for (const std::string& item : kItems) {
      Add("ITEMS", {{"CODICE", T(item)}, {"DESCRIZ", T("ARTICOLO " + rt::AllTrim(item))}, {"TIPO", T("I")},
                    {"UNITA", T("PZ")}, {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}});
    }
    // Tables read with pread: every step opens and closes tables by the
    // dozen, and mapping each costs more than the reads it saves.
    db::SetMappedReadsEnabled(false);
  }
  void TearDown() override {
    production::ForgetOvertimePercent();
    db::SetMappedReadsEnabled(true);
    FormTest::TearDown();
  }

  // What the job orders hold.
  static Figures Stored() {
    Figures out;
    plant::COMMPA parts({}, true, true);
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) {
      const std::string key = rt::AllTrim(parts.COMPON()).empty()
                                  ? rt::PadR(parts.TIPO(), 1) + rt::RTrim(parts.DESCRIZ())
                                  : rt::RTrim(parts.COMPON());
      auto& v = out["P" + rt::AllTrim(parts.CODICE()) + "|" + key];
      v.first += parts.QTAE();
      v.second += parts.COSTOE();
    }
    plant::COMMVO rows({}, true, true);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      out["V" + rt::AllTrim(rows.NPROT()) + "|" + rt::AllTrim(rows.COMP())].first += rows.QTAOK();
    }
    return Clean(out);
  }

  // The count from the lines and work-sheet rows on disk, by the booking
  // rule: a line of a job order whose stock mark charges it adds its
  // quantity and its quantity at the net price to the part of its whole code
  // (without code, of its kind and description), a sale's line nothing; an
  // internal load takes them off; a composition-row line adds its quantity to the delivered quantity
  // of the row it names; a work-sheet row adds its figures to the part of its
  // step's code, or of its description. `folder` is the year folder whose
  // lines are counted (the working year's when empty); the work-sheet rows
  // are the working year's, which holds them all once a new year copied
  // them. `leaveCarried` leaves out the lines of the documents a new year
  // carries (open orders, open other movements): the new year counts them.
  static Figures Counted(const std::string& folder = {}, bool sheets = true, bool leaveCarried = false) {
    Figures out;
    std::map<std::string, std::string> causali;  // protocol -> causale
    std::set<std::string> carriedOrders, carriedMovements;
    MOVIDOC heads(folder, true, true);
    for (heads.GoTop(); !heads.Eof(); heads.Skip()) {
      const std::string protocol = rt::AllTrim(heads.NUMPROT()), causale = heads.CAUSALE();
      causali[protocol] = causale;
      if (!leaveCarried || rt::AllTrim(heads.STATO()) != "R" || causale.size() < 3) continue;
      if (causale[2] == 'O') carriedOrders.insert(protocol);
      else if (causale[0] != 'B' && rt::AllTrim(heads.A()) == "X") carriedMovements.insert(protocol);
    }
    plant::COMMVO rows(folder, true, true);
    rows.SetOrder("PROT");
    GIORMAG lines(folder, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      const std::string job = rt::AllTrim(lines.COMPROT());
      if (job.empty() || !ChargesJobOrder(job, lines.M()) || !rt::AllTrim(lines.NO_V()).empty()) continue;
      if (carriedOrders.count(rt::AllTrim(lines.OPROT())) != 0 ||
          carriedMovements.count(rt::AllTrim(lines.APROT())) != 0) {
        continue;
      }
      const std::string tipo = rt::AllTrim(lines.TIPO());
      if (tipo == "V") {
        const std::string row = plant::CompositionRow(lines.DESCRIZ());
        if (rows.Seek(db::Value(plant::JobKey(job, 12) + row)) && !rows.Eof()) {
          out["V" + job + "|" + rt::AllTrim(row)].first += lines.QTA();
        }
        continue;
      }
      const std::string causale = causali[rt::AllTrim(lines.APROT())];
      // A sale's line is no spend (a DDT's line keeps its DDT's protocol
      // when it goes on to an invoice: both are sales).
      bool sale = false;
      for (const char* f : {"DPROT", "FPROT", "NPROT", "OPROT"}) {
        const std::string c = causali[rt::AllTrim(lines.Text(f))];
        sale = sale || (c.size() == 3 && c[1] == 'V');
      }
      if (sale) continue;
      const double sign = causale.size() == 3 && causale[1] == 'I' && causale[2] == 'C' ? -1 : 1;
      const std::string code = plant::PartCode(lines.CODICE());
      const std::string key = rt::AllTrim(code).empty() ? rt::PadR(tipo, 1) + rt::RTrim(lines.DESCRIZ()) : code;
      auto& v = out["P" + job + "|" + key];
      v.first += sign * lines.QTA();
      v.second += sign * lines.QTA() * pricing::TOTSCN(lines.LISTUFF(), 1, lines.SCONTO());
    }
    if (!sheets) return out;
    plant::STDETT sheet({}, true, true);
    for (sheet.GoTop(); !sheet.Eof(); sheet.Skip()) {
      const production::RowFigures f = production::RowFiguresOf(sheet);
      const std::string code = plant::PartCode(sheet.COMPON());
      const std::string key = rt::AllTrim(code).empty() ? "P" + production::RowDescription(sheet) : code;
      auto& v = out["P" + rt::AllTrim(sheet.COMPROT()) + "|" + key];
      v.first += f.qty;
      v.second += f.cost;
    }
    return Clean(out);
  }

  // Each job order holds one part per component.
  static std::string DuplicateParts() {
    std::map<std::string, int> seen;
    plant::COMMPA parts({}, true, true);
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) {
      const std::string key = rt::AllTrim(parts.COMPON()).empty()
                                  ? parts.CODICE() + rt::PadR(parts.TIPO(), 1) + rt::RTrim(parts.DESCRIZ())
                                  : parts.CODICE() + rt::RTrim(parts.COMPON());
      if (++seen[key] == 2) return key;
    }
    return {};
  }

  // The stock, ordered and committed quantities of every item.
  struct ItemFigures {
    double stock = 0, ordered = 0, committed = 0;
    friend bool operator==(const ItemFigures&, const ItemFigures&) = default;
  };
  static std::map<std::string, ItemFigures> ItemStock() {
    std::map<std::string, ItemFigures> out;
    items::ITEMS it({}, true, true);
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      out[rt::RTrim(it.CODICE())] = {rt::Round(it.GIACENZA(), 3), rt::Round(it.QTA_ORD(), 3),
                                     rt::Round(it.QTA_PRE(), 3)};
    }
    return out;
  }
  static std::string ShowStock(const std::map<std::string, ItemFigures>& stock) {
    std::ostringstream os;
    for (const auto& [k, v] : stock) {
      os << "  [" << k << "] stock " << v.stock << ", ordered " << v.ordered << ", committed " << v.committed << "\n";
    }
    return os.str();
  }

  // Rounded, zeros left out (a part made once stays at zero).
  static Figures Clean(const Figures& f) {
    Figures out;
    for (const auto& [k, v] : f) {
      const double q = rt::Round(v.first, 3), c = rt::Round(v.second, 2);
      if (q != 0 || c != 0) out[k] = {q, c};
    }
    return out;
  }

  struct StoredDoc {
    uint32_t recno;
    std::string causale, comprot, protocol;
  };
  static std::vector<StoredDoc> Documents() {
    std::vector<StoredDoc> out;
    MOVIDOC heads({}, true, true);
    for (heads.GoTop(); !heads.Eof(); heads.Skip()) {
      out.push_back({heads.RecNo(), heads.CAUSALE(), rt::AllTrim(heads.COMPROT()), heads.NUMPROT()});
    }
    return out;
  }

  // One sequence; false (the failure reported) at the first divergence.
  bool Sequence(uint32_t seed, int steps);

  // Every question takes its default answer (the confirmations' is yes);
  // what the user was told is kept for the report of a divergence.
  rt::RecordingSink boxes_{rt::RecordingSink::Unscripted::UseDefault};
};

bool JobChainPropertyTest::Sequence(uint32_t seed, int steps) {
  rt::ScopedMessageSink guard(boxes_);
  // A new year moves the working year and its folder: the next sequence
  // starts from the fixture's again.
  shell::GlobalsGuard globals;
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::string> log;
  std::unique_ptr<MoviformLogic> form;
  Figures opened;       // the figures the open form started from
  bool exactAbandon = false;  // an abandon must give them back
  std::string chosenJob;
  // After a new year: what the previous year's lines that stayed there
  // charged the job orders.
  std::optional<Figures> previousYear;
  // Every sequence makes a new year, at the first step from this one that
  // finds no form open, or at the end.
  const int newYearAt = pick(std::max(1, steps));
  // Dates of the working year, today's when it is this year's.
  auto today = [] { return ConversionProtocolDate(shell::DEMODAY(), shell::Glob().workingYear); };
  auto inYear = [](int month, int day) {
    return rt::Date::FromYmd(std::stoi(shell::Glob().workingYear), month, day);
  };

  auto fail = [&](const std::string& what) {
    std::ostringstream os;
    os << "seed " << seed << ": " << what << "\nsteps:\n";
    for (const std::string& s : log) os << "  " << s << "\n";
    os << "told:\n";
    for (const rt::RecordingSink::Entry& e : boxes_.Entries()) {
      if (e.event == rt::RecordingSink::Event::Error || e.event == rt::RecordingSink::Event::Warning) {
        os << "  " << e.text << "\n";
      }
    }
    ADD_FAILURE() << os.str();
    return false;
  };
  auto check = [&]() {
    const Figures stored = Stored();
    Figures counted = Counted();
    if (previousYear) {
      for (const auto& [k, v] : *previousYear) {
        counted[k].first += v.first;
        counted[k].second += v.second;
      }
      counted = Clean(counted);
    }
    if (const std::string twice = DuplicateParts(); !twice.empty()) return fail("two parts for [" + twice + "]");
    if (stored == counted) return true;
    return fail("the job orders hold\n" + Show(stored) + "the lines count\n" + Show(counted));
  };
  // The recomputation counts what the row saves booked: it changes no
  // item's stock, nor the job orders.
  auto recompute = [&]() {
    const auto before = ItemStock();
    const warehouse::InventarioOutcome out = warehouse::INVENTARIO(shell::Glob().workingYear);
    if (!out.ran) return fail("the stock recomputation did not run");
    const auto after = ItemStock();
    if (after != before) {
      return fail("the row saves booked\n" + ShowStock(before) + "the recomputation counts\n" + ShowStock(after));
    }
    return check();
  };
  // The next year made and filled from this one, as the year end does it:
  // the job orders and the stock come over unchanged, and the new year's
  // first recomputation changes nothing.
  auto newYear = [&]() {
    const Figures jobs = Stored();
    const auto stock = ItemStock();
    shell::Globals& g = shell::Glob();
    const std::string year = g.workingYear, next = std::to_string(std::stoi(year) + 1);
    // The years under one folder, each by its name.
    const fs::path years = fs::path(root_.path()) / "years";
    fs::create_directories(years / next);
    fs::create_directory_symlink(fs::path(folders_.year).parent_path(), years / year);
    const std::string nextFolder = (years / next).string() + "/";
    // Both years hold every table a new year copies: the empty year made
    // once, its files copied where they are missing.
    const fs::path empty = fs::path(root_.path()) / "empty";
    if (!fs::exists(empty)) {
      fs::create_directory(empty);
      if (const std::string made = data::CREAMYDB(empty.string() + "/", {}, true, {}); !made.empty()) {
        return fail("empty year not made: " + made);
      }
      data::SetTableFolders({folders_.data, folders_.program, empty.string() + "/"});
      data::CREAINDICI();
      data::SetTableFolders(folders_);
    }
    for (const fs::path& folder : {fs::path(folders_.year), fs::path(nextFolder)}) {
      fs::copy(empty, folder, fs::copy_options::skip_existing | fs::copy_options::recursive);
    }
    g.dataFolder = years.string() + "/";
    g.yearList = {year, next};
    g.workingYear = next;
    g.yearFolder = nextFolder;
    const years::NewYearReport report = years::FillNewYear(next);
    if (!report.Ok()) return fail("the new year: " + years::NewYearProblemsText(report));
    previousYear = Counted(folders_.year, false, true);
    if (const Figures now = Stored(); now != jobs) {
      return fail("the new year's job orders hold\n" + Show(now) + "instead of\n" + Show(jobs));
    }
    if (const auto now = ItemStock(); now != stock) {
      return fail("the new year opens with\n" + ShowStock(now) + "instead of\n" + ShowStock(stock));
    }
    return recompute();
  };
  auto job = [&] { return std::string(kJobs[pick(3)]); };
  std::vector<uint32_t> sheetRows;
  // A work-sheet row of a step (the item's, or one without code) or an
  // expense, of one operator on one day, so that rows spread overtime.
  auto sheetStep = [&](std::ostringstream& s) {
    plant::STDETT rows;
    const int k = pick(5);
    if (k == 0 && !sheetRows.empty()) {
      const size_t i = static_cast<size_t>(pick(static_cast<int>(sheetRows.size())));
      s << "remove work-sheet row " << sheetRows[i];
      const production::RowRemove r = production::RemoveRow(rows, sheetRows[i]);
      s << " [" << static_cast<int>(r) << "]";
      if (r == production::RowRemove::kRemoved) sheetRows.erase(sheetRows.begin() + static_cast<long>(i));
      return;
    }
    production::RowEntry e;
    if (k == 1 && !sheetRows.empty()) {
      const uint32_t recno = sheetRows[static_cast<size_t>(pick(static_cast<int>(sheetRows.size())))];
      rows.GoTo(recno);
      e.recno = recno;
      e.comprot = rows.COMPROT();
      e.numdoc = rows.NUMDOC();
      e.date = rows.DATAPROT();
      e.step = rt::AllTrim(rows.SPESE()).empty();
      e.stepText = rt::RTrim(rows.LAVORAZ());
      e.expense = rt::RTrim(rows.SPESE());
      e.compon = plant::PartCode(rows.COMPON());
      s << "change work-sheet row " << recno;
    } else {
      e.comprot = job();
      e.numdoc = rt::PadL("1", 12);
      e.date = today();
      const int kind = pick(3);
      e.step = kind != 2;
      if (kind == 0) {
        e.stepText = "ARTICOLO " + rt::AllTrim(kStepItem);
        e.compon = kStepItem;
      } else if (kind == 1) {
        e.stepText = "MONTAGGIO";
      } else {
        e.expense = "TRASFERTA";
      }
      s << "new work-sheet row of job [" << e.comprot << "] " << (e.step ? e.stepText : e.expense);
    }
    e.object = "OGGETTO";
    e.oper = pick(4) == 0 ? production::kNoChoice : "MARIO";
    e.macch = e.uten = e.charge = production::kNoChoice;
    e.operatorHours = 1;
    if (e.step) {
      e.h = pick(3) != 0;
      e.hoursText = std::to_string(pick(5));
      e.minutesText = std::to_string(pick(4) * 15);
      e.qta = e.h || pick(2) == 0 ? 0 : 1 + pick(6);
      e.corest = pick(2) == 0 ? 1 : 0.5;
      e.ccosto = e.corest * 20;
    } else {
      e.qta = 1 + pick(3);
      e.corest = 0.75;
      e.ccosto = 15;
    }
    s << " " << e.hoursText << ":" << e.minutesText << " x " << e.qta << " by " << e.oper;
    const production::OvertimeChoice answer{pick(3) != 0, pick(2) != 0};
    const production::RowSaveResult r =
        production::SaveRow(rows, e, 20, production::OvertimePercent(),
                            [&](const rt::Date&, std::string_view, double) { return answer; });
    s << " [" << static_cast<int>(r.result) << "]";
    for (const std::string& p : r.overtimeProblems) s << " (" << p << ")";
    if (r.result == production::RowSave::kSaved && e.recno == 0) sheetRows.push_back(r.recno);
  };
  auto open = [&](const std::string& side, const std::string& kind, uint32_t recno, const std::string& comprot,
                  const std::string& opener) {
    FormUi ui;
    ui.pickJobOrder = [&chosenJob](const std::function<void(const std::string&, const std::string&)>& chosen) {
      chosen(chosenJob, "LOTTO");
    };
    form = std::make_unique<MoviformLogic>(std::move(ui));
    FormParams p = Params(side, kind, recno);
    p.opener = opener;
    p.comprot = comprot;
    opened = Stored();
    exactAbandon = true;
    form->Open(p);
  };
  auto visible = [&]() {
    std::vector<uint32_t> out;
    for (const RowEntry& r : form->State().ARIGHE) {
      if (r.state != 1 && r.state != 3 && r.noV.empty()) out.push_back(r.recno);
    }
    return out;
  };
  auto closeIfClosed = [&] {
    if (form && form->Closed()) form.reset();
  };

  for (int step = 0; step < steps; ++step) {
    closeIfClosed();
    const int what = pick(100);
    std::ostringstream s;
    if (!form) {
      const std::vector<StoredDoc> docs = Documents();
      if (what < 12) {
        sheetStep(s);
      } else if (what < 14) {
        s << "stock recomputation";
        log.push_back(s.str());
        if (!recompute()) return false;
        continue;
      } else if (step >= newYearAt && !previousYear) {
        s << "new year";
        log.push_back(s.str());
        if (!newYear()) return false;
        continue;
      } else if (what < 50 || docs.empty()) {
        // A new document.
        static const char* const kKinds[][2] = {{"V", "D"}, {"A", "D"}, {"V", "F"}, {"A", "O"}, {"I", "C"}};
        const int k = pick(5);
        const std::string side = kKinds[k][0], kind = kKinds[k][1];
        const std::string comprot = pick(5) == 0 ? std::string() : job();
        s << "new " << side << kind << " of job [" << comprot << "]";
        open(side, kind, 0, comprot, kind == "C" ? kOpenerOtherMovements : kOpenerDocuments);
        FormState& st = form->State();
        if (kind == "C") {
          st.ctl.CCBCAUSALE = "RIENTRO DA COMMESSA";
          form->LISTBOXSELECT("CCBCAUSALE");
        }
        st.ctl.CCBNOME = side == "A" ? "VERDI FORNITURE" : "ROSSI SPA";
        if (side == "A" && kind != "O") st.ctl.CNUMDOC = std::to_string(100 + step);
        st.ctl.CDATAPROT = today();
        st.ctl.CDATADOC = today();
      } else if (what < 72) {
        const StoredDoc& d = docs[static_cast<size_t>(pick(static_cast<int>(docs.size())))];
        const std::string side = d.causale.substr(1, 1), kind = d.causale.substr(2, 1);
        s << "open stored " << d.causale << " " << rt::AllTrim(d.protocol) << " of job [" << d.comprot << "]";
        open(side, kind, d.recno, d.comprot, d.causale[0] == 'B' ? kOpenerDocuments : kOpenerOtherMovements);
      } else if (what < 80) {
        // The lists' batch issue of the open orders into DDT, or of the
        // open DDT into invoices, one new document per source.
        AutoDocOptions o;
        o.sourceKind = pick(2) == 0 ? 'O' : 'D';
        o.side = pick(2) == 0 ? 'V' : 'A';
        o.from = inYear(1, 1);
        o.to = inYear(12, 31);
        o.newCausale = std::string("B") + o.side + (o.sourceKind == 'O' ? 'D' : 'F');
        o.documentDate = today();
        o.grouping = 'D';
        s << "batch issue of the open " << (o.sourceKind == 'O' ? "orders" : "DDT") << " of side " << o.side;
        MOVIDOC heads;
        s << ": " << RunAutoDoc(heads, o).created.size() << " made";
      } else {
        const StoredDoc& d = docs[static_cast<size_t>(pick(static_cast<int>(docs.size())))];
        s << "delete from the list " << d.causale << " " << rt::AllTrim(d.protocol) << " of job [" << d.comprot
          << "]";
        MOVIDOC heads;
        heads.GoTo(d.recno);
        ELIMOV(heads, d.causale.substr(0, 1), d.causale.substr(1, 1), d.causale.substr(2, 1));
      }
      log.push_back(s.str());
      closeIfClosed();
      if (!check()) return false;
      continue;
    }
    FormState& st = form->State();
    const std::vector<uint32_t> rows = visible();
    const bool converting = st.LDAORDINE();
    if (what < 25 || rows.empty()) {
      const std::string code = kItems[pick(kItemCount)];
      const double qty = 1 + pick(9), price = 1 + pick(40);
      s << "row [" << code << "] x " << qty << " at " << price;
      form->SALVARIGA(code, qty, price);
    } else if (what < 37) {
      const uint32_t r = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
      const double qty = 1 + pick(12);
      s << "quantity of line " << r << " to " << qty;
      form->EditQuantity(r, qty);
    } else if (what < 47) {
      const uint32_t r = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
      const double price = 1 + pick(40);
      const std::string disc = kDiscounts[pick(5)];
      s << "price of line " << r << " to " << price << " less [" << disc << "]";
      form->EditPrice(r, price, disc);
    } else if (what < 55) {
      const uint32_t r = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
      s << "remove line " << r;
      form->RIMUOVI(r);
    } else if (what < 61) {
      // A composition row comes from the job order's item picker, offered
      // on sales documents of a job order; any other free row from the
      // non-stock row dialog, without job order.
      OutOfStockRow row;
      const bool voice = !st.CCOMPROT.empty() && st.CLATO == "V" && st.CCLASSE == "B";
      row.description = voice ? std::string(pick(2) == 0 ? "1 TELAIO" : "2 PIANO") : "MONTAGGIO";
      row.kind = voice ? "V" : "P";
      row.quantity = 1 + pick(5);
      row.price = 1 + pick(30);
      row.vatCode = "22";
      row.vatRate = 22;
      if (voice) row.comprot = st.CCOMPROT;
      s << "free row " << row.kind << " [" << row.description << "] x " << row.quantity << " at " << row.price;
      form->SALVAFUORI(row);
    } else if (what < 66) {
      chosenJob = job();
      s << "due-dates button (job order " << chosenJob << ")";
      const bool offered = st.look.scadenzeTooltip == "Seleziona commessa o lotto di produzione" &&
                           st.look.disabled.count("SCADENZE") == 0;
      if (offered) {
        form->SCADENZE();
        // The job order given now is the document's: an abandon undoes the
        // rows' edits, not the choice.
        exactAbandon = false;
      } else {
        s << ": not offered";
      }
    } else if (what < 74 && !converting && st.Stored() && (st.CTIPODOC == "O" || st.CTIPODOC == "D")) {
      // An order may be confirmed first, so that the batch issue takes it.
      const int code = st.CTIPODOC != "O" ? kActionToInvoice
                       : pick(3) == 0     ? kActionConfirmOrPay
                       : pick(2) == 0     ? kActionToDdt
                                          : kActionToInvoice;
      s << (code == kActionConfirmOrPay ? "confirm " : "convert ") << st.CCAUS << " (" << st.CSTATO << ")";
      if (code != kActionConfirmOrPay) s << " to " << (code == kActionToDdt ? "DDT" : "invoice");
      DocManEnv env;
      env.dialogs = [code](const std::string&, const ActionRequest&) -> std::optional<ActionChoice> {
        ActionChoice c;
        c.LDIALOGOK = true;
        c.NGESTIONE = code;
        return c;
      };
      GESTIONE(*form, env);
      s << " -> " << st.CCAUS;
      // The command saves the document before it turns it into the next:
      // an abandon of the conversion goes back to what it saved.
      opened = Stored();
    } else if (what < 88) {
      s << "save " << st.CCAUS;
      const std::string refused = form->SaveByKey();
      s << " [" << refused << "]";
      // A form left open by its save starts again from what it saved.
      if (refused.empty() && !form->Closed()) opened = Stored();
    } else {
      s << "abandon " << st.CCAUS;
      form->ABBANDONA();
      if (form->Closed() && exactAbandon) {
        log.push_back(s.str());
        const Figures now = Stored();
        if (now != opened) return fail("the abandon left\n" + Show(now) + "instead of\n" + Show(opened));
        if (!check()) return false;
        continue;
      }
    }
    log.push_back(s.str());
    if (!check()) return false;
  }
  if (form && !form->Closed()) {
    log.push_back("abandon at the end");
    form->ABBANDONA();
    if (!check()) return false;
  }
  if (!previousYear) {
    log.push_back("new year at the end");
    if (!newYear()) return false;
  }
  log.push_back("stock recomputation at the end");
  return recompute();
}

// The sequences in shards, which the test runner runs side by side.
constexpr int kShards = 4;

TEST_P(JobChainPropertyTest, TheJobOrdersAgreeWithTheirDocumentLinesAfterEveryStep) {
  const auto first = static_cast<uint32_t>(EnvNumber("ZUBO_JOBCHAIN_SEED", 1));
  const long sequences = EnvNumber("ZUBO_JOBCHAIN_SEQUENCES", 200);
  const int steps = static_cast<int>(EnvNumber("ZUBO_JOBCHAIN_STEPS", 30));
  const long from = sequences * GetParam() / kShards, to = sequences * (GetParam() + 1) / kShards;
  // Each sequence on data folders of its own: the ones the fixture made,
  // kept aside once and copied back (the fixture's globals are put back by
  // the sequence itself).
  const fs::path kept = root_.file("fixture");
  constexpr const char* kFolders[] = {"data", "prog", "2024"};
  fs::create_directory(kept);
  for (const char* folder : kFolders) fs::copy(root_.file(folder), kept / folder, fs::copy_options::recursive);
  for (long n = from; n < to; ++n) {
    if (n > from) {
      for (const char* folder : kFolders) {
        fs::remove_all(root_.file(folder));
        fs::copy(kept / folder, root_.file(folder), fs::copy_options::recursive);
      }
      fs::remove_all(root_.file("years"));
      data::SetTableFolders(folders_);
      boxes_.Clear();
    }
    if (!Sequence(first + static_cast<uint32_t>(n), steps)) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, JobChainPropertyTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace documents::form
