// TODO: the due dates and memos of one business year ("todo.tdz" of the year
// folder): instalments of documents and journal entries, memos typed by
// hand, and the bank receipts (category "Ri.Ba.") that the flows present.
//
// Contract:
// - Opened without a file it takes the working year's folder; a folder given
//   as `file` opens that year's table (INSCAD reads and writes later years).
// - Automatic record locks are off: every writer locks the record it changes
//   (data::LOCKR) and commits. After opening the order is "DATA" and the
//   pointer on the first record.
// - Tag numbers are fixed: a memo-text tag follows its date tag, so the
//   agenda sorts by text by adding one to a date tag's number.
#ifndef ZUBO_DUEDATES_CORE_TODO_H_
#define ZUBO_DUEDATES_CORE_TODO_H_

#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace duedates {

// States of OK.
inline constexpr std::string_view kOpen = "A";
inline constexpr std::string_view kSettled = "X";
// The category of a bank receipt.
inline constexpr std::string_view kRiBa = "Ri.Ba.";
// IDINC of a receipt the bank collected whose payment is not yet written:
// the outcome settled it and keeps the whole of the bank's money on it
// (IMPINC) until the payment that records it is written and named in its
// place. It names no payment, so no other payment of the document is ever
// taken for it.
inline constexpr std::string_view kBankPaymentToRecord = "DA REGISTRARE";
// Widths the keys are built with.
inline constexpr size_t kCatWidth = 20;
inline constexpr size_t kRifactWidth = 12;
inline constexpr size_t kItemRifactWidth = 17;
inline constexpr size_t kProtWidth = 12;
inline constexpr size_t kNdocWidth = 15;

// Tag numbers of TODO, in their fixed order.
enum TodoTag {
  kTagData = 1,
  kTagAData,
  kTagOkData,
  kTagOkAData,
  kTagOkCatD,
  kTagOkACatD,
  kTagOkDataD,
  kTagOkCatDD,
  kTagAzione,
  kTagOkCat,
  kTagCatD,
  kTagNProt,
  kTagPNProt,
  kTagProtri,
  kTagNFluP,
  kTagNFluR,
  kTagNFluE,
  kTagRifact,
};

// A part of an instalment paid by one payment (PaymentLink) of its own.
struct OwnPart {
  std::string payment;
  double amount = 0;
};

class TODO : public data::DataTable {
 public:
  explicit TODO(std::string_view file = {}, bool shared = true, bool readOnly = false);

