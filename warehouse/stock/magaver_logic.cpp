/*
 * Runs a stock count in the GIACM table and turns its differences into a stock adjustment. Open
 * fills or resumes the rows, SetSite rewrites their book figures, and the SALVARIGA overloads lead
 * to Book, which adds counted quantities to RIL. SelectTab puts the tab's filter on the shared
 * rows_ table, and WRITE walks whatever that filter shows, so the current tab decides what is
 * adjusted. WRITE copies the differing rows, locks them with their items, writes a document
 * header, then updates stock and count row by row. Open belongs first, because it sets the site_
 * that booking and writing rely on.
 */
#include "warehouse/stock/magaver_logic.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/progwin.h"
#include "data/record_write.h"
#include "documents/lines/giormag.h"
#include "documents/lines/next_year_stock.h"
#include "documents/store/movidoc.h"
#include "exchange/wux_writer.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "items/logic/auto_item.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "warehouse/stock/giacm.h"

namespace warehouse {
namespace {

constexpr int kItemCode = 20;
constexpr unsigned kItemLockSeconds = 5;
constexpr unsigned kRowLockSeconds = 1;

// Codes travel trimmed through this code, while seeks use a key padded to 20 characters: "AB12" is
// sought as those 4 characters and 16 spaces.
db::Value ItemKey(std::string_view code) { return db::Value(rt::PadR(rt::RTrim(code), kItemCode)); }

bool Differs(double a, double b) { return rt::Round(a - b, 3) != 0; }

std::string Figure(double x) { return rt::FormatItalian(x, items::QuantityDecimals(), false); }

// One row the adjustment applies, with what it read of its item.
struct Adjustment {
  // Record numbers of the count row and of the item. The locking loop moves both tables, so the
  // writing loop returns to each record with GoTo.
  uint32_t row = 0;
  uint32_t item = 0;
  std::string code;
  std::string descr;
  // First the figure stored in the count row, then overwritten with the site's current stock once
  // the locks are held.
  double book = 0;
  double count = 0;
  double total = 0;  // the item's GIACENZA before the adjustment
  std::string unit, kind, vatCode;
  double average = 0, vatRate = 0;
};

// Every item's site rows: code -> site -> quantity.
using SiteBooks = std::map<std::string, std::map<std::string, double>>;

// Reads the whole site table once, so that loading or refreshing many rows needs no search per
// item. Keys are trimmed on both levels, and several rows for one item and site add up.
SiteBooks ReadSiteBooks() {
  SiteBooks sites;
  QTASEDE s({}, true, true);
  for (s.GoTop(); s.IsOpen() && !s.Eof(); s.Skip()) sites[rt::RTrim(s.CODICE())][rt::RTrim(s.SEDE())] += s.QTA();
  return sites;
}

// The book stock of an item at a site as the per-site bookkeeping reads it:
// its row there when the item is tracked, else its whole GIACENZA at the
// main site and nothing elsewhere.
double BookAt(const SiteBooks& sites, const std::string& code, const std::string& site, double giacenza) {
  // An item with any site row counts as tracked, so its GIACENZA is ignored: with 10 in total and
  // a row only at site B, the main site gets 0. The empty key stands for the main site.
  const std::string key = SiteKey(site);
  const auto found = sites.find(code);
  if (found == sites.end()) return key.empty() ? giacenza : 0;
  const auto row = found->second.find(key);
  return row != found->second.end() ? row->second : 0;
}

// Moves the item's stock by `difference` and its value with it at the
// average cost, as the adjustment's line counts in the stock recomputation.
bool Adjust(items::ITEMS& it, double difference, double average) {
  // Example: stock 10, value 50 and average 5 with a difference of -2 give stock 8, value 40 and
  // average 40 / 8 = 5.
  const double stock = it.GIACENZA() + difference;
  // A stock that rounds to zero clears value and average together. This also keeps the division
  // below away from a zero stock.
  if (rt::IsZero(stock, 3)) return it.GIACENZA(0) && it.VALORE(0) && it.VALOR_M(0);
  const double value = it.VALORE() + difference * average;
  return it.GIACENZA(stock) && it.VALORE(value) && it.VALOR_M(value / stock);
}

}  // namespace

// The texts are evaluated by the table on each row, so a row changes tab as soon as its RIL or
// GIACENZA changes. A row with both at 0 shows only under kAll.
std::string TabFilter(CheckTab tab) {
  switch (tab) {
    case CheckTab::kDifferent: return "RIL > 0 .and. GIACENZA != RIL";
    case CheckTab::kCounted: return "RIL > 0";
    case CheckTab::kUncounted: return "GIACENZA != 0 .and. RIL = 0";
    case CheckTab::kAll: break;
  }
  return "";
}

std::string TabCaption(CheckTab tab) {
  switch (tab) {
    case CheckTab::kDifferent: return "Differenti";
    case CheckTab::kCounted: return "Verificati";
    case CheckTab::kUncounted: return "Non Verificati";
    case CheckTab::kAll: break;
  }
  return "Tutti";
}

std::string SelectionCaption(CheckTab tab) {
  switch (tab) {
    case CheckTab::kDifferent: return "Articoli con giacenza differente";
    case CheckTab::kCounted: return "Articoli verificati";
    case CheckTab::kUncounted: return "Articoli non verificati";
    case CheckTab::kAll: break;
  }
  return "Tutti gli articoli";
}

std::string WriteCountsFile() {
  // Uses a table object of its own, so the filter set here does not replace the one InventoryCheck
  // keeps on its rows.
  std::unique_ptr<data::DataTable> rows = data::OpenTable("GIACM", {}, true, true);
  if (!rows || !rows->IsOpen()) return "";  // the open check told the user
  rows->SetFilter(TabFilter(CheckTab::kCounted));
  rows->GoTop();
  if (rows->Eof()) {
    shell::WARNING("Nessun articolo è stato ancora verificato: non c'è nulla da inviare.");
    return "";
  }
  return exchange::WriteWuxFile(exchange::WuxRowsBytes(exchange::SenderFromSettings(), "G", *rows));
}

InventoryCheck::InventoryCheck(GIACM& rows) : rows_(rows) {
  // Book searches the rows by item code and depends on this order being active.
  if (rows_.IsOpen()) rows_.SetOrder("COD");
}

void InventoryCheck::SelectTab(CheckTab tab) {
  // The tab is remembered because SetSite clears the filter for its pass and then calls this
  // method again to restore it.
  tab_ = tab;
  const std::string filter = TabFilter(tab);
  if (filter.empty()) {
    rows_.ClearFilter();
  } else {
    rows_.SetFilter(filter);
  }
  // After a filter change the cursor may stand on a row that is now hidden, so it goes to the
  // first visible one.
  rows_.GoTop();
}

bool InventoryCheck::SetSite(std::string site) {
  site = rt::RTrim(site);
  // Choosing the current site again does nothing; in particular it does not refresh the book
  // figures.
  if (site == site_) return true;
  site_ = site;
  // The count is checked against the chosen site's book: every row takes it.
  const SiteBooks sites = ReadSiteBooks();
  items::ITEMS it({}, true, true);
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return false;
  bool ok = true;
  // The tab filters test GIACENZA, which this loop rewrites. With a filter on, hidden rows would
  // keep the old site's figure and rows could drop out during the walk.
  rows_.ClearFilter();
  for (rows_.GoTop(); !rows_.Eof(); rows_.Skip()) {
    const std::string code = rt::RTrim(rows_.CODICE());
    const double giacenza = it.Seek(ItemKey(code)) && !it.Eof() ? it.GIACENZA() : 0;
    // Open already locks the rows of a new count, so a lock is requested only for a row not yet
    // held.
    const bool held = rows_.IsLocked(rows_.RecNo()) || data::LOCKRR(rows_, kRowLockSeconds, rows_.RecNo());
    // ok stands last in the chain, so an earlier failure does not stop later rows from being
    // refreshed; it only keeps the final result false.
    ok = held && rows_.GIACENZA(BookAt(sites, code, site_, giacenza)) && rows_.SEDE(site_) && rows_.Commit() && ok;
  }
  SelectTab(tab_);
  if (!ok) {
    shell::WARNING("Alcune righe dell'inventario sono utilizzate da un altro operatore:\rla loro giacenza non è "
                   "quella della sede scelta.");
  }
  return ok;
}

double InventoryCheck::ItemTotal(std::string_view code) const {
  items::ITEMS it({}, true, true);
  if (!it.IsOpen() || !it.SetOrder("CODICE") || !it.Seek(ItemKey(code)) || it.Eof()) return 0;
  return it.GIACENZA();
}

InventoryCheck::Opening InventoryCheck::Open(const rt::Date& today, const std::function<void()>& recompute,
                                             data::PROGWIN* progress) {
  Opening out;
  rows_.ClearFilter();
  rows_.GoTop();
  // Any row at all, counted or not, means a count is pending, and nothing is recomputed or loaded
  // again.
  if (!rows_.Eof()) {
    SelectTab(CheckTab::kCounted);
    out.resumed = true;
    if (!rows_.Eof()) {
      out.date = rows_.DATAG();
      out.site = rt::RTrim(rows_.SEDE());
    }
    site_ = out.site;
    return out;
  }
  site_.clear();
  // Must come before the site table and the items are read, because the rows copy their figures.
  if (recompute) recompute();
  const SiteBooks sites = ReadSiteBooks();
  items::ITEMS it({}, true, true);
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return out;
  data::PROGWIN own;
  data::PROGWIN& bar = progress != nullptr ? *progress : own;
  bar.Show();
  bar.SetCaption("Verifica giacenza attuale");
  bar.SetMessage("");
  data::PROGSET(bar, 1, static_cast<int>(it.CountLive()));
  // Paired with ResetNotification after the loop, so the table does not notify for every appended
  // row. The loop leaves by break, not return, so that the pairing and the closing of the progress
  // window still happen.
  rows_.SuspendNotification();
  for (it.GoTop(); !it.Eof(); it.Skip()) {
    bar.ProcessEvents();
    data::PROGMOV(bar, 1);
    const std::string kind = it.TIPO();
    if (kind == "P" || kind == "C") continue;
    const std::string code = rt::RTrim(it.CODICE());
    bar.SetMessage("[" + rt::AllTrim(code) + "] " + rt::RTrim(it.DESCRIZ()));
    // A new count starts on the main site, hence the empty site here; SetSite replaces the figures
    // when another one is chosen.
    const double book = BookAt(sites, code, "", it.GIACENZA());
    if (!rows_.Append() || !rows_.CODICE(code) || !rows_.DESCRIZ(items::ITDES(it)) || !rows_.DATAG(today) ||
        !rows_.GIACENZA(book) || !rows_.COD_M(it.COD_M()) || !rows_.COD_T(it.COD_T()) || !rows_.SEDE("") ||
        !rows_.Commit()) {
      break;
    }
  }
  rows_.Commit();
  // The rows stay this workstation's while the count is under way.
  data::LOCKMR(rows_, kRowLockSeconds);
  rows_.ResetNotification();
  bar.Destroy();
  rows_.GoTop();
  return out;
}

std::optional<std::string> InventoryCheck::CodeToBook(std::string_view text, bool leaving) const {
  const std::string t = rt::LTrim(text);
  if (rt::AllTrim(text).empty()) return std::nullopt;
  // When the field is left, a code of any length is taken as finished, so short codes typed by
  // hand can be booked too.
  if (leaving) return items::ITCODE(t);
  const int length = items::ItemCodeLength();
  // A scanner types 13 digits of an EAN-13 into a 12-character code.
  const size_t threshold = length == 12 ? 13 : static_cast<size_t>(length);
  // With 12-character codes, "800123456789" still waits, while "8001234567890" reaches the
  // threshold of 13 and is cut to its first 12 characters. With a length of 8, the eighth
  // character is enough.
  if (rt::Len(t) < threshold) return std::nullopt;
  return items::ITCODE(rt::Left(t, length));
}

bool InventoryCheck::SALVARIGA(std::string_view code, double qty) {
  items::ITEMS it;
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return true;
  if (it.Seek(ItemKey(code)) && !it.Eof()) {
    // Book's result is dropped: a refusal by the user or a locked row has already been dealt with
    // on screen, and the caller still gets true.
    Book(it, qty);
    return true;
  }
  // Set only around the handling of an unknown code, so that callers can test Busy() while item
  // creation is running.
  busy_ = true;
  const std::string c = rt::RTrim(code);
  if (unknown_ == UnknownCodes::kAutomatic) {
    // Passes this object as the receiver, so the created item can come back through the SALVARIGA
    // overload that takes a RowRequest. With kIgnore, or kManual without a dialog set, nothing is
    // booked.
    items::AUTO_ITEM(*this, it, c, qty);
  } else if (unknown_ == UnknownCodes::kManual && newItem_) {
    newItem_(c, qty);
  }
  busy_ = false;
  return true;
}

bool InventoryCheck::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  return SALVARIGA(item, row.quantity);
}

