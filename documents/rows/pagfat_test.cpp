#include "documents/rows/pagfat.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "documents/rows/rows_test_support.h"
#include "accounts/pnotad.h"
#include "data/record_write.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_editor.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/testing/failing_writes.h"
#include "settings/parac.h"

namespace documents {
namespace {

using Event = rt::RecordingSink::Event;

struct PayRecord {
  std::string causale;
  std::string dcausal;
  std::string identiprot;
  double importo = 0;
  std::string date;
  friend bool operator==(const PayRecord&, const PayRecord&) = default;
};

void PrintTo(const PayRecord& r, std::ostream* os) {
  *os << "{" << r.causale << " " << r.dcausal << " " << r.identiprot << " " << r.importo << " " << r.date << "}";
}

class PagfatTest : public testsupport::RowsTest {
 protected:
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
  }

  uint32_t AddDocument(const std::string& causale, const std::string& protocol, double importo, double iva,
                       double sconto = 0) {
    MOVIDOC m;
    EXPECT_TRUE(m.Append());
    m.NUMPROT(rt::PadL(protocol, 12));
    m.CAUSALE(causale);
    m.STATO("R");
    m.NUMDOC(rt::PadL("5", 15));
    m.NOME("CLIENTE");
    m.IMPORTO(importo);
    m.IVA(iva);
    m.SCONTO(sconto);
    EXPECT_TRUE(m.Commit());
    m.Unlock();
    return m.RecNo();
  }

  std::vector<PayRecord> Payments() {
    MOVIDOC m({}, true, true);
    std::vector<PayRecord> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (rt::Left(m.CAUSALE(), 1) != "P") continue;
      out.push_back({m.CAUSALE(), rt::AllTrim(m.DCAUSAL()), rt::AllTrim(m.IDENTIPROT()), m.IMPORTO(),
                     rt::DTOC(m.DATAPROT())});
    }
    return out;
  }

  std::string State(uint32_t recno) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    return rt::AllTrim(m.STATO()) + "/" + rt::AllTrim(m.ST2());
  }

  rt::Date Day(int d) { return rt::Date::FromYmd(2024, 5, d); }

  // Three open bank receipts of `amount` of the sales invoice "4", due at the
  // end of June, July and August.
  std::vector<uint32_t> AddInstalments(double amount) {
    std::vector<uint32_t> dues;
    for (int month : {6, 7, 8}) {
      duedates::TODO t;
      EXPECT_EQ(data::AppendRecord(t, [&](db::DbServer&) {
                  return t.OK(duedates::kOpen) && t.N_PROT(duedates::ProtocolKey("4")) &&
                         t.DATA(rt::Date::FromYmd(2024, month, 30)) && t.IMPORTO(amount) && t.CAT("Ri.Ba.") &&
                         t.SOGGETTO("CLIENTE") && t.CAUSALE("PVF");
                }),
                data::WriteResult::kWritten);
      dues.push_back(t.RecNo());
    }
    return dues;
  }
};

TEST_F(PagfatTest, InstalmentsThatCoverTheTotalCloseTheInvoice) {
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  ASSERT_TRUE(PayDocument(inv, 50, Day(2)));
  EXPECT_EQ(State(inv), "R/");
  sink_.AnswerNext(false);  // not a correction: a second instalment
  ASSERT_TRUE(PayDocument(inv, 72, Day(9)));
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Per questo documento risulta un incasso di € 50,00, registrato il 02/05/24.\r"
                                     "Se confermi verrà modificato, altrimenti verrà registrato un nuovo pagamento che "
                                     "si sommerà al preesistente.\r\rConfermi ?"});
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 50, "02/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 72, "09/05/24"}}));
  MOVIDOC m({}, true, true);
  m.GoTo(inv);
  EXPECT_EQ(rt::AllTrim(m.IDENTIPROT()), "4");
  EXPECT_EQ(rt::DTOC(m.DPAG()), "09/05/24");
}

