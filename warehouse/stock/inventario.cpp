#include "warehouse/stock/inventario.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/progwin.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/core/qtasede.h"
#include "items/core/sold_quantity.h"
#include "items/logic/item_startup.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "warehouse/stock/qsedeap.h"

namespace warehouse {
namespace {

constexpr int kItemCodeWidth = 20;
constexpr int kQtyDec = 3;

std::string Str(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}
double Num(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* d = std::get_if<double>(&v);
  return d != nullptr ? *d : 0;
}
bool Logical(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* b = std::get_if<bool>(&v);
  return b != nullptr && *b;
}
bool Filled(std::string_view s) { return s.find_first_not_of(' ') != std::string_view::npos; }
char Letter(std::string_view s, size_t i) { return s.size() > i ? s[i] : ' '; }
bool KeepsStock(std::string_view kind) { return kind == "I" || kind == "B"; }
// A line whose save moved the item's stock, at the document's site too: "X",
// and "C" (a line of a document charged to a job order).
bool BooksStock(std::string_view mark) { return mark == "X" || mark == "C"; }

std::string Progress(std::string_view code, std::string_view descr) {
  return "[" + rt::AllTrim(code) + "] " + rt::RTrim(descr);
}

// What a journal line needs of its header.
struct Header {
  bool found = false;
  char side = ' ';
  char kind = ' ';
  int year = 0;
  rt::Date date;
  bool movement = false;  // a movement (A "X"), not a sales or purchase document
  bool opening = false;   // the year's opening-stock document
  std::string number;    // NUMDOC
  std::string name;      // NOME
  std::string site;      // TONOME, trimmed
};

// Whether a line of this year's journal counts in this year's stock: a
// document counts in the year folder that holds it, whatever its date, as
// the row save booked it (an open order carried into the new year, a DDT
// dated in the previous year); only a movement carried from an earlier year
// (`mark` not an open order's "O") counts nothing, its stock being in the
// opening stock already. A line without its header counts nothing.
bool CountsInYear(const Header& h, int year, std::string_view mark) {
  if (!h.found) return false;
  const bool carried = h.movement && h.year < year && rt::AllTrim(mark) != "O";
  return !carried;
}

// Header lookups, cached by protocol: a document's lines share it.
class Headers {
 public:
  Headers() : t_({}, true, true) {
    if (t_.IsOpen()) t_.SetOrder("PROTOCOLLO");
  }
  bool IsOpen() const { return t_.IsOpen(); }
  const Header& Find(const std::string& protocol) {
    auto it = cache_.find(protocol);
    if (it != cache_.end()) return it->second;
    Header h;
    if (t_.Seek(db::Value(protocol)) && !t_.Eof()) {
      const std::string causale = t_.CAUSALE();
      h.found = true;
      h.side = Letter(causale, 1);
      h.kind = Letter(causale, 2);
      h.date = t_.DATAPROT();
      h.year = h.date.Year();
      h.movement = rt::AllTrim(t_.A()) == "X" && Letter(causale, 0) != 'B';
      h.opening = rt::AllTrim(t_.NUMPROT()) == "0";
      h.number = t_.NUMDOC();
      h.name = t_.NOME();
      h.site = rt::RTrim(t_.TONOME());
    }
    return cache_.emplace(protocol, std::move(h)).first->second;
  }

 private:
  documents::MOVIDOC t_;
  std::unordered_map<std::string, Header> cache_;
};

// Positions of the journal fields read for every line.
struct LineFields {
  explicit LineFields(const db::DbServer& t)
      : codice(t.FieldPos("CODICE")),
        descriz(t.FieldPos("DESCRIZ")),
        nprot(t.FieldPos("NPROT")),
        fprot(t.FieldPos("FPROT")),
        dprot(t.FieldPos("DPROT")),
        aprot(t.FieldPos("APROT")),
        oprot(t.FieldPos("OPROT")),
        m(t.FieldPos("M")),
        tipo(t.FieldPos("TIPO")),
        noV(t.FieldPos("NO_V")),
        qta(t.FieldPos("QTA")),
        lu2(t.FieldPos("LU2")),
        uc(t.FieldPos("UC")),
        costoC(t.FieldPos("COSTO_C")),
        costoS(t.FieldPos("COSTO_S")),
        costoV(t.FieldPos("COSTO_V")) {}
  int codice, descriz, nprot, fprot, dprot, aprot, oprot, m, tipo, noV, qta, lu2, uc, costoC, costoS, costoV;
};

class Run {
 public:
  Run(std::string year, data::PROGWIN& progress) : year_(std::move(year)), progress_(progress) {}

