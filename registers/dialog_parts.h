// Small builders the register and balance dialogs share: named buttons with
// their tooltips, the print button row, named date fields typed as "dd/mm/yy", the date they hold,
// and the "Esporta" box with its destination folder.
#ifndef ZUBO_REGISTERS_DIALOG_PARTS_H_
#define ZUBO_REGISTERS_DIALOG_PARTS_H_

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <string>

#include "platform/rt/date.h"
#include "ui/date_typing.h"

namespace registers::parts {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

inline QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  b->setAutoDefault(false);
  return b;
}

// A period's date with its whole year typed and shown ("13/12/2026"), as
// every date field of the program: a two-digit field cut "13/12/2026" to 2020.
inline QLineEdit* DateField(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  ui::MakeDateLine(e);
  e->setMaximumWidth(100);
  return e;
}

// A text that is no date reads as the empty date, which the dialogs refuse.
inline rt::Date DateOf(const QLineEdit* e) { return ui::DateLineValue(e->text()).value_or(rt::Date()); }
inline void SetDate(QLineEdit* e, const rt::Date& d) { e->setText(ui::DateLineText(d)); }

// The print dialogs' button row: help on the left; preview, print (the
// default) and abandon on the right. The buttons are handed back for wiring.
struct PrintButtons {
  QPushButton* aiuto;
  QPushButton* preview;
  QPushButton* stampa;
  QPushButton* annulla;
};

inline PrintButtons PrintBar(QWidget* parent, QBoxLayout* into) {
  const PrintButtons b{Button(parent, "AIUTO", "Aiuto", "Aiuto"),
                       Button(parent, "PREVIEW", "Visualizza", "Visualizza il risultato"),
                       Button(parent, "STAMPA", "Stampa", "Stampa"), Button(parent, "ANNULLA", "Abbandona", "Abbandona")};
  b.stampa->setDefault(true);
  auto* bar = new QHBoxLayout;
  bar->addWidget(b.aiuto);
  bar->addStretch();
  for (QPushButton* p : {b.preview, b.stampa, b.annulla}) bar->addWidget(p);
  into->addLayout(bar);
  return b;
}

// The export choice and the folder the data go to, named "CBEXP" and "CPATH".
inline QGroupBox* ExportBox(QWidget* parent, QCheckBox** exp, QLineEdit** path) {
  auto* box = new QGroupBox(parent);
  auto* layout = new QGridLayout(box);
  *exp = new QCheckBox(QString::fromUtf8("Esporta"), box);
  (*exp)->setObjectName("CBEXP");
  *path = new QLineEdit(box);
  (*path)->setObjectName("CPATH");
  auto* dest = new QLabel(QString::fromUtf8("Destinazione dati"), box);
  dest->setBuddy(*path);
  layout->addWidget(*exp, 0, 0, 1, 2);
  layout->addWidget(dest, 1, 0);
  layout->addWidget(*path, 1, 1);
  return box;
}

}  // namespace registers::parts

#endif  // ZUBO_REGISTERS_DIALOG_PARTS_H_