TEST_F(PagfatTest, ThePaymentSettlesTheDueDatesItCoversInTheAgenda) {
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  auto due = [](const char* protocol, int month, double amount, const char* cat) {
    duedates::TODO t;
    EXPECT_EQ(data::AppendRecord(t, [&](db::DbServer&) {
                return t.OK(duedates::kOpen) && t.N_PROT(duedates::ProtocolKey(protocol)) &&
                       t.DATA(rt::Date::FromYmd(2024, month, 30)) && t.IMPORTO(amount) && t.CAT(cat) &&
                       t.SOGGETTO("CLIENTE");
              }),
              data::WriteResult::kWritten);
    return t.RecNo();
  };
  const uint32_t second = due("4", 7, 61, "Ri.Ba.");
  const uint32_t first = due("4", 6, 61, "Ri.Ba.");
  const uint32_t other = due("5", 6, 10, "");
  auto state = [](uint32_t recno) {
    duedates::TODO t({}, true, true);
    t.GoTo(recno);
    return t.OK() + "/" + rt::AllTrim(t.RBOK()) + "/" + (t.DATA_OK().IsEmpty() ? "" : rt::DTOC(t.DATA_OK()));
  };
  ASSERT_TRUE(PayDocument(inv, 50, Day(2)));
  EXPECT_EQ(state(first), "A//") << "a part payment settles no instalment";
  sink_.AnswerNext(false);
  ASSERT_TRUE(PayDocument(inv, 11, Day(5)));
  EXPECT_EQ(state(first), "X/V/05/05/24") << "the earliest instalment, now covered";
  EXPECT_EQ(state(second), "A//");
  sink_.AnswerNext(false);
  ASSERT_TRUE(PayDocument(inv, 61, Day(9)));
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(state(second), "X/V/09/05/24");
  EXPECT_EQ(state(other), "A//") << "another document's due date stays open";
}

// An invoice of 366 with three due dates of 122, paid in full, then its
// payment corrected to 122: the settlement follows the payment back, the two
// latest due dates open again and the invoice is no longer paid.
TEST_F(PagfatTest, APaymentCorrectedDownwardOpensWhatItNoLongerCovers) {
  const uint32_t inv = AddDocument("BVF", "4", 300, 66);
  const std::vector<uint32_t> dues = AddInstalments(122);
  auto states = [&] {
    duedates::TODO t({}, true, true);
    std::string out;
    for (uint32_t recno : dues) {
      t.GoTo(recno);
      out += t.OK() + rt::AllTrim(t.RBOK()) + (t.DATA_OK().IsEmpty() ? "" : "@" + rt::DTOC(t.DATA_OK())) + " ";
    }
    return out;
  };
  ASSERT_TRUE(PayDocument(inv, 366, Day(2)));
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(states(), "XV@02/05/24 XV@02/05/24 XV@02/05/24 ");
  sink_.AnswerNext(true);  // the payment corrected
  ASSERT_TRUE(PayDocument(inv, 122, Day(9)));
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 122, "02/05/24"}}));
  EXPECT_EQ(State(inv), "R/P");
  EXPECT_EQ(states(), "XV@02/05/24 A A ");
  sink_.AnswerNext(true);  // and corrected back up
  ASSERT_TRUE(PayDocument(inv, 366, Day(12)));
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(states(), "XV@02/05/24 XV@12/05/24 XV@12/05/24 ");
}