  InventarioOutcome Go() {
    // Codes a cut-short item-code conversion left in their old form would
    // otherwise be taken for items of their own.
    if (items::ItemCodeConversionPending()) items::FinishItemCodeConversion();
    if (items::ItemCodeConversionPending()) {
      shell::WARNING("La giacenza di magazzino non è stata ricalcolata:\rla conversione dei codici articolo non è "
                     "terminata, alcune registrazioni sono in uso da un altro operatore.\rRiprovare più tardi.");
      return out_;
    }
    items::ITEMS items;
    if (!items.IsOpen()) return out_;  // the open check told the user
    if (!items.FLock()) {
      shell::WARNING("La giacenza di magazzino non è stata ricalcolata:\rl'archivio degli articoli è utilizzato da "
                     "un altro operatore.\rRiprovare più tardi.");
      return out_;
    }
    items_ = &items;
    out_.ran = true;
    progress_.Show();
    progress_.SetCaption(Caption(""));
    progress_.SetMessage("");
    ResetItems();
    PrepareSites();
    ReadJournal();
    ReadTakings();
    if (sites_) CleanSites();
    CompleteCreated();
    opening_.reset();
    if (sites_) Failed(sites_->Unlock());
    sites_.reset();
    progress_.Destroy();
    Failed(items.Unlock());
    items.Close();
    Report();
    return out_;
  }

 private:
  std::string Caption(std::string_view phase) const { return "Verifica giacenza magazzino " + year_ + std::string(phase); }

  void Failed(bool ok) {
    if (!ok) out_.writeFailed = true;
  }

  // Moves the bar once the counter has passed the last advance point by
  // a step (a step of 0: at every call).
  void Advance(int counter, int step, int& last) {
    if (counter >= last + step && counter > last) {
      data::PROGMOV(progress_, counter - last);
      last = counter;
    }
  }

  void ResetItems() {
    items::ITEMS& it = *items_;
    const int count = static_cast<int>(it.CountLive());
    it.SetOrder("CODICE");
    data::PROGSET(progress_, 1, count);
    const int step = count / 100;
    int counter = 0;
    int last = 0;
    progress_.SetCaption(Caption(" - Fase 1 (Preparazione archivi)"));
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      progress_.ProcessEvents();
      progress_.SetMessage(Progress(it.CODICE(), it.DESCRIZ()));
      ++counter;
      if (step > 0) Advance(counter, step, last);
      Failed(it.GIACENZA(0) && it.VALORE(0) && (CostOnCard(it.TIPO()) || it.VALOR_M(0)) && it.QTA_ORD(0) &&
             it.QTA_PRE(0) && it.QTA_ACQ(0) && it.TOT_ACQ(0) && it.QTA_VEND(0) && it.TOT_VEND(0) && it.Commit());
    }
  }

  void PrepareSites() {
    opening_ = std::make_unique<QSEDEAP>();
    if (!opening_->IsOpen() || !opening_->SetOrder("CODSEDE")) opening_.reset();
    auto sites = std::make_unique<QTASEDE>();
    if (!sites->IsOpen()) {
      busyMessage_ = true;
      return;
    }
    if (!sites->FLock()) {
      busyMessage_ = true;
      return;
    }
    sites->SetOrder(0);
    for (sites->GoTop(); !sites->Eof(); sites->Skip()) Failed(sites->Delete() && sites->Commit());
    sites->SetOrder("CODSEDE");
    sites_ = std::move(sites);
    out_.sitesRebuilt = true;
    for (const std::string& name : registry::BOXANAGRAFICA(registry::PickerMode::kSites)) {
      if (Filled(name)) registered_.insert(rt::RTrim(name));
    }
  }

  // The item's rows: only an item that keeps stock has them.
  void WriteSites(std::string_view code, SiteList& list, bool withOpening, double openingQty = 0,
                  std::string_view openingSite = {}) {
    if (sites_ && KeepsStock(rt::AllTrim(items_->TIPO()))) {
      Failed(INVSEDI(*sites_, withOpening ? opening_.get() : nullptr, code, list, registered_, out_.dropped,
                     openingQty, openingSite));
    }
    list.clear();
  }

