/*
 * Holds the data behind an item card and moves it between the item table and the card. Load or
 * StartNew fills loaded_, the values the card starts from. SALVA sends a new item through WriteNew
 * and a stored one through WriteExisting, which compares the typed values, loaded_ and the record
 * as it is now, so that two workstations changing different fields both keep their work. The
 * methods share table_, and lookups move it, which is why several go back to recno_ first. The
 * functions at the end convert figures between the two units.
 */
#include "items/logic/item_card_logic.h"

#include <functional>
#include <utility>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "items/core/barcode.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "items/core/lookups.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "records/number_text.h"
#include "tables/core/lookups.h"

namespace items {
namespace {

constexpr char kBusy[] = "L' articolo è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi.";
constexpr char kBusyRaw[] = "L' articolo è utilizzato da un altro operatore.\rRiprovare il salvataggio più tardi.";
constexpr char kGone[] =
    "L'articolo è stato cancellato o modificato da un altro operatore.\rChiudere la scheda e riaprirla dall'elenco.";

// Trailing blanks are ignored, because padding of a stored field must not pass for a change;
// leading blanks do count.
bool SameText(std::string_view a, std::string_view b) { return rt::RTrim(a) == rt::RTrim(b); }
// Equal to five decimals: 0.1 + 0.2 equals 0.3 here, while 1.00001 and 1 differ. Compared with 0
// it also treats a tiny rounding residue of stock as no stock.
bool SameNumber(double a, double b) { return rt::Round(a - b, 5) == 0; }

std::string Rights() { return shell::Glob().rightsLetter; }

// The first record whose key in `order` begins with `prefix` (the current
// record counts only when `any`); 0 when none. The position is restored.
uint32_t FirstWithPrefix(db::DbServer& table, std::string_view order, const std::string& prefix, bool any) {
  // Read before the seek moves the table, since the match is compared with it.
  const uint32_t current = table.RecNo();
  const data::SavedPosition saved = data::RIPOSERV(table);
  // Filter and scope are dropped so that an item hidden by them is still found; RIPOSERV puts the
  // saved state back afterwards.
  table.ClearFilter();
  table.SetOrder(order);
  table.ClearScope();
  uint32_t found = 0;
  if (table.Seek(db::Value(prefix)) && !table.Eof() && (any || table.RecNo() != current)) found = table.RecNo();
  data::RIPOSERV(table, saved);
  return found;
}

}  // namespace

// Mode 2 edits the record; any other number makes a new item. Calling Load in that second case
// makes a copy of the record.
ItemCardLogic::ItemCardLogic(std::string kind, int mode, uint32_t recno, std::string code)
    : kind_(std::move(kind)),
      mode_(mode == 2 ? CardMode::kEdit : CardMode::kNew),
      recno_(recno),
      openedCode_(std::move(code)) {
  table_.SetOrder("CODICE");
}

// Fills loaded_ and the read-only figures in shown_ from the record. The record number alone is
// not enough to identify the item, so its code must also match the one the card was opened with;
// otherwise the clerk is told to reopen the card and false is returned.
bool ItemCardLogic::Load() {
  if (recno_ == 0 || !table_.IsOpen() || !table_.GoTo(recno_) || table_.Eof() || table_.Deleted() ||
      rt::AllTrim(rt::Left(table_.CODICE(), ItemCodeLength())) != rt::AllTrim(openedCode_)) {
    shell::ERROR(kGone);
    return false;
  }
  ItemCardValues& v = loaded_;
  v = StoredValues();
  kind_ = table_.TIPO();
  // Only an edited item with stock locks its conversion factor; a copy starts without stock, so
  // its factor stays free.
  factorLocked_ = mode_ == CardMode::kEdit && !SameNumber(table_.GIACENZA(), 0);
  shown_.sizeColour = SizeColourSuffix(table_);
  if (mode_ == CardMode::kEdit) {
    v.codice = rt::Left(table_.CODICE(), ItemCodeLength());
    storedCode_ = v.codice;
    remembered_ = v.descriz;
    if (shown_.sizeColour.empty()) {
      shown_.giacenza = table_.GIACENZA();
      shown_.valore = table_.VALORE();
      shown_.valorM = table_.VALOR_M();
    } else {
      // The group's figures; no average of no stock.
      const GroupTotals totals = QTAVAR(table_.CODTC());
      shown_.giacenza = totals.giacenza;
      shown_.valore = totals.valore;
      // The average is the group's value over its quantity: a value of 300 for 20 pieces gives 15.
      // Zero stock would divide by zero.
      shown_.valorM = SameNumber(totals.giacenza, 0) ? 0 : totals.valore / totals.giacenza;
    }
    shown_.costoUlt = table_.COSTO_ULT();
    shown_.qtaOrd = table_.QTA_ORD();
    shown_.qtaPre = table_.QTA_PRE();
    // Tells whether per-site stock is worth offering: not for a service, nor for an item whose own
    // stock is zero.
    shown_.sedi = kind_ != kKindService && !SameNumber(table_.GIACENZA(), 0);
    // The check is optional; where none is set, a complex item keeps the figures read above.
    if (rt::AllTrim(kind_) == kKindComplex && Bom().check) ShowBom(Bom().check(table_.CODICE()));
  } else {
    // A copy is a new item: no code, no stock figures of its source.
    recno_ = 0;
    shown_.sizeColour.clear();
  }
  return true;
}

void ItemCardLogic::ShowBom(const BomFigures& figures) {
  // A complex item has no stock of its own: what its components allow.
  shown_.giacenza = figures.makeable;
  // The component cost wins when it is above zero, otherwise the service figure is used. A cost of
  // 8 with 5 makeable gives a value of 40.
  shown_.valorM = figures.cost > 0 ? figures.cost : figures.service;
  shown_.valore = shown_.valorM * figures.makeable;
  shown_.bom = true;
}

// Starts from the given code and the default unit and VAT code of the settings. The VAT code is
// turned into its description, because that is what the card holds; saving turns it back.
void ItemCardLogic::StartNew() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  loaded_.codice = openedCode_;
  loaded_.unita = s.um;
  loaded_.ivaDescr = s.iva.empty() ? "" : rt::RTrim(tables::IVACOD2DES(s.iva));
}

