/*
 * Builds return flows record by record and checks what the reader concludes from them, what the
 * command tells the user and which files it hands on. Cases decided by the lines alone go through
 * ReadReturnFlowText; those that depend on size, kind of file or the user's choices use real files
 * in a temporary folder. The fixture gives one account's context, counts the questions about
 * another bank and catches the messages, so a test sets the choice and the answer before it runs
 * the command and looks at the texts afterwards. Many expected values are line counts: OneReceipt
 * is five records, so a header, one receipt and a trailer make 7 lines.
 */
#include "riba/return_flow.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "riba/riba_test_support.h"

namespace riba {
namespace {

using testsupport::EfRecord;
using testsupport::IbRecord;
using testsupport::Rec;

// A receipt's opening record. The amount is 13 digits of cents in columns 34-46, so
// "0000000012345" reads as 123.45; the sign in column 47 decides whether it is paid ("+") or
// reversed. The date is DDMMYY.
std::string Receipt14(const std::string& cents, const std::string& sign, const std::string& date = "050324") {
  return Rec("14", {{4, "0000001"}, {23, date}, {29, "30000"}, {34, cents}, {47, sign}});
}

// One receipt as five records, 14, 30, 40, 51 and 70; the reader adds it to its list and totals
// only at the 70. `charges` is five digits of cents, "00150" being 1.50. The line counts given to
// EfRecord in the tests rest on these five records, so one more here would change them all.
std::string OneReceipt(const std::string& cents, const std::string& sign, const std::string& charges) {
  return Receipt14(cents, sign) + Rec("30", {{11, "Bianchi"}, {41, "Mario"}}) +
         Rec("40", {{11, "Via Roma 1"}, {41, "20100"}, {46, "Milano"}, {71, "Banca Uno"}}) +
         Rec("51", {{11, "0000000042"}, {87, charges}}) + Rec("70", {});
}

// Each test gets a fixture of its own, so the count of questions starts at 0 and the answer at
// yes.
class ReturnFlowTest : public ::testing::Test {
 protected:
  // The account is at bank 03069 and the firm's code is A1B2C: a flow naming others takes the
  // other-bank question or the SIA fault.
  ReturnFlowContext Context() {
    ReturnFlowContext c;
    c.abi = "03069";
    c.accountDescription = "Banca Due Ag. 1";
    c.sia = "A1B2C";
    // Captures the fixture, so the context must not outlive the test. The answer is looked up when
    // the question is asked, which lets a test change accept_ between two readings.
    c.acceptOtherBank = [this] {
      ++asked_;
      return accept_;
    };
    // Knows one bank only, 05034; a file of that bank, once accepted, shows this description in
    // place of the account's.
    c.bankByAbi = [](const std::string& abi) { return abi == "05034" ? std::string("Banca Uno") : std::string(); };
    return c;
  }
  int asked_ = 0;
  bool accept_ = true;
  testing_support::TempDir dir_;
  // sink_ must stay declared before guard_, which is built on it: members are made in this order
  // and destroyed in reverse, so the guard goes first.
  rt::RecordingSink sink_;
  rt::ScopedMessageSink guard_{sink_};
};

TEST_F(ReturnFlowTest, AConsistentFileGivesItsReceiptsAndTotals) {
  // Counts add up as 1 header, 2 x 5 receipt records, 2 totals and 1 trailer = 14 lines. The 16000
  // total is the charges of both receipts, 1.50 + 2.50 = 4.00; the other total is the reversed
  // amount alone, 100.00, and leaves out the paid 123.45.
  const std::string file = IbRecord() + OneReceipt("0000000012345", "+", "00150") +
                           OneReceipt("0000000010000", "-", "00250") +
                           Rec("10", {{29, "16000"}, {34, "0000000000400"}}) +
                           Rec("10", {{29, "30000"}, {34, "0000000010000"}}) + EfRecord(2, 14);
  const ReturnFlowReading r = ReadReturnFlowText(file, Context());
  EXPECT_EQ(r.fault, "");
  ASSERT_EQ(r.receipts.size(), 2u);
  // The two name fields, columns 11-40 and 41-70, are trimmed and joined with nothing between
  // them.
  EXPECT_EQ(r.receipts[0].name, "BianchiMario");
  EXPECT_EQ(r.receipts[0].due, rt::Date::FromYmd(2024, 3, 5));
  EXPECT_DOUBLE_EQ(r.receipts[0].amount, 123.45);
  EXPECT_DOUBLE_EQ(r.receipts[1].reversed, 100);
  // The sign fills one field and leaves the other at zero: "+" the amount, "-" the reversed.
  EXPECT_EQ(r.receipts[0].amount > 0 && r.receipts[1].amount == 0, true);
  // The leading zeros go and the number is padded on the left to 10 characters.
  EXPECT_EQ(r.receipts[0].number, "        42");
  EXPECT_EQ(r.receipts[0].town, "Milano");
  EXPECT_DOUBLE_EQ(r.charges, 4);
  EXPECT_EQ(r.bankDescription, "Banca Due Ag. 1");
  EXPECT_EQ(asked_, 0);
}

TEST_F(ReturnFlowTest, ChecksOfTheBankTotalsAndCounts) {
  struct Case {
    const char* what;
    std::string file;
    std::string fault;
  };
  // Reversed 100.00 with charges of 2.50, so a total of 99.99 or of 3.00 disagrees.
  const std::string one = OneReceipt("0000000010000", "-", "00250");
  // The reading stops at the first disagreement: the firm at the header, each total at its own
  // record, then in the trailer the receipts before the lines. That is why "receipt count" gives
  // the receipts' fault whatever its line count says. In "unknown line" the 99 record is not
  // malformed but still counts: 1 + 5 + 1 + 1 = 8 lines against the 7 declared.
  const std::vector<Case> cases = {
      {"other SIA", IbRecord("03069", "ZZZZZ") + one + EfRecord(1, 8), "Il 'Codice SIA': ZZZZZ non è coerente !"},
      {"reversed total", IbRecord() + one + Rec("10", {{29, "30000"}, {34, "0000000009999"}}) + EfRecord(1, 9),
       "Il riepilogo del totale stornato non coincide con la somma delle Ri.Ba. stornate !"},
      {"charges total", IbRecord() + one + Rec("10", {{29, "16000"}, {34, "0000000000300"}}) + EfRecord(1, 9),
       "Il riepilogo del totale spese o comissioni"},
      {"receipt count", IbRecord() + one + EfRecord(2, 8), "Il n. di riba del flusso non corrisponde al totale !"},
      {"unknown line", IbRecord() + one + Rec("99", {}) + EfRecord(1, 7),
       "Il n. di record del flusso non corrisponde al totale !"},
      {"no trailer", IbRecord() + one, ""},
  };
  for (const Case& c : cases) {
    const ReturnFlowReading r = ReadReturnFlowText(c.file, Context());
    // An empty expected text would be found in any fault, so the case without a fault needs an
    // exact comparison.
    if (c.fault.empty()) {
      EXPECT_EQ(r.fault, "") << c.what;
    } else {
      EXPECT_NE(r.fault.find(c.fault), std::string::npos) << c.what << ": " << r.fault;
    }
  }
  // The firm is checked as soon as the header is read, before any receipt is closed, so the list
  // stays empty.
  EXPECT_TRUE(ReadReturnFlowText(IbRecord("03069", "ZZZZZ") + one, Context()).receipts.empty());
}

TEST_F(ReturnFlowTest, ASiaSettingInSmallLettersMatchesTheCapitalsOfTheFlow) {
  // The presentation file writes the SIA code in capitals, and the bank sends it back so.
  ReturnFlowContext context = Context();
  // Blanks around the setting are dropped as well as the case: " a1b2c " is compared as "A1B2C".
  context.sia = " a1b2c ";
  const std::string file = IbRecord("03069", "A1B2C") + OneReceipt("0000000012345", "+", "00000") + EfRecord(1, 7);
  const ReturnFlowReading r = ReadReturnFlowText(file, context);
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.receipts.size(), 1u);
  // Ignoring case and blanks must not loosen the check itself: one different letter is still
  // another firm.
  EXPECT_NE(ReadReturnFlowText(IbRecord("03069", "A1B2D") + OneReceipt("0000000012345", "+", "00000") +
                                   EfRecord(1, 7),
                               context)
                .fault,
            "");
}

TEST_F(ReturnFlowTest, AFileWithoutItsTrailerIsNeverCalledConsistent) {
  using Event = rt::RecordingSink::Event;
  const auto show = [](const ReturnFlowReading&) {};
  // The record callback fails the test when called, as a reading without a trailer has an empty
  // fault and only the trailer flag keeps it from being recorded.
  const auto record = [](const ReturnFlowReading&, const std::string&) { FAIL() << "a cut file is recorded"; };
  const std::string one = OneReceipt("0000000012345", "+", "00000");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"cut.txt", IbRecord() + one},
      {"empty.txt", ""},
      {"other.txt", "Estratto conto\r\nnon un flusso\r\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(testing_support::WriteFileBytes(dir_.file(f.name), f.bytes));
    sink_.Clear();
    sink_.ChooseNext(dir_.file(f.name));
    EXPECT_EQ(ReadReturnFlowCommand(Context(), show, record), ReturnFlowEnd::kDone);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_EQ(sink_.Texts(Event::Warning)[0].find("coerente"), std::string::npos);
    EXPECT_NE(sink_.Texts(Event::Warning)[0].find("record di coda \"EF\""), std::string::npos);
  }
}