  void ReadJournal() {
    Headers headers;
    documents::GIORMAG lines({}, true, true);
    if (!headers.IsOpen() || !lines.IsOpen() || !lines.SetOrder("CODICE")) return;
    const LineFields f(lines);
    const int year = static_cast<int>(rt::Val(year_));
    const int count = static_cast<int>(lines.CountLive());
    data::PROGSET(progress_, 1, count);
    const int step = count / 100;
    int counter = 0;
    int last = 0;
    progress_.SetCaption(Caption(" - Fase 2 (Lettura  movimenti)"));
    std::string current;
    ItemTotals t;
    SiteList list;
    double openingQty = 0;
    std::string openingSite;
    const auto finish = [&] {
      Failed(INVITE(*items_, current, t, out_.created, false));
      WriteSites(current, list, true, openingQty, openingSite);
    };
    for (lines.GoTop(); !lines.Eof(); lines.Skip(), ++counter) {
      const std::string codeField = Str(lines, f.codice);
      progress_.SetMessage(Progress(codeField, Str(lines, f.descriz)));
      const std::string code = rt::RTrim(codeField);
      if (code.empty()) continue;
      if (code != current) {
        if (!current.empty()) {
          progress_.ProcessEvents();
          Advance(counter, step, last);
          finish();
        }
        t = ItemTotals();
        openingQty = 0;
        openingSite.clear();
        t.kind = rt::AllTrim(Str(lines, f.tipo));
        current = code;
      }
      int docKind = 0;
      std::string protocol;
      if (std::string p = Str(lines, f.nprot); Filled(p)) {
        protocol = std::move(p);
        docKind = 2;
      } else if (p = Str(lines, f.fprot); Filled(p)) {
        protocol = std::move(p);
        docKind = 1;
      } else if (p = Str(lines, f.dprot); Filled(p)) {
        protocol = std::move(p);
        docKind = 1;
      } else if (p = Str(lines, f.aprot); Filled(p)) {
        protocol = std::move(p);
      } else if (p = Str(lines, f.oprot); Filled(p)) {
        protocol = std::move(p);
      } else {
        continue;
      }
      const Header& h = headers.Find(protocol);
      if (!CountsInYear(h, year, Str(lines, f.m))) continue;
      if (h.opening) openingSite = h.site;
      Line(lines, f, h, docKind, t, list, openingQty);
    }
    if (!current.empty()) {
      Advance(counter, step, last);
      finish();
    }
  }