// Returns the code in its normalised form and reports through duplicate whether the archive
// already has it. A blank code is returned as it is and is no duplicate, since WriteNew can still
// obtain one when saving.
std::string ItemCardLogic::CheckCode(std::string_view code, bool* duplicate) {
  const std::string normalised = ITCODE(code);
  *duplicate = false;
  if (rt::AllTrim(code).empty()) return std::string(code);
  if (IsNew()) {
    *duplicate = data::CHECKDUPSTRING(table_, "CODICE", normalised, true) != 0;
  } else {
    table_.GoTo(recno_);
    *duplicate = data::CHECKDUPSTRING(table_, "CODICE", normalised, false) != 0;
  }
  if (*duplicate) shell::ERROR("Codice già presente in archivio.");
  return normalised;
}

// Returns a warning to show, or nothing. The text is matched as a prefix, so "VITE" also meets
// "VITE ZINCATA". The text warned about is kept in remembered_, so leaving the field again
// unchanged does not repeat the warning; Load puts the item's own description there for the same
// reason.
std::optional<std::string> ItemCardLogic::CheckDescription(std::string_view text) {
  const std::string trimmed = rt::AllTrim(text);
  if (trimmed.empty() || trimmed == rt::AllTrim(remembered_)) return std::nullopt;
  // FirstWithPrefix leaves out the current record, so an edited item must be current or it would
  // be reported as its own double.
  if (!IsNew()) table_.GoTo(recno_);
  if (FirstWithPrefix(table_, "DESCRIZION", trimmed, IsNew()) == 0) return std::nullopt;
  remembered_ = std::string(text);
  if (raw_) return "La descrizione è utilizzata per un altro articolo !\rSi consiglia di modificarla.";
  return "La descrizione corrisponde ad un articolo già esistente a magazzino !\rSi consiglia di modificarla.";
}

std::optional<std::string> ItemCardLogic::CheckModel(std::string_view text) {
  const std::string model = rt::LTrim(text);
  if (rt::AllTrim(text).empty() || std::string(text) == remembered_) return std::nullopt;
  if (!IsNew()) table_.GoTo(recno_);
  // The search key starts with the kind, so a model used by an item of another kind does not
  // match.
  if (FirstWithPrefix(table_, "TMOD", kind_ + model, IsNew()) == 0) return std::nullopt;
  remembered_ = std::string(text);
  return "Il modello è utilizzato per un altro articolo !";
}