// Each due date settled in the agenda is a payment of its own: the second
// instalment adds to the first without a question, the instalments left
// stay open, and the invoice closes when the payments cover its total.
TEST_F(PagfatTest, EachInstalmentSettledInTheAgendaIsAPaymentOfItsOwn) {
  RegisterPaymentService();
  const uint32_t inv = AddDocument("BVF", "4", 100, 22, 10);  // total 109.80
  const std::vector<uint32_t> dues = AddInstalments(36.6);
  auto settle = [&](size_t i, int day) {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(dues[i]));
    duedates::MemoEditor editor(t, 'K', Day(day), false, "2024");
    editor.Values().dataOk = Day(day);
    ASSERT_TRUE(editor.Save());
  };
  auto states = [&] {
    duedates::TODO t({}, true, true);
    std::string out;
    for (uint32_t recno : dues) {
      t.GoTo(recno);
      out += t.OK();
    }
    return out;
  };
  settle(0, 2);
  settle(1, 9);
  EXPECT_EQ(State(inv), "R/");
  EXPECT_EQ(states(), "XXA");
  settle(2, 12);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 36.6, "02/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 36.6, "09/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 36.6, "12/05/24"}}));
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(states(), "XXX");
}

// Two instalments paid, then a third figure typed: the box names the last
// payment and what the figure replaces; a correction changes only that one.
TEST_F(PagfatTest, TheCorrectionBoxNamesTheLastPaymentItReplaces) {
  const uint32_t inv = AddDocument("BVF", "4", 403.15, 88.69);  // total 491,84
  ASSERT_TRUE(PayDocument(inv, 163.94, Day(2)));
  sink_.AnswerNext(false);  // a second instalment
  ASSERT_TRUE(PayDocument(inv, 163.94, Day(9)));
  sink_.Clear();
  sink_.AnswerNext(true);
  ASSERT_TRUE(PayDocument(inv, 5, Day(12)));
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Per questo documento risultano 2 pagamenti, per un incasso di € 327,88; l'ultimo "
                                     "è di € 163,94, registrato il 09/05/24.\rSe confermi, l'ultimo pagamento passerà "
                                     "da € 163,94 a € 5,00 (totale € 168,94), altrimenti verrà registrato un nuovo "
                                     "pagamento di € 5,00 che si sommerà ai preesistenti.\r\rConfermi ?"});
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 163.94, "02/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 5, "09/05/24"}}));
}

// Return at either correction question, in the real box, keeps every
// stored receipt and adds the payment typed: only a told Yes rewrites one.
TEST_F(PagfatTest, ReturnAtACorrectionQuestionAddsThePaymentAndKeepsTheStoredOnes) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QStringList said;
  const uint32_t inv = AddDocument("BVF", "4", 50, 11);  // 61,00
  {
    const gui::guitest::ReturnClerk clerk(said);
    ASSERT_TRUE(PayDocument(inv, 30, Day(2)));
    ASSERT_TRUE(PayDocument(inv, 31, Day(9)));   // asked about the one receipt
    ASSERT_TRUE(PayDocument(inv, 0.5, Day(12)));  // asked about the last of two
  }
  ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith("Per questo documento risulta un incasso di € 30,00")) << said[0].toStdString();
  EXPECT_TRUE(said[1].startsWith("Per questo documento risultano 2 pagamenti")) << said[1].toStdString();
  // The 0,50 beyond the invoice is the customer's: told, not refused.
  EXPECT_TRUE(said[2].startsWith("€ 0,50 pagati in più dal cliente ")) << said[2].toStdString();
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 30, "02/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 31, "09/05/24"},
                                               {"PVF", "INCASSO FATTURA", "4", 0.5, "12/05/24"}}));
  EXPECT_EQ(State(inv), "V/P");
}

