/*
 * Builds a one-row dialog and turns its fields into a FuoriLine. The constructor fills the VAT
 * list and the starting values, Save checks the fields and sets line_ only when they all pass, and
 * RunItemFuoriM hands line_ back after the modal run. vatCodes_ and the VAT box are filled in the
 * same order, so an index into one is valid in the other; Save relies on that.
 */
#include "documents/lists/itemfuorim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <algorithm>

#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "tables/core/lookups.h"
#include "ui/upper_edit.h"

namespace documents::lists {
namespace {

QString FromStd(const std::string& s) { return QString::fromStdString(s); }

// A captioned box around one control, as the dialog lays its fields out.
QGroupBox* Boxed(QWidget* parent, const char* name, const QString& caption, QWidget* control) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(4, 2, 4, 2);
  // The layout makes the control a child of the box, so disabling the box disables the control
  // too.
  layout->addWidget(control);
  return box;
}

}  // namespace

ITEMFUORIM::ITEMFUORIM(QWidget* owner, const std::string& kind, const std::string& defaultVat)
    : ui::DetailDialog("Articolo fuori magazzino", owner),
      descr_(new QLineEdit(this)),
      unit_(new QLineEdit(this)),
      qty_(new QLineEdit(this)),
      price_(new QLineEdit(this)),
      discount_(new QLineEdit(this)),
      vat_(new QComboBox(this)),
      item_(new QCheckBox(this)) {
  setObjectName("ITEMFUORIM");
  const auto& settings = shell::Glob().settings;
  descr_->setObjectName("CDESCRIZ");
  descr_->setMaxLength(60);
  ui::MakeUpperCase(descr_);
  unit_->setObjectName("CUNITA");
  unit_->setMaxLength(4);
  qty_->setObjectName("CQTA");
  qty_->setMaxLength(11);
  price_->setObjectName("CPREZZO");
  price_->setMaxLength(14);
  discount_->setObjectName("CSCONTO");
  discount_->setMaxLength(24);
  vat_->setObjectName("CCBIVA");
  item_->setObjectName("CBART");

  vatCodes_ = tables::BOXIVA(100, "");
  // Sorted before the box is filled, to keep both in step; the stable sort leaves entries with
  // equal descriptions in the order BOXIVA gave them.
  std::stable_sort(vatCodes_.begin(), vatCodes_.end(),
                   [](const tables::PickPair& a, const tables::PickPair& b) { return a.text < b.text; });
  for (const tables::PickPair& p : vatCodes_) vat_->addItem(FromStd(rt::RTrim(p.text)), FromStd(p.code));
  // Qt selects the first entry added to an empty box. Resetting to -1 makes a missing or unknown
  // default count as no VAT chosen, which Save refuses.
  vat_->setCurrentIndex(-1);
  if (!rt::AllTrim(defaultVat).empty()) {
    for (size_t i = 0; i < vatCodes_.size(); ++i) {
      if (rt::AllTrim(vatCodes_[i].code) == rt::AllTrim(defaultVat)) vat_->setCurrentIndex(static_cast<int>(i));
    }
  }

  unit_->setText(FromStd(rt::AllTrim(settings.um)));
  qty_->setText("1");
  item_->setChecked(true);

  const struct {
    const char* name;
    const char* caption;
    QWidget* control;
    int stretch;
  } fields[] = {{"GBDESC", "Descrizione", descr_, 6}, {"GBUM", "U. M.", unit_, 1},
                {"GBQTA", "Q.tà", qty_, 2},           {"GBPREZZO", "Prezzo", price_, 2},
                {"GBSCONTO", "Sconto", discount_, 2}, {"GBIVA", "I.v.a.", vat_, 3},
                {"GBART", "Articolo", item_, 1}};
  auto* row = new QHBoxLayout;
  for (const auto& f : fields) {
    QGroupBox* box = Boxed(this, f.name, QString::fromUtf8(f.caption), f.control);
    row->addWidget(box, f.stretch);
    // Only the box is disabled. For kind "D" the check mark set above therefore stays and the
    // clerk cannot remove it, so Save gives "I".
    if (f.control == discount_ && !settings.sconti) box->setEnabled(false);
    if (f.control == item_ && kind == "D") box->setEnabled(false);
  }
  Form()->addLayout(row, 0, 0);
  descr_->setFocus();
}

// Checks in the order description, quantity, VAT, then price or unit. Each refusal moves the focus
// first and returns false with line_ untouched.
bool ITEMFUORIM::Save() {
  const std::string descr = rt::AllTrim(descr_->text().toStdString());
  const double qty = rt::ValItalian(qty_->text().toStdString());
  const double price = rt::ValItalian(price_->text().toStdString());
  const std::string unit = rt::AllTrim(unit_->text().toStdString());
  if (descr.empty()) {
    descr_->setFocus();
    return false;
  }
  if (qty == 0) {
    qty_->setFocus();
    return false;
  }
  const int vat = vat_->currentIndex();
  if (vat < 0 || vat >= static_cast<int>(vatCodes_.size())) {
    vat_->setFocus();
    return false;
  }
  // The else makes the questions exclusive: with both price and unit missing only the price is
  // asked about, and a yes accepts the empty unit as well.
  if (price == 0) {
    price_->setFocus();
    if (!shell::CONFERMA("Il costo non è stato inserito !\rVuoi proseguire comunque ?")) return false;
  } else if (unit.empty()) {
    unit_->setFocus();
    if (!shell::CONFERMA("L' unità di misura non è stata inserita !\rVuoi proseguire comunque ?")) return false;
  }
  FuoriLine line;
  line.SDESCRIZ = descr;
  line.SUM = unit;
  line.NQTA = qty;
  line.NPREZZO = price;
  // For example "10 % +5" becomes "10+5".
  line.SSCONTO = discount_->isEnabled() && shell::Glob().settings.sconti
                     ? pricing::CLEANSCONTO(discount_->text().toStdString())
                     : std::string();
  line.SCODIVA = rt::AllTrim(vat_->itemData(vat).toString().toStdString());
  // The rate follows from the code, not from the description, so "22" and "22B" keep their own
  // rates under one text.
  line.NALIVA = tables::IVACOD2ALI(line.SCODIVA);
  line.STIPO = item_->isChecked() ? "I" : "P";
  line_ = line;
  return true;
}

// Returns a copy, since the dialog and its line_ end with this function.
std::optional<FuoriLine> RunItemFuoriM(QWidget* owner, const std::string& kind, const std::string& defaultVat) {
  ITEMFUORIM dialog(owner, kind, defaultVat);
  dialog.exec();
  return dialog.Line();
}

}  // namespace documents::lists