TEST_F(ReturnFlowTest, MalformedLinesAreAllListedAndNothingIsConcluded) {
  std::string bad = OneReceipt("00000000123x5", "+", "00150");
  // "320224" is all digits and fails only because there is no day 32. The trailer's counts do not
  // matter here: the form of every line is checked first, and a single bad line ends the reading
  // before any count is compared.
  const std::string file = IbRecord() + bad + Receipt14("0000000000100", "+", "320224") +
                           Rec("51", {{11, "00000000A2"}}) + Rec("70", {}) + EfRecord(2, 11);
  const ReturnFlowReading r = ReadReturnFlowText(file, Context());
  EXPECT_EQ(r.fault,
            "Il file contiene righe non valide:\rriga 2: importo non numerico\rriga 7: data di scadenza non valida"
            "\rriga 8: numero di ricevuta non numerico");
  // The receipts are gathered in the second pass, which a malformed file never reaches, so even
  // well-formed ones are not listed.
  EXPECT_TRUE(r.receipts.empty());
}

// Nothing after a flow's trailer counts unless a header and a trailer of its
// own cover it; blank lines and a final end-of-file byte are no content.
TEST_F(ReturnFlowTest, WhatFollowsATrailerCountsOnlyAsAWholeFlow) {
  const std::string one = OneReceipt("0000000012345", "+", "00000");
  const std::string flow = IbRecord() + one + EfRecord(1, 7);
  std::string six;
  for (int i = 0; i < 6; ++i) six += one;
  const struct {
    const char* what;
    std::string file;
    const char* fault;  // "" when the file is read
    size_t receipts;
    bool trailer;
  } cases[] = {
      {"receipts after the trailer", flow + six, "dopo il record di coda \"EF\" (riga 8)", 0, true},
      {"a receipt after blank lines", flow + "\r\n  \r\n" + one, "(riga 10)", 0, true},
      {"text after the trailer", flow + "fine\r\n", "(riga 8)", 0, true},
      {"something after the end-of-file byte", flow + "\x1A\r\n" + one, "(riga 8)", 0, true},
      {"blank lines and the end-of-file byte", flow + "\r\n\r\n   \r\n\x1A", "", 1, true},
      {"the end-of-file byte on its line", flow + "\x1A\r\n", "", 1, true},
      {"a second whole flow", flow + "\r\n" + IbRecord() + one + one + EfRecord(2, 12), "", 3, true},
      {"a second flow counted as one with the first", flow + IbRecord() + one + EfRecord(2, 14),
       "Il n. di riba del flusso non corrisponde al totale !", 2, true},
      {"a second flow without its trailer", flow + IbRecord() + one, "", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReturnFlowReading r = ReadReturnFlowText(c.file, Context());
    // The expected number of receipts is compared only for files that are read; in the refused
    // cases that column is not looked at.
    if (*c.fault == '\0') {
      EXPECT_EQ(r.fault, "");
      EXPECT_EQ(r.receipts.size(), c.receipts);
    } else {
      EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
    }
    // The flag tells of the last flow begun. Stray content leaves it true from the first trailer,
    // and only a new header clears it, so a second flow that is cut short reads without a fault
    // but is not whole.
    EXPECT_EQ(r.trailer, c.trailer);
  }
}

// A file larger than the largest return flow is refused unread, naming its
// size; nothing is shown as a list nor recorded.
TEST_F(ReturnFlowTest, AFileLargerThanAnyReturnFlowIsRefusedUnread) {
  using Event = rt::RecordingSink::Event;
  const auto show = [](const ReturnFlowReading&) { FAIL() << "a list of a file not read"; };
  const auto record = [](const ReturnFlowReading&, const std::string&) { FAIL() << "a file not read is recorded"; };
  const std::string path = dir_.file("estratto.pdf");
  // One byte over the limit is the smallest size refused, as a file of exactly the limit is still
  // read.
  for (const uintmax_t size : {kMaxReturnFlowBytes + 1, uintmax_t{100000000}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(testing_support::WriteFileBytes(path, ""));
    std::filesystem::resize_file(path, size);  // sparse: nothing written
    sink_.Clear();
    sink_.ChooseNext(path);
    EXPECT_EQ(ReadReturnFlowCommand(Context(), show, record), ReturnFlowEnd::kDone);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    // No question means no offer to view a list, which would be empty for a file not read.
    EXPECT_TRUE(sink_.Texts(Event::Question).empty());
    const std::string text = sink_.Texts(Event::Warning)[0];
    EXPECT_NE(text.find(rt::FormatItalian(static_cast<double>(size), 0, true) + " byte"), std::string::npos) << text;
    // The limit worked out: (50,000 x 7 + 8) x 122 = 350,008 x 122 = 42,700,976 bytes.
    EXPECT_NE(text.find("42.700.976 byte (50.000 Ri.Ba.)"), std::string::npos) << text;
  }
}

// The memory a reading takes beyond what its process held, in KB, measured
// in a child process: the test binary's own peak would hide it.
long ReadingGrowthKb(const std::string& path, const ReturnFlowContext& context) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const ReturnFlowReading r = ReadReturnFlow(path, context);
    getrusage(RUSAGE_SELF, &after);
    // The peak is a high-water mark, so the difference is what the reading added to it. `opened`
    // is also true for a file refused for its size, so the caller has to make sure the file is
    // within the limit.
    const long grown = r.opened ? after.ru_maxrss - before.ru_maxrss : -1;
    const bool sent = write(fds[1], &grown, sizeof grown) == sizeof grown;
    // _exit leaves without running the exit handlers or flushing the buffers copied from the test
    // process, which would otherwise act twice.
    _exit(sent ? 0 : 1);
  }
  // The parent must close its writing end before it reads: if the child dies without writing, the
  // read then ends at once instead of waiting for ever.
  close(fds[1]);
  long grown = -1;
  // A failed fork, a short read or a child that wrote nothing all come out as -1, which the caller
  // tells apart from a growth of 0.
  if (child < 0 || read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(fds[0]);
  int status = 0;
  // Reaps the child, so that none is left behind after each file measured.
  if (child > 0) waitpid(child, &status, 0);
  return grown;
}

// A large file of short lines is read line by line in little memory, and so
// is one long line, and the largest return flow accepted, its receipts with
// every field full.
TEST_F(ReturnFlowTest, ReadingALargeFileTakesLittleMemory) {
  const std::string path = dir_.file("righe.txt");
  // Seven records, the number the size limit allows for each receipt. Types 20 and 50 carry
  // nothing the reader keeps but count as lines. The texts fill their columns to the end (name 60,
  // address 30, town 25, bank 50), so each receipt kept is as large as it can be.
  const std::string fullReceipt =
      Receipt14("0000000012345", "+") + Rec("20", {}) + Rec("30", {{11, std::string(60, 'N')}}) +
      Rec("40", {{11, std::string(30, 'A')}, {41, "20100"}, {46, std::string(25, 'T')}, {71, std::string(50, 'B')}}) +
      Rec("50", {}) + Rec("51", {{11, "0000000042"}, {87, "00100"}}) + Rec("70", {});
  // The 40 MB line is 41,943,040 bytes, just under the limit, and only its first 128 columns are
  // kept. The largest flow declares 50,000 x 7 + 2 = 350,002 lines, header and trailer included.
  const struct {
    const char* what;
    std::string head, repeated, tail;
    int times;
  } files[] = {
      {"16 MB of empty lines", "", std::string(1 << 20, '\n'), "", 16},
      {"one line of 40 MB", "", std::string(1 << 20, 'x'), "", 40},
      {"the most receipts", IbRecord(), fullReceipt, EfRecord(kMaxReturnReceipts, kMaxReturnReceipts * 7 + 2),
       kMaxReturnReceipts},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << f.head;
      for (int i = 0; i < f.times; ++i) out << f.repeated;
      out << f.tail;
      ASSERT_TRUE(out.good());
    }
    // A file over the limit would be refused unread, and the small growth measured would prove
    // nothing.
    ASSERT_LE(std::filesystem::file_size(path), kMaxReturnFlowBytes);
    const long grown = ReadingGrowthKb(path, Context());
    ASSERT_GE(grown, 0);
    // 64 MB, in the KB that the measure uses.
    EXPECT_LT(grown, 64 * 1024) << grown << " KB";
  }
}

