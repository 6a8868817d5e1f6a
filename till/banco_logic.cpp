// The till's construction, operators, customer and payment choice.
#include "till/banco_logic.h"

#include <algorithm>
#include <ctime>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/setdiz.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/lines/next_year_stock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "registry/anagrafi.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"
#include "till/till_db.h"

namespace till {
namespace {

// Brings a name to exactly 15 characters, dropping trailing blanks first. The table keys are built
// as this name plus a suffix (" " or "XZ"), so the suffix lands in the right place only at a fixed
// width.
std::string Pad15(std::string_view name) { return rt::PadR(rt::RTrim(name), 15); }

// Trailing blanks don't count, so a padded name equals its trimmed form; case and leading blanks
// still matter.
bool SameName(std::string_view a, std::string_view b) { return rt::RTrim(a) == rt::RTrim(b); }


// Monday comes first, to match DOWIT, which counts from 1: the index is DOWIT minus 1.
const char* const kWeekDays[] = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"};
const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

}  // namespace

// An empty date gives empty text, which also keeps the month index from going below zero.
// 1957-01-07 gives "lunedì 7 gennaio 1957".
std::string DATAEXT(const rt::Date& d) {
  if (d.IsEmpty()) return "";
  return std::string(kWeekDays[DOWIT(d) - 1]) + " " + std::to_string(d.Day()) + " " + kMonths[d.Month() - 1] + " " +
         std::to_string(d.Year());
}

// Weekday from 1 (Monday) to 7 (Sunday), counted as days from a known Monday.
int DOWIT(const rt::Date& d) {
  // 1957-01-07 (a Monday) as the reference keeps the arithmetic positive.
  const long days = d - rt::Date::FromYmd(1957, 1, 7);
  // The remainder takes the sign of the dividend, so 7 is added for dates before the reference:
  // 1957-01-06 is -1 day, which becomes 6, then 7, a Sunday.
  return static_cast<int>(((days % 7) + 7) % 7) + 1;
}

std::string ClockText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

BancoSale::BancoSale(std::string_view tillOperator, Hooks hooks) : hooks_(std::move(hooks)) {
  // The till moves the stock of items a conversion a stopped program left
  // may have moved too: that conversion is undone first.
  documents::form::RepairConversionsOnOpening();
  table_ = std::make_unique<S_VCORR>();
  operator_ = Pad15(tillOperator);
  customers_ = registry::BOXANAGRAFICA(registry::PickerMode::kAll, registry::PickerOption::kNoSubject);
  // The no-customer entry must be in the box, as it is the text chosen at the start; it is
  // inserted only when the list doesn't already begin with it.
  if (customers_.empty() || customers_.front() != kNoCustomer) customers_.insert(customers_.begin(), std::string(kNoCustomer));
  payments_ = tables::BOXPAG("X");
  operators_ = tables::BOXUSER("V");
  const std::string& logged = shell::Glob().operatorName;
  if (rt::AllTrim(logged) == rt::AllTrim(shell::Term(13))) operators_.push_back(logged);
  // Padded here because TakeNewOperator looks for the logged-in name by exact comparison.
  for (std::string& name : operators_) name = Pad15(name);
  saleDate_ = Today();
  newCodeMode_ = shell::RWVALINI(false, false, {{"Term", "AutoIt", ""}}).front();
  cbcli_ = std::string(kNoCustomer);
  cbpag_ = std::string(kCash);
  groupCaption_ = std::string(kCustomerCaption);
  // Both ways of starting below work on the table, so the constructor ends here with the till
  // marked closed.
  if (!table_->IsOpen()) {
    shell::ERROR("Impossibile aprire l'archivio di appoggio S_VCORR:\rnon è possibile effettuare vendite al dettaglio.");
    closed_ = true;
    return;
  }
  if (rt::AllTrim(operator_).empty()) {
    TakeNewOperator();
  } else {
    LoadRecovery();
  }
}

BancoSale::~BancoSale() = default;

bool BancoSale::TableOpen() const { return table_ && table_->IsOpen(); }

const std::vector<std::string>& BancoSale::CustomerBoxEntries() const {
  return OperatorMode() ? operators_ : customers_;
}

// The hook, when given, replaces the system clock.
rt::Date BancoSale::Today() const { return hooks_.today ? hooks_.today() : rt::Date::Today(); }
std::string BancoSale::Now() const { return hooks_.now ? hooks_.now() : ClockText(); }

std::string BancoSale::Caption() const {
  return "[ " + DATAEXT(Today()) + "    ore: " + rt::Left(Now(), 5) +
         " ]            Vendita per corrispettivi          operatore: " + rt::Upper(rt::RTrim(operator_));
}

// Limits the table to the operator's rows whose key goes on with a blank; the reservation row,
// keyed "XZ", stays outside. It leaves the table on the first line, or at the end when there is
// none. The scope holds a copy of the name, so it must be set again whenever operator_ changes.
void BancoSale::ScopeToLines() {
  S_VCORR& t = *table_;
  t.SetOrder("NOV");
  t.OrderScope(db::DbServer::kTop, operator_ + " ");
  t.OrderScope(db::DbServer::kBottom, operator_ + " ");
  t.GoTop();
}

// Picks a free operator by striking out those who already hold a row marked "Z" in the table, then
// reserves the chosen one with such a row of its own.
void BancoSale::TakeNewOperator() {
  S_VCORR& t = *table_;
  t.SetOrder("TOT");
  t.OrderScope(db::DbServer::kTop, std::string("Z"));
  t.OrderScope(db::DbServer::kBottom, std::string("Z"));
  // Kept from before the striking out, to tell "nobody may sell" from "everybody is busy" and to
  // name the busy ones.
  const std::vector<std::string> sellers = operators_;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const std::string taken = t.VENDITORE();
    std::erase_if(operators_, [&](const std::string& name) { return SameName(name, taken); });
  }
  t.ClearScope();
  if (operators_.empty()) {
    // A till that closes as it opens would leave the clerk with nothing on
    // the screen: the reason and the way out are said.
    std::string busy;
    for (const std::string& name : sellers) busy += (busy.empty() ? "" : ", ") + rt::RTrim(name);
    shell::WARNING(
        sellers.empty()
            ? std::string("La vendita al dettaglio non è stata avviata: nessun operatore può vendere al banco.\r"
                          "Vendono gli operatori con diritti \"V - Venditore\" o \"M - Manager\": i diritti si "
                          "danno in Servizi > Operatori (Modifica operatore, \"Diritti\").")
            : "La vendita al dettaglio non è stata avviata: ogni operatore che può vendere al banco ha già una "
              "vendita aperta (" + busy + ").\rChiudere una di quelle vendite, oppure dare i diritti \"V - "
              "Venditore\" o \"M - Manager\" a un altro operatore in Servizi > Operatori.");
    closed_ = true;
    return;
  }
  const std::string logged = Pad15(shell::Glob().operatorName);
  // The logged-in operator is preferred when still free, otherwise the first name left.
  operator_ = std::find(operators_.begin(), operators_.end(), logged) != operators_.end() ? logged : operators_.front();
  // The reservation row: it holds no goods, and NEWOP and ABBANDONA find it again as the
  // operator's name plus "XZ".
  AppendRow(t, [&](S_VCORR& r) { return r.VENDITORE(operator_) && r.NO_V("X") && r.O("Z"); });
  // This caption is what OperatorMode tests: the customer box now lists operators, and the next
  // choice in it goes to NEWOP.
  groupCaption_ = std::string(kOperatorCaption);
  cbcli_ = operator_;
  cbpag_ = std::string(kCash);
  controls_.rimuovi = controls_.stampa = controls_.incassa = false;
  ScopeToLines();
  priceList_ = "Listino1";
  discount_ = {};
}

