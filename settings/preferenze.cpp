#include "settings/preferenze.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/gestglobini.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/totlo.h"
#include "platform/gui/function_keys.h"
#include "settings/tp_age.h"
#include "settings/tp_az.h"
#include "settings/tp_con.h"
#include "settings/tp_doc.h"
#include "settings/tp_mag.h"
#include "settings/tp_pro.h"
#include "settings/tp_var.h"
#include "ui/images.h"
#include "ui/tab_keys.h"

namespace settings {
namespace {

// The first field under `root`, in tab order, that the clerk can type text
// into; where none takes text (an operator who may only read the company's
// data), its first tab stop.
QWidget* FirstField(QWidget* root) {
  QWidget* firstStop = nullptr;
  for (QWidget* w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain()) {
    if (!root->isAncestorOf(w) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (const auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && !edit->isReadOnly()) return w;
    if (firstStop == nullptr) firstStop = w;
  }
  return firstStop;
}

}  // namespace

PREFERENZE::PREFERENZE(PreferencesEnv env, QWidget* owner) : QDialog(owner), env_(std::move(env)) {
  setObjectName("PREFERENZE");
  setWindowTitle("Preferenze");
  setModal(true);
  // No system menu and so no close box: the dialog ends through its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  const auto button = [this](const char* name, const ui::Image& image, const char* tip) {
    return ui::MakeImageButton(this, name, image, tip);
  };
  QPushButton* aiuto = button("AIUTO", ui::AIUTO(), "F1 - Aiuto");
  QPushButton* salva = button("SALVA", ui::SALVA(), "F5 - Salva");
  QPushButton* abbandona = button("ABBANDONA", ui::ABBANDONA(), "F4 - Abbandona");
  connect(aiuto, &QPushButton::clicked, this, &PREFERENZE::AIUTO);
  connect(salva, &QPushButton::clicked, this, &PREFERENZE::SALVA);
  connect(abbandona, &QPushButton::clicked, this, &PREFERENZE::ABBANDONA);
  auto* strip = new QGroupBox(this);
  strip->setObjectName("GB1");
  auto* sl = new QHBoxLayout(strip);
  sl->addWidget(aiuto);
  sl->addStretch();
  sl->addWidget(salva);
  sl->addWidget(abbandona);

  tp_ = new QTabWidget(this);
  tp_->setObjectName("TP");
  ui::InstallTabKeys(this);
  pages_[0] = new TP_AZ(env_, tp_);
  tp_->addTab(pages_[0], "Azienda");
  tp_->setCurrentIndex(0);
  pages_[1] = new TP_DOC(tp_);
  pages_[2] = new TP_MAG(tp_);
  pages_[3] = new TP_CON(env_.accountPicker, tp_);
  pages_[4] = new TP_AGE(tp_);
  pages_[5] = new TP_PRO(tp_);
  pages_[6] = new TP_VAR(tp_);
  const char* captions[] = {"Documenti", "Magazzino", "Contabilità", "Agenti", "Produzione", "Varie"};
  for (size_t i = 1; i < pages_.size(); ++i) tp_->addTab(pages_[i], captions[i - 1]);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(strip);
  layout->addWidget(tp_);

  // A form opens on its first field: the company page's first field that
  // takes text, never the help button of the strip above it. "Persona
  // fisica" before it takes no typing: the letters of an address typed there
  // would be lost without a word, and its blanks would tick the box.
  if (QWidget* first = FirstField(pages_[0])) first->setFocus(Qt::OtherFocusReason);

  // The keys of a form, as in every detail dialog; queued, so that a box a
  // save shows does not open inside the shortcut's dispatch.
  gui::FunctionKeys* keys = gui::FunctionKeys::Of(this);
  keys->Take({1, 4, 5});
  connect(keys, &gui::FunctionKeys::pressed, this, [this](int n) {
    QTimer::singleShot(0, this, [this, n] {
      if (n == 1) AIUTO();
      if (n == 4) ABBANDONA();
      if (n == 5) SALVA();
    });
  });
}

void PREFERENZE::SALVA() {
  // Nothing is stored while a value is refused: the page is shown with the
  // focus on the field its message named, and the dialog stays open.
  for (PreferencePage* page : pages_) {
    if (QWidget* field = page->CHECK()) {
      tp_->setCurrentWidget(page);
      field->setFocus();
      return;
    }
  }
  // Company, documents, warehouse, accounting, agents, production, misc.
  for (PreferencePage* page : {pages_[0], pages_[1], pages_[2], pages_[3], pages_[4], pages_[5], pages_[6]}) {
    page->SALVA();
  }
  shell::Glob().parameterTest = true;
  written_ = shell::GESTGLOBINI(false);
  if (!written_) shell::ERROR("Impossibile scrivere le impostazioni nel file zubo.ini !");
  if (env_.discountsMenu) env_.discountsMenu(shell::Glob().settings.sconti);
  accept();
}

void PREFERENZE::ABBANDONA() { QDialog::reject(); }

void PREFERENZE::reject() { ABBANDONA(); }

void PREFERENZE::AIUTO() {
  if (env_.showHelp) env_.showHelp("Preferenze");
}

bool OpenPreferences(const PreferencesEnv& env, QWidget* owner) {
  if (env.sessionCheck && !env.sessionCheck()) return false;
  if (!shell::TOTLO("1")) return false;
  PREFERENZE dialog(env, owner);
  dialog.exec();
  return true;
}

}  // namespace settings