TEST_F(ReturnFlowTest, AFileOfAnotherBankIsReadOnlyWhenTheUserAccepts) {
  const std::string file = IbRecord("05034") + OneReceipt("0000000012345", "+", "00000") + EfRecord(1, 7);
  ReturnFlowReading r = ReadReturnFlowText(file, Context());
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(r.bankDescription, "Banca Uno");
  EXPECT_EQ(r.receipts.size(), 1u);
  // Refusing is the user's choice and not a defect of the file, so the fault stays empty. The
  // reading stops at the header, with no receipt yet.
  accept_ = false;
  r = ReadReturnFlowText(file, Context());
  EXPECT_TRUE(r.refusedOtherBank);
  EXPECT_EQ(r.fault, "");
  EXPECT_TRUE(r.receipts.empty());
}

TEST_F(ReturnFlowTest, TheCommandTellsEveryOutcome) {
  using Event = rt::RecordingSink::Event;
  // Counts the lists shown through the whole test without being reset, so the 1 expected after the
  // good file proves that it showed none.
  int shown = 0;
  const auto show = [&](const ReturnFlowReading&) { ++shown; };
  std::vector<std::string> recorded;
  const auto record = [&](const ReturnFlowReading&, const std::string& path) { recorded.push_back(path); };
  // No file chosen leads to the question about selecting by hand, and its answer alone decides
  // between the two ends.
  sink_.ChooseNext(std::nullopt);
  sink_.AnswerNext(true);
  EXPECT_EQ(ReadReturnFlowCommand(Context(), show, record), ReturnFlowEnd::kSelectByHand);
  sink_.ChooseNext(std::nullopt);
  sink_.AnswerNext(false);
  EXPECT_EQ(ReadReturnFlowCommand(Context(), show, record), ReturnFlowEnd::kDone);

  sink_.Clear();
  sink_.ChooseNext(dir_.file("missing.txt"));
  EXPECT_EQ(ReadReturnFlowCommand(Context(), show, record), ReturnFlowEnd::kDone);
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Impossibile aprire il file: " + dir_.file("missing.txt") + "!"}));

  const std::string one = OneReceipt("0000000012345", "+", "00000");
  // The trailer declares 2 receipts where one was read; the yes set below accepts the offer to
  // view the list.
  ASSERT_TRUE(testing_support::WriteFileBytes(dir_.file("bad.txt"), IbRecord() + one + EfRecord(2, 7)));
  sink_.Clear();
  sink_.ChooseNext(dir_.file("bad.txt"));
  sink_.AnswerNext(true);
  ReadReturnFlowCommand(Context(), show, record);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("Di conseguenza il flusso non può essere importato."), std::string::npos);

  ASSERT_TRUE(testing_support::WriteFileBytes(dir_.file("good.txt"), IbRecord() + one + EfRecord(1, 7)));
  sink_.Clear();
  sink_.ChooseNext(dir_.file("good.txt"));
  ReadReturnFlowCommand(Context(), show, record);
  EXPECT_EQ(shown, 1);
  // Only a file that passed every check reaches the recording of its outcome.
  EXPECT_EQ(recorded, (std::vector<std::string>{dir_.file("good.txt")}));
}

