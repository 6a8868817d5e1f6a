// Two clerks on one data folder, each in a process of its own, turning the
// same orders, DDTs and invoices into their next documents and credit notes
// at random: saving them, or leaving them by Esc after a refusal, while the
// other holds headers, rows, items and counters (now and then a counter
// longer than a save waits for it). Whatever they do, no
// document is deleted that nobody deleted: no header is gone while its rows
// stand, and no order that is gone still commits stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "data/retry_clock.h"
#include "documents/form/conversion_note.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/rows/doc_actions.h"
#include "platform/testing/processes.h"
#include "records/npro.h"

namespace documents::form {
namespace {

using testsupport::EnvNumber;

// Lock waits as the program makes them, in a twentieth of their time: a
// counter another clerk holds refuses its number after a fraction of a
// second instead of fifteen, so refusals come as often as on a busy day.
class HurriedClock final : public data::RetryClock {
 public:
  int64_t Seconds() override {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return ms.count() * 20 / 1000;
  }
  void Pause(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 20)); }
};

// A clerk who answers every question at random and reads every box.
class RandomClerk final : public rt::ForwardingSink {
 public:
  RandomClerk(rt::MessageSink& next, std::mt19937& rng) : ForwardingSink(next), rng_(rng) {}
  bool Ask(std::string_view, std::string_view, bool) override { return rng_() % 3 != 0; }
  rt::Answer AskYesNoCancel(std::string_view, std::string_view) override {
    return rng_() % 2 == 0 ? rt::Answer::Yes : rt::Answer::No;
  }

 private:
  std::mt19937& rng_;
};

class TwoClerksTest : public testsupport::FormTest {
 protected:
  static constexpr int kItems = 3;
  static constexpr int kEach = 10;  // orders, DDTs and invoices to start from

  void SetUp() override {
    FormTest::SetUp();
    shell::Glob().settings.giacenzaMeno = true;
    for (int i = 1; i <= kItems; ++i) AddItem(std::to_string(i), 1000, 2000);
    std::map<int, double> committed;
    for (int d = 0; d < kEach; ++d) {
      const int item = 1 + d % kItems;
      AddDocument("BVO", "ROSSI SPA", {{std::to_string(item), 5, 10, "", "I", "O"}});
      committed[item] += 5;
      AddDocument("BVD", "ROSSI SPA", {{std::to_string(item), 4, 10}});
      AddDocument("BVF", "ROSSI SPA", {{std::to_string(item), 3, 10}});
    }
    items::ITEMS it;
    for (const auto& [item, qty] : committed) {
      ASSERT_TRUE(it.GoTo(static_cast<uint32_t>(item)) && it.RLock());
      ASSERT_TRUE(it.QTA_PRE(qty) && it.Commit());
      it.Unlock();
    }
  }

