// The general item card without widgets: loading one item into the card's
// values, the checks run when a field is left, and the save.
//
// Contract:
// - The card works on an item table object of its own and knows its item
//   by record number and code: whatever the list does meanwhile, the card
//   loads, checks and writes that record, and refuses to write when the
//   record no longer holds the code it was opened with.
// - A new item gets its code from NEWCIT; when no code can be given nothing
//   is appended. It is appended whole under the append's own lock, so a
//   failed save never leaves an empty record. Should another workstation
//   have stored the same code meanwhile, the later record takes the next
//   free code.
// - An existing item is written under its record lock (5 s of retries),
//   released before the save returns; only the fields the user changed are
//   written. Stock figures shown on the card (stock, value, ordered and
//   committed quantities) are never written; price lists 2 to 4 are not
//   written by a warehouse keeper ("A"), the average value of a service
//   only by operators who see it (not "A", not "V").
// - A member of a size/colour group shows its plain description; its size
//   and colour are shown apart (SizeColour) and never stored into DESCRIZ.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_CARD_LOGIC_H_
#define ZUBO_ITEMS_LOGIC_ITEM_CARD_LOGIC_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "items/core/bom_hook.h"
#include "items/core/items.h"

namespace items {

// What the card edits.
struct ItemCardValues {
  std::string codice;
  std::string descriz;
  std::string mod;
  std::string codM;
  std::string codT;
  std::string ivaDescr;  // the description shown in the VAT box
  std::string note;
  std::string codFor;
  std::string unita;
  std::string dext;
  std::string unita2;  // raw-material card: the derived unit
  double uconv = 0;    // raw-material card: derived units per main unit
  double valorM = 0;
  double giacenzaM = 0;
  std::array<double, 4> listino{};
  friend bool operator==(const ItemCardValues&, const ItemCardValues&) = default;
};

// What the card only shows.
struct ItemCardShown {
  double giacenza = 0;
  double valore = 0;
  double valorM = 0;
  double qtaOrd = 0;
  double qtaPre = 0;
  std::string sizeColour;  // " TG COL" of a size/colour member, else ""
  bool sedi = false;       // the per-site stock button applies
  double costoUlt = 0;     // raw-material card: last cost
  bool bom = false;        // the figures are a complex item's, from its components
};

// The raw-material card's figures in the derived unit: quantities times
// the factor, unit values divided by it (a stored 0 stays 0).
struct UnitView {
  double giacenza = 0, qtaOrd = 0, qtaPre = 0, previsione = 0, giacenzaM = 0;
  double valorM = 0, costoUlt = 0, listino1 = 0;
};
UnitView MainUnitView(const ItemCardShown& shown, const ItemCardValues& stored);
UnitView DerivedUnitView(const ItemCardShown& shown, const ItemCardValues& stored, double factor);
// What a minimum stock and a reference price typed in the derived-unit view
// are in the main unit, which is what is stored.
double MinimumToMainUnit(double derived, double factor);
double PriceToMainUnit(double derived, double factor);

enum class CardMode { kNew, kEdit };

// kChangedElsewhere: a field the card changed was changed another way by
// another workstation since the card loaded it; nothing is written, the
// clerk is told which, and Rebased() holds what the card shows now.
enum class CardSave { kWritten, kRefused, kLocked, kFailed, kChangedElsewhere };

class ItemCardLogic {
 public:
  // `mode` 1 (copy) loads `recno` and becomes a new item. `kind` is the
  // list's kind for a new item; a loaded record gives its own.
  ItemCardLogic(std::string kind, int mode, uint32_t recno, std::string code);

  // The raw-material card: one reference price, a derived unit and its
  // factor; its own message texts.
  void SetRawMaterial() { raw_ = true; }
  bool RawMaterial() const { return raw_; }
  // The conversion factor may change only while the item has no stock.
  bool FactorLocked() const { return factorLocked_; }

  // Loads the record (edit and copy); false (the user told) when it is gone
  // or holds another code.
  bool Load();

  const ItemCardValues& Values() const { return loaded_; }
  // After kChangedElsewhere: the stored values, but the card's own where
  // only the card changed a field.
  const ItemCardValues& Rebased() const { return rebased_; }
  const ItemCardShown& Shown() const { return shown_; }
  const std::string& Kind() const { return kind_; }
  CardMode Mode() const { return mode_; }
  bool IsNew() const { return mode_ != CardMode::kEdit; }
  uint32_t RecNo() const { return recno_; }
  // The item's stored code once it has one (attachments, history).
  const std::string& StoredCode() const { return storedCode_; }
  ITEMS& Table() { return table_; }

  // The values a new card starts with (default unit and VAT code).
  void StartNew();

  // Field checks (run when a field is left): the normalised code, and
  // whether another item has it (an error box is shown).
  std::string CheckCode(std::string_view code, bool* duplicate);
  // The warning shown for a description or model another item has, or
  // nullopt; unchanged text (the remembered one) is not checked again.
  std::optional<std::string> CheckDescription(std::string_view text);
  std::optional<std::string> CheckModel(std::string_view text);

  // Checks and writes; after a written new item the card edits it.
  CardSave SALVA(const ItemCardValues& values);

  // Shows a complex item's figures from its bill of materials: the
  // makeable quantity as its stock, its unit cost as its average value.
  void ShowBom(const BomFigures& figures);

 private:
  bool WriteNew(const ItemCardValues& v);
  CardSave WriteExisting(const ItemCardValues& v);
  bool FillAll(const ItemCardValues& v);
  struct CardField;
  std::vector<CardField> Fields() const;
  ItemCardValues StoredValues() const;
  bool FillChanged(const ItemCardValues& v, std::vector<std::string>* clashes);
  bool ResolveSameCode();

  ITEMS table_;
  bool raw_ = false;
  bool factorLocked_ = false;
  std::string kind_;
  CardMode mode_;
  uint32_t recno_;
  std::string openedCode_;
  std::string storedCode_;
  std::string remembered_;
  ItemCardValues loaded_;
  ItemCardValues rebased_;
  ItemCardShown shown_;
};

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_CARD_LOGIC_H_
