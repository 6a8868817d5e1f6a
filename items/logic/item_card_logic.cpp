#include "items/logic/item_card_logic.h"

#include "base/globals.h"
#include "base/msgbox.h"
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

bool SameText(std::string_view a, std::string_view b) { return rt::RTrim(a) == rt::RTrim(b); }
bool SameNumber(double a, double b) { return rt::Round(a - b, 5) == 0; }

std::string Rights() { return shell::Glob().rightsLetter; }

// The first record whose key in `order` begins with `prefix` (the current
// record counts only when `any`); 0 when none. The position is restored.
uint32_t FirstWithPrefix(db::DbServer& table, std::string_view order, const std::string& prefix, bool any) {
  const uint32_t current = table.RecNo();
  const data::SavedPosition saved = data::RIPOSERV(table);
  table.ClearFilter();
  table.SetOrder(order);
  table.ClearScope();
  uint32_t found = 0;
  if (table.Seek(db::Value(prefix)) && !table.Eof() && (any || table.RecNo() != current)) found = table.RecNo();
  data::RIPOSERV(table, saved);
  return found;
}

}  // namespace

ItemCardLogic::ItemCardLogic(std::string kind, int mode, uint32_t recno, std::string code)
    : kind_(std::move(kind)),
      mode_(mode == 2 ? CardMode::kEdit : CardMode::kNew),
      recno_(recno),
      openedCode_(std::move(code)) {
  table_.SetOrder("CODICE");
}

bool ItemCardLogic::Load() {
  if (recno_ == 0 || !table_.IsOpen() || !table_.GoTo(recno_) || table_.Eof() || table_.Deleted() ||
      rt::AllTrim(rt::Left(table_.CODICE(), ItemCodeLength())) != rt::AllTrim(openedCode_)) {
    shell::ERROR(kGone);
    return false;
  }
  ItemCardValues& v = loaded_;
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
  kind_ = table_.TIPO();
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
      shown_.valorM = SameNumber(totals.giacenza, 0) ? 0 : totals.valore / totals.giacenza;
    }
    shown_.costoUlt = table_.COSTO_ULT();
    shown_.qtaOrd = table_.QTA_ORD();
    shown_.qtaPre = table_.QTA_PRE();
    shown_.sedi = kind_ != kKindService && !SameNumber(table_.GIACENZA(), 0);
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
  shown_.valorM = figures.cost > 0 ? figures.cost : figures.service;
  shown_.valore = shown_.valorM * figures.makeable;
  shown_.bom = true;
}

void ItemCardLogic::StartNew() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  loaded_.codice = openedCode_;
  loaded_.unita = s.um;
  loaded_.ivaDescr = s.iva.empty() ? "" : rt::RTrim(tables::IVACOD2DES(s.iva));
}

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

std::optional<std::string> ItemCardLogic::CheckDescription(std::string_view text) {
  const std::string trimmed = rt::AllTrim(text);
  if (trimmed.empty() || trimmed == rt::AllTrim(remembered_)) return std::nullopt;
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
  if (FirstWithPrefix(table_, "TMOD", kind_ + model, IsNew()) == 0) return std::nullopt;
  remembered_ = std::string(text);
  return "Il modello è utilizzato per un altro articolo !";
}

bool ItemCardLogic::FillAll(const ItemCardValues& v) {
  const tables::IvaCodeRate iva =
      rt::AllTrim(v.ivaDescr).empty() ? tables::IvaCodeRate{} : tables::IVA2CODEALI(v.ivaDescr);
  bool ok = table_.DESCRIZ(rt::LTrim(v.descriz)) && table_.MOD(v.mod) && table_.COD_M(v.codM) &&
            table_.COD_T(v.codT) && table_.COD_IVA(iva.cod_iva) && table_.ALI_IVA(iva.aliquota) &&
            table_.NOTE(v.note) && table_.COD_FOR(rt::LTrim(v.codFor)) && table_.UNITA(v.unita) &&
            table_.GIACENZA_M(v.giacenzaM) && table_.LISTINO1(v.listino[0]) && table_.TIPO(kind_) &&
            table_.DEXT(v.dext);
  if (raw_) return ok && table_.UNITA2(v.unita2) && table_.UCONV(v.uconv);
  const std::string rights = Rights();
  if (ok && kind_ == kKindService && rights != "A" && rights != "V") ok = table_.VALOR_M(v.valorM);
  if (ok && rights != "A") ok = table_.LISTINO2(v.listino[1]) && table_.LISTINO3(v.listino[2]) && table_.LISTINO4(v.listino[3]);
  return ok;
}