// A due date settled in the agenda whose payment cannot be written: the
// save says it failed, the due date stays open and no payment is stored.
TEST_F(PagfatTest, ASettlementWhosePaymentWasNotWrittenIsAFailedSave) {
  RegisterPaymentService();
  duedates::SetPaymentService([](const duedates::PaymentRequest& q) -> double {
    Payment p{q.side,   q.kind,         q.subject, q.amount, q.date, q.protocol, q.identity,
              q.number, q.documentDate, true,      q.year};
    testing_support::FailWritesFrom(1, ENOSPC);
    const std::optional<PaymentResult> r = PAGFAT(p, {});
    testing_support::StopFailingWrites();
    return r ? r->registered : 0;
  });
  const uint32_t inv = AddDocument("BVF", "4", 100, 22, 10);  // total 109.80
  const std::vector<uint32_t> dues = AddInstalments(36.6);
  {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(dues[0]));
    duedates::MemoEditor editor(t, 'K', Day(2), false, "2024");
    editor.Values().dataOk = Day(2);
    EXPECT_FALSE(editor.Save());
  }
  EXPECT_FALSE(sink_.Texts(Event::Error).empty());
  duedates::TODO check({}, true, true);
  ASSERT_TRUE(check.GoTo(dues[0]));
  EXPECT_EQ(check.OK(), duedates::kOpen);
  EXPECT_TRUE(check.DATA_OK().IsEmpty());
  EXPECT_TRUE(Payments().empty());
  EXPECT_EQ(State(inv), "R/");
}

TEST_F(PagfatTest, ACorrectionReplacesTheAmountAndKeepsTheDate) {
  const uint32_t inv = AddDocument("BAF", "4", 100, 22, 10);  // total 109.80
  ASSERT_TRUE(PayDocument(inv, 50, Day(2)));
  sink_.AnswerNext(true);
  ASSERT_TRUE(PayDocument(inv, 109.8, Day(9)));
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PAF", "PAGAMENTO FATTURA", "4", 109.8, "02/05/24"}}));
  EXPECT_EQ(State(inv), "V/P");
}

// A payment whose journal entry is printed definitively is not corrected:
// the Yes to the correction is refused with a message and nothing is
// written; the clerk's No still adds a payment of its own.
TEST_F(PagfatTest, APaymentWhoseEntryIsPrintedDefinitivelyIsNotCorrected) {
  data::testsupport::MakeTables(folders_, {"PARAC"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
    ASSERT_TRUE(parac.GoTo(10) && parac.RLock() && parac.DVAL(Day(5)) && parac.Commit());
    parac.Unlock();
  }
  const uint32_t inv = AddDocument("BAF", "4", 100, 22, 10);  // total 109.80
  ASSERT_TRUE(PayDocument(inv, 50, Day(2)));
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(2) && m.RLock() && m.PNOTA("         1") && m.TIPOCAU("G") && m.Commit());
    m.Unlock();
  }
  sink_.AnswerNext(true);
  EXPECT_FALSE(PayDocument(inv, 109.8, Day(9)));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il movimento contabile del pagamento è stato stampato definitivamente il "
                                     "05/05/24,\rimpossibile modificare il pagamento."});
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PAF", "PAGAMENTO FATTURA", "4", 50, "02/05/24"}}));
  EXPECT_EQ(State(inv), "R/");
  sink_.AnswerNext(false);
  ASSERT_TRUE(PayDocument(inv, 59.8, Day(9)));
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PAF", "PAGAMENTO FATTURA", "4", 50, "02/05/24"},
                                               {"PAF", "PAGAMENTO FATTURA", "4", 59.8, "09/05/24"}}));
  EXPECT_EQ(State(inv), "V/P");
}