// Rebuilds the state of an unfinished sale from its table rows. Entry of new lines and the change
// of customer are switched off; removing, printing and closing remain.
void BancoSale::LoadRecovery() {
  recovery_ = true;
  controls_.browserEditable = false;
  controls_.readbc = controls_.ccodice = controls_.abbandona = controls_.fuorimag = controls_.aggiungi = false;
  controls_.cbcli = false;
  controls_.rimuovi = true;
  ScopeToLines();
  S_VCORR& t = *table_;
  if (!t.Eof()) {
    const std::string customer = t.CLIENTE();
    // Customer and payment are read from the first row only. The name is padded to the 30
    // characters of the no-customer entry.
    cbcli_ = rt::AllTrim(customer).empty() ? std::string(kNoCustomer) : rt::PadR(customer, kNoCustomer.size());
    cbpag_ = rt::RTrim(t.PAGAMENTO());
    // A stored customer or payment the lists no longer offer is added, so that the box text is one
    // of its entries.
    if (std::find(customers_.begin(), customers_.end(), cbcli_) == customers_.end()) customers_.push_back(cbcli_);
    if (!cbpag_.empty() && std::find(payments_.begin(), payments_.end(), cbpag_) == payments_.end()) {
      payments_.push_back(cbpag_);
    }
  }
  for (; !t.Eof(); t.Skip(1)) {
    // Rows marked "Z" are removed lines and don't come back into the list.
    if (t.O() == "Z") continue;
    lines_.push_back({t.CODICE(), t.QTA(), t.GIACENZA(), t.PREZZO(), t.NSCONTO(), t.RecNo(), rt::AllTrim(t.O())});
  }
  controls_.stampa = controls_.incassa = !lines_.empty();
  RICALCOLA();
}

