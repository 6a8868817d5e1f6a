/*
 * Builds the form for one contact row and carries its text between the fields and the table. A
 * stored row is read and shown when the form opens, and the values read stay in loaded_; Save()
 * hands them to SaveContact beside the typed ones and learns from it whether the row was changed
 * elsewhere. mode_ 0 means that no row is held, so NUOVO sets it when it releases the lock, and
 * done() unlocks only for other values.
 */
#include "registry/window/contaform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "registry/window/window_text.h"
#include "ui/upper_edit.h"

namespace registry {
namespace {

using window_text::ToQ;


}  // namespace

CONTAFORM::CONTAFORM(QWidget* owner, ANACON& table, std::string nome, const std::string& nation, int mode)
    : ui::DetailDialog("", owner), table_(table), nome_(std::move(nome)), mode_(mode) {
  setObjectName("CONTAFORM");
  // The object name is the key by which Edit() finds the field again. The length limit also cuts
  // text set by code: a subject name of 40 characters fills CDESCRIZ with its first 35.
  auto edit = [this](const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
  };
  // Created in reading order, which is the order of the tab chain.
  QLineEdit* cdescriz = edit("CDESCRIZ", 35);
  ctipo_ = new QComboBox(this);
  ctipo_->setObjectName("CTIPO");
  // Must come before the calls on lineEdit(), which is null while the box is not editable.
  ctipo_->setEditable(true);
  ctipo_->setInsertPolicy(QComboBox::NoInsert);
  ctipo_->addItems({"Amministrazione", "Logistica", "Persona"});
  ctipo_->lineEdit()->setMaxLength(15);
  ctipo_->setCompleter(nullptr);
  // Without this a new contact would open with the first item, Amministrazione, as its type.
  ctipo_->setCurrentIndex(-1);
  QLineEdit* ctel = edit("CTEL", 15);
  QLineEdit* cfax = edit("CFAX", 15);
  QLineEdit* cemail = edit("CEMAIL", 40);
  QLineEdit* cindirizzo = edit("CINDIRIZZO", 60);
  QLineEdit* ccap = edit("CCAP", 5);
  QLineEdit* ccitta = edit("CCITTA", 30);
  QLineEdit* cprov = edit("CPROV", 30);
  QLineEdit* cnote = edit("CNOTE", 1000);
  // An Italian subject's province is a code in capitals.
  if (nation == "IT") {
    ui::MakeUpperCase(cprov);
    cprov->setFixedWidth(QFontMetrics(cprov->font()).horizontalAdvance("MMMM"));
  }
  // The label takes one cell and the field the next `span` cells: with column 0 and span 5 the
  // address runs from column 1 to 5, ending level with the e-mail field above.
  auto add = [this](int row, int column, const char* name, const QString& text, QWidget* field, int span = 1) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setBuddy(field);
    Form()->addWidget(label, row, column);
    Form()->addWidget(field, row, column + 1, 1, span);
  };
  add(0, 0, "SC_DESCRIZ", "Contatto / Recapito", cdescriz, 3);
  add(0, 4, "SC_TIPO", "Tipo", ctipo_);
  add(1, 0, "SC_TEL", "Telefono", ctel);
  add(1, 2, "SC_FAX", "Fax:", cfax);
  add(1, 4, "SC_EMAIL", "E-mail", cemail);
  add(2, 0, "SC_INDIRIZZO", "Indirizzo", cindirizzo, 5);
  add(3, 0, "SC_CAP", "CAP", ccap);
  add(3, 2, "SC_CITTA", "Città", ccitta);
  add(3, 4, "SC_PROVINCIA", "Provincia", cprov);
  add(4, 0, "FTNOTE", "Note", cnote, 5);

  const QString owner_ = ToQ(rt::RTrim(nome_));
  if (mode_ != 0) {
    setWindowTitle("Contatto " + owner_);
    loaded_ = LoadContact(table_);
    ShowValues(loaded_);
    cdescriz->setEnabled(false);
    ctipo_->setFocus();
    if (!data::LOCKR(table_, 1)) {
      shell::WARNING("Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche.");
    }
  } else {
    setWindowTitle("Nuovo Contatto " + owner_);
    cdescriz->setText(owner_);
    cdescriz->setFocus();
  }
}

QLineEdit* CONTAFORM::Edit(const char* name) const { return findChild<QLineEdit*>(name); }

// The description, disabled for a stored row, opens again and stays empty, where the constructor
// fills in the subject's name. lmodat_ is left alone, so the result of an earlier save is kept.
void CONTAFORM::NUOVO() {
  setWindowTitle("Nuovo Contatto " + ToQ(rt::RTrim(nome_)));
  mode_ = 0;
  data::UNLOCKR(table_);
  Edit("CDESCRIZ")->setEnabled(true);
  for (const char* name : {"CDESCRIZ", "CTEL", "CFAX", "CEMAIL", "CINDIRIZZO", "CCAP", "CCITTA", "CPROV", "CNOTE"}) {
    Edit(name)->clear();
  }
  ctipo_->setEditText("");
}

void CONTAFORM::ShowValues(const ContactValues& v) {
  Edit("CDESCRIZ")->setText(ToQ(v.descriz));
  ctipo_->setEditText(ToQ(v.tipo));
  Edit("CTEL")->setText(ToQ(v.tel));
  Edit("CFAX")->setText(ToQ(v.fax));
  Edit("CEMAIL")->setText(ToQ(v.email));
  Edit("CINDIRIZZO")->setText(ToQ(v.indirizzo));
  Edit("CCAP")->setText(ToQ(v.cap));
  Edit("CCITTA")->setText(ToQ(v.citta));
  Edit("CPROV")->setText(ToQ(v.prov));
  Edit("CNOTE")->setText(ToQ(v.note));
}

// The values go in by position, so this list must follow the field order of ContactValues.
ContactValues CONTAFORM::Values() const {
  auto s = [this](const char* name) { return Edit(name)->text().toStdString(); };
  return {s("CDESCRIZ"), ctipo_->currentText().toStdString(), s("CTEL"), s("CFAX"), s("CEMAIL"),
          s("CINDIRIZZO"), s("CCAP"), s("CCITTA"), s("CPROV"), s("CNOTE")};
}

// The type and the description do not count as content: a new row with only Persona chosen is
// refused, and so is one with nothing but spaces in the other fields.
bool CONTAFORM::Save() {
  const ContactValues values = Values();
  // A new contact starts with the subject's name as its description; one
  // stored with nothing more would be a row that says nothing.
  if (mode_ < 2 && rt::AllTrim(values.tel + values.fax + values.email + values.indirizzo + values.cap + values.citta +
                               values.prov + values.note)
                       .empty()) {
    return Refuse("CTEL",
                  "Il contatto non ha recapiti: inserire il telefono, il fax, l'e-mail, l'indirizzo o una nota, "
                  "oppure abbandonare con F4.");
  }
  const ContactSave saved = SaveContact(table_, nome_, mode_ < 2, values, loaded_);
  if (saved.changedElsewhere) {
    // The row as now stored replaces the values read at opening, so the next save starts from it.
    loaded_ = saved.stored;
    ShowValues(saved.shown);
  }
  // Only a successful save sets the flag; a failed one leaves the earlier answer.
  if (saved.saved) lmodat_ = saved.lmodat;
  return saved.saved;
}

void CONTAFORM::done(int result) {
  // A row held for modification is released however the form closes.
  if (mode_ != 0) data::UNLOCKR(table_);
  ui::DetailDialog::done(result);
}

}  // namespace registry