// A corrected payment's stored entry follows the new amount on disk, with
// the proposals on, when it is as its proposal made it (a receipt or a
// credit note's refund, stored negative); one changed by hand, or any with
// the proposals off, keeps its lines and the clerk is told, naming it.
TEST_F(PagfatTest, AStoredEntryFollowsTheCorrectionOnlyAsItsProposalMadeIt) {
  struct Case {
    const char* name;
    const char* causale;
    bool proposals;
    std::vector<std::pair<double, double>> stored;  // debit, credit of each line
    double typed;
    std::vector<std::pair<double, double>> after;
    bool told;
  };
  const std::vector<std::pair<double, double>> plain{{50, 0}, {0, 50}};
  const Case cases[] = {
      {"receipt", "BVF", true, plain, 30, {{30, 0}, {0, 30}}, false},
      {"refund", "BVN", true, plain, 30, {{30, 0}, {0, 30}}, false},
      {"same amount", "BVF", true, plain, 50, plain, false},
      {"proposals off", "BVF", false, plain, 30, plain, true},
      {"split by hand", "BVF", true, {{45, 0}, {5, 0}, {0, 50}}, 30, {{45, 0}, {5, 0}, {0, 50}}, true},
      {"with VAT", "BVF", true, {{50, 0}, {0, 50}, {0, 0}}, 30, {{50, 0}, {0, 50}, {0, 0}}, true},
  };
  data::testsupport::MakeTables(folders_, {"PNOTAD"});
  int protocol = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    shell::Glob().settings.autoC = false;
    const uint32_t doc = AddDocument(c.causale, std::to_string(++protocol), 100, 22);
    ASSERT_TRUE(PayDocument(doc, 50, Day(2)));
    std::string numprot;
    {
      MOVIDOC m;
      ASSERT_TRUE(m.GoBottom() && m.RLock() && m.PNOTA("         1") && m.TIPOCAU("G") &&
                  m.DCAUSAL("INCASSO FATTURA") && m.Commit());
      m.Unlock();
      numprot = m.NUMPROT();
    }
    journal::PNOTAD lines;
    for (const auto& [dare, avere] : c.stored) {
      const bool vat = dare == 0 && avere == 0;
      ASSERT_EQ(data::AppendRecord(lines, [&](db::DbServer&) {
                  return lines.NUMPROT(numprot) && lines.DARE(dare) && lines.AVERE(avere) &&
                         (!vat || (lines.TIPOC("V") && lines.IVA(5)));
                }),
                data::WriteResult::kWritten);
    }
    shell::Glob().settings.autoC = c.proposals;
    std::vector<int> opened;
    sink_.AnswerNext(true);
    ASSERT_TRUE(PayDocument(doc, c.typed, Day(9), [&](uint32_t, int mode, const rt::Date&, double) {
      opened.push_back(mode);
    }));
    EXPECT_EQ(Payments().back().importo, c.causale[2] == 'N' ? -c.typed : c.typed);
    EXPECT_EQ(opened, c.proposals ? std::vector<int>{2} : std::vector<int>{});
    std::vector<std::pair<double, double>> now;
    journal::PNOTAD read({}, true, true);
    for (read.GoTop(); !read.Eof(); read.Skip()) {
      if (read.NUMPROT() == numprot) now.emplace_back(read.DARE(), read.AVERE());
    }
    EXPECT_EQ(now, c.after);
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    if (c.told) {
      EXPECT_EQ(told, std::vector<std::string>{"Il movimento contabile del 02/05/24 (INCASSO FATTURA, € 50,00) "
                                               "riporta importi diversi dal documento (€ 30,00) e non è stato "
                                               "modificato:\rcorreggerlo in Prima Nota."});
    } else {
      EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
    }
  }
}

TEST_F(PagfatTest, CreditNotesAreNegatedOnceAndStillAskBeforeAddingAgain) {
  RegisterPaymentService();
  const uint32_t note = AddDocument("BVN", "6", 10, 2.2);
  duedates::PaymentRequest q;
  q.side = "V";
  q.kind = "N";
  q.subject = "CLIENTE";
  q.amount = 5;
  q.date = Day(3);
  q.protocol = rt::PadL("6", 12);
  q.identity = rt::PadL("6", 12);
  q.number = rt::PadL("5", 15);
  EXPECT_EQ(duedates::PaymentGroup(q)->count, 0);
  EXPECT_EQ(duedates::PAGFAT(q), -5);
  sink_.AnswerNext(false);
  ASSERT_TRUE(PayDocument(note, 7.2, Day(4)));
  const std::optional<duedates::PaymentGroupState> group = duedates::PaymentGroup(q);
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->count, 2);
  EXPECT_DOUBLE_EQ(group->total, -12.2);
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVN", "PAGAMENTO NOTA DI CREDITO", "6", -5, "03/05/24"},
                                               {"PVN", "PAGAMENTO NOTA DI CREDITO", "6", -7.2, "04/05/24"}}));
  EXPECT_EQ(State(note), "V/P");
}

