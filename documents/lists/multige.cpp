/*
 * Works out which causali can close a subject's movements of a period, and runs the dialog in
 * which that choice is made. ClosingCausali scans the movements and yields either rows to offer or
 * nullopt; SETCAU turns its answer into rows_, the drop-down and the state of the confirm button.
 * CONFERMA goes through SETCAU again and uses that button as its gate before filling choice_,
 * which AskMultige hands back once the dialog has ended.
 */
#include "documents/lists/multige.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "ui/date_typing.h"
#include "ui/help_display.h"
#include "ui/images.h"

namespace documents::lists {
namespace {

// A value that is not a string reads as an empty one, so the filter below can compare fields
// without checking their types.
std::string FieldText(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

// A period's bound as typed; the empty date for a blank one.
rt::Date TypedDate(const QLineEdit* edit) { return ui::DateLineValue(edit->text()).value_or(rt::Date()); }

}  // namespace

std::optional<std::vector<tables::PickPair>> ClosingCausali(const std::string& subject, const rt::Date& from,
                                                            const rt::Date& to) {
  MOVIDOC t({}, true, true);
  std::string first;
  bool any = false;
  if (t.IsOpen()) {
    t.SetOrder("ADATA");
    // Both bounds are keys of the ADATA order, an X followed by the date: 1 January 2024 gives
    // X20240101. The order is set first because the scope is measured on its keys.
    t.OrderScope(db::DbServer::kTop, db::Value("X" + rt::DTOS(from)));
    t.OrderScope(db::DbServer::kBottom, db::Value("X" + rt::DTOS(to)));
    const std::string name = rt::RTrim(subject);
    // The lambda and the text express one condition and must change together. Causali starting
    // with B are passed over, so a SAS and a BAN movement in the same period still count as one
    // causale.
    t.SetFilter(
        [name](const db::DbServer& r) {
          return rt::RTrim(FieldText(r, "NOME")) == name && FieldText(r, "STATO") == "R" &&
                 FieldText(r, "CAUSALE").substr(0, 1) != "B";
        },
        "NOME=cNomeSel .and. STATO='R' .and. SubStr(CAUSALE,1,1)!='B'");
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      const std::string causale = t.CAUSALE();
      // The flag is separate because a blank causale is a value too: testing first for emptiness
      // would let a blank movement followed by a SAS one pass as uniform.
      if (!any) {
        first = causale;
        any = true;
      } else if (causale != first) {
        return std::nullopt;
      }
    }
  }
  // With no matching movement, or a table that did not open, first is still blank here; only mixed
  // causali give nullopt.
  return tables::BOXCAUSALTRI(first);
}

MULTIGE::MULTIGE(QWidget* owner, const std::vector<std::string>& subjects)
    : QDialog(owner),
      hasSubjects_(!subjects.empty()),
      subject_(new QComboBox(this)),
      from_(new QLineEdit(this)),
      to_(new QLineEdit(this)),
      causale_(new QComboBox(this)) {
  setObjectName("MULTIGE");
  setWindowTitle("Chiusura multipla movimenti");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* help = ui::MakeImageButton(bar, "AIUTO", ui::AIUTO(), "F1 - Aiuto");
  confirm_ = ui::MakeImageButton(bar, "CONFERMA", ui::ESEGUI(), "Conferma l' operazione");
  QPushButton* cancel = ui::MakeImageButton(bar, "ANNULLA", ui::ABBANDONA(), "F4 - Abbandona");
  help->setEnabled(ui::HelpAvailable("Gstione Movimenti Diversi"));
  barLayout->addWidget(help);
  barLayout->addStretch();
  barLayout->addWidget(confirm_);
  barLayout->addWidget(cancel);
  layout->addWidget(bar);

  subject_->setObjectName("CBNOME_SEL");
  std::vector<std::string> sorted;
  for (const std::string& s : subjects) sorted.push_back(rt::RTrim(s));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& s : sorted) subject_->addItem(QString::fromStdString(s));
  auto* who = new QGroupBox(this);
  who->setObjectName("GBNOME");
  (new QHBoxLayout(who))->addWidget(subject_);
  layout->addWidget(who);

  auto* period = new QGroupBox("Selezione periodo", this);
  period->setObjectName("GBDATA");
  auto* dates = new QHBoxLayout(period);
  from_->setObjectName("CFROMDATA");
  to_->setObjectName("CTODATA");
  for (QLineEdit* e : {from_, to_}) ui::MakeDateLine(e);
  auto* dal = new QLabel("dal", this);
  dal->setBuddy(from_);
  auto* al = new QLabel("al", this);
  al->setBuddy(to_);
  dates->addWidget(dal);
  dates->addWidget(from_);
  dates->addWidget(al);
  dates->addWidget(to_);
  layout->addWidget(period);