  void Line(const db::DbServer& lines, const LineFields& f, const Header& h, int docKind, ItemTotals& t,
            SiteList& list, double& openingQty) {
    const double qta = Num(lines, f.qta);
    const bool lu2 = Logical(lines, f.lu2);
    const double uc = Num(lines, f.uc);
    // A line in the second unit is counted in the stock unit; a coefficient
    // of 0 leaves the quantity as entered, as the row's stock effect does.
    double q = (lu2 && uc != 0) ? qta / uc : qta;
    const double stockQty = q;
    const std::string m = rt::AllTrim(Str(lines, f.m));
    const bool componentOfProduct = rt::AllTrim(Str(lines, f.tipo)) == "B" && Filled(Str(lines, f.noV));
    if (BooksStock(m) && !componentOfProduct) {
      double signedQta = qta;
      double cost = 0;
      const items::LineMove move = items::MoveOf(h.side, h.kind, docKind);
      const bool unload = move == items::LineMove::kUnload;
      const bool load = move == items::LineMove::kLoad;
      if (unload) {
        q = -q;
        signedQta = -qta;
        cost = Num(lines, f.costoS);
      } else if (load) {
        cost = Num(lines, f.costoC);
      } else if (m == "X") {
        ++out_.unclassified;
      }
      if (unload || load) {
        t.stock += q;
        t.value += lu2 ? cost * uc * q : cost * signedQta;
        // The opening stock reaches the sites through QSEDEAP.
        if (h.opening) {
          openingQty += q;
        } else {
          AddToSite(list, h.site, q);
        }
      }
      // A line that neither loads nor unloads counts in no statistics, as
      // its row save counts none.
      if (h.side == 'V' && (unload || load)) {
        const double price = Num(lines, f.costoV);
        const double value = lu2 ? price * uc * q : price * signedQta;
        // An unload grows the sold figures and a load (a credit note, a
        // return) lowers them, other movements included, as saving their
        // rows counts them.
        t.soldQty += items::SoldQuantity(h.side, h.kind, docKind, m, componentOfProduct, stockQty);
        t.soldTotal -= value;
        if (docKind == 1 && h.date > t.lastSale) {
          t.lastSale = h.date;
          t.lastPrice = lu2 ? price * uc : price;
          t.lastSaleDoc = h.number;
        }
      } else if (h.side == 'A' && (unload || load)) {
        // A purchase credit note holds its price in COSTO_S, as the row save,
        // the fulfilment and the batch issue write it.
        const double cost = Num(lines, docKind == 2 ? f.costoS : f.costoC);
        const double value = lu2 ? cost * uc * q : cost * signedQta;
        // A load grows the purchased figures and an unload (a credit note,
        // a return) lowers them, other movements included.
        t.purchasedQty += q;
        t.purchasedTotal += value;
        if (docKind == 1) {
          if (h.date > t.lastPurchase) {
            t.lastPurchase = h.date;
            t.lastCost = lu2 ? cost * uc : cost;
            t.lastPurchaseDoc = h.number;
          }
          if (!Filled(t.supplier)) t.supplier = h.name;
        }
      }
      return;
    }
    if (m == "O") {
      (h.side == 'V' ? t.committed : t.ordered) += q;
      return;
    }
    if ((m.empty() || m == "C") && h.side == 'I') {
      AddToSite(list, h.name, -q);
      AddToSite(list, h.site, q);
    }
  }

  void ReadTakings() {
    data::DataTable takings(*data::FindTable("VCORRISP"), {}, true, true);
    if (!takings.IsOpen() || !takings.SetOrder("CODICE")) return;
    const int codice = takings.FieldPos("CODICE");
    const int descriz = takings.FieldPos("DESCRIZ");
    const int qta = takings.FieldPos("QTA");
    const int valore = takings.FieldPos("VALORE");
    const int net = takings.FieldPos("T_PREZZO");
    const int tipo = takings.FieldPos("TIPO");
    const int count = static_cast<int>(takings.CountLive());
    data::PROGSET(progress_, 1, count);
    const int step = count / 100;
    int counter = 0;
    int last = 0;
    progress_.SetCaption(Caption(" - Fase 3 (Lettura corrispettivi)"));
    std::string current;
    ItemTotals t;
    SiteList list;
    const auto finish = [&] {
      Failed(INVITE(*items_, current, t, out_.created, true));
      if (!rt::IsZero(t.stock, kQtyDec)) {
        AddToSite(list, "", -t.stock);
        WriteSites(current, list, false);
      }
    };
    for (takings.GoTop(); !takings.Eof(); takings.Skip(), ++counter) {
      const std::string codeField = Str(takings, codice);
      progress_.SetMessage(" " + Progress(codeField, Str(takings, descriz)));
      const std::string code = rt::RTrim(codeField);
      if (code.empty()) continue;
      if (code != current) {
        if (!current.empty()) {
          progress_.ProcessEvents();
          Advance(counter, step, last);
          finish();
        }
        t = ItemTotals();
        const std::string kind = rt::AllTrim(Str(takings, tipo));
        t.kind = kind.empty() ? "I" : kind;
        current = code;
      }
      const double sold = Num(takings, qta);
      const double amount = Num(takings, net);
      t.stock += sold;
      // The till archives a line without a cost at its net amount, yet its
      // sale moved no stock value.
      const double value = Num(takings, valore);
      if (!rt::IsZero(value - amount, 2) || rt::IsZero(amount, 2)) t.value += value;
      // The till books the sold figures as its lines change, returns
      // lowering them.
      t.soldQty += sold;
      t.soldTotal += amount;
    }
    if (!current.empty()) {
      Advance(counter, step, last);
      finish();
    }
  }

