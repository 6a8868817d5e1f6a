/*
 * Builds the rows of the account statements and balances from the journal lines. CompileStatements
 * walks the lines once, adds up those before the period as the opening balance, writes one S_EXTRA
 * row per movement inside it and closes each account with three total rows. S_EXTRA2 gets one row
 * per account that moved in the period. The single pass relies on lines grouped by account and,
 * within an account, sorted by date.
 */
#include "registers/core/statement_compile.h"

#include "accounts/pdc.h"
#include "data/datatable.h"
#include "journal/core/journal_list_logic.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registers/core/register_compile.h"

namespace registers {

using journal::HeaderNum;
using journal::HeaderText;

std::string MovementDescription(std::string_view cdes, std::string_view dcausal, std::string_view headerConto,
                                std::string_view descon, std::string_view note) {
  std::string text;
  if (rt::AllTrim(cdes).empty()) {
    text = rt::AllTrim(dcausal) + " ";
    // The header's account is added only when it differs from the line's own description, which
    // would otherwise be repeated.
    if (headerConto != descon) text += rt::AllTrim(headerConto) + " ";
    text += rt::AllTrim(note);
  } else {
    text = rt::AllTrim(cdes);
  }
  return rt::Left(text, 70);
}

namespace {

// One side of a balance line: zero or more on the debit side (`zeroDebit`)
// or more than zero only, else the credit side with the sign reversed.
void PutSide(S_EXTRA& t, double balance, bool zeroDebit) {
  // Rounding comes first so that a residue of summed doubles, such as 0.004, counts as zero.
  balance = rt::Round(balance, 2);
  if (balance > 0 || (zeroDebit && balance == 0)) {
    t.DARE(balance);
  } else {
    t.AVERE(-balance);
  }
}

}  // namespace

// Only appends: rows already in `out` and `accounts` stay. False means a table did not open or
// some write failed; after a failed write the remaining rows are still attempted.
bool CompileStatements(std::string_view mode, std::string_view account, const rt::Date& from, const rt::Date& to,
                       S_EXTRA& out, S_EXTRA2& accounts, const std::string& folder, data::PROGWIN* progress) {
  const bool balances = mode == "S";
  auto lines = data::OpenTable("PNOTAD", folder, true, true);
  auto headers = data::OpenTable("MOVIDOC", folder, true, true);
  if (!lines || !lines->IsOpen() || !headers || !headers->IsOpen()) return false;
  lines->SetOrder("CONTODATA");
  headers->SetOrder("PROTOCOLLO");
  const db::Value scope{std::string(account)};
  lines->OrderScope(db::DbServer::kTop, scope);
  lines->OrderScope(db::DbServer::kBottom, scope);
  bool ok = true;
  std::string current;
  bool started = false;
  double previous = 0, debit = 0, credit = 0, period = 0;
  bool fresh = true, previousPending = false;
  uint32_t accountRecord = 0;

  auto close = [&] {
    // Nothing is closed before the first account, nor when both period totals round to zero.
    if (!started || (rt::Round(debit, 2) == 0 && rt::Round(credit, 2) == 0)) return;
    auto line = [&](const char* text, auto fill) {
      ok = out.Append() && ok;
      out.CONTO(current);
      out.CAUSALE(text);
      fill();
      ok = out.Commit() && ok;
    };
    line("Totale periodo selezionato", [&] {
      out.DARE(debit);
      out.AVERE(credit);
    });
    line("Saldo periodo selezionato", [&] { PutSide(out, debit - credit, true); });
    // With 100 before the period, 50 debit and 30 credit in it, the period balance is 20 and this
    // one 120.
    line("Saldo fine periodo", [&] { PutSide(out, debit - credit + previous, true); });
  };

  if (progress) data::PROGSET(*progress, 100, static_cast<int>(lines->LastRec()));
  long read = 0;
  for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
    if (progress && ++read % 100 == 0) {
      progress->ProcessEvents();
      data::PROGMOV(*progress, 1);
    }
    const std::string conto = HeaderText(*lines, "CONTO");
    if (!started || conto != current) {
      // Must run before the reset below, as it writes the totals of the account just left.
      close();
      started = true;
      current = conto;
      previous = debit = credit = period = 0;
      fresh = true;
      previousPending = false;
    }
    const rt::Date date = DateField(*lines, "DATAPROT");
    const double dare = HeaderNum(*lines, "DARE"), avere = HeaderNum(*lines, "AVERE");
    if (date < from) {
      previous += dare - avere;
      previousPending = true;
      continue;
    }
    if (date > to) continue;
    // The opening row waits for the first movement inside the period, so an account with earlier
    // lines only leaves no rows.
    if (previousPending) {
      ok = out.Append() && ok;
      out.CONTO(current);
      out.CAUSALE("Saldo periodo precedente");
      PutSide(out, previous, false);
      ok = out.Commit() && ok;
      previousPending = false;
    }
    // A line whose header is not found is still listed, with blank header texts and dates.
    const bool found = headers->Seek(db::Value(HeaderText(*lines, "NUMPROT"))) && !headers->Eof();
    auto H = [&](const char* f) { return found ? HeaderText(*headers, f) : std::string(); };
    ok = out.Append() && ok;
    out.CONTO(current);
    out.NPROT(H("ORDINE"));
    out.DATAPROT(found ? DateField(*headers, "DATAPROT") : rt::Date());
    out.CAUSALE(MovementDescription(HeaderText(*lines, "CDES"), H("DCAUSAL"), H("CONTO"),
                                    HeaderText(*lines, "DESCON"), H("NOTE")));
    const rt::Date datadoc = found ? DateField(*headers, "DATADOC") : rt::Date();
    // Each document with its own year, as the journal book names it.
    out.NUMDOC(RegisterDocNumber(H("NUMDOC"), H("CAUSALE"), datadoc, from.Year()));
    out.DATADOC(datadoc);
    out.DARE(dare);
    out.AVERE(avere);
    period += dare - avere;
    // Running balance, opening included: after 100, a debit of 50 gives 150 and a credit of 30
    // then 120.
    out.TOT(period + previous);
    ok = out.Commit() && ok;
    debit += dare;
    credit += avere;
    if (fresh) {
      // An account missing from the chart prints with blank descriptions.
      std::vector<std::string> des = accounts::DESPDC(rt::RTrim(current), folder);
      // Guarantees the four entries read below, however few came back.
      des.resize(4);
      ok = accounts.Append() && ok;
      accountRecord = accounts.RecNo();
      accounts.CONTO(current);
      accounts.PE(des[0]);
      accounts.MASTRO(des[1]);
      accounts.STRINO(des[2]);
      accounts.SUBCON(des[3]);
      accounts.SALDOPRE(previous);
      ok = accounts.Commit() && ok;
      fresh = false;
    }
    // In balance mode the account's row is rewritten after each movement, so the last one leaves
    // the period totals. SALDOPRE then holds the period's balance instead of the opening one.
    if (balances) {
      ok = accounts.GoTo(accountRecord) && ok;
      accounts.DARE(debit);
      accounts.AVERE(credit);
      accounts.SALDOPRE(period);
      ok = accounts.Commit() && ok;
    }
  }
  // No change of account follows the last one, so its totals are written here.
  close();
  return ok;
}

}  // namespace registers