// Moves the reservation to the chosen operator and turns the box over to customers. Choosing the
// operator already held changes only the box.
void BancoSale::NEWOP(std::string_view name) {
  if (!SameName(name, operator_)) {
    S_VCORR& t = *table_;
    t.ClearScope();
    t.SetOrder("NOV");
    // The row reached must also carry the name, since the seek may stop on another operator's row.
    if (t.Seek(db::Value(Pad15(name)), true) && SameName(t.VENDITORE(), name)) {
      shell::WARNING("L'operatore " + rt::RTrim(name) + " ha già aperto una vendita !");
      // The refused name leaves the list and the box returns to the current operator. Returning
      // before the caption changes keeps the till in operator mode, so another can be chosen.
      std::erase_if(operators_, [&](const std::string& n) { return SameName(n, name); });
      cbcli_ = operator_;
      ScopeToLines();
      return;
    }
    t.ClearScope();
    // The old name is still needed for this seek. operator_ changes only once the row is found,
    // locked and rewritten, so the two keep naming the same operator.
    if (t.Seek(db::Value(operator_ + "XZ")) && data::LOCKR(t, 2)) {
      t.VENDITORE(Pad15(name));
      t.Commit();
      operator_ = Pad15(name);
    }
    data::UNLOCKR(t);
    ScopeToLines();
  }
  groupCaption_ = std::string(kCustomerCaption);
  cbcli_ = std::string(kNoCustomer);
}

// The code is right-aligned to two characters before comparing, so "7" matches " 7". Without a
// match the operator stays as it was.
void BancoSale::SELOPER(std::string_view code) {
  auto oper = OpenNamed("OPER", true);
  if (!oper || !oper->IsOpen()) return;
  for (oper->GoTop(); !oper->Eof(); oper->Skip(1)) {
    if (oper->Text("COD") == rt::PadL(code, 2)) {
      operator_ = Pad15(oper->Text("OPERATORE"));
      return;
    }
  }
}

// Sets the price list, discount and discount group that later pricing starts from. Everything is
// reset first, so nothing of the previous customer survives an early return.
void BancoSale::SETCCLI(std::string_view text) {
  customerName_.clear();
  discountGroup_.clear();
  priceList_ = "Listino1";
  discount_ = {};
  if (text.empty() || text == kNoCustomer) return;
  // An entry starting with "> " names a discount group, not a customer: "> ABC" gives the group
  // "ABC" and leaves the customer name empty.
  if (rt::Left(text, 2) == "> ") {
    discountGroup_ = rt::SubStr(text, 3);
    return;
  }
  customerName_ = std::string(text);
  registry::ANAGRAFI reg({}, true, true);
  if (!reg.IsOpen()) return;
  reg.SetOrder("NOME");
  // Holds for a name the registry doesn't have: discount "0" on Listino1.
  discount_ = {"0", 0};
  if (reg.Seek(db::Value(rt::PadR(rt::RTrim(text), 30))) && SameName(reg.NOME(), text)) {
    discountGroup_ = rt::RTrim(reg.GRUPPO());
    const std::string list = rt::AllTrim(reg.LISTINO());
    // The field name is made from the list number: "2" gives "Listino2", blank gives "Listino1".
    priceList_ = list.empty() ? "Listino1" : "Listino" + list;
    const double general = reg.SCONTO();
    discount_ = {rt::AllTrim(rt::FormatFixed(general, 2)), general};
    if (rt::IsZero(general, 2)) discount_ = {"0", 0};
  }
}

// An item rule with a positive percentage replaces the customer's discount and goes with Listino1;
// without one, both stay as they were.
void BancoSale::SETSCON(const items::ITEMS& item) {
  if (!shell::Glob().settings.sconti) return;
  const pricing::Discount rule = pricing::SCONTO("V", customerName_, discountGroup_, item.FORN_PRE(), item.COD_M(),
                                                 item.COD_T(), item.CODICE());
  if (rule.nsconto > 0) {
    discount_ = {rule.sconto, rule.nsconto};
    priceList_ = "Listino1";
  }
}

// Gives a price with VAT included. Listino1 is taken as already including it when iva1 is set;
// otherwise the item's rate is added. A price of 100 at 22% gives 122, and a discount of 10 then
// gives 109.80. Rounding comes last, to 2 or 5 decimals.
double BancoSale::ItemPrice(const items::ITEMS& item, std::string_view listField, double discountNumber) const {
  const shell::GlobalSettings& s = shell::Glob().settings;
  const std::string field = rt::Upper(listField);
  double price = item.Num(field);
  if (!(field == "LISTINO1" && s.iva1)) price = price * (100 + item.ALI_IVA()) / 100;
  if (discountNumber > 0) price = price * (100 - discountNumber) / 100;
  return pricing::RoundComputed(price, s.twoDeci ? 2 : 5);
}

