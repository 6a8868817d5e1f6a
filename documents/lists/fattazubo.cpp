/*
 * Collects what to print from a document list and turns the answers into a RifattChoice. The
 * constructor lays out the widgets, then narrows the outputs twice: by document kind and side,
 * then by the reprint and summary flags. While the dialog is open, Selection keeps the period and
 * the number range from both applying, and Clicked ties the extended description to the chosen
 * output. Confirm reads the widgets into a local choice and stores it in choice_ once an output is
 * known, so Choice() stays empty until a confirmation succeeds.
 */
#include "documents/lists/fattazubo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "base/demoday.h"
#include "base/globals.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "ui/date_typing.h"

namespace documents::lists {
namespace {

// The limit of 8 characters is shared by the date and the document-number fields. A typed number
// is therefore shorter than the 15 places Confirm pads it to.
QLineEdit* RangeEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(8);
  return e;
}

// The last day of the default period: today in the working year, else its
// last day.
std::string PeriodEnd() {
  // The working year is text, so today's year is converted before comparing. With working year
  // "2023" and today in 2024 the result is "31/12/2023"; with today in 2023 it is today's date.
  const std::string year = shell::Glob().workingYear;
  const rt::Date today = shell::DEMODAY();
  if (std::to_string(today.Year()) == year) return rt::DTOC(today);
  return "31/12/" + year;
}

}  // namespace

FATTAZUBO::FATTAZUBO(QWidget* owner, const std::string& side, const std::string& kind,
                     const std::vector<std::string>& subjects, const std::string& printer, bool reprint, bool summary)
    : ActionDialog(owner, [&] {
        // The base class is built before side_ and kind_, so its parameters are filled from the
        // constructor's arguments and not from the members.
        ActionParams p;
        p.side = side;
        p.kind = kind;
        p.printer = printer;
        return p;
      }(), "Stampa fatture"),
      side_(side),
      kind_(kind),
      subjects_(new QComboBox(this)),
      from_(RangeEdit(this, "CFROMDATA")),
      to_(RangeEdit(this, "CTODATA")),
      fromDoc_(RangeEdit(this, "CFROMDOC")),
      toDoc_(RangeEdit(this, "CTODOC")) {
  setObjectName("FATTAZUBO");
  for (QLineEdit* e : {from_, to_}) ui::MakeDateLine(e);
  Button("AIUTO")->setEnabled(false);
  // The preview and print buttons confirm; the generic confirm is not used.
  Button("CONFERMA")->hide();
  AddBarButton("PREVIEW", "MONITOR", "Visualizza il risultato");
  AddBarButton("STAMPA", "STAMPA", "Stampa");
  connect(Button("PREVIEW"), &QPushButton::clicked, this, [this] { CONFERMA(true); });
  connect(Button("STAMPA"), &QPushButton::clicked, this, [this] { CONFERMA(false); });
  AddRadio("RB_RIEP", "Riepilogo", 0, 0);
  AddRadio("RB_RISTA", "Ristampa", 0, 1);
  AddRadio("RB_STAT", "Statistica", 0, 2);
  AddRadio("RB_INCA", "Incassi", 0, 3);
  subjects_->setObjectName("CBNOME_SEL");
  subjects_->addItem(kAllSubjects);
  std::vector<std::string> sorted;
  // Trailing blanks go before the sort, so the entries are ordered and later read back without
  // padding. The "all" entry was added first and stays on top, outside the sort, which also makes
  // it the box's initial choice.
  for (const std::string& s : subjects) sorted.push_back(rt::RTrim(s));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& s : sorted) subjects_->addItem(QString::fromStdString(s));
  auto* who = new QLabel(side == "V" ? "Selezione cliente" : "Selezione fornitore", this);
  who->setObjectName("GBNOME");
  who->setBuddy(subjects_);
  Grid()->addWidget(who, 1, 0);
  Grid()->addWidget(subjects_, 1, 1, 1, 4);
  AddCheck("CBSELPER", "Selezione periodo", 2, 0);
  Grid()->addWidget(new QLabel("dal", this), 2, 1);
  Grid()->addWidget(from_, 2, 2);
  Grid()->addWidget(new QLabel("al", this), 2, 3);
  Grid()->addWidget(to_, 2, 4);
  AddCheck("CBSELDOC", "Selezione documenti", 3, 0);
  Grid()->addWidget(new QLabel("dal n°", this), 3, 1);
  Grid()->addWidget(fromDoc_, 3, 2);
  Grid()->addWidget(new QLabel("al n°", this), 3, 3);
  Grid()->addWidget(toDoc_, 3, 4);
  AddCheck("CBDESEXT", "Descrizione estesa", 4, 0);
  AddCheck("CBDATAORA", "Compila data e ora", 4, 1);
  AddPrinterAndCopies(5);
  // The clicked signal comes from the user and not from setChecked, so Selection can untick the
  // other box without calling itself again.
  connect(Check("CBSELPER"), &QCheckBox::clicked, this, [this] { Selection("CBSELPER"); });
  connect(Check("CBSELDOC"), &QCheckBox::clicked, this, [this] { Selection("CBSELDOC"); });

  Check("CBDATAORA")->hide();
  if (side == "V") {
    Check("CBDESEXT")->setChecked(true);
  }
  // A DDT has just the reprint, and it is the one kind that shows the date and time option.
  // Invoices start on the summary; on the purchase side the reprint and the statistics are closed
  // as well.
  if (kind == "D") {
    setWindowTitle("Stampa DDT vendita");
    Radio("RB_RISTA")->setChecked(true);
    Radio("RB_RIEP")->setEnabled(false);
    Radio("RB_STAT")->setEnabled(false);
    Radio("RB_INCA")->setEnabled(false);
    Check("CBDATAORA")->show();
  } else {
    Radio("RB_RIEP")->setChecked(true);
    if (side == "V") {
      setWindowTitle("Stampa fatture vendita");
    } else {
      setWindowTitle("Riepilogo fatture acquisto");
      Radio("RB_RISTA")->setEnabled(false);
      Radio("RB_STAT")->setEnabled(false);
      Copies()->setText("1");
      Check("CBSELPER")->setEnabled(false);
      Check("CBSELDOC")->setEnabled(false);
    }
  }
  // An output the program does not have yet cannot be chosen.
  if (!reprint) Radio("RB_RISTA")->setEnabled(false);
  // These flags come after the choices by kind and can only disable further: nothing here enables
  // again an output that the kind has closed.
  if (!summary) {
    Radio("RB_RIEP")->setEnabled(false);
    Radio("RB_STAT")->setEnabled(false);
    Radio("RB_INCA")->setEnabled(false);
  }
  for (const char* r : {"RB_RIEP", "RB_RISTA", "RB_STAT", "RB_INCA"}) {
    if (!Radio(r)->isEnabled()) Radio(r)->setChecked(false);
  }
  Check("CBSELPER")->setChecked(true);
  // setChecked does not emit clicked, so Selection is called by hand to open the date fields and
  // close the number fields.
  Selection("CBSELPER");
  from_->setText(ui::DateLineText(rt::CTOD("01/01/" + shell::Glob().workingYear)));
  to_->setText(ui::DateLineText(rt::CTOD(PeriodEnd())));
}