TEST_F(PagfatTest, ADownPaymentLeavesTheOrderAsItWas) {
  const uint32_t order = AddDocument("BAO", "2", 100, 22);
  ASSERT_TRUE(PayDocument(order, 200, Day(2)));
  EXPECT_EQ(State(order), "R/");
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PAO", "PAGAMENTO ORDINE", "2", 200, "02/05/24"}}));
}

TEST_F(PagfatTest, RefusalsWriteNothing) {
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  EXPECT_FALSE(PayDocument(inv, 0, Day(2)));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"L'importo del pagamento non può essere zero."});
  MOVIDOC other;
  other.GoTo(inv);
  ASSERT_TRUE(other.RLock());
  EXPECT_FALSE(PayDocument(inv, 10, Day(2)));
  other.Unlock();
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il documento è utilizzato da un altro operatore.\rIl pagamento non è stato "
                                     "registrato."});
  EXPECT_TRUE(Payments().empty());
  EXPECT_EQ(State(inv), "R/");
  EXPECT_EQ(rt::AllTrim(Counter(1)), "0");
}

// Working in 2026 on 8 January 2027, "Incasso" on a 2026 invoice while 2027
// is not made: the question comes before anything is written and a Return
// on it is No: nothing stored, no protocol taken, and the clerk is told that
// the year is to be made (a folder whose making has not reached its tables
// is no year to choose yet). Yes stores it as dated; a correction keeps its
// payment's date and asks nothing of the year.
TEST_F(PagfatTest, APaymentDatedOutsideTheWorkingYearIsWrittenOnlyOnYes) {
  shell::Glob().workingYear = "2026";
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  const rt::Date jan8 = rt::Date::FromYmd(2027, 1, 8);
  const std::string question =
      "La data del pagamento (08/01/27) non corrisponde all'anno di esercizio 2026 !\rUn pagamento va registrato "
      "nell'anno in cui è ricevuto.\rConfermi la registrazione nel 2026 ?";
  const std::string notMade =
      "Il pagamento non è stato registrato.\rL'anno 2027 non è ancora stato creato: registrarlo in quell'anno "
      "quando sarà creato, oppure correggere la data.";
  enum class Year2027 { kNone, kBareFolder };
  const std::pair<Year2027, std::string> cases[] = {{Year2027::kNone, notMade}, {Year2027::kBareFolder, notMade}};
  for (const auto& [year, told] : cases) {
    SCOPED_TRACE(static_cast<int>(year));
    if (year != Year2027::kNone) std::filesystem::create_directory(folders_.data + "2027");
    rt::RecordingSink defaults(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(defaults);
    EXPECT_FALSE(PayDocument(inv, 122, jan8));
    EXPECT_EQ(defaults.Texts(Event::Question), std::vector<std::string>{question});
    EXPECT_EQ(defaults.Texts(Event::Warning), std::vector<std::string>{told});
    EXPECT_TRUE(Payments().empty());
    EXPECT_EQ(State(inv), "R/");
    EXPECT_EQ(rt::AllTrim(Counter(1)), "0");
  }
  sink_.AnswerNext(true);
  ASSERT_TRUE(PayDocument(inv, 100, jan8));
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{question});
  sink_.Clear();
  sink_.AnswerNext(true);  // the payment corrected
  ASSERT_TRUE(PayDocument(inv, 122, rt::Date::FromYmd(2027, 1, 9)));
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 122, "08/01/27"}}));
  EXPECT_EQ(State(inv), "V/P");
}