bool ItemCardLogic::FillChanged(const ItemCardValues& v) {
  const ItemCardValues& o = loaded_;
  bool ok = true;
  const auto text = [&](bool (ITEMS::*put)(std::string_view), const std::string& now, const std::string& was) {
    if (ok && !SameText(now, was)) ok = (table_.*put)(now);
  };
  const auto number = [&](bool (ITEMS::*put)(double), double now, double was) {
    if (ok && !SameNumber(now, was)) ok = (table_.*put)(now);
  };
  text(&ITEMS::DESCRIZ, rt::LTrim(v.descriz), o.descriz);
  text(&ITEMS::MOD, v.mod, o.mod);
  text(&ITEMS::COD_M, v.codM, o.codM);
  text(&ITEMS::COD_T, v.codT, o.codT);
  if (ok && !SameText(v.ivaDescr, o.ivaDescr)) {
    const tables::IvaCodeRate iva =
        rt::AllTrim(v.ivaDescr).empty() ? tables::IvaCodeRate{} : tables::IVA2CODEALI(v.ivaDescr);
    ok = table_.COD_IVA(iva.cod_iva) && table_.ALI_IVA(iva.aliquota);
  }
  text(&ITEMS::NOTE, v.note, o.note);
  text(&ITEMS::COD_FOR, rt::LTrim(v.codFor), o.codFor);
  text(&ITEMS::UNITA, v.unita, o.unita);
  if (raw_) {
    text(&ITEMS::UNITA2, v.unita2, o.unita2);
    // The factor of an item with stock stays: it would re-read the stock.
    if (!factorLocked_) number(&ITEMS::UCONV, v.uconv, o.uconv);
    number(&ITEMS::GIACENZA_M, v.giacenzaM, o.giacenzaM);
    number(&ITEMS::LISTINO1, v.listino[0], o.listino[0]);
    if (ok && v.dext != o.dext) ok = table_.DEXT(v.dext);
    return ok;
  }
  const std::string rights = Rights();
  if (kind_ == kKindService && rights != "A" && rights != "V") number(&ITEMS::VALOR_M, v.valorM, o.valorM);
  number(&ITEMS::GIACENZA_M, v.giacenzaM, o.giacenzaM);
  number(&ITEMS::LISTINO1, v.listino[0], o.listino[0]);
  if (rights != "A") {
    number(&ITEMS::LISTINO2, v.listino[1], o.listino[1]);
    number(&ITEMS::LISTINO3, v.listino[2], o.listino[2]);
    number(&ITEMS::LISTINO4, v.listino[3], o.listino[3]);
  }
  if (ok && v.dext != o.dext) ok = table_.DEXT(v.dext);
  return ok;
}

bool ItemCardLogic::WriteNew(const ItemCardValues& v) {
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
  if (!ResolveSameCode()) return false;
  // With 13-character codes the code is printed as an EAN-13 barcode as it
  // stands: say so when its check digit is wrong.
  const std::string stored = rt::AllTrim(storedCode_);
  if (ItemCodeLength() == 13 && stored.size() == 13 && !Ean13Valid(stored)) {
    shell::WARNING("Il codice " + stored + " non ha la cifra di controllo EAN-13 corretta:\r" +
                   "il codice a barre stampato non sarà leggibile.");
  }
  return true;
}

// Two workstations may test the same free code at once: the record
// appended later takes the next free code.
bool ItemCardLogic::ResolveSameCode() {
  for (int round = 0; round < 10; ++round) {
    const std::string code = rt::RTrim(storedCode_);
    bool earlier = false;
    table_.SetOrder("CODICE");
    for (table_.Seek(db::Value(code)); !table_.Eof() && rt::RTrim(table_.CODICE()) == code; table_.Skip()) {
      if (table_.RecNo() < recno_) earlier = true;
    }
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

CardSave ItemCardLogic::WriteExisting(const ItemCardValues& v) {
  bool gone = false;
  table_.GoTo(recno_);
  const data::WriteResult written = data::UpdateRecord(table_, [&](db::DbServer&) {
    // Checked under the lock: the record must still be the card's item.
    if (table_.Eof() || table_.Deleted() || !SameText(table_.CODICE(), storedCode_)) {
      gone = true;
      return false;
    }
    return FillChanged(v);
  });
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(raw_ ? kBusyRaw : kBusy);
    return CardSave::kLocked;
  }
  if (written != data::WriteResult::kWritten) {
    shell::ERROR(gone ? kGone : "Impossibile salvare l'articolo.");
    return CardSave::kFailed;
  }
  loaded_ = v;
  return CardSave::kWritten;
}

CardSave ItemCardLogic::SALVA(const ItemCardValues& values) {
  if (rt::AllTrim(values.descriz).empty()) {
    shell::ERROR("Inserire la descrizione");
    return CardSave::kRefused;
  }
  if (raw_ && SameNumber(values.uconv, 0) && !rt::AllTrim(values.unita2).empty()) {
    shell::ERROR("Inserire il fattore di conversione tra le 2 unità di misura");
    return CardSave::kRefused;
  }
  if (IsNew()) {
    if (!WriteNew(values)) return CardSave::kFailed;
    loaded_ = values;
    loaded_.codice = storedCode_;
    mode_ = CardMode::kEdit;
    remembered_ = values.descriz;
    return CardSave::kWritten;
  }
  return WriteExisting(values);
}

UnitView MainUnitView(const ItemCardShown& shown, const ItemCardValues& stored) {
  return {shown.giacenza,  shown.qtaOrd, shown.qtaPre,       shown.giacenza + shown.qtaOrd - shown.qtaPre,
          stored.giacenzaM, shown.valorM, shown.costoUlt, stored.listino[0]};
}

UnitView DerivedUnitView(const ItemCardShown& shown, const ItemCardValues& stored, double factor) {
  UnitView v = MainUnitView(shown, stored);
  if (SameNumber(factor, 0)) return v;
  for (double* q : {&v.giacenza, &v.qtaOrd, &v.qtaPre, &v.previsione, &v.giacenzaM}) *q *= factor;
  for (double* u : {&v.valorM, &v.costoUlt, &v.listino1}) *u /= factor;
  return v;
}

double MinimumToMainUnit(double derived, double factor) {
  return SameNumber(factor, 0) ? derived : derived / factor;
}

double PriceToMainUnit(double derived, double factor) { return derived * factor; }

}  // namespace items