// Writes the whole record for a new item; FillChanged does the same job field by field for a
// stored one, so a field added here usually belongs in Fields too. The VAT description is turned
// back into code and rate, and a blank one stores the defaults of IvaCodeRate. A setter that fails
// ends the chain.
bool ItemCardLogic::FillAll(const ItemCardValues& v) {
  const tables::IvaCodeRate iva =
      rt::AllTrim(v.ivaDescr).empty() ? tables::IvaCodeRate{} : tables::IVA2CODEALI(v.ivaDescr);
  bool ok = table_.DESCRIZ(rt::LTrim(v.descriz)) && table_.MOD(v.mod) && table_.COD_M(v.codM) &&
            table_.COD_T(v.codT) && table_.COD_IVA(iva.cod_iva) && table_.ALI_IVA(iva.aliquota) &&
            table_.NOTE(v.note) && table_.COD_FOR(rt::LTrim(v.codFor)) && table_.UNITA(v.unita) &&
            table_.GIACENZA_M(v.giacenzaM) && table_.LISTINO1(v.listino[0]) && table_.TIPO(kind_) &&
            table_.DEXT(v.dext);
  // A raw material has one price and a second unit, so it returns before the cost and the price
  // lists 2 to 4.
  if (raw_) return ok && table_.UNITA2(v.unita2) && table_.UCONV(v.uconv);
  const std::string rights = Rights();
  // Rights "A" and "V" leave the cost of a service unwritten, and "A" also leaves out price lists
  // 2 to 4. Fields applies the same conditions.
  if (ok && kind_ == kKindService && rights != "A" && rights != "V") ok = table_.VALOR_M(v.valorM);
  if (ok && rights != "A") ok = table_.LISTINO2(v.listino[1]) && table_.LISTINO3(v.listino[2]) && table_.LISTINO4(v.listino[3]);
  return ok;
}

// The record in the form the card uses, for loading and for comparing under the lock. The code is
// not filled in here; the callers set it themselves where they need it.
ItemCardValues ItemCardLogic::StoredValues() const {
  ItemCardValues v;
  v.descriz = rt::RTrim(table_.DESCRIZ());
  v.mod = rt::RTrim(table_.MOD());
  v.unita = rt::RTrim(table_.UNITA());
  v.codFor = rt::RTrim(table_.COD_FOR());
  v.giacenzaM = table_.GIACENZA_M();
  v.listino = {table_.LISTINO1(), table_.LISTINO2(), table_.LISTINO3(), table_.LISTINO4()};
  v.note = rt::RTrim(table_.NOTE());
  v.codM = rt::RTrim(table_.COD_M());
  v.codT = rt::RTrim(table_.COD_T());
  v.ivaDescr = rt::RTrim(table_.COD_IVA()).empty() ? "" : rt::RTrim(tables::IVACOD2DES(table_.COD_IVA()));
  v.dext = table_.DEXT();
  v.valorM = table_.VALOR_M();
  v.unita2 = rt::RTrim(table_.UNITA2());
  v.uconv = table_.UCONV();
  return v;
}

// The fields a save of a stored item may write: each with the name the
// clerk knows it by, whether two sets of values hold it alike, how it is
// copied and how it is written.
struct ItemCardLogic::CardField {
  std::string caption;
  std::function<bool(const ItemCardValues&, const ItemCardValues&)> same;
  std::function<void(ItemCardValues& to, const ItemCardValues& from)> take;
  std::function<bool(ITEMS&, const ItemCardValues&)> put;
};