// Working in 2026 after 2027 was made, a 2026 invoice paid on 8 January
// 2027: the payment goes whole into 2027, whose agenda holds none of the
// invoice's due dates: its record and protocol there (the protocol under
// which 2027's journal holds lines left without their header passed over),
// its journal proposal on that record; the invoice counts it and closes.
// No to the question writes nothing in either year.
TEST_F(PagfatTest, APaymentDatedInALaterYearThatIsMadeIsWrittenInThatYear) {
  shell::Glob().workingYear = "2026";
  const data::TableFolders working = data::CurrentTableFolders();
  const std::string later = folders_.data + "2027/";
  std::filesystem::create_directory(later);
  data::SetTableFolders({working.data, working.program, later});
  data::testsupport::MakeTables({working.data, working.program, later}, {"MOVIDOC", "NPRO", "PNOTAD", "TODO", "LOCK"});
  MakeCounters(12);
  {
    journal::PNOTAD lines(later);
    ASSERT_EQ(data::AppendRecord(lines, [&](db::DbServer&) { return lines.NUMPROT(rt::PadL("1", 12)); }),
              data::WriteResult::kWritten);
  }
  data::SetTableFolders(working);
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  const rt::Date jan8 = rt::Date::FromYmd(2027, 1, 8);
  const std::string question =
      "La data del pagamento (08/01/27) è dell'anno 2027: il pagamento e il suo movimento contabile saranno "
      "registrati nell'anno 2027, dove il documento lo conta.\rConfermi ?";
  const auto laterPayments = [&] {
    MOVIDOC m(later, true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      out.push_back(m.CAUSALE() + " " + rt::AllTrim(m.NUMPROT()) + " " + rt::DTOC(m.DATAPROT()) + " " +
                    rt::AllTrim(m.IDENTIPROT()));
    }
    return out;
  };
  sink_.AnswerNext(false);
  EXPECT_FALSE(PayDocument(inv, 122, jan8));
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{question});
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Il pagamento non è stato registrato."});
  EXPECT_TRUE(laterPayments().empty());
  sink_.Clear();

  std::string proposedIn;
  uint32_t proposedRecord = 0;
  const JournalProposal journal = [&](uint32_t recno, int, const rt::Date&, double) {
    MOVIDOC m({}, true, true);
    proposedIn = m.Folder();
    proposedRecord = recno;
  };
  shell::Glob().settings.autoC = true;
  rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
  {
    rt::ScopedMessageSink guard(clerk);
    ASSERT_TRUE(PayDocument(inv, 122, jan8, journal)) << ::testing::PrintToString(clerk.Texts(Event::Error));
  }
  EXPECT_EQ(clerk.Texts(Event::Question), std::vector<std::string>{question}) << "Return is its Yes";
  EXPECT_EQ(laterPayments(), std::vector<std::string>{"PVF 2 08/01/27 4"});
  EXPECT_TRUE(Payments().empty()) << "nothing in 2026";
  EXPECT_EQ(rt::AllTrim(Counter(1)), "0") << "2026's counter untouched";
  EXPECT_EQ(proposedIn, later);
  EXPECT_EQ(proposedRecord, 1u);
  EXPECT_EQ(State(inv), "V/P");
  EXPECT_EQ(data::CurrentTableFolders().year, working.year);
}