bool InventoryCheck::SALVARIGA(items::ITEMS& item, double qty) {
  item.SetOrder("CODICE");
  Book(item, qty);
  return true;
}

double InventoryCheck::BookStock(const items::ITEMS& item) const {
  const SiteStock s = TESTQ4SEDE(item.CODICE(), site_);
  return s.untracked ? item.GIACENZA() : s.qty;
}

bool InventoryCheck::Book(items::ITEMS& item, double qty) {
  // The search must see every row: one hidden by a tab filter would look missing and lead to a
  // second row for the same item. The tab stays on kAll afterwards.
  if (tab_ != CheckTab::kAll) SelectTab(CheckTab::kAll);
  const std::string code = rt::RTrim(item.CODICE());
  if (rows_.Seek(ItemKey(code)) && !rows_.Eof()) {
    const rt::Date moved = std::max(item.ULT_ACQ(), item.ULT_VEND());
    // Asks only when the later of the last purchase and last sale falls after the row's date; a
    // movement on the same day passes without a question.
    if (rows_.DATAG() < moved &&
        !shell::CONFERMA("L'articolo è stato movimentato successivamente all'inizio inventario !\r"
                         "Vuoi comnque inventariarlo ?")) {
      return false;
    }
    if (!data::LOCKRR(rows_, kRowLockSeconds)) {
      shell::WARNING(data::InUseMessage("La riga dell'articolo " + rt::RTrim(item.DESCRIZ()) +
                                            " è utilizzata da un altro operatore.",
                                        rows_));
      return false;
    }
    // Readings accumulate: 5 and then 3 leave RIL at 8. The sum is formed after the row lock is
    // obtained.
    return rows_.RIL(rows_.RIL() + qty) && rows_.Commit();
  }
  if (!shell::CONFERMA("Articolo inesistente alla data di inizio inventario !\rVuoi comnque invetariarlo ?")) {
    return false;
  }
  // The item has no row from the start of the count, so its book stock is read now, for the
  // current site.
  const double book = BookStock(item);
  return data::AppendRecord(rows_, [&](db::DbServer&) {
           return rows_.CODICE(code) && rows_.DESCRIZ(items::ITDES(item)) && rows_.GIACENZA(book) &&
                  rows_.COD_M(item.COD_M()) && rows_.COD_T(item.COD_T()) && rows_.SEDE(site_) && rows_.RIL(qty);
         }) == data::WriteResult::kWritten;
}