  rt::Date DATA() const { return Day("DATA"); }
  bool DATA(const rt::Date& v) { return PutDay("DATA", v); }
  std::string ORA() const { return Text("ORA"); }
  bool ORA(std::string_view v) { return PutText("ORA", v); }
  std::string AZIONE() const { return Text("AZIONE"); }
  bool AZIONE(std::string_view v) { return PutText("AZIONE", v); }
  std::string NDOC() const { return Text("NDOC"); }
  bool NDOC(std::string_view v) { return PutText("NDOC", v); }
  rt::Date DATADOC() const { return Day("DATADOC"); }
  bool DATADOC(const rt::Date& v) { return PutDay("DATADOC", v); }
  std::string SOGGETTO() const { return Text("SOGGETTO"); }
  bool SOGGETTO(std::string_view v) { return PutText("SOGGETTO", v); }
  std::string CAT() const { return Text("CAT"); }
  bool CAT(std::string_view v) { return PutText("CAT", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  bool PAGA() const { return Flag("PAGA"); }
  bool PAGA(bool v) { return PutFlag("PAGA", v); }
  std::string DESPAG() const { return Text("DESPAG"); }
  bool DESPAG(std::string_view v) { return PutText("DESPAG", v); }
  std::string N_PROT() const { return Text("N_PROT"); }
  bool N_PROT(std::string_view v) { return PutText("N_PROT", v); }
  bool PNOTAOK() const { return Flag("PNOTAOK"); }
  bool PNOTAOK(bool v) { return PutFlag("PNOTAOK", v); }
  std::string P_NOTA() const { return Text("P_NOTA"); }
  bool P_NOTA(std::string_view v) { return PutText("P_NOTA", v); }
  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string OK() const { return Text("OK"); }
  bool OK(std::string_view v) { return PutText("OK", v); }
  rt::Date DATA_OK() const { return Day("DATA_OK"); }
  bool DATA_OK(const rt::Date& v) { return PutDay("DATA_OK", v); }
  std::string RBOK() const { return Text("RBOK"); }
  bool RBOK(std::string_view v) { return PutText("RBOK", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string PERIO() const { return Text("PERIO"); }
  bool PERIO(std::string_view v) { return PutText("PERIO", v); }
  double MULTI() const { return Num("MULTI"); }
  bool MULTI(double v) { return PutNum("MULTI", v); }
  std::string M_NOTE() const { return Text("M_NOTE"); }
  bool M_NOTE(std::string_view v) { return PutText("M_NOTE", v); }
  std::string NFLUP() const { return Text("NFLUP"); }
  bool NFLUP(std::string_view v) { return PutText("NFLUP", v); }
  std::string NFLUR() const { return Text("NFLUR"); }
  bool NFLUR(std::string_view v) { return PutText("NFLUR", v); }
  std::string NFLUE() const { return Text("NFLUE"); }
  bool NFLUE(std::string_view v) { return PutText("NFLUE", v); }
  std::string PROTRI() const { return Text("PROTRI"); }
  bool PROTRI(std::string_view v) { return PutText("PROTRI", v); }
  std::string CAUFLU() const { return Text("CAUFLU"); }
  bool CAUFLU(std::string_view v) { return PutText("CAUFLU", v); }
  double SPESE() const { return Num("SPESE"); }
  bool SPESE(double v) { return PutNum("SPESE", v); }
  rt::Date DATARE() const { return Day("DATARE"); }
  bool DATARE(const rt::Date& v) { return PutDay("DATARE", v); }
  std::string RIFACT() const { return Text("RIFACT"); }
  bool RIFACT(std::string_view v) { return PutText("RIFACT", v); }
  // What the credit notes took off IMPORTO; 0 read from a table of a year
  // whose structure predates the field, where nothing of it is known.
  double IMPNC() const { return Num("IMPNC"); }
  bool IMPNC(double v) { return PutNum("IMPNC", v); }
  // Writes IMPNC where the table has it (a later year's table may not be
  // upgraded yet): what is lost there is only the exact give-back.
  bool KeepCreditTaken(double v) { return FieldPos("IMPNC") == 0 || IMPNC(v); }
  // What its own payment paid on a due date settled with one; 0: settled by
  // the invoice's payments as a whole, or open. Read as 0, and written
  // nowhere, in a table whose structure predates the field.
  double IMPPAG() const { return FieldPos("IMPPAG") == 0 ? 0 : Num("IMPPAG"); }
  // The payment record a due date was settled with (PaymentLink); "" for
  // one settled before the field, or by the invoice's payments as a whole.
  std::string IDPAG() const;
  // What its own payment paid (0: none) and which payment it is ("": not
  // known, told by IMPPAG alone); both written where the table has them.
  // Any further part of an open instalment (PAGPARZ) is dropped.
  bool KeepOwnPayment(double v, std::string_view payment = {});
  // The parts the clerk settled for less on an open instalment, each with
  // its payment: the first is IDPAG with IMPPAG, the further ones PAGPARZ.
  // Empty when it holds none named.
  std::vector<OwnPart> OwnParts() const;
  // The parts beside the payment IDPAG names (PAGPARZ): on a settled one,
  // those the clerk settled for less before its own payment, or, on one the
  // payments settled beside them, all of them beside none (IDPAG empty);
  // it holds them again once opened.
  std::vector<OwnPart> FurtherParts() const;
  // Writes `parts` as OwnParts reads them (none: KeepOwnPayment(0)); false,
  // nothing written, when they could not all be held in PAGPARZ or the
  // table's structure predates it.
  bool KeepOwnParts(const std::vector<OwnPart>& parts);
  // KeepOwnPayment with `parts` kept beside it (PAGPARZ); false, nothing
  // written, when they do not fit.
  bool KeepOwnPaymentBeside(double v, std::string_view payment, const std::vector<OwnPart>& parts);
  // What the document's payments paid on this instalment without settling
  // it: it asks the rest (AskedAmount). 0 read from, and written nowhere in,
  // a table whose structure predates the field.
  double IMPACC() const { return FieldPos("IMPACC") == 0 ? 0 : Num("IMPACC"); }
  bool KeepPartPaid(double v) { return FieldPos("IMPACC") == 0 || PutNum("IMPACC", v); }
  // What the bank collected on this receipt that no payment of its
  // document records (collected twice), and the payment the bank's outcome
  // wrote for it ("": none); 0 and "" read from a table whose structure
  // predates the fields, where nothing of them is written.
  double IMPINC() const { return FieldPos("IMPINC") == 0 ? 0 : Num("IMPINC"); }
  std::string IDINC() const;
  bool KeepBankCollection(double uncounted, std::string_view payment);
  // Whether the receipt's bank's money, its outcome recorded, still waits
  // for the payment that records it (IDINC kBankPaymentToRecord).
  bool BankPaymentToRecord() const;
  // The instalment this due date is a record of, the same in its copies of
  // other years; "" for one made before the field.
  std::string IDRATA() const;
  bool IDRATA(std::string_view v);
  // The document date whose payment plan gave this instalment its day, when
  // the document's date was corrected and the instalment kept its day
  // (DATAPIANO); empty: its day is of the plan for the document's own date,
  // or set by hand. Read empty from, and written nowhere in, a table whose
  // structure predates the field.
  rt::Date PlanDate() const;
  bool KeepPlanDate(const rt::Date& v);

  rt::Date Day(std::string_view field) const;
  bool PutDay(std::string_view field, const rt::Date& v);
};

// What the due date `todo` stands on asks: its amount less what the
// document's payments paid on it (IMPACC), as the agenda, the bank-receipt
// selection, its flow and the bank's return read it.
double AskedAmount(const db::DbServer& todo);

// What the agenda lists and prints of the due date `todo` stands on: an open
// one what it asks; a settled one its whole amount when it was paid whole,
// in one part or several, whatever road settled it, and what it asked when
// the clerk closed it for less than that.
double ShownAmount(const db::DbServer& todo);

// The settlement of the due date `todo` stands on (locked by the caller):
// closed ("X") on the payment date, and a bank receipt paid by hand marked
// "V" (`receiptPaid`) unless it stands presented ("G"), which it stays:
// only the bank's outcome or a recall ends a presentation. Fields only; the
// caller commits.
bool SettleCurrent(TODO& todo, const rt::Date& date, bool receiptPaid);

// A new instalment's identity (IDRATA): drawn at random, unique among the
// due dates of every document.
std::string NewInstalmentIdentity();

// How IDPAG names a payment: the year whose documents hold it and its
// protocol there (NUMPROT); "" for a payment stored without a protocol.
std::string PaymentLink(std::string_view year, std::string_view protocol);

// A protocol as N_PROT and P_NOTA store it and their tags are scoped with:
// trimmed and right-aligned in 12 characters (its right-most 12 when longer).
// Storing and scanning both go through it, so a scan finds what was stored.
std::string ProtocolKey(std::string_view protocol);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_TODO_H_
