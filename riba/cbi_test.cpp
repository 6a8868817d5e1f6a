/*
 * Checks the flow writer from both ends: fixed flows compared column by column, and random flows
 * read back by LayoutFault, a small reader of the layout. The tests start from the acceptable
 * Header, Company and Debtor values and change what they are about. Records splits the file and
 * Cols cuts fields out by their 1-based columns, so the expected positions can be compared with
 * the bank's layout directly. Refusals are tested through CheckCbiFlow and again through
 * BuildCbiFlow, which must then return an empty text.
 */
#include "riba/cbi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

// The support name has 19 characters, one less than its field, so the padding shows in the result.
// The account already has its full 12.
CbiHeader Header(std::string mode = "P") {
  return {"A1B2C", "03069", "01600", "000012345678", "Flusso marzo", std::move(mode), "Flusso marzo 101500"};
}

CbiCompany Company() { return {"Rossi Forniture S.r.l.", "IT01234567897"}; }

// Passes the check as it stands; the refusal tests rely on that. Its vat stays empty, so the
// fiscal identifier is held to the Italian rules.
Receipt Debtor() {
  Receipt r;
  r.name = "Bianchi Mario";
  r.due = rt::Date::FromYmd(2023, 3, 5);
  r.amount = 1234.56;
  r.address = "Via Roma 1";
  r.cap = "20100";
  r.town = "Milano";
  r.province = "MI";
  r.fiscalId = "09876543217";
  r.bank = "Banca Uno";
  r.agency = "Ag. 3";
  r.abi = "05034";
  r.cab = "11701";
  r.description = "Fattura n. 12 del 01/02/23";
  r.number = "2300000001";
  return r;
}

// A last piece without CR LF is kept with a marker instead of being dropped, so a comparison on
// the record count or length shows the fault.
std::vector<std::string> Records(const std::string& file) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < file.size()) {
    const size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(file.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Columns from..to, counted from 1 as the layout counts them.
std::string Cols(const std::string& record, size_t from, size_t to) { return record.substr(from - 1, to - from + 1); }

TEST(CbiTest, OneReceiptPresentationHasNineFullRecordsInTheBankLayout) {
  const std::string file = BuildCbiFlow(Header(), {Debtor()}, Company(), rt::Date::FromYmd(2023, 2, 20));
  const std::vector<std::string> r = Records(file);
  // Stops the test here on a wrong count, because the lines below index up to r[8].
  ASSERT_EQ(r.size(), 9u);
  const char* types[] = {" IB", " 14", " 20", " 30", " 40", " 50", " 51", " 70", " EF"};
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].size(), kCbiRecordLength) << i;
    EXPECT_EQ(Cols(r[i], 1, 3), types[i]);
    // The header and the trailer have no sequence number; the seven records between them share the
    // receipt's.
    if (i > 0 && i < 8) {
      EXPECT_EQ(Cols(r[i], 4, 10), "0000001");
    }
  }
  // 120 columns and the two bytes of CR LF for each of the nine records.
  EXPECT_EQ(file.size(), 9u * 122);
  // Header: sender SIA, receiving bank, creation date, support name, currency.
  EXPECT_EQ(Cols(r[0], 4, 19), "A1B2C03069200223");
  // The 19 characters are followed by one blank of padding.
  EXPECT_EQ(Cols(r[0], 20, 39), "Flusso marzo 101500 ");
  EXPECT_EQ(Cols(r[0], 40, 113), std::string(74, ' '));
  // The six blanks after the "E" come from filling the record up to 120.
  EXPECT_EQ(Cols(r[0], 114, 120), "E      ");
  // Receipt: due date, reason, amount and sign, both banks, SIA and code type.
  EXPECT_EQ(Cols(r[1], 23, 28), "050323");
  // Reason 30000, then 1234.56 as 123456 cents in 13 digits, then the minus sign of a
  // presentation: 5 + 13 + 1 = 19 columns.
  EXPECT_EQ(Cols(r[1], 29, 47), "300000000000123456-");
  // The two literals join into one text: the firm's ABI, CAB and account in 22 columns, then the
  // debtor's ABI and CAB in 10.
  EXPECT_EQ(Cols(r[1], 48, 79), "0306901600000012345678" "0503411701");
  EXPECT_EQ(Cols(r[1], 92, 97), "A1B2C4");
  EXPECT_EQ(Cols(r[1], 120, 120), "E");
  EXPECT_EQ(Cols(r[2], 11, 34), "Rossi Forniture S.r.l.  ");
  // Covers the first 30 of the name's 60 columns.
  EXPECT_EQ(Cols(r[3], 11, 40), "Bianchi Mario" + std::string(17, ' '));
  EXPECT_EQ(Cols(r[3], 71, 86), "09876543217     ");
  // Address record: town and province each in their own field, then the bank.
  EXPECT_EQ(Cols(r[4], 41, 45), "20100");
  // These are 22 of the town's 23 columns; column 68 is left out, and the province starts at 69.
  EXPECT_EQ(Cols(r[4], 46, 67), "Milano" + std::string(16, ' '));
  EXPECT_EQ(Cols(r[4], 69, 70), "MI");
  EXPECT_EQ(rt::RTrim(Cols(r[4], 71, 120)), "Banca Uno Ag. 3");
  // The firm's VAT number is written without its "IT".
  EXPECT_EQ(Cols(r[5], 101, 116), "01234567897     ");
  // The receipt number takes 10 columns and the firm's name the next 20, which here cuts "S.r.l."
  // to "S.r.".
  EXPECT_EQ(Cols(r[6], 11, 40), "2300000001Rossi Forniture S.r.");
  // Trailer: count, negative total, positive total, records.
  EXPECT_EQ(Cols(r[8], 4, 39), Cols(r[0], 4, 39));
  EXPECT_EQ(Cols(r[8], 46, 52), "0000001");
  EXPECT_EQ(Cols(r[8], 53, 67), "000000000123456");
  EXPECT_EQ(Cols(r[8], 68, 82), std::string(15, '0'));
  EXPECT_EQ(Cols(r[8], 83, 89), "0000009");
  EXPECT_EQ(Cols(r[8], 114, 114), "E");
}

