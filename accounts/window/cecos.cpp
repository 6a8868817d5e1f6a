/*
 * Shows the cost centres in a list and edits one at a time in a modal dialog. The list window
 * keeps the table alive and lends it to the dialog by reference, so the row the browser stands on
 * is the row a modification loads. The dialog only carries text between its fields and the
 * cost-centre logic, which checks the share and writes the record. The browser model is refreshed
 * after a dialog or a deletion.
 */
#include "accounts/window/cecos.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>

#include "accounts/cecos_logic.h"
#include "accounts/window/form_helpers.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

using form::Label;
using form::Q;
using form::S;

// The share as the dialog shows it: one decimal, Italian comma.
QString ShareText(double v) { return Q(rt::StrTran(rt::Str(v, 5, 1), ".", ",")).trimmed(); }

}  // namespace

CECOSFORM::CECOSFORM(QWidget* owner, CECO& table, std::string mode)
    : ui::DetailDialog(mode == "M" ? "Modifica Centro di Costo" : "Inserimento Centro di Costo", owner),
      table_(table),
      mode_(std::move(mode)),
      des_(new QLineEdit(this)),
      spege_(new QLineEdit(this)),
      resp_(new QLineEdit(this)) {
  des_->setObjectName("CDES");
  des_->setMaxLength(static_cast<int>(kCecoDesWidth));
  QFont bold = des_->font();
  bold.setBold(true);
  bold.setPointSize(10);
  des_->setFont(bold);
  spege_->setObjectName("CSPEGE");
  spege_->setMaxLength(5);
  resp_->setObjectName("CRESP");
  resp_->setMaxLength(static_cast<int>(kCecoRespWidth));
  QGridLayout* f = Form();
  f->addWidget(Label(this, "SC_DES", "Descrizione", des_), 0, 0);
  f->addWidget(des_, 0, 1, 1, 3);
  f->addWidget(Label(this, "FTSPEGE", "Spese generali", spege_), 1, 0);
  f->addWidget(spege_, 1, 1);
  f->addWidget(Label(this, "FTPER", "%", nullptr), 1, 2);
  f->addWidget(Label(this, "FTRESP", "Responsabile", resp_), 2, 0);
  f->addWidget(resp_, 2, 1, 1, 3);
  if (mode_ == "M") {
    des_->setEnabled(false);
    if (!table_.Eof()) {
      des_->setText(Q(rt::RTrim(table_.DES())));
      // The values as read become the baseline that Save passes to SaveCostCentre, so that a
      // change made here can be told from one made elsewhere. At end of file nothing is loaded and
      // loaded_ stays empty.
      loaded_ = LoadCostCentre(table_);
      spege_->setText(ShareText(loaded_->spege));
      resp_->setText(Q(loaded_->resp));
    }
    spege_->setFocus();
  } else {
    spege_->setText("0");
    des_->setFocus();
  }
}

bool CECOSFORM::Save() {
  double share = 0;
  if (const auto refusal = CheckShare(spege_->text().toStdString(), &share)) return Refuse(*refusal);
  // SaveCostCentre gets a pointer to loaded_ and can update it, so the copy must be taken first.
  // With 25 loaded, 30 stored meanwhile by another workstation and 40 typed here, loaded_ goes
  // from 25 to 30, and the difference from the copy puts "30,0" in the field.
  const std::optional<CecoLoaded> before = loaded_;
  const CecoSave saved = SaveCostCentre(table_, mode_, des_->text().toStdString(), share,
                                        resp_->text().toStdString(), loaded_ ? &*loaded_ : nullptr);
  if (saved == CecoSave::kChangedElsewhere) {
    // What another workstation stored shows; what was typed here in the
    // field it left alone stays, to be saved again.
    if (loaded_->spege != before->spege) spege_->setText(ShareText(loaded_->spege));
    if (loaded_->resp != before->resp) resp_->setText(Q(loaded_->resp));
  }
  // Any other outcome returns false, which keeps the dialog open with what its fields hold.
  return saved == CecoSave::kSaved;
}

CECOS::CECOS(std::unique_ptr<CECO> table, QWidget* parent)
    : ui::ListWindow("Centri di costo", nullptr,
                     {{"AIUTO", "Aiuto", "", true, 0, false, false},
                      {"MODIFICA", "Modifica centro di costo", "", false, 0, true},
                      {"NUOVO", "Nuovo centro di costo"},
                      {"ELIMINA", "Cancella centro di costo", "", false, 0, true},
                      {"ABBANDONA", "Abbandona"}},
                     parent) {
  setObjectName("CECOS");
  if (!table) table = std::make_unique<CECO>();
  // The pointer is taken before the move, which leaves the unique_ptr empty.
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("DES", "Centri di Costo", 45));
  Browser()->AddColumn(gui::DataColumn::Field("SPEGE", "%", 5));
  table_->GoTop();
}

void CECOS::EDITFORM(const std::string& mode) {
  CECOSFORM form(this, *table_, mode);
  form.exec();
  Browser()->Model()->Refresh();
}

void CECOS::ELIMINA() {
  DeleteCostCentre(*table_);
  Browser()->Model()->Refresh();
}

void OpenCecosWindow(QMdiArea* area) { (new CECOS)->ShowInArea(area); }

}  // namespace accounts
