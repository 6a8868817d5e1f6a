/*
 * Proposes, edits and stores the public-administration references of one document.
 * ProposeReferences fills the dialog from the document's own COPA record or, failing that, from
 * its group; accept() collects the fields and passes them to SaveReferences, whose result decides
 * whether the dialog may close. The office code takes another path: it arrives in the arguments,
 * is never written to COPA here, and is handed back through CCODUF() once LOK() is true.
 */
#include "documents/print/pacod.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "ui/button_keys.h"

namespace documents {

namespace {

QString QStr(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The visible width stops growing at 40 characters, so the 100-character code field scrolls
// instead of stretching the dialog; the 16 pixels are added on top of the text width.
void Width(QLineEdit* edit, int characters) {
  edit->setMaxLength(characters);
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * std::min(characters, 40) + 16);
}

}  // namespace

PacodProposal ProposeReferences(const PacodArgs& args) {
  PacodProposal p;
  COPA table({}, true, true);
  if (const auto own = FindReferences(table, args.numprot)) {
    p.refs = *own;
    p.isNew = false;
  }
  // For kind "O" the document's own number stands in for a missing order number, even when a
  // record of its own was found. A group record with an order number replaces it further down.
  if (p.refs.nord.empty() && args.kindLetter == "O") p.refs.nord = rt::AllTrim(args.number);
  if (p.isNew && !rt::AllTrim(args.identiprot).empty()) {
    // The group's records in key order: the first that has any code gives
    // them; the first with an order number gives it, fixed.
    table.SetOrder("PROT");
    const std::string key = rt::PadR(rt::AllTrim(args.identiprot).empty() ? "" : args.identiprot, 12);
    // Top and bottom are set to the same padded key, so the walk sees this group's records alone.
    table.OrderScope(db::DbServer::kTop, db::Value(key));
    table.OrderScope(db::DbServer::kBottom, db::Value(key));
    for (table.GoTop(); !table.Eof(); table.Skip()) {
      // Codes and order number may come from different records: if the first holds only a CUP and
      // the second only order 55, the proposal has that CUP and order 55. A record without any of
      // the three codes leaves the search open for the next.
      if (p.refs.cocu.empty() && p.refs.coci.empty() && p.refs.cococonv.empty()) {
        p.refs.occonv = rt::AllTrim(table.OCCONV());
        p.refs.cocu = rt::AllTrim(table.COCU());
        p.refs.coci = rt::AllTrim(table.COCI());
        p.refs.cococonv = rt::AllTrim(table.COCOCONV());
      }
      if (!rt::AllTrim(table.NORD()).empty()) {
        p.refs.nord = rt::AllTrim(table.NORD());
        p.orderNumberFixed = true;
        break;
      }
    }
    table.ClearScope();
  }
  return p;
}

// Checks the kind before the table is opened, so a refusal changes nothing. The stored record is
// read again, because fields the dialog does not supply must be carried over from it rather than
// written back empty.
PacodSave SaveReferences(const std::string& numprot, const PaReferences& refs) {
  if (refs.occonv.empty() && !rt::AllTrim(refs.cococonv).empty()) return PacodSave::kNeedKind;
  COPA table;
  PaReferences stored = refs;
  if (const auto own = FindReferences(table, numprot)) {
    // The dialog has no field for coduff; without this line, saving would pass it on empty.
    stored.coduff = own->coduff;
    // Without a kind the code is not the dialog's to change.
    if (refs.occonv.empty()) stored.cococonv = own->cococonv;
  }
  switch (WriteReferences(table, numprot, stored)) {
    case CopaResult::kDone: return PacodSave::kSaved;
    case CopaResult::kNone: return PacodSave::kNothing;
    case CopaResult::kLocked: return PacodSave::kLocked;
    case CopaResult::kFailed: break;
  }
  return PacodSave::kFailed;
}

PACOD::PACOD(const PacodArgs& args, QWidget* parent)
    : QDialog(parent),
      args_(args),
      office_(new QLineEdit),
      order_(new QLineEdit),
      kind_(new QComboBox),
      code_(new QLineEdit),
      cup_(new QLineEdit),
      cig_(new QLineEdit) {
  setObjectName("PACOD");
  setWindowTitle("Riferimenti Pubblica Amministrazione");
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  office_->setObjectName("CCUFF");
  Width(office_, 6);
  office_->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]{0,6}"), office_));
  // textEdited fires for typing but not for setText, so the upper-casing does not call itself.
  // setText moves the cursor to the end, hence the saved position: without it, a letter inserted
  // in the middle would throw the user to the end.
  connect(office_, &QLineEdit::textEdited, office_, [this](const QString& t) {
    const int at = office_->cursorPosition();
    office_->setText(t.toUpper());
    office_->setCursorPosition(at);
  });
  order_->setObjectName("CNORD");
  Width(order_, 15);
  kind_->setObjectName("CBOCV");
  kind_->addItems({"", "Contratto", "Convenzione"});
  code_->setObjectName("CCOCOCONV");
  Width(code_, 100);
  cup_->setObjectName("CCUP");
  Width(cup_, 15);
  cig_->setObjectName("CCIG");
  Width(cig_, 15);
  // Connected before the proposal is loaded, so a proposed kind also runs this handler and pulls
  // the focus to the code.
  connect(kind_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) {
      code_->setEnabled(true);
      code_->setFocus();
    }
  });

  const PacodProposal p = ProposeReferences(args);
  office_->setText(QStr(rt::AllTrim(args.officeCode)));
  order_->setText(QStr(p.refs.nord));
  order_->setEnabled(!p.orderNumberFixed);
  code_->setText(QStr(p.refs.cococonv));
  cup_->setText(QStr(p.refs.cocu));
  cig_->setText(QStr(p.refs.coci));
  // Positions follow the order of addItems: 0 blank, 1 "C", 2 "V". accept() maps them back by
  // index, so the three places must change together.
  kind_->setCurrentIndex(p.refs.occonv == "C" ? 1 : p.refs.occonv == "V" ? 2 : 0);

  auto* form = new QFormLayout;
  form->addRow("Codice Ufficio", office_);
  form->addRow("N. Ordine", order_);
  form->addRow(kind_, code_);
  form->addRow("Codice C.U.P.", cup_);
  form->addRow("Codice C.I.G.", cig_);
  auto* buttons = new QDialogButtonBox;
  save_ = buttons->addButton("Salva", QDialogButtonBox::AcceptRole);
  save_->setObjectName("SALVA");
  save_->setToolTip("Salva");
  save_->setEnabled(args.changeable);
  save_->setDefault(true);
  auto* abandon = buttons->addButton("Abbandona", QDialogButtonBox::RejectRole);
  abandon->setObjectName("ABBANDONA");
  abandon->setToolTip("Abbandona");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  ui::KeyButtons(this, {save_, abandon});
  // Comes last because loading a proposed kind may have moved the focus to the code field.
  office_->setFocus();
}