  auto* closing = new QGroupBox("Documento di chiusura", this);
  closing->setObjectName("EVASIONE");
  causale_->setObjectName("CBCAUSALE");
  (new QHBoxLayout(closing))->addWidget(causale_);
  layout->addWidget(closing);

  const std::string year = shell::Glob().workingYear;
  from_->setText(ui::DateLineText(rt::Date::FromYmd(static_cast<int>(rt::Val(year)), 1, 1)));
  to_->setText(ui::DateLineText(shell::DEMODAY()));
  if (hasSubjects_) {
    // The list is sorted, but the subject shown is the caller's first: VERDI, ROSSI lists ROSSI on
    // top and selects VERDI. It is trimmed like the items, since the text must match one exactly.
    subject_->setCurrentText(QString::fromStdString(rt::RTrim(subjects.front())));
  } else {
    shell::WARNING("Non esistono soggetti comaptibili con la chiusura multipla !");
    confirm_->setEnabled(false);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{subject_, from_, to_}) w->installEventFilter(this);
  // The activated signal comes from a user's pick only; code that sets the current text has to
  // call SETCAU itself or rely on CONFERMA doing so.
  connect(subject_, &QComboBox::activated, this, [this] { SETCAU(); });
  connect(confirm_, &QPushButton::clicked, this, [this] { CONFERMA(); });
  connect(cancel, &QPushButton::clicked, this, [this] { ANNULLA(); });
  connect(help, &QPushButton::clicked, this, [] { ui::ShowHelpTopic("Gstione Movimenti Diversi"); });
  new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { ANNULLA(); });
  // Comes last because it reads the subject and both dates, then writes causale_ and confirm_.
  SETCAU();
}

// The event is passed on, not consumed, so the fields still do their own work on losing focus.
bool MULTIGE::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) SETCAU();
  return QDialog::eventFilter(watched, event);
}

void MULTIGE::SETCAU() {
  const std::optional<std::vector<tables::PickPair>> rows =
      ClosingCausali(subject_->currentText().toStdString(), TypedDate(from_), TypedDate(to_));
  // Mixed causali and an empty offer become the same state from here on: no rows.
  rows_ = rows ? *rows : std::vector<tables::PickPair>();
  causale_->clear();
  std::vector<std::string> texts;
  for (const tables::PickPair& p : rows_) texts.push_back(rt::RTrim(p.text));
  std::sort(texts.begin(), texts.end());
  for (const std::string& t : texts) causale_->addItem(QString::fromStdString(t));
  // The preselected entry is the first row as ClosingCausali returned it, not the first
  // alphabetically: with NOTA DI CREDITO, RESO DA CLIENTE and CARICO, the list opens with CARICO
  // but NOTA DI CREDITO is selected.
  if (!rows_.empty()) causale_->setCurrentText(QString::fromStdString(rt::RTrim(rows_.front().text)));
  // hasSubjects_ is tested as well, so rows found for a blank subject cannot enable a dialog
  // opened without subjects.
  confirm_->setEnabled(hasSubjects_ && !rows_.empty());
}

void MULTIGE::CONFERMA() {
  SETCAU();
  if (!confirm_->isEnabled()) return;
  MovementsChoice c;
  c.subject = subject_->currentText().toStdString();
  c.from = TypedDate(from_);
  c.to = TypedDate(to_);
  c.description = causale_->currentText().toStdString();
  for (const tables::PickPair& p : rows_) {
    // The drop-down holds only trimmed texts, so the code is found by matching the description;
    // where two rows share one, the earlier row's code is taken.
    if (rt::RTrim(p.text) == c.description) {
      c.causale = rt::AllTrim(p.code);
      break;
    }
  }
  choice_ = c;
  accept();
}

void MULTIGE::ANNULLA() {
  choice_.reset();
  // The call is qualified because reject() is overridden to call ANNULLA; an unqualified one would
  // recurse without end. Through that override Escape also clears the choice.
  QDialog::reject();
}

std::optional<MovementsChoice> AskMultige(QWidget* owner, const std::vector<std::string>& subjects) {
  MULTIGE dialog(owner, subjects);
  dialog.exec();
  return dialog.Choice();
}

}  // namespace documents::lists