// Working in 2024, a due date of the agenda settled on 8 January 2025 while
// 2025 is not made (its folder begun, its tables not): the payment box's
// question, asked before anything is written. A Return on it is No: the due
// date stays open, no payment is stored, no protocol is taken, and the clerk
// is told that the year is to be made. Yes settles the due date with its
// payment as dated. (2025 made, the payment goes whole there: the years'
// tests show it.)
TEST_F(PagfatTest, AnAgendaSettlementDatedInTheNextYearIsWrittenOnlyOnYes) {
  shell::Glob().workingYear = "2024";
  RegisterPaymentService();
  const uint32_t inv = AddDocument("BVF", "4", 100, 22, 10);  // total 109.80
  const std::vector<uint32_t> dues = AddInstalments(36.6);
  std::filesystem::create_directory(folders_.data + "2025");
  const rt::Date jan8 = rt::Date::FromYmd(2025, 1, 8);
  const std::vector<std::string> question{
      "La data del pagamento (08/01/25) non corrisponde all'anno di esercizio 2024 !\rUn pagamento va registrato "
      "nell'anno in cui è ricevuto.\rConfermi la registrazione nel 2024 ?"};
  auto settle = [&] {
    duedates::TODO t;
    EXPECT_TRUE(t.GoTo(dues[0]));
    duedates::MemoEditor editor(t, 'K', jan8, false, "2024");
    editor.Values().dataOk = jan8;
    return editor.Save();
  };
  auto due = [&] {
    duedates::TODO t({}, true, true);
    EXPECT_TRUE(t.GoTo(dues[0]));
    return rt::AllTrim(t.OK()) + "@" + rt::DTOC(t.DATA_OK());
  };
  {
    rt::RecordingSink defaults(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(defaults);
    EXPECT_FALSE(settle());
    EXPECT_EQ(defaults.Texts(Event::Question), question);
    EXPECT_EQ(defaults.Texts(Event::Warning),
              std::vector<std::string>{"Il pagamento non è stato registrato.\rL'anno 2025 non è ancora stato "
                                       "creato: registrarlo in quell'anno quando sarà creato, oppure correggere la "
                                       "data."});
  }
  EXPECT_EQ(due(), std::string(duedates::kOpen) + "@" + rt::DTOC(rt::Date()));
  EXPECT_TRUE(Payments().empty());
  EXPECT_EQ(rt::AllTrim(Counter(1)), "0");
  EXPECT_EQ(State(inv), "R/");

  sink_.AnswerNext(true);
  EXPECT_TRUE(settle());
  EXPECT_EQ(sink_.Texts(Event::Question), question);
  EXPECT_EQ(due(), "X@08/01/25");
  EXPECT_EQ(Payments(), (std::vector<PayRecord>{{"PVF", "INCASSO FATTURA", "4", 36.6, "08/01/25"}}));
}

TEST_F(PagfatTest, WordsOfThePayment) {
  EXPECT_EQ(DESCRDOC("O"), "ORDINE");
  EXPECT_EQ(DESCRDOC("D"), "DDT");
  EXPECT_EQ(DESCRDOC("X"), "");
  EXPECT_EQ(DESCRDOC(""), "");
  Payment p{"A", "N", "FORNITORE", 3, Day(1), rt::PadL("9", 12), "", "", {}, false, ""};
  ASSERT_TRUE(PAGFAT(p).has_value());
  EXPECT_EQ(Payments().back().dcausal, "INCASSO NOTA DI CREDITO");
  EXPECT_EQ(Payments().back().identiprot, "9");
}

TEST_F(PagfatTest, TheJournalProposalFollowsTheSetting) {
  const uint32_t inv = AddDocument("BVF", "4", 100, 22);
  std::vector<std::string> opened;
  const JournalProposal journal = [&](uint32_t, int mode, const rt::Date&, double amount) {
    opened.push_back(std::to_string(mode) + ":" + rt::Str(amount, 6, 2));
  };
  ASSERT_TRUE(PayDocument(inv, 10, Day(2), journal));
  EXPECT_TRUE(opened.empty());
  shell::Glob().settings.autoC = true;
  sink_.AnswerNext(false);
  ASSERT_TRUE(PayDocument(inv, 10, Day(3), journal));
  EXPECT_EQ(opened, std::vector<std::string>{"0: 10.00"});
}

}  // namespace
}  // namespace documents
