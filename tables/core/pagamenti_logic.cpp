#include "tables/core/pagamenti_logic.h"

#include <memory>
#include <utility>
#include <variant>

#include "base/msgbox.h"
#include "base/strhelp.h"
#include "data/changed_fields.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "data/riposerv.h"
#include "platform/rt/text.h"
#include "tables/core/code_seek.h"

namespace tables {
namespace pagamenti_internal {

constexpr std::string_view kLockWarning =
    "La forma di pagamento è utilizzata da un altro operatore !\rRiprovare più tardi.";
constexpr int kLockSeconds = 5;

std::string KindLetter(std::string_view kind) {
  return std::string(kind == "F" ? kInvoiceTerm : kCounterSale);
}

// The highest invoice payment code; empty when there is none.
std::string LastInvoiceCode(PAGAMEN& table) {
  const data::SavedPosition saved = data::RIPOSERV(table);
  std::string last;
  if (table.SetOrder("CodPag")) {
    table.OrderScope(db::DbServer::kTop, db::Value(std::string(kInvoiceTerm)));
    table.OrderScope(db::DbServer::kBottom, db::Value(std::string(kInvoiceTerm)));
    if (table.GoBottom() && !table.Eof()) last = table.COD_PAG();
  }
  data::RIPOSERV(table, saved);
  return last;
}

// Appends a new invoice term with the next code. The draw and the write run
// under the table's file lock, in every case: a lock on the term holding the
// highest code would leave the first code of all, drawn on a table without
// invoice terms, to whichever workstation came first, and two could take it.
data::WriteResult AppendNumbered(PAGAMEN& table, std::string* code, const data::RecordFill& fill) {
  if (!data::RetryFor(kLockSeconds, [&table] { return table.FLock(); })) return data::WriteResult::kLocked;
  *code = shell::CODICE1(LastInvoiceCode(table), 4);
  const data::WriteResult result = data::AppendRecord(table, fill);
  if (!data::UNLOCKR(table) && result == data::WriteResult::kWritten) return data::WriteResult::kFailed;
  return result;
}

bool DescriptionTaken(PAGAMEN& table, const std::string& key) {
  const data::SavedPosition saved = data::RIPOSERV(table);
  const bool found = table.SetOrder("Pagamento") && table.Seek(db::Value(key)) && !table.Eof();
  data::RIPOSERV(table, saved);
  return found;
}

std::string BankValue(const PaymentTermForm& form) {
  if (form.bankLine == 1) return std::string(kCustomerBank);
  const size_t own = static_cast<size_t>(form.bankLine) - 2;
  if (form.bankLine >= 2 && own < form.ownBanks.size()) return form.ownBanks[own].iban;
  return std::string(kNoBank);
}

// One thing the dialog edits: its name, the fields a save writes for it
// with their values, and how it is copied from one form into another.
struct TermPart {
  std::string caption;
  std::vector<std::pair<std::string, db::Value>> values;
  std::function<void(PaymentTermForm& to, const PaymentTermForm& from)> take;
};

std::vector<TermPart> TermParts(const PaymentTermForm& f) {
  std::vector<TermPart> parts = {
      {"Riba", {{"RIBA", f.riba}}, [](PaymentTermForm& to, const PaymentTermForm& from) { to.riba = from.riba; }},
      {"Fine Mese", {{"FM", f.fm}}, [](PaymentTermForm& to, const PaymentTermForm& from) { to.fm = from.fm; }},
      {"Commissioni", {{"COMM", f.comm}},
       [](PaymentTermForm& to, const PaymentTermForm& from) { to.comm = from.comm; }}};
  for (size_t i = 0; i < f.s.size(); ++i) {
    const std::string box = (i < 9 ? "S0" : "S") + std::to_string(i + 1);
    parts.push_back({box, {{box, rt::LTrim(f.s[i])}},
                     [i](PaymentTermForm& to, const PaymentTermForm& from) { to.s[i] = from.s[i]; }});
  }
  if (f.kind != "F") return parts;
  const bool none = rt::RTrim(f.expense.description) == rt::RTrim(kNessuna);
  parts.push_back({"Spese",
                   {{"CODSPE", f.expense.code},
                    {"SPESE", none ? std::string() : f.expense.description},
                    {"EUSPE", none ? 0.0 : f.expense.amount}},
                   [](PaymentTermForm& to, const PaymentTermForm& from) { to.expense = from.expense; }});
  parts.push_back({"Spese su ogni scadenza", {{"SPENSCA", f.spensca}},
                   [](PaymentTermForm& to, const PaymentTermForm& from) { to.spensca = from.spensca; }});
  parts.push_back({"Iva su prima scadenza", {{"IVA1SCA", f.iva1sca}},
                   [](PaymentTermForm& to, const PaymentTermForm& from) { to.iva1sca = from.iva1sca; }});
  parts.push_back({"Banca", {{"BANK", BankValue(f)}},
                   [](PaymentTermForm& to, const PaymentTermForm& from) { to.bankLine = from.bankLine; }});
  return parts;
}

db::Value LoadedValue(const PaymentTermForm& form, const std::string& field) {
  for (const auto& [name, value] : form.loaded) {
    if (name == field) return value;
  }
  return {};
}

// The dialog's changes as field edits against what it loaded.
std::vector<data::FieldEdit> TermEdits(const PaymentTermForm& form) {
  std::vector<data::FieldEdit> edits;
  for (const TermPart& part : TermParts(form)) {
    for (const auto& [field, typed] : part.values) {
      const db::Value loaded = LoadedValue(form, field);
      edits.push_back({field, part.caption, !data::SameValue(loaded, typed), loaded, typed});
    }
  }
  return edits;
}

std::function<HeldExpense(std::string_view)>& ChargeItemLookup() {
  static std::function<HeldExpense(std::string_view)> lookup;
  return lookup;
}

}  // namespace pagamenti_internal

std::vector<std::string> BankChoices(const std::vector<OwnBank>& own) {
  std::vector<std::string> lines{std::string(kBankNone), std::string(kBankRegistry)};
  for (const OwnBank& bank : own) lines.push_back(rt::AllTrim(bank.account) + " - " + bank.line);
  return lines;
}

bool PaymentTermForm::MultiInstalment() const { return !rt::AllTrim(s[1]).empty(); }

void PaymentTermForm::ChooseExpense(std::string_view text) {
  if (rt::RTrim(text) == rt::RTrim(expense.description)) return;
  if (rt::AllTrim(text).empty() || text == kNessuna) {
    expense = {"", std::string(kNessuna), 0};
    return;
  }
  const auto& lookup = pagamenti_internal::ChargeItemLookup();
  expense = lookup ? lookup("P" + std::string(text)) : HeldExpense{"", std::string(kNessuna), 0};
}

void SetChargeItemLookup(std::function<HeldExpense(std::string_view key)> lookup) {
  pagamenti_internal::ChargeItemLookup() = std::move(lookup);
}

void PaymentTermForm::TickRiba(bool ticked) {
  riba = ticked;
  if (ticked) bankLine = 1;
}

void LoadPaymentTerm(PaymentTermForm& form, const PAGAMEN& table) {
  if (form.mode != "M") {
    form.pagamento.clear();
    form.riba = form.fm = form.spensca = form.iva1sca = false;
    form.s.fill({});
    form.comm = 0;
    form.bankLine = 0;
    form.expense = {};
    form.loaded.clear();
    return;
  }
  form.pagamento = table.PAGAMENTO();
  form.riba = table.RIBA();
  form.fm = table.FM();
  for (int i = 1; i <= 12; ++i) form.s[static_cast<size_t>(i - 1)] = table.S(i);
  form.comm = table.COMM();
  form.codPag = table.COD_PAG();
  form.expense = {table.CODSPE(), table.SPESE(), table.EUSPE()};
  form.spensca = table.SPENSCA();
  form.iva1sca = table.IVA1SCA();
  const std::string bank = table.BANK();
  form.bankLine = 0;
  if (bank.starts_with(kCustomerBank)) form.bankLine = 1;
  for (size_t k = 0; form.bankLine == 0 && !bank.starts_with(kNoBank) && k < form.ownBanks.size(); ++k) {
    if (form.ownBanks[k].iban == bank) form.bankLine = static_cast<int>(k) + 2;
  }
  form.loaded.clear();
  for (const pagamenti_internal::TermPart& part : pagamenti_internal::TermParts(form)) {
    for (const auto& value : part.values) form.loaded.emplace_back(value.first, table.FieldGet(value.first));
  }
}

void RebaseOnStored(PaymentTermForm& form, const PAGAMEN& table) {
  PaymentTermForm now = form;
  LoadPaymentTerm(now, table);
  for (const pagamenti_internal::TermPart& part : pagamenti_internal::TermParts(form)) {
    bool mine = false;
    bool theirs = false;
    for (const auto& [field, typed] : part.values) {
      const db::Value loaded = pagamenti_internal::LoadedValue(form, field);
      mine = mine || !data::SameValue(loaded, typed);
      theirs = theirs || !data::SameValue(loaded, pagamenti_internal::LoadedValue(now, field));
    }
    if (!mine || theirs) part.take(form, now);
  }
  form.loaded = now.loaded;
}

std::optional<data::Refusal> CheckPaymentTerm(const PaymentTermForm& form) {
  if (auto empty = data::RequireText("CPAGAMENTO", "Pagamento", form.pagamento)) return empty;
  if (form.kind != "F") return std::nullopt;
  const auto box = [](size_t i) { return std::string(i < 9 ? "S0" : "S") + std::to_string(i + 1); };
  int gap = -1;  // the first empty box
  std::optional<int> previous;
  for (size_t i = 0; i < form.s.size(); ++i) {
    const std::string text = rt::AllTrim(form.s[i]);
    if (text.empty()) {
      if (gap < 0) gap = static_cast<int>(i);
      continue;
    }
    if (auto digits = data::RequireDigits("C" + box(i), box(i), text, false)) return digits;
    if (gap >= 0) {
      const std::string empty = box(static_cast<size_t>(gap));
      return data::Refusal{"C" + empty, "La scadenza \"" + empty + "\" è vuota ma ne seguono altre:\rinserire le scadenze di seguito !"};
    }
    const int days = std::stoi(text);
    if (previous && days <= *previous) {
      return data::Refusal{"C" + box(i), "La scadenza \"" + box(i) + "\" (" + text + " gg.) deve cadere dopo la \"" +
                                             box(i - 1) + "\" (" + std::to_string(*previous) + " gg.) !"};
    }
    previous = days;
  }
  return std::nullopt;
}

TermSave SavePaymentTerm(PAGAMEN& table, const PaymentTermForm& form) {
  if (const auto refusal = CheckPaymentTerm(form)) {
    shell::ERROR(refusal->message);
    return TermSave::kRefused;
  }
  const bool isNew = form.mode == "S";
  const bool invoice = form.kind == "F";
  if (isNew &&
      pagamenti_internal::DescriptionTaken(table, pagamenti_internal::KindLetter(form.kind) + form.pagamento)) {
    shell::ERROR("Incasso o pagamento già inserito !");
    return TermSave::kDuplicate;
  }
  std::string code = isNew ? std::string() : form.codPag;
  const auto fill = [&](db::DbServer&) {
    bool ok = table.PAGAMENTO(form.pagamento) && table.RIBA(form.riba) && table.FM(form.fm) &&
              table.COD_PAG(code) && table.COMM(form.comm);
    for (int i = 1; i <= 12 && ok; ++i) ok = table.S(i, rt::LTrim(form.s[static_cast<size_t>(i - 1)]));
    if (!invoice) return ok && table.CORR(kCounterSale);
    const bool none = rt::RTrim(form.expense.description) == rt::RTrim(kNessuna);
    return ok && table.CODSPE(form.expense.code) && table.SPESE(none ? std::string() : form.expense.description) &&
           table.EUSPE(none ? 0 : form.expense.amount) && table.SPENSCA(form.spensca) &&
           table.IVA1SCA(form.iva1sca) && table.BANK(pagamenti_internal::BankValue(form));
  };
  // A stored term: only what the dialog changed, checked against the
  // record under its lock.
  std::vector<std::string> clashes;
  const data::WriteResult written = !isNew && !form.loaded.empty()
                                        ? data::UpdateChanged(table, pagamenti_internal::TermEdits(form), &clashes)
                                    : !isNew                        ? data::UpdateRecord(table, fill)
                                    : invoice ? pagamenti_internal::AppendNumbered(table, &code, fill)
                                              : data::AppendRecord(table, fill);
  if (!clashes.empty()) {
    shell::WARNING(data::ChangedElsewhereWarning(
        "La forma di pagamento è stata modificata da un altro operatore mentre era aperta qui.", clashes));
    return TermSave::kChangedElsewhere;
  }
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(pagamenti_internal::kLockWarning);
    return TermSave::kLocked;
  }
  if (written == data::WriteResult::kDeleted) {
    shell::WARNING("La forma di pagamento è stata cancellata da un altro operatore:\rnon è stata salvata.");
    return TermSave::kFailed;
  }
  if (written != data::WriteResult::kWritten) {
    shell::ERROR("Impossibile salvare la forma di pagamento !");
    return TermSave::kFailed;
  }
  return TermSave::kWritten;
}

bool DeletePaymentTerm(PAGAMEN& table) {
  if (table.Eof()) return false;
  if (!shell::CONFERMA("Questa  forma di pagamento sarà cancellata,\r\rconfermi?")) return false;
  const data::WriteResult result = data::DeleteRecord(table);
  if (result == data::WriteResult::kLocked) shell::WARNING(data::InUseMessage(pagamenti_internal::kLockWarning, table));
  return result == data::WriteResult::kWritten;
}

bool ShowKind(PAGAMEN& table, std::string_view kind) {
  const std::string letter = pagamenti_internal::KindLetter(kind);
  table.SetOrder("Pagamento");
  table.OrderScope(db::DbServer::kTop, db::Value(letter));
  table.OrderScope(db::DbServer::kBottom, db::Value(letter));
  table.GoBottom();
  return !table.Eof();
}

}  // namespace tables
