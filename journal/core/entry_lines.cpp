/*
 * Edits the lines of a journal entry and works out its totals. Callers address a line by its
 * index, and a removed line stays in the vector, so indexes handed out earlier keep their meaning.
 * The setters for account, side, amount and VAT code change one line each, the last three also
 * resetting or recomputing its VAT. None of them touches the totals: Recalculate must run
 * afterwards to refresh the balance and the separate VAT line.
 */
#include "journal/core/entry_lines.h"

#include <cmath>

#include "accounts/pdc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace journal {

// The tolerance absorbs the residue of summing doubles and stays well below one cent, so a real
// difference of 0.01 still counts as unbalanced.
bool Totals::Balanced() const { return std::fabs(balance) <= 0.001; }

// With "N" the VAT is taken as contained in the amount: 122 at 22 gives 122 * 22 / 122 = 22.
// Otherwise it is added on top: 100 at 22 gives 22.
double LineVat(double amount, double rate, std::string_view deductible) {
  if (amount == 0 || rate <= 0) return 0;
  if (rt::AllTrim(deductible) == "N") return rt::Round(amount * rate / (100 + rate), 2);
  return rt::Round(amount * rate / 100, 2);
}

std::vector<int> EntryLines::Visible() const {
  std::vector<int> out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!lines_[i].removed) out.push_back(static_cast<int>(i));
  }
  return out;
}

int EntryLines::Append(Line line) {
  lines_.push_back(std::move(line));
  return static_cast<int>(lines_.size()) - 1;
}

void EntryLines::Remove(int index) { At(index).removed = true; }

void EntryLines::RemoveAll() {
  for (Line& l : lines_) l.removed = true;
}

std::string EntryLines::SetAccount(int index, std::string_view typed) {
  std::string code = rt::AllTrim(typed).empty() ? std::string() : accounts::CCONTO(rt::AllTrim(typed));
  // The line is reached by its index after each pick, never through a
  // reference held across the picker: the lines may grow while it is open.
  const auto put = [this, index](const std::optional<Account>& account) {
    Line& line = At(index);
    line.conto = account ? account->code : std::string();
    line.descon = account ? account->description : std::string();
    return line.conto;
  };
  // A master or sub-master chosen in the tree opens the picker once more on
  // that node; choosing the same code again keeps it.
  for (int pass = 0; pass < 2; ++pass) {
    // Only an 11-character code can be accepted without the picker; a shorter one, or one not
    // found, serves to place the picker on a node.
    if (code.size() == 11 && services_.findAccount) {
      if (std::optional<Account> found = services_.findAccount(code)) return put(found);
    }
    const std::string node = code.empty() || !services_.accountNode ? std::string() : services_.accountNode(code);
    std::optional<Account> picked = services_.pickAccount ? services_.pickAccount(node) : std::nullopt;
    const std::string previous = code;
    code = put(picked);
    // A cancelled pick ends here too, with the line's account already cleared by put.
    if (code.empty() || code == previous) break;
  }
  return At(index).conto;
}

void EntryLines::SetSide(int index, std::string_view typed) {
  Line& line = At(index);
  if (rt::Upper(rt::AllTrim(typed)) == "A") {
    line.da = "A";
    if (line.dare != 0) {
      line.avere = line.dare;
      line.dare = 0;
    }
  } else {
    line.da = "D";
    if (line.avere != 0) {
      line.dare = line.avere;
      line.avere = 0;
    }
  }
  // The VAT does not follow the amount across: with the rate at 0, SetAmount yields none until
  // SetVatCode sets a code again.
  line.codIva.clear();
  line.aliva = 0;
  line.iva = 0;
}

void EntryLines::SetAmount(int index, char column, double amount) {
  Line& line = At(index);
  // An amount typed in the column opposite to the line's side is stored as 0.
  const bool matches = (column == 'A') == (line.da == "A");
  const double value = matches ? rt::Round(amount, 2) : 0;
  double vat = LineVat(value, line.aliva, line.ivaDet);
  if (NoVat()) vat = 0;
  if (column == 'A') {
    line.avere = value;
  } else {
    line.dare = value;
  }
  line.iva = vat;
}

std::string EntryLines::SetVatCode(int index, std::string_view typed) {
  Line& line = At(index);
  VatCode chosen;
  const std::string code = rt::Upper(rt::LTrim(typed));
  if (!rt::AllTrim(code).empty()) {
    std::optional<VatCode> found = services_.findVat ? services_.findVat(code) : std::nullopt;
    if (!found && services_.pickVat) found = services_.pickVat(code);
    if (found) chosen = *found;
  }
  const double gross = line.dare + line.avere;
  double vat = LineVat(gross, chosen.rate, chosen.deductible);
  if (NoVat()) vat = 0;
  line.codIva = chosen.code;
  line.aliva = chosen.rate;
  line.ivaDet = chosen.deductible;
  line.iva = vat;
  return line.codIva;
}

void EntryLines::SetVat(int index, double amount) { At(index).iva = rt::Round(amount, 2); }

Totals EntryLines::Recalculate() {
  Totals t;
  for (Line& line : lines_) {
    if (line.removed) continue;
    const bool deductible = rt::AllTrim(line.ivaDet) == "S";
    if (line.da == "D") {
      t.dare += line.dare;
      if (deductible) t.iva += line.iva;
      line.avere = 0;
    } else {
      t.avere += line.avere;
      if (deductible) t.iva -= line.iva;
      line.dare = 0;
    }
  }
  // Sums of two-decimal amounts: only the VAT line, which is stored, is rounded.
  // A type that keeps the VAT out of the balance posts none either.
  vat_.dare = !NoVat() && t.iva > 0 ? rt::Round(t.iva, 2) : 0;
  vat_.avere = !NoVat() && t.iva < 0 ? rt::Round(-t.iva, 2) : 0;
  // Debit 100 with deductible VAT 22 against credit 122 gives 100 - 122 + 22 = 0.
  t.balance = NoVat() ? t.dare - t.avere : t.dare - t.avere + t.iva;
  if (t.balance > 0.001) {
    t.side = "Dare";
  } else if (t.balance < -0.001) {
    t.side = "Avere";
  } else {
    // Reached only when the entry balances, so an empty entry, balanced at 0, leaves the button
    // off.
    t.dueDatesButton = t.dare > 0;
  }
  return t;
}

}  // namespace journal