// The same receipt as a presentation, so the differences come from the mode alone: reason 30100, a
// plus sign, and the sum moved to the second total column.
TEST(CbiTest, RecallCarriesItsReasonSignAndPositiveTotal) {
  const std::vector<std::string> r =
      Records(BuildCbiFlow(Header("R"), {Debtor()}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(Cols(r[1], 29, 47), "301000000000123456+");
  EXPECT_EQ(Cols(r[8], 53, 67), std::string(15, '0'));
  EXPECT_EQ(Cols(r[8], 68, 82), "000000000123456");
}

// Amounts that have no exact binary form: the sum is made in whole cents, 1010 + 2020 + 70 = 3100.
TEST(CbiTest, TotalsAndCountsComeFromTheReceiptsWritten) {
  Receipt a = Debtor(), b = Debtor(), c = Debtor();
  a.amount = 10.10;
  b.amount = 20.20;
  c.amount = 0.7;
  const std::vector<std::string> r =
      Records(BuildCbiFlow(Header(), {a, b, c}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(r.size(), 23u);
  // The third receipt starts at 1 + 2 * 7 = 15, after the header and two groups of seven records.
  EXPECT_EQ(Cols(r[15], 4, 10), "0000003");
  EXPECT_EQ(Cols(r[22], 46, 52), "0000003");
  EXPECT_EQ(Cols(r[22], 53, 67), "000000000003100");
  EXPECT_EQ(Cols(r[22], 83, 89), "0000023");

  // A flow without receipts is not refused: it gives the header and the trailer, which counts 0
  // receipts and 2 records.
  const std::vector<std::string> empty = Records(BuildCbiFlow(Header(), {}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(Cols(empty[1], 46, 52), "0000000");
  EXPECT_EQ(Cols(empty[1], 83, 89), "0000002");
}

TEST(CbiTest, TextIsPlainAsciiCutAtItsEndColumnAndNeverShiftsTheNextField) {
  Receipt r = Debtor();
  // The accented letters take two bytes each in UTF-8 but one column when written: the folded name
  // has 47 characters and 13 blanks follow it.
  r.name = "Società Agricola Àlpina di Nicolò Pèrez e figli";
  // Longer than the 80 columns of the description, so that an uncut text would run into the blanks
  // and the VAT number checked below.
  r.description = std::string(95, 'x');
  r.town = "Sant'Angelo Lodigiano e dintorni";
  const std::vector<std::string> recs = Records(BuildCbiFlow(Header(), {r}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(recs.size(), 9u);
  // The name runs on into the second of its two fields; the town fills its 23 columns.
  EXPECT_EQ(Cols(recs[3], 11, 70), "Societa Agricola Alpina di Nicolo Perez e figli" + std::string(13, ' '));
  EXPECT_EQ(Cols(recs[3], 71, 81), "09876543217");
  // The cut town fills columns 46-68 up to its end, with the province directly after it and no
  // blank between.
  EXPECT_EQ(Cols(recs[4], 46, 70), "Sant'Angelo Lodigiano eMI");
  EXPECT_EQ(Cols(recs[5], 11, 90), std::string(80, 'x'));
  EXPECT_EQ(Cols(recs[5], 91, 100), std::string(10, ' '));
  EXPECT_EQ(Cols(recs[5], 101, 111), "01234567897");
  for (const std::string& rec : recs) {
    for (const char ch : rec) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << rec;
  }
}

TEST(CbiTest, CodesAndNumbersArePaddedToTheirWidth) {
  CbiHeader h = Header();
  // The blanks around the code are trimmed before the zero is added; counted as characters, they
  // would make it too long.
  h.abi = " 3069 ";
  h.account = "1234";
  Receipt r = Debtor();
  r.cab = "1701";
  r.number = "123";
  const std::vector<std::string> recs = Records(BuildCbiFlow(h, {r}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(recs.size(), 9u);
  EXPECT_EQ(Cols(recs[0], 9, 13), "03069");
  // Account "1234" gets eight zeros in front and CAB "1701" one.
  EXPECT_EQ(Cols(recs[1], 48, 79), "0306901600000000001234" "0503401701");
  EXPECT_EQ(Cols(recs[6], 11, 20), "0000000123");
  // Without a number the field still has its ten columns, filled with zeros.
  r.number = "";
  EXPECT_EQ(Cols(Records(BuildCbiFlow(h, {r}, Company(), rt::Date::FromYmd(2023, 2, 20)))[6], 11, 20),
            "0000000000");
}

// One case of the refusal table: spoil damages a value in an otherwise acceptable flow, and what
// names the case when an expectation fails.
struct Refusal {
  const char* what;
  // Takes the three parts by reference, since a case may damage the header, the debtor or the
  // firm.
  std::function<void(CbiHeader&, Receipt&, CbiCompany&)> spoil;
  const char* message;  // a part of the one message expected
};

TEST(CbiTest, ValuesThatDoNotFitAreRefusedNamingTheDueDateAndTheField) {
  const std::vector<Refusal> cases = {
      {"short SIA", [](CbiHeader& h, Receipt&, CbiCompany&) { h.sia = "A1B2"; }, "codice SIA \"A1B2\""},
      {"long SIA", [](CbiHeader& h, Receipt&, CbiCompany&) { h.sia = "A1B2C3"; }, "codice SIA"},
      {"ABI letters", [](CbiHeader& h, Receipt&, CbiCompany&) { h.abi = "03O69"; }, "ABI della banca di appoggio"},
      {"CAB too long", [](CbiHeader& h, Receipt&, CbiCompany&) { h.cab = "016000"; }, "CAB della banca di appoggio"},
      {"account too long", [](CbiHeader& h, Receipt&, CbiCompany&) { h.account = "0000123456789"; },
       "numero di conto"},
      {"no account", [](CbiHeader& h, Receipt&, CbiCompany&) { h.account = " "; }, "numero di conto"},
      {"company VAT", [](CbiHeader&, Receipt&, CbiCompany& c) { c.vat = "IT01234567890123456"; },
       "partita IVA dell'azienda"},
      {"no debtor ABI", [](CbiHeader&, Receipt& r, CbiCompany&) { r.abi = ""; },
       "Scadenza del 05/03/23 (Bianchi Mario): il codice ABI della banca del debitore"},
      {"debtor CAB", [](CbiHeader&, Receipt& r, CbiCompany&) { r.cab = "117011"; },
       "Scadenza del 05/03/23 (Bianchi Mario): il codice CAB"},
      {"CAP", [](CbiHeader&, Receipt& r, CbiCompany&) { r.cap = "2010"; }, "il CAP \"2010\""},
      {"fiscal id", [](CbiHeader&, Receipt& r, CbiCompany&) { r.fiscalId = "RSSMRA80A01F205XY"; },
       "codice fiscale"},
      {"no fiscal id", [](CbiHeader&, Receipt& r, CbiCompany&) { r.fiscalId = " "; },
       "(Bianchi Mario): manca la partita IVA o il codice fiscale del debitore."},
      {"VAT check digit", [](CbiHeader&, Receipt& r, CbiCompany&) { r.fiscalId = "09876543210"; },
       "la partita IVA o il codice fiscale \"09876543210\" non è valido."},
      {"fiscal code check letter", [](CbiHeader&, Receipt& r, CbiCompany&) { r.fiscalId = "RSSMRA80A01F205Y"; },
       "\"RSSMRA80A01F205Y\" non è valido."},
      {"no address", [](CbiHeader&, Receipt& r, CbiCompany&) { r.address = "  "; }, "manca l'indirizzo del debitore."},
      {"no CAP", [](CbiHeader&, Receipt& r, CbiCompany&) { r.cap = ""; }, "manca il CAP del debitore."},
      {"no town", [](CbiHeader&, Receipt& r, CbiCompany&) { r.town = ""; }, "manca la località del debitore."},
      {"no province", [](CbiHeader&, Receipt& r, CbiCompany&) { r.province = ""; }, "manca la provincia"},
      {"province name", [](CbiHeader&, Receipt& r, CbiCompany&) { r.province = "ROMA"; },
       "(Bianchi Mario): la provincia \"ROMA\" non è valida: deve essere la sigla di due lettere."},
      {"no debtor", [](CbiHeader&, Receipt& r, CbiCompany&) { r.name = "°"; }, "manca il nome del debitore."},
      {"no company VAT", [](CbiHeader&, Receipt&, CbiCompany& c) { c.vat = ""; },
       "Manca la partita IVA dell'azienda"},
      {"company VAT check digit", [](CbiHeader&, Receipt&, CbiCompany& c) { c.vat = "IT01234567890"; },
       "La partita IVA dell'azienda \"IT01234567890\" non è valida."},
      {"zero amount", [](CbiHeader&, Receipt& r, CbiCompany&) { r.amount = 0.004; }, "l'importo"},
      {"amount too large", [](CbiHeader&, Receipt& r, CbiCompany&) { r.amount = 1e11 + 1; }, "l'importo"},
      {"no due date", [](CbiHeader&, Receipt& r, CbiCompany&) { r.due = rt::Date(); }, "manca la data"},
      {"receipt number", [](CbiHeader&, Receipt& r, CbiCompany&) { r.number = "23A0000001"; },
       "numero di ricevuta"},
      {"no firm name", [](CbiHeader&, Receipt&, CbiCompany& c) { c.name = " "; },
       "Manca la ragione sociale dell'azienda: indicarla nelle preferenze (scheda \"Azienda\")."},
      {"firm name of symbols", [](CbiHeader&, Receipt&, CbiCompany& c) { c.name = "*** °"; },
       "La ragione sociale dell'azienda \"*** °\" non contiene lettere o cifre"},
      {"debtor ABI of zeros", [](CbiHeader&, Receipt& r, CbiCompany&) { r.abi = "00000"; },
       "(Bianchi Mario): il codice ABI della banca del debitore \"00000\" manca o non è valido."},
      {"debtor CAB of zeros", [](CbiHeader&, Receipt& r, CbiCompany&) { r.cab = "0"; },
       "(Bianchi Mario): il codice CAB della banca del debitore \"0\" manca o non è valido."},
      {"fiscal code with its letter but not its form", [](CbiHeader&, Receipt& r, CbiCompany&) {
         // Has the 16 characters of a fiscal code, so its length does not refuse it; its form
         // must.
         r.fiscalId = "123456789012345A";
       },
       "\"123456789012345A\" non è valido."},
  };
  for (const Refusal& c : cases) {
    // Fresh copies for each case, so the damage done by one does not reach the next.
    CbiHeader h = Header();
    Receipt r = Debtor();
    CbiCompany company = Company();
    c.spoil(h, r, company);
    const std::vector<std::string> errors = CheckCbiFlow(h, {r}, company);
    // Exactly one message: a damaged value must not set off a second refusal elsewhere. The test
    // stops here otherwise, as errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.what << ": " << errors[0];
    // The writer must refuse the same flow by itself, without relying on the caller having checked
    // it.
    EXPECT_EQ(BuildCbiFlow(h, {r}, company, rt::Date::FromYmd(2023, 2, 20)), "") << c.what;
  }
  // The undamaged flow gives no message, so the refusals above come from the damage.
  EXPECT_TRUE(CheckCbiFlow(Header(), {Debtor()}, Company()).empty());

  // Every receipt that fails is listed, not only the first.
  Receipt other = Debtor();
  // A different name, so that the two messages can be told apart.
  other.name = "Verdi Anna";
  other.province = "";
  Receipt bad = Debtor();
  bad.cap = "";
  // The good receipt in the middle adds nothing, and the messages follow the order of the
  // receipts.
  const std::vector<std::string> errors = CheckCbiFlow(Header(), {bad, Debtor(), other}, Company());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Scadenza del 05/03/23 (Bianchi Mario): manca il CAP del debitore.");
  EXPECT_EQ(errors[1], "Scadenza del 05/03/23 (Verdi Anna): manca la provincia del debitore.");
}

TEST(CbiTest, TextIsTrimmedAfterFoldingAndCodesAreUpperCased) {
  CbiHeader h = Header();
  h.account = "cc0012345x";
  Receipt r = Debtor();
  // The euro sign becomes "EUR" and takes three columns, whereas the "°" before the bank becomes a
  // blank that is trimmed.
  r.name = "€ Bianchi Mario";
  r.bank = "° Banca Uno";
  r.province = "mi";
  r.fiscalId = "rssmra80a01f205x";
  const std::vector<std::string> recs = Records(BuildCbiFlow(h, {r}, Company(), rt::Date::FromYmd(2023, 2, 20)));
  ASSERT_EQ(recs.size(), 9u);
  // Ten characters in a field of 12: upper-cased, with two zeros in front.
  EXPECT_EQ(Cols(recs[1], 58, 69), "00CC0012345X");
  EXPECT_EQ(Cols(recs[3], 11, 24), "EUR Bianchi Ma");
  EXPECT_EQ(Cols(recs[3], 71, 86), "RSSMRA80A01F205X");
  // The province is in 69-70 and the bank begins at 71, with no blank left over from the "°".
  EXPECT_EQ(Cols(recs[4], 69, 85), "MIBanca Uno Ag. 3");
}

TEST(CbiTest, TheSupportNameIsTheDescriptionCutTheTimeOfTheExportAndItsTag) {
  // The colons of the time are dropped, leaving its six digits.
  EXPECT_EQ(SupportName("Flusso marzo", "10:15:00", "K3Q9ZA"), "Flusso 101500 K3Q9ZA");
  // The leading blank is removed before the cut to six, so it does not use up a character of the
  // description.
  EXPECT_EQ(SupportName(" Presentazione di marzo ", "23:59:59", "000001"), "Presen 235959 000001");
  // Folded before the cut, so the two bytes of the accented letter count as one. Short parts are
  // not padded, and the name is then shorter than 20.
  EXPECT_EQ(SupportName("Città", "08:00:01", "AB"), "Citta 080001 AB");
  // Two exports in one second whose descriptions begin alike still differ.
  std::set<std::string> names;
  // The description and time are the same throughout, so the tag alone must tell the names apart.
  // With 36^6 possible tags, a chance repeat among 200 has odds of about one in 100,000.
  for (int i = 0; i < 200; ++i) names.insert(SupportName("Presentazione A", "10:15:00", SupportTag()));
  EXPECT_EQ(names.size(), 200u);
  // The full length, equal to the width of the support field.
  EXPECT_EQ(SupportName("Presentazione A", "10:15:00", SupportTag()).size(), 20u);
}

TEST(CbiTest, LettersWithMarksFoldToTheirBaseLetterAndNothingDropsALetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"€URO DISCOUNT S.R.L.", "EURURO DISCOUNT S.R.L."},
      {"ŠKODA ŽIVKOVIĆ", "SKODA ZIVKOVIC"},
      {"Œuvre Æther", "OEuvre AEther"},
      {"Łódź Ærø", "Lodz AEro"},
      {"Ștefan Țară", "Stefan Tara"},
      {"Citta\u0300", "Citta"},       // a combining accent goes with its letter
      {"caffè l’aroma", "caffe l'aroma"},
      {"Straße", "Strasse"},
      {"A°B 日本", "A B   "},           // no letter to fold to: a blank each
  };
  // CbiText itself does not trim: the blanks left at the end by characters that cannot be folded
  // are part of the expected text.
  for (const auto& [in, out] : cases) EXPECT_EQ(CbiText(in), out) << in;
}

TEST(CbiTest, TheSameFlowWrittenAgainDiffersOnlyInTheCreationDate) {
  const std::vector<Receipt> receipts = {Debtor(), Debtor()};
  std::string first = BuildCbiFlow(Header(), receipts, Company(), rt::Date::FromYmd(2023, 2, 20));
  std::string again = BuildCbiFlow(Header(), receipts, Company(), rt::Date::FromYmd(2023, 4, 1));
  // Needed before the comparison by position, which reads both texts at the same index.
  ASSERT_EQ(first.size(), again.size());
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i] == again[i]) continue;
    ++differing;
    // Turns a byte offset into the 1-based column of its record: offset 13 is column 14, and
    // offset 122 is column 1 of the second record.
    const size_t column = i % 122 + 1;
    // Columns 14-19 hold the creation date in the header and the trailer.
    EXPECT_TRUE(column >= 14 && column <= 19) << "column " << column;
  }
  // Without this the test would also pass if the creation date were not written at all.
  EXPECT_GT(differing, 0u);
}

TEST(CbiTest, DateAndCentConversions) {
  EXPECT_EQ(DATA2ST(rt::Date::FromYmd(2023, 3, 5)), "050323");
  EXPECT_EQ(DATA2ST(rt::Date::FromYmd(2023, 3, 5), true), "05032023");
  // The empty date keeps its width, so the fields after it stay in place.
  EXPECT_EQ(DATA2ST(rt::Date()), "      ");
  EXPECT_EQ(DATA2ST(rt::Date(), true), "        ");
  EXPECT_EQ(IMPCENT(12.5), "1250");
  EXPECT_EQ(IMPCENT(0), "0");
  // 1.005 is stored slightly below its decimal value, so multiplying and rounding once would give
  // 100.
  EXPECT_EQ(IMPCENT(1.005), "101");
  EXPECT_EQ(IMPCENT(0.29), "29");
}

// The bank's side: reads a flow field by field as the public layout gives
// it and says what is wrong with it, "" when nothing is.
std::string LayoutFault(const std::string& file, const CbiHeader& h, const std::vector<Receipt>& receipts) {
  // Accepts an empty text, but the fields passed to it have fixed, non-zero widths.
  const auto digits = [](const std::string& v) { return v.find_first_not_of("0123456789") == std::string::npos; };
  // The first column must not be blank, which also catches text that was not trimmed after
  // folding.
  const auto leftText = [](const std::string& v) { return !v.empty() && v[0] != ' ' && rt::AllTrim(v) != ""; };
  const auto fiscal = [](const std::string& v) {
    const std::string code = rt::AllTrim(v);
    return (code.size() == 11 && shell::CHECKIVA(code, "IT")) || (code.size() == 16 && shell::CHECKCF(code));
  };
  const std::vector<std::string> r = Records(file);
  // Comes first because the indexes below rely on seven records per receipt plus two; the record
  // length is checked next, so that the columns read by Cols exist.
  if (r.size() != receipts.size() * 7 + 2) return "record count";
  for (const std::string& rec : r) {
    if (rec.size() != kCbiRecordLength) return "record length: " + rec;
    for (const char c : rec) {
      if (c < 0x20 || c > 0x7E) return "character outside ASCII: " + rec;
    }
  }
  // Columns 9-19 are the bank code and the creation date together. The SIA code is compared as
  // given, which needs it in upper case in the header.
  if (Cols(r[0], 1, 8) != " IB" + h.sia || !digits(Cols(r[0], 9, 19)) || Cols(r[0], 114, 114) != "E" ||
      !leftText(Cols(r[0], 20, 39))) {
    return "IB: " + r[0];
  }
  int64_t total = 0;
  for (size_t i = 0; i < receipts.size(); ++i) {
    // Pads by hand rather than with the writer's own functions, so that an error there is not
    // repeated here.
    const std::string n = std::string(7 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1);
    const char* types[] = {" 14", " 20", " 30", " 40", " 50", " 51", " 70"};
    for (size_t k = 0; k < 7; ++k) {
      // Index 0 is the header: the record 40 of the second receipt (i = 1, k = 3) is at 1 + 7 + 3
      // = 11.
      if (Cols(r[1 + i * 7 + k], 1, 10) != types[k] + n) return "sequence: " + r[1 + i * 7 + k];
    }
    const std::string& r14 = r[1 + i * 7];
    const std::string& r30 = r[3 + i * 7];
    const std::string& r40 = r[4 + i * 7];
    const std::string& r50 = r[5 + i * 7];
    const std::string& r51 = r[6 + i * 7];
    // Expects reason 30000 and a minus sign, so this reader takes presentations and would report a
    // recall as a fault.
    if (Cols(r14, 23, 28) != DATA2ST(receipts[i].due) || Cols(r14, 29, 33) != "30000" ||
        !digits(Cols(r14, 34, 46)) || Cols(r14, 47, 47) != "-" || !digits(Cols(r14, 48, 57)) ||
        Cols(r14, 58, 69) != rt::Upper(Cols(r14, 58, 69)) || !digits(Cols(r14, 70, 79)) ||
        Cols(r14, 92, 97) != h.sia + "4" || Cols(r14, 120, 120) != "E") {
      return "14: " + r14;
    }
    // Summed from the file itself, to be compared with the trailer's total. The columns are known
    // to be digits at this point, so stoll can read them.
    total += std::stoll(Cols(r14, 34, 46));
    if (!leftText(Cols(r30, 11, 70)) || !fiscal(Cols(r30, 71, 86))) return "30: " + r30;
    const std::string province = Cols(r40, 69, 70);
    if (!leftText(Cols(r40, 11, 40)) || Cols(r40, 41, 45).size() != 5 || !digits(Cols(r40, 41, 45)) ||
        !leftText(Cols(r40, 46, 68)) || province[0] < 'A' || province[0] > 'Z' || province[1] < 'A' ||
        province[1] > 'Z') {
      return "40: " + r40;
    }
    if (!fiscal(Cols(r50, 101, 116))) return "50: " + r50;
    if (!digits(Cols(r51, 11, 20))) return "51: " + r51;
  }
  const std::string& ef = r.back();
  // The trailer is compared with what was read: the header's columns 4-39, the number of receipts,
  // the sum of the amounts in the first total column, and the number of records in the file.
  if (Cols(ef, 1, 39) != " EF" + Cols(r[0], 4, 39) ||
      std::stoll(Cols(ef, 46, 52)) != static_cast<long long>(receipts.size()) ||
      std::stoll(Cols(ef, 53, 67)) != total || std::stoll(Cols(ef, 83, 89)) != static_cast<long long>(r.size())) {
    return "EF: " + ef;
  }
  return "";
}

// Random flows of untidy registry data: every flow the check accepts reads
// back in the bank's layout, and one with a debtor the bank would refuse is
// refused naming that debtor. More rounds: ZUBO_CBI_ROUNDS.
TEST(CbiTest, EveryFlowTheCheckAcceptsIsOneTheBankReads) {
  const char* env = std::getenv("ZUBO_CBI_ROUNDS");
  const int rounds = env ? std::atoi(env) : 300;
  // A fixed seed, so a failing round comes back with the same data on the next run. The values are
  // drawn with % because the standard fixes the output of mt19937 but not that of the
  // distributions.
  std::mt19937 rng(20240320);
  const auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; };
  const std::vector<std::string> names = {"Bianchi Mario", "€ Società Agricola Àlpina di Nicolò Pèrez e figli S.n.c.",
                                          "°Verdi Anna", "  rossi & c. s.a.s.  ", "Ünal Çelik", "D'Amico Giuseppe"};
  const std::vector<std::string> towns = {"Milano", "San Giovanni in Persice", "Sant'Angelo Lodigiano e dintorni",
                                          "Forlì", " Aosta ", "Reggio nell'Emilia"};
  // Lower case and a leading blank are included because the check accepts them and has to tidy
  // them.
  const std::vector<std::string> provinces = {"MI", "bo", " Fc", "AO"};
  const std::vector<std::string> fiscal = {"09876543217", "00743110157", "RSSMRA80A01F205X", "rssmra80a01f205x"};
  // Serves addresses, banks and agencies. The empty text is acceptable for the last two, and is
  // replaced when an address draws it.
  const std::vector<std::string> texts = {"Via Roma 1", "€ Corso Italia, 12/b", "° piano, Via Po 3", "Banca Uno",
                                          "Cassa di Risparmio di Città di Castello e delle Valli", ""};
  // Each of these damages a single field, so a spoiled flow must give one message.
  const std::vector<std::function<void(Receipt&)>> spoil = {
      [](Receipt& r) { r.fiscalId = "09876543210"; }, [](Receipt& r) { r.province = "ROMA"; },
      [](Receipt& r) { r.town = "°"; },               [](Receipt& r) { r.cap = ""; },
      [](Receipt& r) { r.address = " "; },            [](Receipt& r) { r.abi = "0503A"; },
  };
  for (int round = 0; round < rounds; ++round) {
    CbiHeader h = Header();
    h.account = pick({"000012345678", "cc1234", "IT12"});
    std::vector<Receipt> receipts(1 + rng() % 4);
    for (Receipt& r : receipts) {
      // Starts from the known receipt, so the fields not drawn below keep acceptable values.
      r = Debtor();
      r.name = pick(names);
      r.town = pick(towns);
      r.province = pick(provinces);
      r.fiscalId = pick(fiscal);
      r.address = pick(texts);
      if (rt::AllTrim(r.address).empty()) r.address = "Via Roma 1";
      r.bank = pick(texts);
      r.agency = pick(texts);
      // Starts at 1, as a code of zeros would be refused. Numbers below 10000 also exercise the
      // zero padding.
      r.abi = std::to_string(1 + rng() % 99999);
      r.cab = std::to_string(1 + rng() % 99999);
      // At least one cent, so that no round fails on a zero amount.
      r.amount = static_cast<double>(1 + rng() % 9999999999ULL) / 100.0;
      // Days stop at 28, so they exist in every month.
      r.due = rt::Date::FromYmd(2024, 1 + rng() % 12, 1 + rng() % 28);
      r.number = rng() % 2 ? "" : std::to_string(2400000000ULL + rng() % 99999999);
    }
    const bool spoiled = rng() % 4 == 0;
    // Drawn in unspoiled rounds as well, from the one to four receipts just made.
    const size_t bad = rng() % receipts.size();
    if (spoiled) {
      // A name that is not in the pool, so the message can be traced to this receipt and no other.
      receipts[bad].name = "Debitore Errato";
      spoil[rng() % spoil.size()](receipts[bad]);
    }
    const std::vector<std::string> errors = CheckCbiFlow(h, receipts, Company());
    if (spoiled) {
      ASSERT_EQ(errors.size(), 1u) << "round " << round;
      EXPECT_NE(errors[0].find("(Debitore Errato): "), std::string::npos) << errors[0];
      // A refused flow gives no file to read back.
      continue;
    }
    // Compared with an empty list instead of testing empty(), so that a failure prints the
    // unexpected messages.
    ASSERT_EQ(errors, std::vector<std::string>{}) << "round " << round;
    const std::string fault =
        LayoutFault(BuildCbiFlow(h, receipts, Company(), rt::Date::FromYmd(2024, 3, 20)), h, receipts);
    ASSERT_EQ(fault, "") << "round " << round;
  }
}

}  // namespace
}  // namespace riba
