/*
 * Settles the transmission number of an e-invoice before it is written. The dialog starts from the
 * document's own number or a new one from the counter, brings what is typed into its stored form
 * and compares it with the numbers of the other stored documents. Refusals leave the dialog open;
 * once it closes, RunProgpa turns its flag and text into a number or nullopt.
 */
#include "documents/print/progpa.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "documents/store/movidoc.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"

namespace documents {

// A blank or zero text counts as no number. "    7" comes back as "7" and leaves the counter
// alone, while "" draws a number from it, so calling this again for the same unnumbered document
// draws another.
std::string ProgressiveProposal(const std::string& nprogpa) {
  if (rt::Val(nprogpa) != 0) return rt::AllTrim(nprogpa);
  return rt::AllTrim(NPROT("15").value_or(""));
}

std::string ProgressiveText(const std::string& typed) { return rt::PadL(rt::AllTrim(typed), 5); }

// Numbers are compared by value, so "00007" and "    7" are the same one. Every header is walked
// until a match; the document itself is skipped by its protocol, so confirming its present number
// again is no conflict.
std::optional<std::string> ProgressiveOwner(const std::string& progressive, const std::string& numprot) {
  const double wanted = rt::Val(progressive);
  if (wanted == 0) return std::nullopt;
  MOVIDOC docs({}, true, true);
  if (!docs.IsOpen()) return std::nullopt;
  docs.SetOrder(0);
  for (docs.GoTop(); !docs.Eof(); docs.Skip()) {
    if (rt::Val(docs.NPROGPA()) == wanted && rt::AllTrim(docs.NUMPROT()) != rt::AllTrim(numprot)) {
      return rt::AllTrim(docs.NUMDOC());
    }
  }
  return std::nullopt;
}

PROGPA::PROGPA(const std::string& nprogpa, const std::string& numdoc, const std::string& nome,
               const std::string& numprot, QWidget* parent)
    : QDialog(parent), message_(new QLabel), number_(new QLineEdit), numprot_(numprot) {
  setObjectName("PROGPA");
  // Every e-invoice is numbered so, a business customer's as a public body's.
  setWindowTitle("Esportazione Fattura elettronica");
  message_->setObjectName("FTMSG");
  message_->setText(QString::fromStdString("Alla fattura n. " + rt::AllTrim(numdoc) + ", del cliente " +
                                           rt::AllTrim(nome) +
                                           ", è stato attribuito il 'Progressivo spedizione' numero :"));
  message_->setWordWrap(true);
  QFont bold = message_->font();
  bold.setBold(true);
  bold.setPointSize(10);
  message_->setFont(bold);
  number_->setObjectName("SLNPROG");
  number_->setMaxLength(5);
  number_->setAlignment(Qt::AlignRight);
  // The field takes up to five digits or spaces, the width of the stored number. An empty or blank
  // text passes as well, so accept has to refuse it.
  number_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ]{0,5}"), number_));
  number_->setMaximumWidth(number_->fontMetrics().averageCharWidth() * 8 + 16);
  number_->setText(QString::fromStdString(ProgressiveProposal(nprogpa)));
  message_->setBuddy(number_);
  auto* buttons = new QDialogButtonBox;
  auto* confirm = buttons->addButton("Conferma", QDialogButtonBox::AcceptRole);
  confirm->setObjectName("CONFERMA");
  confirm->setDefault(true);
  buttons->addButton("Annulla", QDialogButtonBox::RejectRole)->setObjectName("ANNULLA");
  // accept and reject are virtual, so these connections reach the overrides below and their
  // checks.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Keys typed ahead of the box are dropped, not taken for its answer (its
  // Return writes the e-invoice): this says so.
  auto* dropped = new QLabel(this);
  dropped->setObjectName(gui::QtMessageSink::kKeysDroppedLabel);
  dropped->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(number_);
  layout->addWidget(dropped);
  layout->addWidget(buttons);
  number_->setFocus();
  number_->selectAll();
}

// The dialog closes solely through the QDialog::accept at the end; both early returns keep it open
// with the cursor back in the field. An empty field has the value 0 and is turned back here.
void PROGPA::accept() {
  lok_ = true;
  cnprog_ = ProgressiveText(number_->text().toStdString());
  if (rt::Val(cnprog_) <= 0) {
    number_->setFocus();
    return;
  }
  // Another invoice's XML carries this number in its file name: writing a
  // second one would replace it.
  if (const auto owner = ProgressiveOwner(cnprog_, numprot_)) {
    shell::WARNING("Il progressivo " + rt::AllTrim(cnprog_) + " è già stato attribuito al documento n. " + *owner +
                   " !");
    lok_ = false;
    number_->setFocus();
    number_->selectAll();
    return;
  }
  QDialog::accept();
}

// The flag has to be cleared here, because a Conferma refused for a zero number leaves it true and
// RunProgpa would then take a cancelled dialog for a confirmed one.
void PROGPA::reject() {
  lok_ = false;
  QDialog::reject();
}

std::optional<std::string> RunProgpa(const std::string& nprogpa, const std::string& numdoc, const std::string& nome,
                                     const std::string& numprot) {
  PROGPA dialog(nprogpa, numdoc, nome, numprot);
  gui::QtMessageSink::ExecGuarded(dialog);
  if (!dialog.LOK()) return std::nullopt;
  return dialog.CNPROG();
}

}  // namespace documents
