// Random entries saved as the journal form saves them (by hand, proposed
// from a document, rewritten), then read by the books: every stored entry
// balances, the journal book carries exactly the stored lines, and each VAT
// register declares, rate by rate, the VAT of its entries' lines, which is
// what their VAT lines posted. ZUBO_PROPERTY_SEEDS runs more seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include "journal/core/entry_save.h"
#include "journal/core/proposals.h"
#include "platform/rt/number.h"
#include "registers/core/register_compile.h"
#include "registers/core/registers_test_support.h"

namespace registers {
namespace {

using rt::RecordingSink;

struct Code {
  const char* code;
  double rate;
  const char* det;
};
constexpr Code kCodes[] = {{"22", 22, "S"}, {"10", 10, "S"}, {"4N", 4, "N"}};
constexpr const char* kTypes[] = {"G", "C", "V", "P", "A", "E", "O", "S", "I"};

bool Purchase(const std::string& type) { return type == "A" || type == "E"; }

// The VAT template of a reason type, as the reasons editor writes it.
std::vector<journal::TemplateLine> VatTemplate(const std::string& type) {
  const std::string side = Purchase(type) ? "D" : "A";
  if (type == "I") return {{"", "", " 3. 1.    9", "IVA SOSPESA", "D", "I"}, {"", "", " 3. 1.    1", "IVA", "A", "I"}};
  if (!journal::VatTemplateType(type)) return {};
  return {{"", "", " 3. 1.    " + type, "IVA " + type, side, type}};
}

class SavedEntriesTest : public testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    for (const Code& c : kCodes) Vat(c.code, c.rate, c.det);
  }

  journal::LineServices Services() {
    journal::LineServices s;
    s.findAccount = [](const std::string& code) { return std::make_optional(journal::Account{code, "DES " + code}); };
    s.findVat = [](const std::string& code) -> std::optional<journal::VatCode> {
      for (const Code& c : kCodes) {
        if (rt::AllTrim(code) == c.code) return journal::VatCode{c.code, c.rate, c.det};
      }
      return std::nullopt;
    };
    return s;
  }

  // A document header for an entry made from it: its protocol and reason.
  uint32_t Document(const std::string& type, const rt::Date& date, double amount) {
    const std::optional<std::string> prot = documents::NPROT("1");
    EXPECT_TRUE(prot);
    auto m = data::OpenTable("MOVIDOC", folders_.year);
    EXPECT_TRUE(m->Append());
    m->PutText("NUMPROT", rt::PadL(rt::AllTrim(prot.value_or("")), 12));
    m->PutText("CAUSALE", Purchase(type) ? "BAF" : "BVF");
    m->FieldPut("DATAPROT", db::Value(date));
    m->PutText("NUMDOC", rt::PadL("7", 15));
    m->PutText("NOME", "CLIENTE");
    m->PutNum("IMPORTO", amount);
    EXPECT_TRUE(m->Commit());
    m->Unlock();
    return m->RecNo();
  }

