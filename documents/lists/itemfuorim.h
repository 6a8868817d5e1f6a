// ITEMFUORIM: the "Articolo fuori magazzino" dialog, one line that is no
// stock item (description, unit, quantity, price, discount, VAT, and
// whether it counts as an item). It writes nothing: a confirmed line is
// handed back to the opener, which adds it to its own rows.
//
// Contract:
// - Description, quantity and VAT are required: a missing one keeps the
//   dialog open with the focus on it. A zero price, else an empty unit, is
//   asked about once ("Vuoi proseguire comunque ?").
// - The VAT code is the one of the entry chosen in the list, never looked
//   up again by its description (two codes may share one).
// - On a transport document ("D") the line always counts as an item.
// - The discount is cleaned to digits, "+", "," and "."; without discounts
//   in use it stays empty.
#ifndef ZUBO_DOCUMENTS_LISTS_ITEMFUORIM_H_
#define ZUBO_DOCUMENTS_LISTS_ITEMFUORIM_H_

#include <optional>
#include <string>
#include <vector>

#include "tables/core/picklists.h"
#include "ui/detail_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace documents::lists {

// The confirmed line, in the order the openers' SALVAFUORI takes it.
struct FuoriLine {
  std::string SDESCRIZ;
  std::string SUM;
  double NQTA = 0;
  double NPREZZO = 0;
  std::string SSCONTO;
  std::string SCODIVA;
  double NALIVA = 0;
  std::string STIPO;  // "I" item, "P" not
};

class ITEMFUORIM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // `kind` the opener's kind letter ("D" a transport document, "aa" the
  // counter sale, "P" the due-date items); `defaultVat` the VAT code shown
  // first.
  ITEMFUORIM(QWidget* owner, const std::string& kind, const std::string& defaultVat);

  bool LOK() const { return line_.has_value(); }
  const std::optional<FuoriLine>& Line() const { return line_; }

  QLineEdit* CDESCRIZ() const { return descr_; }
  QLineEdit* CUNITA() const { return unit_; }
  QLineEdit* CQTA() const { return qty_; }
  QLineEdit* CPREZZO() const { return price_; }
  QLineEdit* CSCONTO() const { return discount_; }
  QComboBox* CCBIVA() const { return vat_; }
  QCheckBox* CBART() const { return item_; }

 protected:
  bool Save() override;

 private:
  std::vector<tables::PickPair> vatCodes_;
  std::optional<FuoriLine> line_;
  QLineEdit* descr_;
  QLineEdit* unit_;
  QLineEdit* qty_;
  QLineEdit* price_;
  QLineEdit* discount_;
  QComboBox* vat_;
  QCheckBox* item_;
};

// Opens the dialog modally; the line when confirmed.
std::optional<FuoriLine> RunItemFuoriM(QWidget* owner, const std::string& kind, const std::string& defaultVat);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_ITEMFUORIM_H_
