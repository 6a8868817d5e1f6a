#include "ui/calendario.h"

#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace calendario_detail {

QDate ToQDate(const rt::Date& d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }

rt::Date FromQDate(const QDate& d) { return d.isValid() ? rt::Date::FromYmd(d.year(), d.month(), d.day()) : rt::Date(); }

}  // namespace calendario_detail

CALENDARIO::CALENDARIO(QWidget* owner, rt::Date start)
    : QDialog(owner),
      calendar_(new QCalendarWidget(this)),
      nuovaData_(new QPushButton(QStringLiteral("Nuova data"), this)),
      annulla_(new QPushButton(QStringLiteral("Chiudi"), this)) {
  setObjectName(QStringLiteral("CALENDARIO"));
  setWindowTitle(QString());
  calendar_->setObjectName(QStringLiteral("DATA"));
  nuovaData_->setObjectName(QStringLiteral("NUOVADATA"));
  annulla_->setObjectName(QStringLiteral("ANNULLA"));

  const QLocale italian(QLocale::Italian, QLocale::Italy);
  setLocale(italian);
  calendar_->setLocale(italian);
  calendar_->setFirstDayOfWeek(Qt::Monday);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(nuovaData_);
  buttons->addWidget(annulla_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(calendar_);
  layout->addLayout(buttons);

  nuovaData_->setDefault(true);
  connect(nuovaData_, &QPushButton::clicked, this, [this] { NUOVADATA(); });
  connect(annulla_, &QPushButton::clicked, this, [this] { ANNULLA(); });
  connect(calendar_, &QCalendarWidget::activated, this, [this] { NUOVADATA(); });
  POSTINIT(start);
}

void CALENDARIO::POSTINIT(rt::Date start) {
  calendar_->setSelectedDate(calendario_detail::ToQDate(start.IsEmpty() ? rt::Date::Today() : start));
  // No system menu: the dialog closes through its buttons (and Esc).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  calendar_->setFocus();
}

void CALENDARIO::NUOVADATA() {
  chosen_ = calendario_detail::FromQDate(calendar_->selectedDate());
  accept();
}

void CALENDARIO::ANNULLA() {
  chosen_ = rt::Date();
  reject();
}

}  // namespace ui