  // One entry; returns whether it was stored. `refusedForVat` is set when the
  // save refused a deductible VAT that the reason has no line for.
  bool OneEntry(std::mt19937& rng, bool* refusedForVat) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto cents = [&](int max) { return std::uniform_int_distribution<int>(1, max)(rng) / 100.0; };
    const std::string type = kTypes[pick(9)];
    const bool withVat = pick(4) != 0;
    const bool fromDocument = pick(3) == 0;
    const rt::Date date = D(1, 1) + pick(366);
    journal::EntryLines lines(Services());
    lines.SetReasonType(type);
    journal::EntryState state;
    const std::string mySide = Purchase(type) ? "D" : "A";
    if (fromDocument) {
      // The document's lines as the form proposes them: subject, one line per
      // VAT row, the reason's VAT line.
      std::vector<journal::VatRow> rows;
      double amount = 0;
      for (int k = 0, n = 1 + pick(3); k < n; ++k) {
        const Code& c = kCodes[pick(2)];  // a document's rows carry their VAT on top
        const double taxable = cents(300000);
        rows.push_back({withVat ? c.code : "", taxable});
        amount += taxable + (withVat ? rt::Round(taxable * c.rate / 100, 2) : 0);
      }
      std::vector<journal::TemplateLine> templ = {{"", "", " 5. 1.    1", "CLIENTE", Purchase(type) ? "A" : "D", ""},
                                                  {"", "", "70. 1.    1", "MERCI", mySide, ""}};
      for (const auto& t : VatTemplate(type)) templ.push_back(t);
      state.mode = 'M';
      state.headerRecno = Document(type, date, amount);
      journal::ProposeFromDocument(lines, {templ, "", "", rt::Round(amount, 2), rows});
    } else {
      journal::ProposeFromTemplate(lines, VatTemplate(type));
      for (int k = 0, n = 1 + pick(3); k < n; ++k) {
        journal::Line l;
        l.conto = "60. 1.    " + std::to_string(k);
        l.da = type == "G" || type == "C" ? (pick(2) ? "A" : "D") : mySide;
        const int idx = lines.Append(l);
        lines.SetAmount(idx, l.da[0], cents(400000));
        if (withVat) lines.SetVatCode(idx, kCodes[pick(3)].code);
        if (type == "E" && withVat && pick(2)) lines.SetVat(idx, cents(5000));  // VAT typed by hand
      }
      // The counterpart that balances the form.
      const journal::Totals t = lines.Recalculate();
      journal::Line counter;
      counter.conto = " 5. 1.    2";
      counter.da = t.balance > 0 ? "A" : "D";
      const int idx = lines.Append(counter);
      lines.SetAmount(idx, counter.da[0], std::fabs(t.balance));
    }
    auto header = data::OpenTable("MOVIDOC", folders_.year);
    sink_.Clear();
    journal::EntryHeaderInput in{"CAUSALE " + type, date, "7", date, journal::kNoCostCentre, ""};
    bool saved = journal::SaveEntry(*header, folders_.year, 2024, lines, in, state, {}).saved;
    const auto errors = sink_.Texts(RecordingSink::Event::Error);
    *refusedForVat = !saved && !errors.empty() && errors[0].rfind("La voce ", 0) == 0;
    if (saved && !fromDocument && pick(4) == 0) {
      // Opened again and changed: the first line's amount, the counterpart following.
      const int first = lines.Visible().front();
      lines.SetAmount(first, lines.At(first).da[0], cents(400000));
      const journal::Totals t = lines.Recalculate();
      const int last = lines.Visible().back();
      const double now = lines.At(last).dare + lines.At(last).avere;
      const double wanted = lines.At(last).da == "A" ? now + t.balance : now - t.balance;
      if (wanted > 0) lines.SetAmount(last, lines.At(last).da[0], wanted);
      if (lines.Recalculate().Balanced()) saved = journal::SaveEntry(*header, folders_.year, 2024, lines, in, state, {}).saved;
    }
    return saved;
  }

  // The stored lines, by entry protocol: debit and credit sums.
  std::map<std::string, std::pair<double, double>> EntrySums() {
    std::map<std::string, std::pair<double, double>> out;
    journal::PNOTAD t(folders_.year, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out[t.NUMPROT()].first += t.DARE();
      out[t.NUMPROT()].second += t.AVERE();
    }
    return out;
  }

  // Per register letter and VAT code, what the register must declare, read
  // from the stored lines; and per letter the VAT the VAT lines posted.
  struct Expected {
    std::map<std::string, std::map<std::string, std::pair<double, double>>> byCode;  // taxable, VAT
    std::map<std::string, double> posted;
    std::map<std::string, double> tolerance;  // of the EU register's VAT, by code
  };
  Expected FromStoredLines() {
    Expected e;
    std::map<std::string, std::string> typeOf;
    {
      auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
      for (h->GoTop(); !h->Eof(); h->Skip()) typeOf[h->Text("NUMPROT")] = rt::AllTrim(h->Text("TIPOCAU"));
    }
    journal::PNOTAD t(folders_.year, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      const std::string type = typeOf[t.NUMPROT()];
      const std::string reg = type == "O" ? "V" : type;
      if (reg != "V" && reg != "P" && reg != "A" && reg != "E") continue;
      const bool debit = rt::AllTrim(t.DA()) == "D";
      const double sign = (reg == "A" || reg == "E") == debit ? 1 : -1;
      const std::string kind = rt::AllTrim(t.TIPOC());
      if (!kind.empty()) {
        e.posted[reg] += sign * (t.DARE() + t.AVERE());
        continue;
      }
      const std::string code = rt::AllTrim(t.COD_IVA());
      if (code.empty()) continue;
      const double amount = sign * (t.DARE() + t.AVERE());
      // The EU register computes its VAT from the rate, each line's adding
      // to a two-decimal field: within half a cent a line.
      const double vat = reg == "E" ? amount * t.ALIVA() / 100 : sign * t.IVA();
      if (reg == "E") e.tolerance[code] += 0.005;
      const bool contained = reg == "A" && rt::AllTrim(t.IVA_DET()) == "N";
      auto& slot = e.byCode[reg][code];
      slot.first += contained ? amount - vat : amount;
      slot.second += vat;
    }
    return e;
  }

  void RunSeed(unsigned seed) {
    std::mt19937 rng(seed);
    int saved = 0, refused = 0;
    for (int i = 0; i < 150; ++i) {
      const auto before = EntrySums();
      bool forVat = false;
      if (OneEntry(rng, &forVat)) {
        ++saved;
      } else {
        ++refused;
        EXPECT_EQ(EntrySums(), before) << "seed " << seed << " entry " << i << ": a refused save stores nothing";
      }
    }
    EXPECT_GT(saved, 75) << "seed " << seed;

    double dare = 0, avere = 0;
    for (const auto& [prot, sums] : EntrySums()) {
      EXPECT_NEAR(sums.first, sums.second, 0.001) << "seed " << seed << ": entry " << prot << " is unbalanced";
      dare += sums.first;
      avere += sums.second;
    }
    Close();
    {
      Journal j = OpenJournal();
      auto book = PrepareWorkTable<S_LIBGIO>();
      long operation = 0;
      ASSERT_TRUE(book && CompileJournalBook(j, *book, D(1, 1), D(12, 31), &operation, 2024));
      double bookDare = 0, bookAvere = 0;
      for (book->GoTop(); !book->Eof(); book->Skip()) {
        bookDare += book->DARE();
        bookAvere += book->AVERE();
      }
      EXPECT_NEAR(bookDare, dare, 0.005) << "seed " << seed;
      EXPECT_NEAR(bookAvere, avere, 0.005) << "seed " << seed;
    }
    const Expected e = FromStoredLines();
    const std::pair<Register, const char*> registers[] = {
        {Register::kPurchases, "A"}, {Register::kEuPurchases, "E"}, {Register::kSales, "V"}, {Register::kPaSales, "P"}};
    for (const auto& [reg, letter] : registers) {
      Journal j = OpenJournal();
      auto rows = PrepareWorkTable<S_REGIVA>();
      auto summary = PrepareWorkTable<S_RIVA>();
      ASSERT_TRUE(rows && summary && MakeSummaryOrder(*summary) &&
                  CompileVatRegister(j, reg, *rows, *summary, D(1, 1), D(12, 31), false, 2024));
      std::map<std::string, std::pair<double, double>> declared;
      double deductible = 0;
      for (summary->GoTop(); !summary->Eof(); summary->Skip()) {
        if (rt::RTrim(summary->NTRI()) != "A") continue;
        auto& slot = declared[rt::AllTrim(summary->COD_IVA())];
        slot.first += summary->IMPONIBILE() + summary->IMPONIND();
        slot.second += summary->IMPOSTA() + summary->IMPOSTND();
        deductible += summary->IMPOSTA();
      }
      const auto expected = e.byCode.count(letter) ? e.byCode.at(letter) : decltype(declared){};
      EXPECT_EQ(declared.size(), expected.size()) << "seed " << seed << " register " << letter;
      for (const auto& [code, amounts] : expected) {
        EXPECT_NEAR(declared[code].first, amounts.first, 0.005) << "seed " << seed << " " << letter << " " << code;
        const double within = std::string(letter) == "E" ? e.tolerance.at(code) : 0.005;
        EXPECT_NEAR(declared[code].second, amounts.second, within) << "seed " << seed << " " << letter << " " << code;
      }
      if (std::string(letter) != "E") {
        const double posted = e.posted.count(letter) ? e.posted.at(letter) : 0;
        EXPECT_NEAR(deductible, posted, 0.005) << "seed " << seed << " register " << letter
                                               << ": the VAT declared is the VAT the entries posted";
      }
    }
  }
};

TEST_F(SavedEntriesTest, EveryStoredEntryBalancesAndTheBooksAgreeWithItsLines) {
  RunSeed(20241213);
  const char* more = std::getenv("ZUBO_PROPERTY_SEEDS");
  const int extra = more ? std::atoi(more) : 0;
  for (int s = 1; s <= extra; ++s) {
    SCOPED_TRACE(s);
    TearDown();
    SetUp();
    RunSeed(20241213 + static_cast<unsigned>(s));
  }
}

}  // namespace
}  // namespace registers