// The box just clicked wins: ticking the period while the numbers are ticked unticks the numbers,
// and the reverse. Both may be off, and then the four range fields are disabled and Confirm falls
// back on the default period.
void FATTAZUBO::Selection(const std::string& clicked) {
  QCheckBox* period = Check("CBSELPER");
  QCheckBox* numbers = Check("CBSELDOC");
  if (clicked == "CBSELPER" && period->isChecked()) numbers->setChecked(false);
  if (clicked == "CBSELDOC" && numbers->isChecked()) period->setChecked(false);
  from_->setEnabled(period->isChecked());
  to_->setEnabled(period->isChecked());
  fromDoc_->setEnabled(numbers->isChecked());
  toDoc_->setEnabled(numbers->isChecked());
}

// The extended description belongs to the reprint: the other three outputs clear and lock it, and
// going back to the reprint ticks it again even if the user had unticked it before.
void FATTAZUBO::Clicked(const std::string& radio) {
  QCheckBox* extended = Check("CBDESEXT");
  if (radio == "RB_RIEP" || radio == "RB_STAT" || radio == "RB_INCA") {
    extended->setChecked(false);
    extended->setEnabled(false);
    Check("CBSELDOC")->setEnabled(true);
  } else if (radio == "RB_RISTA") {
    extended->setEnabled(true);
    extended->setChecked(true);
  }
}

bool FATTAZUBO::Confirm(bool preview) {
  RifattChoice c;
  const std::string subject = Subjects()->currentText().toStdString();
  c.CNOME_SEL = subject == kAllSubjects ? std::string() : subject;
  // The number range is tested first and leaves the dates of the choice unset. LDOC tells the
  // reader which of the two ranges was filled.
  if (Check("CBSELDOC")->isChecked()) {
    c.LDOC = true;
    // Numbers are trimmed and padded on the left to 15 characters, so they line up on the right:
    // "42" becomes 13 blanks and "42". An empty field becomes 15 blanks.
    c.CFROMDOC = rt::PadL(rt::AllTrim(fromDoc_->text().toStdString()), 15);
    c.CTODOC = rt::PadL(rt::AllTrim(toDoc_->text().toStdString()), 15);
  } else if (Check("CBSELPER")->isChecked()) {
    c.CFROMDATA = from_->text().toStdString();
    c.CTODATA = to_->text().toStdString();
  } else {
    // With neither box ticked the range starts on the first day of the working year, written with
    // two digits: "2024" gives "01/01/24".
    c.CFROMDATA = "01/01/" + rt::Right(shell::Glob().workingYear, 2);
    c.CTODATA = PeriodEnd();
  }
  if (Radio("RB_RIEP")->isChecked()) {
    c.CTSTAMPA = "R";
  } else if (Radio("RB_STAT")->isChecked()) {
    c.CTSTAMPA = "S";
  } else if (Radio("RB_INCA")->isChecked()) {
    c.CTSTAMPA = "I";
  } else if (Radio("RB_RISTA")->isChecked()) {
    c.CTSTAMPA = "P";
    // These two options are read for the reprint alone; the other outputs keep the defaults of
    // RifattChoice.
    c.LDESEXT = Check("CBDESEXT")->isChecked();
    c.LDATORA = Check("CBDATAORA")->isChecked();
  } else {
    // Without an output the confirmation is refused before choice_ and result_ are touched, so an
    // earlier state is not half overwritten.
    return false;
  }
  c.CNCOPIE = CopiesText();
  c.CPRINTER = Printers()->currentText().toStdString();
  c.LSTAMPA = !preview;
  result_.LDIALOGOK = true;
  choice_ = c;
  return true;
}

}  // namespace documents::lists