// Builds the list that FillChanged and WriteExisting walk, so comparing, copying and writing a
// field stay in one place. The item code is not in it, so saving a stored item leaves the code
// alone. Getters and setters of ITEMS share their names; the type of the put parameter is what
// picks the setter.
std::vector<ItemCardLogic::CardField> ItemCardLogic::Fields() const {
  using V = ItemCardValues;
  // `lead`: leading blanks are not written (the description, the
  // supplier's code), so they make no change either.
  const auto text = [](std::string caption, std::string V::*m, bool (ITEMS::*put)(std::string_view),
                       bool lead = false) {
    const auto written = [m, lead](const V& v) { return lead ? rt::LTrim(v.*m) : v.*m; };
    return CardField{std::move(caption), [written](const V& a, const V& b) { return SameText(written(a), written(b)); },
                     [m](V& to, const V& from) { to.*m = from.*m; },
                     [written, put](ITEMS& t, const V& v) { return (t.*put)(written(v)); }};
  };
  const auto number = [](std::string caption, double V::*m, bool (ITEMS::*put)(double)) {
    return CardField{std::move(caption), [m](const V& a, const V& b) { return SameNumber(a.*m, b.*m); },
                     [m](V& to, const V& from) { to.*m = from.*m; },
                     [m, put](ITEMS& t, const V& v) { return (t.*put)(v.*m); }};
  };
  const auto price = [](size_t i, bool (ITEMS::*put)(double)) {
    return CardField{"Listino " + std::to_string(i + 1),
                     [i](const V& a, const V& b) { return SameNumber(a.listino[i], b.listino[i]); },
                     [i](V& to, const V& from) { to.listino[i] = from.listino[i]; },
                     [i, put](ITEMS& t, const V& v) { return (t.*put)(v.listino[i]); }};
  };
  std::vector<CardField> fields = {
      text("Descrizione", &V::descriz, &ITEMS::DESCRIZ, true),
      text("Modello", &V::mod, &ITEMS::MOD),
      text("Categoria", &V::codM, &ITEMS::COD_M),
      text("Tipo", &V::codT, &ITEMS::COD_T),
      {"I.v.a.", [](const V& a, const V& b) { return SameText(a.ivaDescr, b.ivaDescr); },
       [](V& to, const V& from) { to.ivaDescr = from.ivaDescr; },
       [](ITEMS& t, const V& v) {
         // Code and rate are written together, so the stored rate always belongs to the stored
         // code.
         const tables::IvaCodeRate iva =
             rt::AllTrim(v.ivaDescr).empty() ? tables::IvaCodeRate{} : tables::IVA2CODEALI(v.ivaDescr);
         return t.COD_IVA(iva.cod_iva) && t.ALI_IVA(iva.aliquota);
       }},
      text("Note", &V::note, &ITEMS::NOTE),
      text("Codice fornitore", &V::codFor, &ITEMS::COD_FOR, true),
      text("Unità", &V::unita, &ITEMS::UNITA),
  };
  // Fields this user may not write are left out of the list, so they can neither be saved nor
  // reported as a clash.
  const std::string rights = Rights();
  if (raw_) {
    fields.push_back(text("Unità 2", &V::unita2, &ITEMS::UNITA2));
    // The factor of an item with stock stays: it would re-read the stock.
    if (!factorLocked_) fields.push_back(number("Fattore di conversione", &V::uconv, &ITEMS::UCONV));
  } else if (kind_ == kKindService && rights != "A" && rights != "V") {
    fields.push_back(number("Costo", &V::valorM, &ITEMS::VALOR_M));
  }
  fields.push_back(number("Scorta minima", &V::giacenzaM, &ITEMS::GIACENZA_M));
  fields.push_back(price(0, &ITEMS::LISTINO1));
  if (!raw_ && rights != "A") {
    fields.push_back(price(1, &ITEMS::LISTINO2));
    fields.push_back(price(2, &ITEMS::LISTINO3));
    fields.push_back(price(3, &ITEMS::LISTINO4));
  }
  // Compared exactly, without trimming, unlike the other texts.
  fields.push_back({"Descrizione estesa", [](const V& a, const V& b) { return a.dext == b.dext; },
                    [](V& to, const V& from) { to.dext = from.dext; },
                    [](ITEMS& t, const V& v) { return t.DEXT(v.dext); }});
  return fields;
}

