/*
 * Tells whether the accounting entry behind a document header has already been printed
 * definitively, words the Italian messages about it, and reads or rewrites that entry's lines. The
 * lines are found through the header's NUMPROT in the NPROT order of PNOTAD. Code that writes them
 * follows one sequence: hold the books, lock the lines, write, commit, unlock. Reading a total
 * takes neither hold nor lock.
 */
#include "documents/lines/entry_print.h"

#include <cmath>
#include <variant>

#include "accounts/pnotad.h"
#include "data/lockr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/book_hold.h"
#include "settings/parac.h"

namespace documents {
namespace {

// A field that holds no date gives a default rt::Date instead of an error, so callers can test or
// compare the result directly.
rt::Date HeaderDateOf(const data::DataTable& header, std::string_view field) {
  const db::Value v = header.FieldGet(field);
  const auto* date = std::get_if<rt::Date>(&v);
  return date != nullptr ? *date : rt::Date();
}

std::string Euro(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

// The books the entry of a header's current record is printed in, held as
// an entry's save holds them: a definitive print of them running elsewhere
// is waited for, and none records its span while the entry's lines change.
// Refused (the refusal in `why`) when the wait runs out or when a print
// recorded meanwhile took `to` or the entry's own day, or closed its period
// (settings::EntriesClosedTo).
std::optional<settings::BookHold> HoldEntryBooks(const data::DataTable& header, const rt::Date& to, std::string* why) {
  const std::string type = rt::AllTrim(header.Text("TIPOCAU"));
  settings::BookHold hold = settings::BookHold::ForSave(type, header.Folder());
  if (!hold.Held()) {
    *why = hold.Refusal();
    return std::nullopt;
  }
  // Read only once the hold is obtained, so a print that finished during the wait is taken into
  // account.
  const rt::Date printed = settings::EntriesClosedTo(type, header.Folder());
  for (const rt::Date& day : {HeaderDateOf(header, "DATAPROT"), to}) {
    // An empty day is skipped: FollowEntryAmount passes one for `to` because it moves no date.
    if (!day.IsEmpty() && settings::PrintedDefinitively(day, printed)) {
      *why = PrintedEntrySaveRefusal(printed);
      return std::nullopt;
    }
  }
  return hold;
}

}  // namespace

// An empty result means there is nothing to protect: either PNOTA is blank, which is settled
// before any lookup, or the entry's day is not covered by a definitive print.
rt::Date EntryPrintedOn(const data::DataTable& header) {
  if (rt::AllTrim(header.Text("PNOTA")).empty()) return {};
  const rt::Date printed = settings::ULDATA(rt::AllTrim(header.Text("TIPOCAU")), header.Folder());
  return settings::PrintedDefinitively(HeaderDateOf(header, "DATAPROT"), printed) ? printed : rt::Date();
}

std::string PrintedPaymentMessage(const rt::Date& printed) {
  return "Il movimento contabile del pagamento è stato stampato definitivamente il " + rt::DTOC(printed) +
         ",\rimpossibile modificare il pagamento.";
}

EntryFigures EntryFiguresOf(const data::DataTable& header) {
  EntryFigures f;
  f.name = rt::RTrim(header.Text("NOME"));
  f.dataProt = HeaderDateOf(header, "DATAPROT");
  f.dataDoc = HeaderDateOf(header, "DATADOC");
  f.numDoc = rt::AllTrim(header.Text("NUMDOC"));
  f.amount = header.Num("IMPORTO");
  f.vat = header.Num("IVA");
  f.discount = header.Num("SCONTO");
  return f;
}

bool SameEntryFigures(const EntryFigures& a, const EntryFigures& b) {
  // Amounts are compared by their rounded difference: 100.001 and 100.004 count as equal, 100.00
  // and 100.01 do not.
  const auto same = [](double x, double y) { return rt::Round(x - y, 2) == 0; };
  return rt::RTrim(a.name) == rt::RTrim(b.name) && a.dataProt == b.dataProt && a.dataDoc == b.dataDoc &&
         rt::AllTrim(a.numDoc) == rt::AllTrim(b.numDoc) && same(a.amount, b.amount) && same(a.vat, b.vat) &&
         same(a.discount, b.discount);
}

std::string PrintedEntryOpeningText(const rt::Date& printed) {
  return "Il movimento contabile del Documento è stato stampato definitivamente il " + rt::DTOC(printed) +
         ":\rrighe, importi, iva, numero, date e intestatario del documento non possono essere modificati.\r"
         "Per correggerlo emettere una nota di credito.";
}

std::string PrintedEntrySaveRefusal(const rt::Date& printed) {
  return "Il movimento contabile del Documento è stato stampato definitivamente il " + rt::DTOC(printed) +
         ":\rimpossibile salvare modifiche a righe, importi, iva, numero, date o intestatario del documento.\r"
         "Per correggerlo emettere una nota di credito.";
}

// No value means the lines could not be read, while an entry without lines totals 0; callers must
// keep the two apart.
std::optional<double> EntryDebitTotal(const data::DataTable& header) {
  const std::string numprot = header.Text("NUMPROT");
  journal::PNOTAD lines(header.Folder(), true, true);
  if (!lines.IsOpen() || !lines.SetOrder("NPROT")) return std::nullopt;
  double total = 0;
  // The loop tests the key itself, so a seek that lands on another entry adds nothing. NUMPROT
  // stays untrimmed because it is compared whole with the lines' own value.
  for (lines.Seek(db::Value(numprot), true); !lines.Eof() && lines.NUMPROT() == numprot; lines.Skip()) {
    total += lines.DARE();
  }
  return rt::Round(total, 2);
}

// Rewrites only the simplest entry, one debit and one credit of the old amount without VAT. With
// 100 becoming 120, a line with DARE 100 and one with AVERE 100 both become 120, while a debit
// split into 60 and 40 is left untouched and gives false. Signs are dropped, since the lines are
// matched on absolute amounts.
bool FollowEntryAmount(const data::DataTable& header, double before, double after) {
  const double from = rt::Round(std::fabs(before), 2);
  const double to = rt::Round(std::fabs(after), 2);
  // From zero, no line could be recognised as carrying the old amount; to zero, both sides would
  // be emptied.
  if (rt::IsZero(from, 2) || rt::IsZero(to, 2)) return false;
  std::string refused;
  const std::optional<settings::BookHold> books = HoldEntryBooks(header, {}, &refused);
  if (!books) return false;
  const std::string numprot = header.Text("NUMPROT");
  journal::PNOTAD lines(header.Folder());
  if (!lines.IsOpen() || !lines.SetOrder("NPROT")) return false;
  // Both scope ends sit on the same NUMPROT, so GoTop and Eof delimit this entry in the two passes
  // below.
  lines.OrderScope(db::DbServer::kTop, db::Value(numprot));
  lines.OrderScope(db::DbServer::kBottom, db::Value(numprot));
  // Held before they are read: what is checked is what is written.
  if (!data::LOCKMR(lines, 1)) return false;
  const auto posts = [from](double v) { return rt::IsZero(v, 2) || rt::IsZero(v - from, 2); };
  double dare = 0;
  double avere = 0;
  bool plain = true;
  for (lines.GoTop(); !lines.Eof() && plain; lines.Skip()) {
    plain = posts(lines.DARE()) && posts(lines.AVERE()) && rt::IsZero(lines.IVA(), 2);
    dare += lines.DARE();
    avere += lines.AVERE();
  }
  // The totals catch what the line test lets through: two debits of 100 each pass it but add up to
  // 200. An entry without lines fails here too, because `from` is not zero.
  bool ok = plain && rt::IsZero(dare - from, 2) && rt::IsZero(avere - from, 2);
  for (lines.GoTop(); ok && !lines.Eof(); lines.Skip()) {
    // Only the side already filled is overwritten, so a debit line never gains a credit.
    if (!rt::IsZero(lines.DARE(), 2)) ok = lines.DARE(to);
    if (ok && !rt::IsZero(lines.AVERE(), 2)) ok = lines.AVERE(to);
  }
  ok = ok && lines.Commit();
  // UNLOCKR stands first so that the locks are released even when `ok` is already false.
  return data::UNLOCKR(lines) && ok;
}

// Either every line of the entry ends up locked and held_ is set, or refusal_ says why not. An
// entry without lines counts as held.
HeldEntryLines::HeldEntryLines(const data::DataTable& header, const rt::Date& to)
    : lines_(std::make_unique<journal::PNOTAD>(header.Folder())) {
  books_ = HoldEntryBooks(header, to, &refusal_);
  if (!books_) return;
  const std::string numprot = header.Text("NUMPROT");
  if (!lines_->IsOpen() || !lines_->SetOrder("NPROT")) {
    refusal_ = "Impossibile leggere le voci del movimento contabile.";
    return;
  }
  // Record numbers are collected before locking, so the locks and Date can reach each line
  // directly without seeking again.
  for (lines_->Seek(db::Value(numprot), true); !lines_->Eof() && lines_->Text("NUMPROT") == numprot;
       lines_->Skip()) {
    records_.push_back(lines_->RecNo());
  }
  for (const uint32_t recno : records_) {
    if (!data::LOCKRR(*lines_, 1, recno)) {
      refusal_ = data::InUseMessage(
          "Il movimento contabile del pagamento è utilizzato da un altro operatore,\rnon è possibile modificarlo !",
          *lines_, recno);
      // One busy line gives up the locks already taken on the earlier ones.
      data::UNLOCKR(*lines_);
      return;
    }
  }
  held_ = true;
}

// The destructor body runs before members are destroyed, so the line locks go first and books_ is
// let go after them.
HeldEntryLines::~HeldEntryLines() { data::UNLOCKR(*lines_); }

bool HeldEntryLines::Date(const rt::Date& date) {
  if (!held_) return false;
  bool ok = true;
  // `ok` comes last in the condition so that a failed line does not keep the following ones from
  // being written, yet still makes the result false.
  for (const uint32_t recno : records_) ok = lines_->GoTo(recno) && lines_->FieldPut("DATAPROT", date) && ok;
  return lines_->Commit() && ok;
}

std::string EntryKeptNotice(const data::DataTable& header, const std::optional<double>& entryTotal,
                            double documentTotal) {
  std::string named = rt::RTrim(header.Text("DCAUSAL"));
  // The parentheses adapt to what is known: description and total joined by a comma, either one
  // alone, or no parentheses when both are missing.
  if (entryTotal) named += (named.empty() ? "" : ", ") + Euro(*entryTotal);
  return "Il movimento contabile del " + rt::DTOC(HeaderDateOf(header, "DATAPROT")) +
         (named.empty() ? std::string() : " (" + named + ")") + " riporta importi diversi dal documento (" +
         Euro(documentTotal) + ") e non è stato modificato:\rcorreggerlo in Prima Nota.";
}

}  // namespace documents