// Every refusal returns before QDialog::accept(), which keeps the dialog open with the typed text
// and leaves lok_ false. The check on the button also stops calls that do not come from a click
// when the document is not changeable.
void PACOD::accept() {
  if (!save_->isEnabled()) return;
  PaReferences refs;
  refs.nord = rt::AllTrim(S(order_->text()));
  refs.occonv = kind_->currentIndex() == 1 ? "C" : kind_->currentIndex() == 2 ? "V" : "";
  refs.cococonv = rt::AllTrim(S(code_->text()));
  refs.cocu = rt::AllTrim(S(cup_->text()));
  refs.coci = rt::AllTrim(S(cig_->text()));
  switch (SaveReferences(args_.numprot, refs)) {
    case PacodSave::kNeedKind:
      // The typed code would be lost: the dialog stays open on the kind.
      shell::WARNING("E' necessario definire il codice 'Contratto' o 'Convenzione' !");
      kind_->setFocus();
      return;
    case PacodSave::kLocked:
      shell::WARNING("I riferimenti del documento sono in uso da un altro utente:\rriprovare più tardi.");
      return;
    case PacodSave::kFailed:
      shell::ERROR("Impossibile registrare i riferimenti del documento.");
      return;
    case PacodSave::kSaved:
    // Nothing to store is still a success: the office code has to reach the caller.
    case PacodSave::kNothing:
      break;
  }
  // A warning only; the references are already saved and the dialog closes all the same.
  if (refs.nord.empty() && refs.cococonv.empty() && refs.cocu.empty() && refs.coci.empty()) {
    shell::WARNING(
        "Nessuno dei codici 'Ordine / Contratto / Convenzione' è stato compilato,\rIl 'Sistema di scambio' potrebbe "
        "respingere la fattura !");
  }
  // Both results are set before the base call, which emits the signals and ends exec(), so whoever
  // reacts to the closing already finds them.
  ccoduf_ = S(office_->text());
  lok_ = true;
  QDialog::accept();
}

}  // namespace documents