// A flow without its header names its firm and bank in its trailer, and is
// checked there as a header is; a flow with both is refused when its trailer
// names another firm or bank (a field it leaves blank names nothing).
TEST_F(ReturnFlowTest, TheTrailerNamesTheFirmAndTheBankOfAFlowWithoutItsHeader) {
  const std::string one = OneReceipt("0000000012345", "+", "00000");
  const struct {
    const char* what;
    std::string file;
    bool accept;
    const char* fault;  // "" when the file is read
    int asked;
    const char* bank;   // the bank description of a file read
  } cases[] = {
      {"no header, the firm's trailer", one + EfRecord(1, 6, "03069", "A1B2C"), true, "", 0, "Banca Due Ag. 1"},
      {"no header, another firm's trailer", one + EfRecord(1, 6, "03069", "ZZZZZ"), true,
       "Il 'Codice SIA': ZZZZZ non è coerente !", 0, ""},
      {"no header, a trailer naming no firm", one + EfRecord(1, 6, "03069"), true, "Il 'Codice SIA':", 0, ""},
      {"no header, another bank accepted", one + EfRecord(1, 6, "05034", "A1B2C"), true, "", 1, "Banca Uno"},
      {"header and trailer agree", IbRecord() + one + EfRecord(1, 7, "03069", "A1B2C"), true, "", 0,
       "Banca Due Ag. 1"},
      {"a trailer of another bank", IbRecord() + one + EfRecord(1, 7, "05034", "A1B2C"), true,
       "Il record di coda \"EF\" (riga 7) non corrisponde all'intestazione \"IB\" del suo flusso: indica la banca "
       "05034 invece di 03069 !",
       0, ""},
      {"a trailer of another firm", IbRecord() + one + EfRecord(1, 7, "03069", "ZZZZZ"), true,
       "indica il 'Codice SIA' ZZZZZ invece di A1B2C !", 0, ""},
      {"the second flow's trailer of another firm",
       IbRecord() + one + EfRecord(1, 7) + IbRecord() + one + EfRecord(1, 7, "", "ZZZZZ"), true, "(riga 14)", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked_ = 0;
    accept_ = c.accept;
    const ReturnFlowReading r = ReadReturnFlowText(c.file, Context());
    EXPECT_EQ(asked_, c.asked);
    if (*c.fault == '\0') {
      EXPECT_EQ(r.fault, "");
      EXPECT_EQ(r.receipts.size(), 1u);
      EXPECT_EQ(r.bankDescription, c.bank);
    } else {
      EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
    }
  }
  // The question also comes from the trailer when the flow has no header, and a no is again a
  // refusal without a fault.
  accept_ = false;
  const ReturnFlowReading refused = ReadReturnFlowText(one + EfRecord(1, 6, "05034", "A1B2C"), Context());
  EXPECT_TRUE(refused.refusedOtherBank);
  EXPECT_EQ(refused.fault, "");
}

// The creation date of a receipt's flow comes from its header, or from its
// trailer when it has none; the file's identity is what its records say,
// whatever its line ends and blank lines.
TEST_F(ReturnFlowTest, EachReceiptKnowsWhenItsFlowWasMadeAndTheFileIsKnownByItsRecords) {
  const std::string one = OneReceipt("0000000012345", "+", "00000");
  // A trailer with a creation date in columns 14-19, 9 March 2024; with no header before it, the
  // receipts of its flow take their date from here.
  const std::string trailer = Rec("EF", {{4, "03069"}, {9, "A1B2C"}, {14, "090324"}, {46, "0000001"}, {83, "0000006"}});
  const ReturnFlowReading withHeader =
      ReadReturnFlowText(IbRecord("03069", "A1B2C", "080324", "ESITO1") + one + EfRecord(1, 7), Context());
  ASSERT_EQ(withHeader.receipts.size(), 1u);
  EXPECT_EQ(withHeader.receipts[0].created, rt::Date::FromYmd(2024, 3, 8));
  const ReturnFlowReading withoutHeader = ReadReturnFlowText(one + trailer, Context());
  ASSERT_EQ(withoutHeader.receipts.size(), 1u);
  EXPECT_EQ(withoutHeader.receipts[0].created, rt::Date::FromYmd(2024, 3, 9));
  // A header without a date leaves the receipt's date empty and is not a fault.
  EXPECT_TRUE(ReadReturnFlowText(IbRecord() + one + EfRecord(1, 7), Context()).receipts[0].created.IsEmpty());

  const std::string file = IbRecord("03069", "A1B2C", "080324", "ESITO1") + one + EfRecord(1, 7);
  std::string unixLines = file;
  // Takes out the carriage return and leaves the line feed; each turn removes one, so the loop
  // ends.
  for (size_t at; (at = unixLines.find("\r\n")) != std::string::npos;) unixLines.erase(at, 1);
  const std::string identity = ReadReturnFlowText(file, Context()).identity;
  // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits.
  EXPECT_EQ(identity.size(), 64u);
  // The added blank line and end-of-file byte are left out of the digest, as are the carriage
  // returns taken off each line.
  EXPECT_EQ(ReadReturnFlowText(unixLines + "\n\x1A", Context()).identity, identity);
  // The receipts are the same and only the header differs: the digest covers every record, so this
  // is another file.
  EXPECT_NE(ReadReturnFlowText(IbRecord("03069", "A1B2C", "080324", "ESITO2") + one + EfRecord(1, 7), Context())
                .identity,
            identity);
}

// Only a regular file is read: a device that never ends, a pipe that waits
// for its writer and a folder are refused at once, unread.
TEST_F(ReturnFlowTest, OnlyARegularFileIsRead) {
  using Event = rt::RecordingSink::Event;
  // No writer ever opens this pipe, so opening it to read would wait without end.
  const std::string fifo = dir_.file("canale");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo, dir_.path()}) {
    SCOPED_TRACE(path);
    // Everything is judged inside the function run and comes back as one status, 0 when the
    // warning was given and neither callback was called.
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      // If a reading hangs, the alarm ends its process after ten seconds, and the hang shows as a
      // failure instead of stopping the whole run.
      alarm(10);
      sink_.Clear();
      sink_.ChooseNext(path);
      int calls = 0;
      ReadReturnFlowCommand(
          Context(), [&](const ReturnFlowReading&) { ++calls; },
          [&](const ReturnFlowReading&, const std::string&) { ++calls; });
      const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
      const bool told = warnings.size() == 1 && warnings[0].find("non è un file ordinario") != std::string::npos;
      // The chooser and the one warning, nothing else.
      return told && calls == 0 && sink_.Entries().size() == 2 ? 0 : 1;
    });
    EXPECT_EQ(status, std::vector<int>{0});
  }
}

}  // namespace
}  // namespace riba