  // One clerk's day: until `until`, a stored document taken at random is
  // turned into its next one (an order into a DDT or an invoice, a DDT into
  // its invoice, an invoice into a credit note), a row perhaps changed, and
  // the new document saved or left by Esc. What each step did goes to `log`.
  int Clerk(unsigned seed, std::chrono::steady_clock::time_point until, const std::string& log) {
    HurriedClock clock;
    const data::ScopedRetryClock hurried(clock);
    std::mt19937 rng(seed);
    rt::RecordingSink boxes(rt::RecordingSink::Unscripted::UseDefault);
    RandomClerk clerk(boxes, rng);
    const rt::ScopedMessageSink scoped(clerk);
    std::ofstream out(log);
    DocManEnv env;
    ActionChoice choice;
    env.dialogs = [&choice](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
    while (std::chrono::steady_clock::now() < until) {
      if (rng() % 8 == 0) {
        // A workstation busy on a counter (the protocol's, or the numbers
        // of DDTs, invoices or credit notes) for longer than a save waits.
        const uint32_t counter = std::vector<uint32_t>{1, 4, 5, 6}[rng() % 4];
        NPRO counters;
        const bool held = counters.GoTo(counter) && counters.RLock();
        out << "hold counter " << counter << ": " << held << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(800 + rng() % 800));
        counters.Unlock();
        continue;
      }
      if (rng() % 4 == 0) {
        // A new order (a quote until confirmed), DDT or invoice typed in.
        const std::string kind(1, "ODF"[rng() % 3]);
        MoviformLogic form;
        form.Open(Params("V", kind));
        testsupport::TypeHeader(form, nullptr, "", "ROSSI SPA", "");
        const std::string code = std::to_string(1 + rng() % kItems);
        const bool row = form.SALVARIGA(testsupport::Code(code), 1 + rng() % 5, 10);
        for (int pass = 0; pass < 3 && !form.Closed(); ++pass) form.SALVA();
        for (int esc = 0; esc < 20 && !form.Closed(); ++esc) form.ABBANDONA();
        out << "new " << kind << " of " << code << ": row " << row << " header " << form.HeaderRecNo() << std::endl;
        continue;
      }
      uint32_t recno = 0;
      std::string causale;
      {
        MOVIDOC h({}, true, true);
        // Both clerks work on the latest documents, as an office does.
        const uint32_t last = h.LastRec();
        recno = last - rng() % std::min<uint32_t>(last, 12);
        if (!h.GoTo(recno) || h.Deleted()) continue;
        causale = h.CAUSALE();
      }
      const char kind = causale.size() == 3 && causale[0] == 'B' && causale[1] == 'V' ? causale[2] : ' ';
      if (kind != 'O' && kind != 'D' && kind != 'F') continue;
      choice = ActionChoice{};
      choice.LDIALOGOK = true;
      choice.NGESTIONE = kind == 'O' ? (rng() % 2 == 0 ? kActionToDdt : kActionToInvoice)
                         : kind == 'D' ? kActionToInvoice
                                       : kActionToClosing;
      choice.CDCAUSALE = "NOTA DI CREDITO";
      MoviformLogic form;
      form.Open(Params("V", std::string(1, kind), recno));
      out << "open " << recno << " " << causale << " action " << choice.NGESTIONE << std::endl;
      if (form.Closed()) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 100));
      GESTIONE(form, env);
      FormState& st = form.State();
      out << "  now " << st.CCAUS << " header " << form.HeaderRecNo() << std::endl;
      if (!form.Closed() && st.CCAUS != causale && !st.ARIGHE.empty() && rng() % 3 == 0) {
        const RowEntry& r = st.ARIGHE[rng() % st.ARIGHE.size()];
        out << "  row " << r.recno << " to 1: " << form.EditQuantity(r.recno, 1) << std::endl;
      }
      // The clerk looks at the form a while, holding what it holds.
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 150));
      if (!form.Closed() && rng() % 2 == 0) {
        out << "  save: \"" << form.SaveByKey() << "\"" << std::endl;
      }
      for (int esc = 0; esc < 20 && !form.Closed(); ++esc) form.ABBANDONA();
      out << "  closed " << form.Closed() << std::endl;
    }
    for (const std::string& t : boxes.Texts(rt::RecordingSink::Event::Error)) out << "error: " << t << "\n";
    for (const std::string& t : boxes.Texts(rt::RecordingSink::Event::Warning)) out << "warning: " << t << "\n";
    return 0;
  }

  // What is wrong on disk: a header gone while lines of its document stand,
  // a line still committing stock for an order that is gone.
  static std::vector<std::string> Faults() {
    std::vector<std::string> faults;
    std::set<std::string> live, gone;
    {
      MOVIDOC h({}, true, true);
      for (uint32_t r = 1; r <= h.LastRec(); ++r) {
        if (!h.GoTo(r)) continue;
        (h.Deleted() ? gone : live).insert(rt::AllTrim(h.NUMPROT()));
      }
    }
    GIORMAG g({}, true, true);
    for (uint32_t r = 1; r <= g.LastRec(); ++r) {
      if (!g.GoTo(r) || g.Deleted()) continue;
      for (const char* field : {"OPROT", "DPROT", "FPROT", "NPROT"}) {
        const std::string p = rt::AllTrim(g.Text(field));
        if (p.empty() || live.count(p) != 0) continue;
        faults.push_back("line " + std::to_string(r) + " stands, its " + field + " " + p + "'s header " +
                         (gone.count(p) != 0 ? "deleted" : "missing"));
      }
      const std::string order = rt::AllTrim(g.OPROT());
      if (rt::AllTrim(g.M()) == "O" && live.count(order) == 0) {
        faults.push_back("line " + std::to_string(r) + " commits stock for order " + order + ", which is gone");
      }
    }
    return faults;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Fixed seeds; ZUBO_TWO_CLERKS_SEED picks others, ZUBO_TWO_CLERKS_SECONDS
// lengthens the day (20 seconds in CI).
TEST_F(TwoClerksTest, NoDocumentIsDeletedThatNobodyDeleted) {
  const auto seed = static_cast<unsigned>(EnvNumber("ZUBO_TWO_CLERKS_SEED", 92));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(EnvNumber("ZUBO_TWO_CLERKS_SECONDS", 20));
  const std::string folder = shell::Glob().programFolder;
  const std::vector<int> statuses = testing_support::RunTogether(2, [&](int index) {
    return Clerk(seed * 2 + static_cast<unsigned>(index), until, folder + "clerk" + std::to_string(index) + ".log");
  });
  EXPECT_EQ(statuses, std::vector<int>(2, 0));
  const std::vector<std::string> faults = Faults();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\nclerk 0:\n"
                              << Read(folder + "clerk0.log") << "\nclerk 1:\n"
                              << Read(folder + "clerk1.log");
  // A conversion a clerk left noted is undone at the next opening: that
  // deletes nothing that stands either.
  RepairPendingConversions();
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace documents::form