// Compares three states per field: loaded_, the record now and the typed v. With a minimum loaded
// as 5, typed 9 and stored 7 is a clash; typed 9 and stored 5 writes 9; typed 5 and stored 7
// writes nothing and keeps the 7. Both sides having changed it to 7 is no clash either.
bool ItemCardLogic::FillChanged(const ItemCardValues& v, std::vector<std::string>* clashes) {
  // Under the lock the record is as stored now: a field changed here and
  // there, each its own way, is no one's to choose.
  const ItemCardValues stored = StoredValues();
  const std::vector<CardField> fields = Fields();
  for (const CardField& f : fields) {
    if (!f.same(v, loaded_) && !f.same(stored, loaded_) && !f.same(stored, v)) clashes->push_back(f.caption);
  }
  // The clashes are collected before the first field is written, so a refused save has changed
  // nothing and the warning can name them together.
  if (!clashes->empty()) return false;
  for (const CardField& f : fields) {
    if (!f.same(v, loaded_) && !f.put(table_, v)) return false;
  }
  return true;
}

// Takes a code from NEWCIT, appends the record, then settles a possible double code. recno_ and
// storedCode_ are set right after the append because ResolveSameCode works from them.
bool ItemCardLogic::WriteNew(const ItemCardValues& v) {
  // A code without a leading number above zero counts as not typed, which matters below when the
  // append fails.
  const bool typed = documents::LeadingInteger(v.codice) > 0;
  const std::optional<std::string> code = NEWCIT(ITCODE(v.codice), table_);
  if (!code) return false;
  const data::WriteResult written =
      data::AppendRecord(table_, [&](db::DbServer&) { return table_.CODICE(*code) && FillAll(v); });
  if (written != data::WriteResult::kWritten) {
    // A number drawn from the counter goes back when nothing was stored.
    if (!typed) documents::NPROT("7", *code);
    shell::ERROR("Impossibile salvare il nuovo articolo.");
    return false;
  }
  recno_ = table_.RecNo();
  storedCode_ = *code;
  // This may change storedCode_, so the barcode check has to come after it.
  if (!ResolveSameCode()) return false;
  // With 13-character codes the code is printed as an EAN-13 barcode as it
  // stands: say so when its check digit is wrong.
  const std::string stored = rt::AllTrim(storedCode_);
  // It just warns: the item is stored and the save still succeeds.
  if (ItemCodeLength() == 13 && stored.size() == 13 && !Ean13Valid(stored)) {
    shell::WARNING("Il codice " + stored + " non ha la cifra di controllo EAN-13 corretta:\r" +
                   "il codice a barre stampato non sarà leggibile.");
  }
  return true;
}

// Two workstations may test the same free code at once: the record
// appended later takes the next free code.
bool ItemCardLogic::ResolveSameCode() {
  // If records 40 and 41 share a code, the card of 41 sees the earlier 40 and moves on, while the
  // card of 40 keeps the code. The next code may be taken at the same moment too, so it is tested
  // again, up to ten times.
  for (int round = 0; round < 10; ++round) {
    const std::string code = rt::RTrim(storedCode_);
    bool earlier = false;
    table_.SetOrder("CODICE");
    // In CODICE order equal codes are adjacent, so the walk ends at the first different one.
    for (table_.Seek(db::Value(code)); !table_.Eof() && rt::RTrim(table_.CODICE()) == code; table_.Skip()) {
      if (table_.RecNo() < recno_) earlier = true;
    }
    // The walk left the item; the update below must write this record and not the one where the
    // walk stopped.
    table_.GoTo(recno_);
    if (!earlier) return true;
    const std::optional<std::string> next = NEWCIT(storedCode_, table_);
    if (!next) return false;
    if (data::UpdateRecord(table_, [&](db::DbServer&) { return table_.CODICE(*next); }) !=
        data::WriteResult::kWritten) {
      shell::WARNING(kBusy);
      return false;
    }
    storedCode_ = *next;
  }
  return false;
}

