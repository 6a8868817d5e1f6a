// Test helpers of the walks through the document form: a chain of
// conversions made in one form, its documents printed or previewed on the
// way, left by one of the form's ways out, and the same documents saved step
// by step, each new document by its own F5; both read back from disk.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_WALK_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_FORM_FORM_WALK_TEST_SUPPORT_H_

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/datatable.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/form_dialogs.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/form/moviform_logic.h"
#include "documents/print/progpa.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "documents/store/proposed_entry_note.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_lock.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "pdf/test_support.h"
#include "platform/gui/data_window.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "records/npro.h"
#include "records/nprot.h"
#include "settings/parac.h"
#include "shell/guses.h"
#include "shell/window/mainwindow.h"

namespace documents::form::testsupport {

// A step that converts nothing: the clerk works on the document the form
// stands on.
inline constexpr int kNoConversion = -100;

// One conversion of a walk and what the clerk does in its new document
// before the next: its first row taken in part, its prints in turn (true on
// paper, false previewed).
struct WalkStep {
  int action = kActionToInvoice;
  bool part = false;
  std::vector<bool> prints;
  // Tried first while another workstation holds the protocol counter: the
  // conversion is refused, then made again once the counter is free.
  bool refusedFirst = false;
  // A credit note whose first row takes back one piece more than its
  // invoice sold, saved by F5 (refused), then corrected.
  bool overLimitFirst = false;
  // A save of the new document refused first, then the walk goes on.
  enum class Refused {
    kNone,
    kDuplicateNumber,  // the number of a stored document of its kind typed, the question answered No
    kHeldItem,         // F5 while another workstation holds item 1
    kDuplicateNumberAtPrint,  // as kDuplicateNumber, the save the print's, previewing
    kEmpty,            // F5 on a document without rows, "Confermi il salvataggio ?" answered No
    kDueDatesHeld,     // F5 while another workstation holds the agenda: stored, its due dates pending
  } savedFirst = Refused::kNone;
  // The rows changed by the clerk before the prints, after the first row
  // taken in part: a row of item 1 added (1 piece at 5,00), or the last row
  // deleted (F6, confirmed).
  enum class Edit { kNone, kRowAdded, kRowDeleted } edit = Edit::kNone;
};

inline WalkStep Step(int action, std::vector<bool> prints = {}, bool part = false, bool refusedFirst = false,
                     bool overLimitFirst = false) {
  WalkStep s;
  s.action = action;
  s.prints = std::move(prints);
  s.part = part;
  s.refusedFirst = refusedFirst;
  s.overLimitFirst = overLimitFirst;
  return s;
}

// `s` whose new document's save is refused first as `how` refuses it.
inline WalkStep Refusing(WalkStep s, WalkStep::Refused how) {
  s.savedFirst = how;
  return s;
}

// The ways the form is left, tried in turn until one ends it. The window's
// ways work on the form's window, opened over a list in the main window's
// area; their questions are answered Yes but where said.
enum class Out {
  kF5,         // the save key
  kEscYes,     // Esc, every question answered Yes
  kEscNo,      // the same, the first question answered No: the form stays
  kKill,       // the program killed, then the next start in a process of its own
  kKillAtEntry,  // F5, the program killed while the entry it proposes stands, then the next start
  kF4,         // F4 on the window
  kCloseBox,   // the window's close
  kListClosed,  // the list the form was opened over closed under it
  kExit,       // the program left by its main window's close
  kExitNo,     // the same, the form's first question answered No: the program stays
  kClosedOut,  // another workstation closed the session: the clerk's next command ends the
               // program, then the next start in a process of its own
};

// A way out of the form's window.
inline bool OfTheWindow(Out o) { return o >= Out::kF4; }
// A way out that leaves the form as Esc leaves it, asking first.
inline bool Leaving(Out o) { return o != Out::kF5 && o != Out::kKill && o != Out::kKillAtEntry; }
// A way out whose first question is answered No.
inline bool AnsweredNo(Out o) { return o == Out::kEscNo || o == Out::kExitNo; }

constexpr char kLeaveTheProgram[] = "Vuoi uscire dal programma ?";
constexpr char kSessionClosed[] = "La sessione di lavoro è stata chiusa da un altro PC !";
constexpr char kExported[] = "Il documento è stato esportato correttamente";
constexpr char kEInvoiceWritten[] = "La fattura elettronica del documento ";
constexpr char kIssuedReadOnly[] = "Il documento è stato stampato: non può più essere modificato in questa finestra.";

// How the walk's form opens.
enum class Opening {
  kSource,         // on the stored source
  kNew,            // on a new document of the source's causale, its header and the source's rows typed
  kNewEmpty,       // the same, no row typed
  kHeldElsewhere,  // on the stored source while another workstation holds it
};

// A source stored as the form stores it ("BVO" an order, "BVD" a DDT, "BVF"
// an invoice), printed in its form before the walk or not, then the
// conversions in one form, then the ways out.
struct Walk {
  std::string source = "BVD";
  std::vector<bool> sourcePrints;
  std::vector<WalkStep> steps;
  std::vector<Out> outs;
  // The source stored issued (printed in an earlier session): its form
  // opens read-only.
  bool sourceIssued = false;
  // A clerk who is not the administrator at work.
  bool clerk = false;
  // The journal and the sales register printed definitively up to today:
  // each sale's save asks whether its entry may move to tomorrow. The first
  // such question is answered No (that save refused: a conversion made
  // again, a way out tried once more), the others Yes.
  bool registersPrinted = false;
  // The customer takes his invoices and credit notes by the exchange file
  // (their e-invoice channel 99): each print of one writes it, told, and
  // attaches it.
  bool exchange = false;
  // The customer takes e-invoices: each print of an invoice or a credit
  // note goes through the document printer, which writes its e-invoice
  // file and takes its sending number.
  bool eInvoice = false;
  Opening opening = Opening::kSource;
};

inline const char* OutName(Out o) {
  switch (o) {
    case Out::kF5: return "F5";
    case Out::kEscYes: return "Esc Yes";
    case Out::kEscNo: return "Esc No";
    case Out::kKill: return "kill";
    case Out::kKillAtEntry: return "F5, kill at its entry";
    case Out::kF4: return "F4";
    case Out::kCloseBox: return "close box";
    case Out::kListClosed: return "list closed";
    case Out::kExit: return "exit";
    case Out::kExitNo: return "exit No";
    case Out::kClosedOut: return "closed out";
  }
  return "?";
}

inline const char* ActionName(int action) {
  return action == kNoConversion   ? "itself"
         : action == kActionToDdt ? "DDT"
         : action == kActionToInvoice ? "invoice"
                                      : "credit note";
}

// The walk in words, as a kept case states it.
inline std::string WalkText(const Walk& w) {
  std::ostringstream out;
  auto prints = [&out](const std::vector<bool>& p) {
    for (const bool paper : p) out << (paper ? " +paper" : " +preview");
  };
  out << (w.opening == Opening::kNew             ? "(new) "
          : w.opening == Opening::kNewEmpty      ? "(new, empty) "
          : w.opening == Opening::kHeldElsewhere ? "(held elsewhere) "
                                                 : "")
      << (w.clerk ? "(a clerk) " : "") << (w.registersPrinted ? "(registers printed, first No) " : "")
      << (w.exchange ? "(by exchange file) " : "") << (w.eInvoice ? "(e-invoiced) " : "") << w.source
      << (w.sourceIssued ? " issued" : "");
  prints(w.sourcePrints);
  for (const WalkStep& s : w.steps) {
    out << " -> " << ActionName(s.action) << (s.refusedFirst ? " (refused first)" : "")
        << (s.overLimitFirst ? " (over the limit first)" : "") << (s.part ? " in part" : "")
        << (s.edit == WalkStep::Edit::kRowAdded     ? " +row"
            : s.edit == WalkStep::Edit::kRowDeleted ? " -row"
                                                    : "")
        << (s.savedFirst == WalkStep::Refused::kDuplicateNumber ? " (a duplicate number first)"
            : s.savedFirst == WalkStep::Refused::kHeldItem  ? " (F5 with its item held first)"
            : s.savedFirst == WalkStep::Refused::kDuplicateNumberAtPrint ? " (a duplicate number previewed first)"
            : s.savedFirst == WalkStep::Refused::kEmpty       ? " (saved empty, No first)"
            : s.savedFirst == WalkStep::Refused::kDueDatesHeld ? " (F5 with the agenda held first)"
                                                                         : "");
    prints(s.prints);
  }
  out << " |";
  for (const Out o : w.outs) out << " " << OutName(o);
  return out.str();
}

// The management command's choice of `code`, confirmed (a credit note's
// closing reason given), and the dialogs that choose it.
inline ActionChoice Choice(int code) {
  ActionChoice c;
  c.LDIALOGOK = true;
  c.NGESTIONE = code;
  if (code == kActionToClosing) c.CDCAUSALE = "NOTA DI CREDITO";
  return c;
}
inline DocManEnv Env(const ActionChoice& choice) {
  DocManEnv env;
  env.dialogs = [choice](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
  return env;
}

// The printer draws the document's PDF, and says so; `files`: the
// document printer writes the PDF and the e-invoice file, the sending
// number proposed taken, the PDF's path in `pdf`.
inline void PrintIn(MoviformLogic& form, bool paper, bool files = false, std::string* pdf = nullptr) {
  if (!files) {
    PrintFromForm(form, paper);
    return;
  }
  ActionChoice print = Choice(kActionPrint);
  print.LSTAMPA = paper;
  DocManEnv env = Env(print);
  env.print = [pdf](MoviformLogic& f, const ActionChoice& chosen) {
    DocPrintEnv printer;
    printer.prdoc = [pdf](std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& o,
                          std::vector<std::string> attached) {
      PrintOptions filesOnly = o;
      filesOnly.mode = 0;
      filesOnly.askProgressive = [](const std::string& n, auto&&...) {
        return std::optional<std::string>(ProgressiveText(ProgressiveProposal(n)));
      };
      auto result = PRDOC(docs, headers, filesOnly, attached);
      if (pdf != nullptr) *pdf = docs.empty() ? std::string() : docs[0].pdfFile;
      return result;
    };
    PrintDocument(f, chosen, printer);
  };
  GESTIONE(form, env);
}

// The clerk's changes of `s` in the document `form` stands on: its first
// row lowered to 2 pieces (`part`), then a row added or its last row
// deleted (F6, the question answered Yes); "" when made, else why not.
inline std::string EditRows(MoviformLogic& form, const WalkStep& s) {
  const bool lastDeleted = s.edit == WalkStep::Edit::kRowDeleted;
  if ((s.part || lastDeleted) && form.State().ARIGHE.empty()) {
    return std::string("the ") + ActionName(s.action) + " has no row to " + (s.part ? "take in part" : "delete");
  }
  if (s.part && !form.EditQuantity(form.State().ARIGHE[0].recno, 2)) return "the quantity was refused";
  if (s.edit == WalkStep::Edit::kRowAdded && !form.SALVARIGA(Code("1"), 1, 5)) return "the row added was refused";
  if (lastDeleted) {
    const uint32_t last = form.State().ARIGHE.back().recno;
    form.RIMUOVI(last);
    GIORMAG& lines = form.Lines();
    // A conversion's row taken from its source is left there at 0 pieces.
    if (!lines.GoTo(last) || (!lines.Deleted() && lines.QTA() != 0)) return "the last row was not deleted";
  }
  return "";
}

// A sink that answers every question by `answer` (the question's text)
// and records it, with every other box, in the test's recording sink.
class AnsweringSink final : public rt::ForwardingSink {
 public:
  AnsweringSink(rt::RecordingSink& next, std::function<bool(const std::string&)> answer)
      : ForwardingSink(next), recording_(next), answer_(std::move(answer)) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    recording_.AnswerNext(answer_(std::string(text)));
    return ForwardingSink::Ask(title, text, defaultYes);
  }
  rt::Answer AskYesNoCancel(std::string_view title, std::string_view text) override {
    recording_.AnswerNext(answer_(std::string(text)));
    return ForwardingSink::AskYesNoCancel(title, text);
  }

 private:
  rt::RecordingSink& recording_;
  std::function<bool(const std::string&)> answer_;
};

// What a walk left: the books read back from disk once it ended (after the
// next start when it was killed), the questions asked and the words told on
// the road, and how the form ended.
struct WalkResult {
  std::string books;
  std::vector<std::string> asked, told;
  std::vector<std::string> entries;  // the causali of the entries proposed, in turn
  std::vector<std::string> named;    // the documents the next start names as left out of the books
  int exported = 0;  // exchange files written, told (not among `told`)
  int eInvoiced = 0;  // e-invoice files written, told (not among `told`)
  bool closed = false;    // the form closed by the way out
  bool ended = false;     // the program ended by another workstation closing the session
  bool endTold = false;   // ... and the clerk told so (not among `told`)
  std::string stoppedAt;  // "" every step made; else why not
};

class FormWalkTest : public FormTest {
 protected:
  static constexpr int kEInvoiceChannel = 3;
  static constexpr int kExchangeChannel = 99;

  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC", "CAUCON", "CAUCON_S", "SPED", "ANACON", "BANKT",
                                             "CODMERC", "TODO_C", "TOACT", "OPER"});
    // The document printer draws through the invoice library beside the
    // executable, and writes e-invoices.
    shell::Glob().installFolder = pdf_test::InstallFolder();
    std::filesystem::create_directories(folders_.year + "doc");
    SetEInvoiceCompany();
    WriteEInvoices(&eInvoiceFile_);
    auto& s = shell::Glob().settings;
    s.giacenzaMeno = true;
    s.scadenze = true;
    s.autoC = true;
  }

  void TearDown() override {
    SetEInvoiceWriters({}, {});
    FormTest::TearDown();
  }

  static std::string KindOf(const std::string& causale) { return std::string(1, causale[2]); }
  static std::string SideOf(const std::string& causale) { return std::string(1, causale[1]); }

  // The books a clerk can see, read back from disk: every live header
  // (state, links, numbers, totals, its e-invoice type), every live line
  // with its chain, each item's stock and statistics, the due dates, the
  // per-site stock, the document and VAT counters (the protocol is
  // internal: a document given back may leave its gap there), and the
  // conversion and entry notes left in the year folder.
  std::string Books() const {
    std::ostringstream out;
    auto headers = data::OpenTable("MOVIDOC", {}, true, true);
    for (headers->GoTop(); !headers->Eof(); headers->Skip()) {
      if (headers->Deleted()) continue;
      out << "H " << headers->Text("CAUSALE") << " " << rt::AllTrim(headers->Text("STATO"));
      for (const char* f : {"NUMPROT", "IDENTIPROT", "ORDPROT", "NUMDOC", "ORDIVA", "COD_PAG"})
        out << "|" << rt::AllTrim(headers->Text(f));
      if (eInvoiceType_) out << "|" << rt::AllTrim(headers->Text("CODFAT"));
      out << " " << rt::Round(headers->Num("IMPORTO"), 2) << " " << rt::Round(headers->Num("IVA"), 2) << "\n";
    }
    auto lines = data::OpenTable("GIORMAG", {}, true, true);
    // A row's key is its document's protocol and a counter that a row
    // deleted earlier in the same form may have moved on: shown as the
    // protocol and the row's place among its document's keys.
    const size_t width = kRowCounterWidth;
    std::map<std::string, std::set<std::string>> keys;
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      const std::string key = rt::RTrim(lines->Text("NEXTRIG"));
      if (!lines->Deleted() && key.size() >= width) keys[key.substr(0, key.size() - width)].insert(key);
    }
    auto place = [&keys, width](const std::string& key) {
      if (key.size() < width) return rt::AllTrim(key);
      const std::string protocol = key.substr(0, key.size() - width);
      const std::set<std::string>& all = keys[protocol];
      return rt::AllTrim(protocol) + "#" + std::to_string(std::distance(all.begin(), all.find(key)) + 1);
    };
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      if (lines->Deleted()) continue;
      out << "L " << rt::AllTrim(lines->Text("CODICE")) << " " << lines->Num("QTA") << " " << lines->Num("LISTUFF")
          << " " << rt::AllTrim(lines->Text("M")) << " " << place(rt::RTrim(lines->Text("NEXTRIG")));
      for (const char* f : {"OPROT", "DPROT", "FPROT", "NPROT", "RIFORD"})
        out << " " << f << "=" << rt::AllTrim(lines->Text(f));
      out << "\n";
    }
    auto items = data::OpenTable("ITEMS", {}, true, true);
    for (items->GoTop(); !items->Eof(); items->Skip()) {
      out << "I " << rt::AllTrim(items->Text("CODICE"));
      for (const char* f : {"GIACENZA", "VALORE", "QTA_PRE", "QTA_ORD", "QTA_VEND", "TOT_VEND"})
        out << " " << f << "=" << rt::Round(items->Num(f), 3);
      out << "\n";
    }
    auto dues = data::OpenTable("TODO", {}, true, true);
    for (dues->GoTop(); !dues->Eof(); dues->Skip()) {
      if (dues->Deleted()) continue;
      out << "S " << rt::AllTrim(dues->Text("N_PROT")) << " " << rt::AllTrim(dues->Text("CAUSALE")) << " "
          << ValueText(dues->FieldGet("DATA")) << " " << rt::Round(dues->Num("IMPORTO"), 2) << " "
          << rt::AllTrim(dues->Text("OK")) << "\n";
    }
    auto sites = data::OpenTable("QTASEDE", {}, true, true);
    for (sites->GoTop(); !sites->Eof(); sites->Skip()) {
      if (!sites->Deleted())
        out << "Q " << rt::AllTrim(sites->Text("CODICE")) << " " << rt::AllTrim(sites->Text("SEDE")) << " "
            << sites->Num("QTA") << "\n";
    }
    NPRO counters({}, true, true);
    for (counters.GoTo(2); !counters.Eof(); counters.Skip()) out << "N " << rt::AllTrim(counters.N()) << "\n";
    for (const auto& e : std::filesystem::directory_iterator(folders_.year)) {
      if (e.path().extension() == ".jrn") out << "note " << e.path().filename().string() << "\n";
    }
    return out.str();
  }

  // Items 1 and 2 and a stored source of each causale (a sale's of ROSSI
  // SPA, a purchase's of VERDI FORNITURE), with a row of each (3 pieces at
  // 5,00 and 1 at 7,00), stored as the form stores them; each kind's
  // counter at the number the fixture gave them; the folders kept so. The
  // sources' header records by causale.
  void StoreSources(const std::vector<std::string>& causali) {
    AddItem("1", 20, 40);
    AddItem("2", 20, 40);
    for (const std::string& c : causali) {
      const std::string mark = KindOf(c) == "O" ? "O" : "X";
      sources_[c] = AddDocument(c, SideOf(c) == "V" ? "ROSSI SPA" : "VERDI FORNITURE",
                                {{"1", 3, 5, "", "I", mark}, {"2", 1, 7, "", "I", mark}}, "R",
                                std::to_string(sources_.size() + 1));
      SetPaymentAndTotals(sources_[c], "R30", 22, 4.84);
    }
    for (const char* counter : {"AO", "VO", "VD", "VF"}) EXPECT_TRUE(FPROT(std::to_string(CounterRecord(counter)), "1"));
    for (const auto& [causale, recno] : sources_) {
      MoviformLogic form;
      form.Open(Params(SideOf(causale), KindOf(causale), recno));
      EXPECT_EQ(form.SaveByKey(SaveMode::kKeepOpen), "") << causale;
    }
    Keep();
  }

  // The source of `w` marked issued and the clerk at work as the walk
  // wants them.
  void IssueSource(const Walk& w) {
    shell::Glob().rightsLetter = w.clerk ? "V" : "Z";
    if (w.registersPrinted) {
      for (const char* reg : {"G", "V"}) {
        ASSERT_TRUE(settings::WriteRegisterProgress(reg, {shell::DEMODAY(), 1, "1", shell::DEMODAY()}));
      }
    }
    if (w.eInvoice || w.exchange) {
      const int channel = w.exchange ? kExchangeChannel : kEInvoiceChannel;
      ASSERT_NO_FATAL_FAILURE(TakesDocumentsBy("ROSSI SPA", channel));
      // His stored invoice was saved with his channel.
      MOVIDOC h;
      ASSERT_TRUE(h.GoTo(sources_.at("BVF")) && h.RLock());
      ASSERT_TRUE(h.FATEL(channel) && h.Commit());
      h.Unlock();
    }
    if (w.exchange) {
      const std::string folder = root_.file("export/");
      std::filesystem::create_directories(folder);
      shell::Glob().settings.expDat = folder;
    }
    if (!w.sourceIssued) return;
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(sources_.at(w.source)) && h.RLock());
    ASSERT_TRUE(h.ST2(kPrintedMark) && h.Commit());
    h.Unlock();
  }

  // The year's and the data's folders as they are now, kept aside; and put
  // back as they were kept.
  void Keep() { CopyFolders("", "kept-"); }
  void BackToKept() { CopyFolders("kept-", ""); }
  void CopyFolders(const std::string& from, const std::string& to) {
    for (const std::string folder : {"2024", "data"}) {
      std::filesystem::remove_all(root_.file(to + folder));
      std::filesystem::copy(root_.file(from + folder), root_.file(to + folder),
                            std::filesystem::copy_options::recursive);
    }
  }

  // The same documents saved step by step: the books before the first step
  // and after each, the entries each step's save proposed; fewer when a
  // step was refused (why in `why`).
  struct StepByStep {
    std::vector<std::string> books;
    std::vector<std::vector<std::string>> entries;
    std::string why;
  };

  // The steps of `w` saved one at a time from the kept folders, each new
  // document by its own F5 after the step's edit, each step's form opened
  // on the document the one before stored.
  StepByStep SavedStepByStep(const Walk& w) {
    BackToKept();
    IssueSource(w);
    sink_.Clear();
    rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
    AnsweringSink yes(quiet, [](const std::string&) { return true; });
    const rt::ScopedMessageSink install(yes);
    StepByStep m;
    m.books.push_back(Books());
    std::vector<std::string>* entries = nullptr;
    FormUi ui;
    ui.journalEntry = [&entries](const data::DataTable& h, int, double, const std::vector<VatGroup>&) {
      entries->push_back(h.Text("CAUSALE"));
    };
    uint32_t at = sources_.at(w.source);
    std::string kind = KindOf(w.source);
    std::string* why = &m.why;
    for (const WalkStep& s : w.steps) {
      entries = &m.entries.emplace_back();
      MoviformLogic form(ui);
      const bool typed = &s == &w.steps.front() && (w.opening == Opening::kNew || w.opening == Opening::kNewEmpty);
      form.Open(Params(SideOf(w.source), kind, typed ? 0 : at));
      if (typed && !TypeNew(form, w)) {
        *why = "the new document's rows were refused";
        return m;
      }
      if (s.action != kNoConversion) GESTIONE(form, Env(Choice(s.action)));
      if (form.Closed() || (s.action != kNoConversion && form.HeaderRecNo() == at)) {
        *why = "the conversion to " + std::string(ActionName(s.action)) + " made nothing" +
               ::testing::PrintToString(quiet.Texts(rt::RecordingSink::Event::Error)) +
               ::testing::PrintToString(quiet.Texts(rt::RecordingSink::Event::Warning));
        return m;
      }
      *why = EditRows(form, s);
      if (!why->empty()) return m;
      // A new document is saved by its F5; a stored one by the save F5 makes of it.
      std::string refused = typed ? form.SaveKey() : form.SaveByKey();
      // Its first save of a never stored document without rows keeps the form open.
      if (typed && refused.empty() && !form.Closed()) refused = form.SaveKey();
      if (!refused.empty() || !form.Closed()) {
        *why = "F5 refused: " + refused + ::testing::PrintToString(quiet.Texts(rt::RecordingSink::Event::Error)) +
               ::testing::PrintToString(quiet.Texts(rt::RecordingSink::Event::Warning));
        return m;
      }
      at = form.HeaderRecNo();
      kind = form.State().CTIPODOC;
      // A document e-invoiced on the walk is e-invoiced from its form once
      // stored.
      if (w.eInvoice && !s.prints.empty()) {
        MoviformLogic stored(ui);
        stored.Open(Params(SideOf(w.source), kind, at));
        PrintIn(stored, true, true);
        stored.ABBANDONA();
      }
      m.books.push_back(Books());
    }
    return m;
  }

  // The new document of `w` typed as the clerk types it: a purchase's
  // number, its subject, then the source's rows (none for an empty one);
  // false when a row is refused.
  static bool TypeNew(MoviformLogic& form, const Walk& w) {
    const bool sale = SideOf(w.source) == "V";
    TypeHeader(form, nullptr, sale ? form.State().ctl.CNUMDOC : "8", sale ? "ROSSI SPA" : "VERDI FORNITURE", "");
    return w.opening == Opening::kNewEmpty || (form.SALVARIGA(Code("1"), 3, 5) && form.SALVARIGA(Code("2"), 1, 7));
  }

  // What another workstation saving a document holds: the protocol counter.
  static std::shared_ptr<void> HoldProtocolCounter() {
    auto counters = std::make_shared<NPRO>();
    return counters->GoTo(1) && counters->RLock() ? counters : nullptr;
  }

  // `w` walked from the kept folders in a program of its own (killed by
  // its way out kKill, then the next start in another), the form's
  // questions answered Yes, the first one after an Esc No answered No;
  // then the source opened as the next start opens it.
  WalkResult Run(const Walk& w) {
    BackToKept();
    IssueSource(w);
    const std::string report = root_.file("walk-report");
    std::filesystem::remove(report);
    // The child never returns into the test's body: whatever it throws
    // ends it.
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      try {
        return WalkInForm(w, report);
      } catch (...) {
        return 9;
      }
    });
    WalkResult r;
    const bool killed = status == std::vector<int>{-1};
    {
      std::ifstream in(report);
      std::string line;
      while (std::getline(in, line)) {
        std::string text = line.substr(2);
        std::replace(text.begin(), text.end(), '\x1f', '\n');
        if (line[0] == 'Q') r.asked.push_back(text);
        const bool exported = text.rfind(kExported, 0) == 0, eInvoiced = text.rfind(kEInvoiceWritten, 0) == 0;
        if (line[0] == 'T' && exported) ++r.exported;
        if (line[0] == 'T' && eInvoiced) ++r.eInvoiced;
        if (line[0] == 'T' && text == kSessionClosed) r.endTold = true;
        if (line[0] == 'T' && text != kSessionClosed && !exported && !eInvoiced) r.told.push_back(text);
        if (line[0] == 'S') r.stoppedAt = text;
        if (line[0] == 'C') r.closed = true;
        if (line[0] == 'P') r.ended = true;
        if (line[0] == 'E') r.entries.push_back(text);
      }
    }
    if (!killed && status != std::vector<int>{0}) r.stoppedAt += " (the program ended " + ::testing::PrintToString(status) + ")";
    if (killed || r.ended) {
      const std::vector<int> repaired = testing_support::RunTogether(1, [&report](int) {
        try {
          std::ofstream named(report);
          for (const std::string& n : EntriesLeftByEndedPrograms()) named << n << "\x1e";
          return RepairPendingConversions().failed.empty() ? 0 : 1;
        } catch (...) {
          return 9;
        }
      });
      std::ifstream in(report);
      for (std::string n; std::getline(in, n, '\x1e');) r.named.push_back(n);
      if (repaired != std::vector<int>{0}) r.stoppedAt += " (the next start's repair failed)";
    }
    // The next opening of the source repairs what a stopped program left.
    {
      MoviformLogic again;
      again.Open(Params(SideOf(w.source), KindOf(w.source), sources_.at(w.source)));
    }
    r.books = Books();
    shell::Glob().rightsLetter = "Z";
    return r;
  }

  // The steps of `w` whose documents it keeps, by the same documents saved
  // step by step: a printed step's document stays, and a stored document's
  // changes that a conversion saved first; F5 keeps the whole chain; Esc
  // Yes, a kill or a program ended with the form open give back what came
  // after the last printed step (nothing when its last document was
  // printed: kept whole).
  static size_t KeptSteps(const Walk& w) {
    size_t printedUpTo = 0;
    for (size_t i = 0; i < w.steps.size(); ++i) {
      const bool savedByTheNext = w.steps[i].action == kNoConversion && i + 1 < w.steps.size();
      if (!w.steps[i].prints.empty() || savedByTheNext) printedUpTo = i + 1;
    }
    for (const Out o : w.outs) {
      if (o == Out::kF5) return w.steps.size();
      if (!AnsweredNo(o) || printedUpTo == w.steps.size()) break;
    }
    return printedUpTo;
  }

  // What of `w` departs from the same documents saved step by step ("" it
  // all agrees): every step made, the books those of the steps it keeps,
  // each entry of a kept document proposed once as the form closes (a
  // killed program's are told at the next start instead), every Esc that
  // gives back asked first, one that keeps a printed document not.
  std::string Verify(const Walk& w) {
    const StepByStep& m = Model(w);
    if (!m.why.empty()) return "saved step by step: " + m.why;
    last_ = Run(w);
    const WalkResult& r = last_;
    std::ostringstream out;
    if (!r.stoppedAt.empty()) out << "stopped: " << r.stoppedAt << "\n";
    const size_t kept = KeptSteps(w);
    if (r.books != m.books[kept]) {
      out << "the books are not those of " << kept << " of " << w.steps.size() << " steps saved step by step\n"
          << BooksDiff(r.books, m.books[kept]);
      for (size_t i = 0; i < m.books.size(); ++i) {
        if (i != kept && r.books == m.books[i]) out << "(they are those of " << i << " steps)\n";
      }
    }
    const bool lastPrinted = !w.steps.back().prints.empty();
    Out reached = Out::kF5;  // the way out that ends the walk: every one before it kept the form open
    for (const Out o : w.outs) {
      reached = o;
      if (!AnsweredNo(o) || lastPrinted) break;
    }
    const bool killed = reached == Out::kKill;
    if ((reached == Out::kClosedOut) != r.endTold) out << "the session's end " << (r.endTold ? "" : "not ") << "told\n";
    if (reached == Out::kExit || reached == Out::kExitNo) {
      const std::string asked = std::string("[") + OutName(reached) + "] " + kLeaveTheProgram;
      if (std::find(r.asked.begin(), r.asked.end(), asked) == r.asked.end()) out << "not asked: " << asked << "\n";
    }
    // A stored sales DDT printed on paper in its own form is issued: read-only,
    // F5 tells why and leaves the form open, its change stored by the print.
    const bool issuedHere = w.source == "BVD" && w.steps.size() == 1 && w.steps[0].action == kNoConversion &&
                            std::find(w.steps[0].prints.begin(), w.steps[0].prints.end(), true) != w.steps[0].prints.end();
    const std::vector<std::string> readOnlyTold{kIssuedReadOnly};
    if (issuedHere && reached == Out::kF5) {
      if (r.closed || r.told != readOnlyTold) out << "F5 on the issued DDT did not tell why it stays\n";
    } else if (r.closed == killed) {
      out << (killed ? "the form closed before the kill\n" : "the form did not close\n");
    }
    if (!killed && r.closed) {
      std::vector<std::string> entries;
      for (size_t i = 0; i < kept; ++i) entries.insert(entries.end(), m.entries[i].begin(), m.entries[i].end());
      // The moved-date question of the entry a way out proposes for a
      // changed source its print stored, answered No (the walk's first
      // moved-date question, or the first question of an Esc No or exit
      // No), declines that entry: the source stays out of the books, as a
      // printed document waiting for its entry does.
      const auto movedDate = [](const std::string& q) { return q.find("I registri contabili sono stati") != std::string::npos; };
      const auto first = std::find_if(r.asked.begin(), r.asked.end(), movedDate);
      bool declined = false;
      for (auto q = r.asked.begin(); q != r.asked.end(); ++q) {
        if (!movedDate(*q) || q->find("Confermi la registrazione del movimento contabile") == std::string::npos) continue;
        const std::string tag = q->substr(0, q->find("] ") + 2);
        const bool firstOfItsWay = std::find_if(r.asked.begin(), q, [&tag](const std::string& a) {
                                     return a.rfind(tag, 0) == 0 && a != tag + kLeaveTheProgram;
                                   }) == q;
        declined = declined || q == first || ((tag == "[Esc No] " || tag == "[exit No] ") && firstOfItsWay);
      }
      if (declined && w.steps[0].action == kNoConversion && !entries.empty() && entries.front() == w.source) {
        entries.erase(entries.begin());
      }
      if (r.entries != entries) {
        out << "entries proposed " << ::testing::PrintToString(r.entries) << ", saved step by step "
            << ::testing::PrintToString(entries) << "\n";
      }
    }
    // A walk that converts nothing and changes no row leaves nothing to ask about.
    const bool changed = std::any_of(w.steps.begin(), w.steps.end(), [](const WalkStep& s) {
      return s.action != kNoConversion || s.part || s.edit != WalkStep::Edit::kNone;
    });
    for (const Out o : w.outs) {
      if (!Leaving(o)) continue;
      const std::string tag = std::string("[") + OutName(o) + "] ";
      size_t leaving = 0;
      for (const std::string& q : r.asked) {
        if (q.rfind(tag + "Confermi l'abbandono", 0) == 0 || q.rfind(tag + "Il documento è stato modificato", 0) == 0)
          ++leaving;
      }
      if (lastPrinted && leaving != 0) out << OutName(o) << " asked to leave a printed document\n";
      if (!lastPrinted && changed && leaving == 0) out << OutName(o) << " gave back without asking\n";
    }
    const bool refusal = w.registersPrinted || std::any_of(w.steps.begin(), w.steps.end(), [](const WalkStep& s) {
                           return s.refusedFirst || s.overLimitFirst || s.savedFirst != WalkStep::Refused::kNone;
                         });
    if (!refusal && !r.told.empty() && !(issuedHere && r.told == readOnlyTold)) out << "told " << ::testing::PrintToString(r.told) << "\n";
    // Each print of a sales invoice or credit note writes its exchange or
    // e-invoice file.
    size_t prints = w.source == "BVF" ? w.sourcePrints.size() : 0;
    bool invoice = w.source == "BVF";
    for (const WalkStep& s : w.steps) {
      if (s.action != kNoConversion) invoice = s.action != kActionToDdt;
      prints += invoice ? s.prints.size() : 0;
    }
    if (!refusal && static_cast<size_t>(r.exported) != (w.exchange ? prints : 0)) {
      out << r.exported << " exchange files written by " << prints << " prints\n";
    }
    if (!refusal && static_cast<size_t>(r.eInvoiced) != (w.eInvoice ? prints : 0)) {
      out << r.eInvoiced << " e-invoice files written by " << prints << " prints\n";
    }
    const std::string failure = out.str();
    return failure.empty() ? "" : failure + "asked " + ::testing::PrintToString(r.asked) + "\n";
  }

  // The lines of `found` and `expected` each lacks, in turn: "+" found
  // alone, "-" expected alone.
  static std::string BooksDiff(const std::string& found, const std::string& expected) {
    auto lines = [](const std::string& text) {
      std::multiset<std::string> out;
      std::istringstream in(text);
      for (std::string l; std::getline(in, l);) out.insert(l);
      return out;
    };
    const std::multiset<std::string> f = lines(found), e = lines(expected);
    std::vector<std::string> more, less;
    std::set_difference(f.begin(), f.end(), e.begin(), e.end(), std::back_inserter(more));
    std::set_difference(e.begin(), e.end(), f.begin(), f.end(), std::back_inserter(less));
    std::string out;
    for (const std::string& l : more) out += "+ " + l + "\n";
    for (const std::string& l : less) out += "- " + l + "\n";
    return out;
  }

  // The same documents as `w`'s saved step by step, saved once a test for
  // each walk that saves them alike.
  const StepByStep& Model(const Walk& w) {
    std::string key = w.source + (w.sourceIssued ? " issued" : "") + (w.clerk ? " clerk" : "") +
                      (w.registersPrinted ? " registers" : "") + (w.exchange ? " exchange" : "") +
                      (w.eInvoice ? " e-invoice" : "") + " opened " + std::to_string(static_cast<int>(w.opening));
    // An e-invoiced step's document is e-invoiced once stored: its file takes a sending number.
    for (const WalkStep& s : w.steps) {
      key += "|" + std::to_string(s.action) + (s.part ? "p" : "") + (w.eInvoice && !s.prints.empty() ? "e" : "") +
             std::to_string(static_cast<int>(s.edit));
    }
    auto model = models_.find(key);
    if (model == models_.end()) model = models_.emplace(key, SavedStepByStep(w)).first;
    return model->second;
  }

  // What the last walk Verify took left.
  const WalkResult& LastWalk() const { return last_; }

 private:
  std::map<std::string, StepByStep> models_;
  WalkResult last_;

  // The first row of the credit note on `form` taken back one piece beyond
  // what its invoice sold, F5 refusing it with the form open, then put back:
  // "" when so, else what went otherwise.
  static std::string OverTheLimit(MoviformLogic& form) {
    if (form.State().ARIGHE.empty()) return "the credit note has no row";
    const uint32_t row = form.State().ARIGHE[0].recno;
    GIORMAG& lines = form.Lines();
    if (!lines.GoTo(row)) return "the credit note's row cannot be read";
    const double sold = lines.QTA();
    if (!form.EditQuantity(row, sold + 1)) return "";  // refused as typed: nothing to save
    form.SaveKey();
    if (form.Closed()) return "the credit note beyond its invoice was saved";
    return form.EditQuantity(row, sold) ? "" : "the quantity put back was refused";
  }

  // The new document on `form` saved by F5 and refused as `how` refuses
  // it, the form left as the clerk had it: "" when so, else what went
  // otherwise.
  std::string SaveRefused(MoviformLogic& form, WalkStep::Refused how) {
    if (how == WalkStep::Refused::kHeldItem) {
      testing_support::HoldingProcess other([] {
        auto it = std::make_shared<items::ITEMS>();
        return it->GoTo(1) && it->RLock() ? it : nullptr;
      });
      if (!other.ready()) return "item 1 could not be held";
      form.SaveKey();
      return "";
    }
    if (how == WalkStep::Refused::kEmpty) {
      form.SaveKey();
      return form.State().ARIGHE.empty() ? "" : "the document has rows";
    }
    if (how == WalkStep::Refused::kDueDatesHeld) {
      testing_support::HoldingProcess other([]() -> std::shared_ptr<void> {
        auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                             duedates::TodoLock::kInstalments, 1);
        return lock->Held() ? lock : nullptr;
      });
      if (!other.ready()) return "the agenda could not be held";
      form.SaveKey();
      return form.State().stage == FormStage::kDueDatesPending ? "" : "the due dates are not pending";
    }
    const std::string own = form.State().ctl.CNUMDOC;
    MOVIDOC h;
    for (const auto& [causale, recno] : sources_) {
      if (causale == form.State().CCAUS && h.GoTo(recno)) form.State().ctl.CNUMDOC = rt::AllTrim(h.NUMDOC());
    }
    if (form.State().ctl.CNUMDOC == own) return "no stored document of its kind to take the number of";
    if (how == WalkStep::Refused::kDuplicateNumberAtPrint) {
      PrintIn(form, false);
    } else {
      form.SaveKey();
    }
    form.State().ctl.CNUMDOC = own;
    return "";
  }

  // The form's window left by the way `o` of the window.
  static void LeaveTheWindow(Out o, shell::MAINWINDOW& main, const QPointer<QWidget>& list,
                             const QPointer<MOVIFORM>& window) {
    switch (o) {
      case Out::kF4:
        QApplication::setActiveWindow(window);
        if (zubo::testwait::WaitFor([&] { return QApplication::focusWidget() != nullptr; }, "the form's keys")) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        }
        break;
      case Out::kCloseBox:
        window->close();
        break;
      case Out::kListClosed:
        list->close();
        break;
      case Out::kClosedOut: {
        std::string error;
        if (shell::EnsureSessionTable(shell::Glob().dataFolder, &error) && shell::GEGUSE(false)) main.OKGUSE();
        break;
      }
      default:
        main.close();
    }
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
  }

  // The walk in this process; what it met goes to the file `report`, one
  // line each: "Q question", "T told", "S where it stopped", "C" closed.
  int WalkInForm(const Walk& w, const std::string& report) {
    std::ofstream out(report);
    auto line = [&out](char kind, std::string text) {
      std::replace(text.begin(), text.end(), '\n', '\x1f');
      out << kind << " " << text << "\n";
      out.flush();
    };
    bool answer = true;
    bool movedDateRefused = !w.registersPrinted;  // the first moved-date question is still to come
    bool refusedNow = false;
    bool duplicateToRefuse = false;
    AnsweringSink sink(sink_, [&](const std::string& text) {
      if (duplicateToRefuse &&
          (text.rfind("Documenti già registrati", 0) == 0 || text.rfind("Il documento non contiene righe", 0) == 0)) {
        duplicateToRefuse = false;
        return false;
      }
      if (!movedDateRefused && text.find("I registri contabili sono stati stampati") != std::string::npos) {
        movedDateRefused = refusedNow = true;
        return false;
      }
      // The program is left; the form's own questions answer for it.
      if (text == kLeaveTheProgram) return true;
      return answer;
    });
    const rt::ScopedMessageSink install(sink);
    std::string at;  // the way out under way, before what it asked
    auto flush = [&] {
      for (const auto& e : sink_.Entries()) {
        if (e.event == rt::RecordingSink::Event::Question || e.event == rt::RecordingSink::Event::YesNoCancel) {
          line('Q', at + e.text);
        } else if (e.event == rt::RecordingSink::Event::Error || e.event == rt::RecordingSink::Event::Warning ||
                   e.event == rt::RecordingSink::Event::Information) {
          line('T', e.text);
        }
      }
      sink_.Clear();
    };
    sink_.Clear();
    bool killAtEntry = false;
    auto entry = [&line, &out, &killAtEntry](const data::DataTable& h) {
      line('E', h.Text("CAUSALE"));
      if (!killAtEntry) return;
      out.close();
      ::kill(::getpid(), SIGKILL);
    };
    // A walk left by a way of the window works on the form's window, opened
    // over a list in the main window's area, as the program opens it.
    const bool windowed = std::any_of(w.outs.begin(), w.outs.end(), OfTheWindow);
    FormUi ui;
    ui.journalEntry = [&entry](const data::DataTable& h, int, double, const std::vector<VatGroup>&) { entry(h); };
    std::optional<MoviformLogic> alone;
    std::optional<shell::MAINWINDOW> main;
    QPointer<QWidget> list;
    QPointer<MOVIFORM> window;
    const bool typed = w.opening == Opening::kNew || w.opening == Opening::kNewEmpty;
    const FormParams params = Params(SideOf(w.source), KindOf(w.source), typed ? 0 : sources_.at(w.source));
    std::optional<testing_support::HoldingProcess> holder;
    if (w.opening == Opening::kHeldElsewhere) {
      holder.emplace([recno = sources_.at(w.source)]() -> std::shared_ptr<void> {
        auto h = std::make_shared<MOVIDOC>();
        return h->GoTo(recno) && h->RLock() ? h : nullptr;
      });
      if (!holder->ready()) return line('S', "the source could not be held"), 1;
    }
    if (windowed) {
      FormDialogs dialogs;
      dialogs.journalEntry = [&entry](QWidget*, const data::DataTable& h, double, const std::vector<VatGroup>&, bool) {
        entry(h);
        return nullptr;
      };
      SetFormDialogs(dialogs);
      main.emplace(false);
      main->SetLoggedIn(true);
      main->show();
      auto* opener = new gui::DataWindow;
      opener->ShowIn(main->MdiArea());
      list = opener->parentWidget();
      window = EDITFORM(opener, params);
    } else {
      alone.emplace(ui);
      alone->Open(params);
    }
    MoviformLogic& form = windowed ? window->Logic() : *alone;
    if (typed && !TypeNew(form, w)) return line('S', "the new document's rows were refused"), 1;
    const auto closed = [&] { return windowed ? window.isNull() || !window->isVisible() || form.Closed() : form.Closed(); };
    for (const bool paper : w.sourcePrints) PrintIn(form, paper, w.eInvoice);
    for (const WalkStep& s : w.steps) {
      const uint32_t was = form.HeaderRecNo();
      if (s.refusedFirst) {
        testing_support::HoldingProcess other(HoldProtocolCounter);
        if (!other.ready()) return line('S', "the counter could not be held"), 1;
        GESTIONE(form, Env(Choice(s.action)));
        if (form.Closed() || form.HeaderRecNo() != was) {
          line('S', std::string("the conversion to ") + ActionName(s.action) + " held out was not refused");
          flush();
          return 0;
        }
      }
      refusedNow = false;
      if (s.action != kNoConversion) GESTIONE(form, Env(Choice(s.action)));
      // Refused by the moved-date No, the conversion is made again.
      if (refusedNow && !form.Closed()) GESTIONE(form, Env(Choice(s.action)));
      if (form.Closed() || (s.action != kNoConversion && form.HeaderRecNo() == was)) {
        line('S', std::string("the conversion to ") + ActionName(s.action) + " made nothing");
        flush();
        return 0;
      }
      if (s.overLimitFirst) {
        const std::string refused = OverTheLimit(form);
        if (!refused.empty()) {
          line('S', refused);
          flush();
          return 0;
        }
      }
      if (const std::string refused = EditRows(form, s); !refused.empty()) {
        line('S', refused);
        flush();
        return 0;
      }
      if (s.savedFirst != WalkStep::Refused::kNone) {
        duplicateToRefuse = s.savedFirst != WalkStep::Refused::kHeldItem && s.savedFirst != WalkStep::Refused::kDueDatesHeld;
        const std::string refused = SaveRefused(form, s.savedFirst);
        if (!refused.empty() || closed()) {
          line('S', refused.empty() ? "F5 saved what it should refuse" : refused);
          flush();
          return 0;
        }
      }
      for (const bool paper : s.prints) PrintIn(form, paper, w.eInvoice);
    }
    if (windowed) window->ShowState();
    flush();
    for (const Out o : w.outs) {
      if (o == Out::kKill) {
        out.close();
        ::kill(::getpid(), SIGKILL);
      }
      killAtEntry = o == Out::kKillAtEntry;
      answer = !AnsweredNo(o);
      at = std::string("[") + OutName(o) + "] ";
      for (int pass = 0; pass < 2 && !closed(); ++pass) {
        refusedNow = false;
        if (o == Out::kF5 || o == Out::kKillAtEntry) {
          form.SaveKey();
        } else if (!OfTheWindow(o)) {
          form.ABBANDONA();
        } else {
          LeaveTheWindow(o, *main, list, window);
        }
        if (!refusedNow) break;
      }
      flush();
      if (o == Out::kClosedOut) line('P', "");
      if (closed()) {
        line('C', "");
        return 0;
      }
    }
    return 0;
  }

 protected:
  std::map<std::string, uint32_t> sources_;
  // The books show each header's e-invoice type; a test about other
  // figures may leave it to the walks that are about it.
  bool eInvoiceType_ = true;
  std::string eInvoiceFile_;  // the e-invoice file written last
};

}  // namespace documents::form::testsupport

#endif  // ZUBO_DOCUMENTS_FORM_FORM_WALK_TEST_SUPPORT_H_