void BancoSale::SelectCustomerBox(std::string_view text) {
  if (OperatorMode()) {
    NEWOP(text);
    return;
  }
  S_VCORR& t = *table_;
  // With no line yet, the customer compares as 30 blanks.
  const std::string current = t.Eof() ? std::string(30, ' ') : t.CLIENTE();
  // Choosing the customer the lines already carry keeps the payment and the prices as they are.
  if (rt::PadR(text, 30) == current) {
    cbcli_ = std::string(text);
    return;
  }
  cbcli_ = std::string(text);
  const bool named = text != kNoCustomer && !rt::AllTrim(text).empty() && rt::Left(text, 2) != "> ";
  payments_ = tables::BOXPAG("X", named ? "C" : "");
  cbpag_ = std::string(kCash);
  // Must come before the repricing, which reads the list, discount and group set here.
  SETCCLI(text);
  if (!lines_.empty()) RepriceLines();
}

// Writes the new customer and payment on the lines not removed, and prices the unmarked ones again
// from their items. Marked lines, and codes no longer found, keep their price.
void BancoSale::RepriceLines() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  items::ITEMS item({}, true, true);
  S_VCORR& t = *table_;
  ScopeToLines();
  for (; !t.Eof(); t.Skip(1)) {
    if (t.O() == "Z") continue;
    data::LOCKR(t, 1);
    t.CLIENTE(cbcli_);
    t.PAGAMENTO(cbpag_);
    if (rt::AllTrim(t.O()).empty() && !rt::AllTrim(t.CODICE()).empty() && item.IsOpen() &&
        items::FindCode(item, t.CODICE())) {
      double price = 0;
      Discount d;
      // With sconti on, the price stays undiscounted and the percentage is stored beside it; with
      // it off, the discount goes into the price and the stored one is cleared. At 50 less 10%,
      // that is 50 with 10, or 45 with 0.
      if (s.sconti) {
        const pricing::Discount rule = pricing::SCONTO("V", customerName_, discountGroup_, item.FORN_PRE(),
                                                       item.COD_M(), item.COD_T(), item.CODICE());
        if (rule.nsconto > 0) {
          price = ItemPrice(item, "Listino1", 0);
          d = {rule.sconto, rule.nsconto};
        } else {
          price = ItemPrice(item, priceList_, 0);
          d = discount_;
        }
      } else {
        price = ItemPrice(item, priceList_, discount_.number);
      }
      // An item without a price on the chosen list leaves the line's old price and discount
      // standing.
      if (price > 0) {
        t.PREZZO(price);
        t.SCONTO(d.text);
        t.NSCONTO(d.number);
        // The list entry follows the row, because the running total is computed from the list.
        if (SaleLine* e = Entry(t.RecNo())) {
          e->price = price;
          e->discount = d.number;
        }
      }
    }
    t.Commit();
  }
  data::UNLOCKR(t);
  ScopeToLines();
  RICALCOLA();
}

// Writes the payment on each row in the operator's scope, then returns to the first one.
void BancoSale::SelectPayment(std::string_view text) {
  cbpag_ = std::string(text);
  S_VCORR& t = *table_;
  for (ScopeToLines(); !t.Eof(); t.Skip(1)) {
    data::LOCKR(t, 1);
    t.PAGAMENTO(cbpag_);
    t.Commit();
  }
  data::UNLOCKR(t);
  ScopeToLines();
}

bool BancoSale::ABBANDONA() {
  ScopeToLines();
  S_VCORR& t = *table_;
  if (t.Eof()) {
    t.ClearScope();
    // Deleting the reservation frees the name for another till.
    if (t.Seek(db::Value(operator_ + "XZ")) && data::LOCKR(t, 5)) {
      t.Delete();
      t.Commit();
    }
    data::UNLOCKR(t);
    // Lines entered and removed again moved the stock all the same.
    documents::TellNextYearOpeningStock();
    return true;
  }
  if (!shell::CONFERMA("L' ultima vendita non è stata chiusa correttamente,\rdesideri farlo ora ?")) return false;
  // The window closes only if the sale was really closed; if INCASSA writes nothing, the till
  // stays open.
  return INCASSA();
}

// Finds a list entry by its table record, null when there is none. The pointer goes into the
// vector, so it must not be kept across an insertion.
SaleLine* BancoSale::Entry(uint32_t recno) {
  for (SaleLine& e : lines_) {
    if (e.recno == recno) return &e;
  }
  return nullptr;
}

}  // namespace till