// Writes the changed fields of a stored item under the record lock and sorts the outcome into a
// clash, a busy record, a failure or success. After a clash it prepares rebased_ for the card to
// show and moves loaded_ to the stored state, so the clerk can decide and save again.
CardSave ItemCardLogic::WriteExisting(const ItemCardValues& v) {
  bool gone = false;
  std::vector<std::string> clashes;
  table_.GoTo(recno_);
  const data::WriteResult written = data::UpdateRecord(table_, [&](db::DbServer&) {
    // Checked under the lock: the record must still be the card's item.
    if (table_.Eof() || table_.Deleted() || !SameText(table_.CODICE(), storedCode_)) {
      gone = true;
      return false;
    }
    return FillChanged(v, &clashes);
  });
  // Handled ahead of the other results: a clash also makes the callback return false and would
  // otherwise end in the general error.
  if (!clashes.empty()) {
    // What the other workstation stored shows, but in the fields only this
    // card changed; the next save compares with what is stored now.
    const ItemCardValues before = loaded_;
    const ItemCardValues stored = StoredValues();
    rebased_ = stored;
    for (const CardField& f : Fields()) {
      // A price changed only here stays as typed; a clashing note shows the other workstation's
      // text.
      if (!f.same(v, before) && f.same(stored, before)) f.take(rebased_, v);
    }
    rebased_.codice = v.codice;
    // With the stored values as the new starting point, a clashing field typed again now counts as
    // a change made here alone, and the next save writes it.
    loaded_ = stored;
    loaded_.codice = before.codice;
    shell::WARNING(data::ChangedElsewhereWarning(
        "L'articolo è stato modificato da un altro operatore mentre era aperto qui.", clashes));
    return CardSave::kChangedElsewhere;
  }
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(raw_ ? kBusyRaw : kBusy);
    return CardSave::kLocked;
  }
  if (written == data::WriteResult::kDeleted) gone = true;
  if (written != data::WriteResult::kWritten) {
    shell::ERROR(gone ? kGone : "Impossibile salvare l'articolo.");
    return CardSave::kFailed;
  }
  // The saved values become the base for the next comparison, so a second save does not take them
  // for new changes.
  loaded_ = v;
  return CardSave::kWritten;
}

// Refuses incomplete input before touching the table, then creates or updates. The result tells
// the card whether to close, stay open or show the rebased values.
CardSave ItemCardLogic::SALVA(const ItemCardValues& values) {
  if (rt::AllTrim(values.descriz).empty()) {
    shell::ERROR("Inserire la descrizione");
    return CardSave::kRefused;
  }
  // A second unit needs a factor, or its figures could not be converted; a factor of 0 is accepted
  // when no second unit is named.
  if (raw_ && SameNumber(values.uconv, 0) && !rt::AllTrim(values.unita2).empty()) {
    shell::ERROR("Inserire il fattore di conversione tra le 2 unità di misura");
    return CardSave::kRefused;
  }
  if (IsNew()) {
    if (!WriteNew(values)) return CardSave::kFailed;
    loaded_ = values;
    // The stored code can differ from the typed one, having been drawn from the counter or moved
    // on by ResolveSameCode.
    loaded_.codice = storedCode_;
    // From here the card edits the record it has just created, so another save does not append a
    // second one.
    mode_ = CardMode::kEdit;
    remembered_ = values.descriz;
    return CardSave::kWritten;
  }
  return WriteExisting(values);
}

// The forecast is stock plus ordered minus committed: 10 + 5 - 3 = 12.
UnitView MainUnitView(const ItemCardShown& shown, const ItemCardValues& stored) {
  return {shown.giacenza,  shown.qtaOrd, shown.qtaPre,       shown.giacenza + shown.qtaOrd - shown.qtaPre,
          stored.giacenzaM, shown.valorM, shown.costoUlt, stored.listino[0]};
}

// The factor is the number of derived units in one main unit. With 12, a stock of 5 shows as 60
// and a price of 24 as 2: quantities are multiplied and amounts per unit divided, so the total
// value stays 120. A factor of 0 returns the main view, which avoids the division.
UnitView DerivedUnitView(const ItemCardShown& shown, const ItemCardValues& stored, double factor) {
  UnitView v = MainUnitView(shown, stored);
  if (SameNumber(factor, 0)) return v;
  for (double* q : {&v.giacenza, &v.qtaOrd, &v.qtaPre, &v.previsione, &v.giacenzaM}) *q *= factor;
  for (double* u : {&v.valorM, &v.costoUlt, &v.listino1}) *u /= factor;
  return v;
}

// Undoes the scaling of the minimum in DerivedUnitView: 60 with factor 12 gives 5. With factor 0
// that view shows the figure unscaled, so it comes back unchanged.
double MinimumToMainUnit(double derived, double factor) {
  return SameNumber(factor, 0) ? derived : derived / factor;
}

// A price per derived unit grows when taken per main unit: 2 with factor 12 gives 24.
double PriceToMainUnit(double derived, double factor) { return derived * factor; }

}  // namespace items