  // Rows left at 0 go, and so does a main-site row left alone: the item is
  // then untracked, as the per-site bookkeeping leaves it.
  void CleanSites() {
    QTASEDE& s = *sites_;
    s.ClearScope();
    s.SetOrder(0);
    // Read in record order, grouped here: one sequential pass.
    std::unordered_map<std::string, std::vector<std::pair<uint32_t, std::string>>> kept;  // code -> (recno, site)
    std::vector<uint32_t> drop;
    for (s.GoTop(); !s.Eof(); s.Skip()) {
      if (rt::IsZero(s.QTA(), kQtyDec)) {
        drop.push_back(s.RecNo());
      } else {
        kept[rt::RTrim(s.CODICE())].emplace_back(s.RecNo(), rt::RTrim(s.SEDE()));
      }
    }
    for (const auto& [code, rows] : kept) {
      if (rows.size() == 1 && rows.front().second.empty()) drop.push_back(rows.front().first);
    }
    for (uint32_t recno : drop) {
      if (s.GoTo(recno)) Failed(s.Delete() && s.Commit());
    }
    s.SetOrder("CODSEDE");
  }

  // Items created for the journal take their description, prices and the
  // rest from the previous year, when that year's folder exists.
  void CompleteCreated() {
    if (out_.created.empty()) return;
    const std::string folder = shell::Glob().dataFolder + std::to_string(static_cast<int>(rt::Val(year_)) - 1) + "/";
    if (!std::filesystem::is_directory(folder)) return;
    items::ITEMS previous(folder, true, true);
    if (!previous.IsOpen() || !previous.SetOrder("CODICE")) return;
    items::ITEMS& it = *items_;
    it.SetOrder("CODICE");
    for (const std::string& code : out_.created) {
      const db::Value key(rt::PadR(code, kItemCodeWidth));
      if (!previous.Seek(key) || !it.Seek(key)) continue;
      bool ok = true;
      for (const char* name : {"DESCRIZ", "MOD", "UNITA", "COD_FOR", "GIACENZA_M", "LISTINO1", "LISTINO2", "LISTINO3",
                               "LISTINO4", "NOTE", "COD_M", "COD_T", "COD_IVA", "ALI_IVA", "H", "NDOC_A", "ULT_ACQ",
                               "COSTO_ULT", "NDOC_V", "ULT_VEND", "VEND_ULT"}) {
        if (it.FieldPos(name) > 0 && previous.FieldPos(name) > 0) ok = it.FieldPut(name, previous.FieldGet(name)) && ok;
      }
      Failed(it.Commit() && ok);
    }
  }

  void Report() {
    std::string text;
    if (busyMessage_) {
      text = "Non è stato possibile aggiornare le giacenze per\rogni magazzino perchè alcuni archivi sono occupati "
             "!\rRiprovare più tardi.";
    }
    std::string sites;
    for (const auto& [site, qty] : out_.dropped) {
      if (rt::IsZero(qty, kQtyDec)) continue;
      sites += "\r" + site + ": " + rt::FormatItalian(qty, kQtyDec, true);
    }
    if (!sites.empty()) {
      text += std::string(text.empty() ? "" : "\r\r") +
              "Quantità di sedi non registrate, non attribuite a nessuna sede:" + sites;
    }
    if (out_.unclassified > 0) {
      text += std::string(text.empty() ? "" : "\r\r") + "Righe di magazzino senza carico né scarico, escluse dalla " +
              "giacenza: " + std::to_string(out_.unclassified);
    }
    if (out_.writeFailed) {
      text += std::string(text.empty() ? "" : "\r\r") +
              "Alcuni dati non sono stati scritti: ripetere il ricalcolo delle giacenze.";
    }
    if (!text.empty()) shell::WARNING(text);
  }

  const std::string year_;
  data::PROGWIN& progress_;
  items::ITEMS* items_ = nullptr;
  std::unique_ptr<QTASEDE> sites_;
  std::unique_ptr<QSEDEAP> opening_;
  std::set<std::string> registered_;
  bool busyMessage_ = false;
  InventarioOutcome out_;
};

}  // namespace

InventarioOutcome INVENTARIO(std::string_view year, data::PROGWIN* progress) {
  data::PROGWIN own;
  Run run(year.empty() ? shell::Glob().workingYear : std::string(year), progress != nullptr ? *progress : own);
  return run.Go();
}

}  // namespace warehouse