InventoryCheck::WriteOutcome InventoryCheck::WRITE(const rt::Date& today, data::PROGWIN* progress) {
  WriteOutcome out;
  // The rows of the selection that differ.
  std::vector<Adjustment> rows;
  rt::Date firstDate;
  bool first = true;
  for (rows_.GoTop(); !rows_.Eof(); rows_.Skip()) {
    // Taken from the first row of the selection even if that row does not differ. It becomes the
    // document date, while today becomes the protocol date.
    if (first) firstDate = rows_.DATAG();
    first = false;
    if (!Differs(rows_.RIL(), rows_.GIACENZA())) continue;
    Adjustment a;
    a.row = rows_.RecNo();
    a.code = rt::RTrim(rows_.CODICE());
    a.descr = rows_.DESCRIZ();
    a.book = rows_.GIACENZA();
    a.count = rows_.RIL();
    rows.push_back(std::move(a));
  }
  if (rows.empty()) {
    shell::WARNING("Nessuna differenza riscontrata negli articoli selezionati !");
    return out;
  }
  // On this tab uncounted rows take part with RIL 0: a book stock of 7 gives a difference of -7
  // and empties the item, hence the question.
  if (tab_ == CheckTab::kAll &&
      !shell::CONFERMA("La giacenza di tutti gli articoli la cui q.tà\rrilevata risulta nulla, compresi gli "
                       "articoli\rNON verificati, verrà azzerata !\r\rSei sicuro di continuare ?")) {
    return out;
  }
  // Every lock before any write: the item, its site rows, the count's row.
  items::ITEMS it;
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return out;
  SiteBatch sites;
  std::vector<Adjustment> apply;
  for (Adjustment& a : rows) {
    if (!it.Seek(ItemKey(a.code)) || it.Eof()) {
      out.skipped.push_back(rt::AllTrim(a.code) + " (articolo non trovato)");
      continue;
    }
    a.item = it.RecNo();
    // The locks are tried in order and the first failure skips the item, so one busy record does
    // not hold up the rest.
    if (!data::LOCKRR(it, kItemLockSeconds, a.item) || !sites.Lock(a.code, site_) ||
        !data::LOCKRR(rows_, kRowLockSeconds, a.row)) {
      out.skipped.push_back(rt::RTrim(it.DESCRIZ()) + " (utilizzato da un altro operatore)");
      continue;
    }
    // The count replaces the site's book as it stands now.
    const SiteStock at = TESTQ4SEDE(a.code, site_);
    // Example: loaded with 10, 2 sold since, 9 counted. The book becomes 8 and the adjustment is
    // +1, not -1.
    a.book = at.untracked ? it.GIACENZA() : at.qty;
    a.total = it.GIACENZA();
    a.unit = it.UNITA();
    a.kind = it.TIPO();
    a.vatCode = it.COD_IVA();
    a.vatRate = it.ALI_IVA();
    // Captured before any stock changes, so the header amount, the line cost and the new stock
    // value all use the same average.
    a.average = it.VALOR_M();
    apply.push_back(a);
  }
  std::string skipped;
  for (const std::string& s : out.skipped) skipped += "\r" + s;
  // Each exit from here on calls this to drop the item locks.
  const auto release = [&] { data::UNLOCKR(it); };
  if (apply.empty()) {
    release();
    shell::WARNING("Nessun articolo è stato aggiornato:" + skipped);
    return out;
  }
  const std::optional<std::string> protocol = documents::NPROT("1");
  if (!protocol || rt::AllTrim(*protocol).empty()) {
    release();  // NPROT told the user
    return out;
  }
  // Checked before the header is written, so a number that is too long leaves stock and documents
  // untouched.
  if (rt::Len(rt::AllTrim(*protocol)) > 12) {
    release();
    documents::NPROT("1", *protocol);
    shell::ERROR("Il protocollo " + rt::AllTrim(*protocol) + " supera le 12 cifre: la rettifica non è stata scritta.");
    return out;
  }
  out.protocol = documents::ProtocolKey(*protocol);
  const std::string* const number = &out.protocol;
  double amount = 0;
  double vat = 0;
  for (const Adjustment& a : apply) {
    // Signed sums: book 10, count 8, average 5 and a rate of 22 add -10 to the amount and -2.2 to
    // the tax.
    amount += (a.count - a.book) * a.average;
    vat += (a.count - a.book) * a.average * a.vatRate / 100;
  }
  documents::MOVIDOC headers;
  documents::GIORMAG lines;
  // The header goes first, so if it fails no stock has moved. The lines refer to it through the
  // same protocol number.
  const bool header =
      headers.IsOpen() && lines.IsOpen() &&
      data::AppendRecord(headers, [&](db::DbServer&) {
        return headers.NUMPROT(*number) && headers.CAUSALE("__C") && headers.A("X") &&
               headers.DCAUSAL("INVENTARIO") && headers.DATAPROT(today) && headers.DATADOC(firstDate) &&
               headers.TONOME(site_) && headers.IMPORTO(amount) && headers.IVA(vat);
      }) == data::WriteResult::kWritten;
  if (!header) {
    release();
    documents::NPROT("1", *protocol);
    shell::WARNING("Il documento di rettifica non è stato scritto: nessuna giacenza è stata modificata.");
    return out;
  }
  data::PROGWIN own;
  data::PROGWIN& bar = progress != nullptr ? *progress : own;
  bar.Show();
  bar.SetCaption("Aggiornamento giacenze in corso...");
  bar.SetMessage("");
  data::PROGSET(bar, 1, static_cast<int>(rows_.CountLive()));
  bool failed = false;
  for (const Adjustment& a : apply) {
    data::PROGMOV(bar, 1);
    const double difference = a.count - a.book;
    // The site row becomes the count, through the per-site bookkeeping; the
    // item's total moves by the difference.
    bool ok = sites.Move(a.code, difference, site_);
    // As in SetSite, ok comes last so that each step is tried even after an earlier one failed;
    // failed gathers the result for the closing warning.
    ok = it.GoTo(a.item) && Adjust(it, difference, a.average) && it.Commit() && ok;
    bar.SetMessage("[" + rt::AllTrim(a.code) + "] " + rt::RTrim(a.descr));
    ok = data::AppendRecord(lines, [&](db::DbServer&) {
           return lines.APROT(*number) && lines.CODICE(a.code) && lines.DESCRIZ(a.descr) &&
                  lines.QTA(difference) && lines.UNITA(a.unit) && lines.LISTUFF(a.average) &&
                  lines.COSTO_C(a.average) && lines.TIPO(a.kind) && lines.COD_IVA(a.vatCode) &&
                  lines.ALI_IVA(a.vatRate) && lines.M("X");
         }) == data::WriteResult::kWritten &&
         ok;
    // Applied: the row no longer differs, so the count is never applied twice.
    ok = rows_.GoTo(a.row) && rows_.GIACENZA(a.count) && rows_.Commit() && ok;
    failed = failed || !ok;
    bar.ProcessEvents();
  }
  bar.Destroy();
  release();
  documents::NoteNextYearOpeningStock();
  rows_.GoTop();
  out.written = true;
  std::string changed;
  for (const Adjustment& a : apply) {
    // Shows the site's stock and the item's total apart: a site going from 10 to 8 with a total of
    // 25 reads 10 -> 8 (totale 25 -> 23).
    changed += "\r" + rt::AllTrim(a.code) + " " + rt::RTrim(a.descr) + ": " + Figure(a.book) + " -> " +
               Figure(a.count) + " (totale " + Figure(a.total) + " -> " + Figure(a.total + a.count - a.book) + ")";
  }
  shell::IMSG("Rettifica di inventario n. " + rt::AllTrim(out.protocol) + ", " +
              (site_.empty() ? std::string("sede principale") : "sede " + site_) + ":" + changed);
  if (failed) {
    shell::WARNING("Alcune giacenze non sono state aggiornate per intero: ricalcolare le giacenze di magazzino.");
  }
  if (!out.skipped.empty()) shell::WARNING("Articoli non aggiornati:" + skipped);
  // The next year's opening stock no longer follows: said once the
  // adjustment is written and told.
  documents::TellNextYearOpeningStock();
  return out;
}

bool InventoryCheck::Clear() {
  GIACM t({}, false);
  // The message can promise no second application because WRITE stores the count as the row's
  // GIACENZA: a row with RIL 8 then holds 8 and no longer passes Differs.
  if (!t.IsOpen() || !t.Zap()) {
    shell::WARNING("L'inventario resta in sospeso: l'archivio della verifica è utilizzato da un altro "
                   "operatore.\rLe differenze già registrate non saranno applicate una seconda volta.");
    return false;
  }
  return true;
}

}  // namespace warehouse
