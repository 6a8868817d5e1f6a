#include "shell/window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>

#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/totlo.h"
#include "data/selanno.h"
#include "dealer/dlrinfo.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/qt_message_sink.h"
#include "shell/company.h"
#include "shell/guses.h"
#include "shell/help.h"
#include "shell/release_flag.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/window/company_dialog.h"
#include "shell/window/operatori.h"

namespace shell {

namespace mainwindow_detail {

constexpr std::string_view kHelpIndex = "HelpIndex";
constexpr std::string_view kHelpAbout = "HelpAbout";
constexpr std::string_view kOperators = "OPERATORI";
constexpr std::string_view kReleaseFlag = "RILASCIATOTLO";
constexpr std::string_view kCompany = "DATIAZIENDA";
constexpr std::string_view kChooseYear = "SELANNO";
// Where the local "zubo.ini" keeps the main window's place and size.
constexpr const char* kWindowSection = "Finestra";
constexpr const char* kWindowKey = "Principale";

// Commands the main window runs itself without checks: no data are reached.
bool OwnCommand(std::string_view symbol) { return symbol == kHelpIndex || symbol == kHelpAbout; }

// Windows of the shell itself, opened after the checks.
bool ShellWindow(std::string_view symbol) {
  return symbol == kOperators || symbol == kReleaseFlag || symbol == kCompany;
}

// The command that opened an MDI child, kept on its sub-window.
constexpr char kCommandProperty[] = "zuboCommand";

// The help index is there only when the program's help pages are.
bool HelpIndexAvailable() { return HelpPage(Glob().installFolder, kHelpIndex).has_value(); }

// The discount entries of MENU1 follow the discount setting.
bool FollowsDiscounts(std::string_view symbol) { return symbol == "_CREASCONTI" || symbol == "_GRUPPIS"; }

QIcon AppIcon() {
  QIcon icon;
  for (const int which : {DLR_ICON_APP, DLR_ICON_SMALL}) {
    const unsigned char* png = nullptr;
    const size_t size = DlrIcon(which, &png);
    QPixmap pixmap;
    if (size > 0 && pixmap.loadFromData(png, static_cast<uint>(size), "PNG")) icon.addPixmap(pixmap);
  }
  return icon;
}


// The letter an entry's caption marks with '&' ("&&" is a plain ampersand), or none.
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// Entries written without a mnemonic get the first letter of theirs that no sibling uses (a word's initial
// first), so every menu of either bar opens and runs by Alt+letter and letters alone, without the mouse.
void GiveMnemonics(QWidget* menu) {
  const QList<QAction*> actions = menu->actions();
  QSet<QChar> used;
  for (const QAction* a : actions) {
    if (const QChar c = MnemonicOf(a->text()); !c.isNull()) used.insert(c);
  }
  for (QAction* a : actions) {
    if (a->menu() != nullptr) GiveMnemonics(a->menu());
    const QString text = a->text();
    if (a->isSeparator() || text.isEmpty() || !MnemonicOf(text).isNull()) continue;
    std::vector<qsizetype> candidates;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber())) candidates.push_back(i);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isLetterOrNumber()) candidates.push_back(i);
    }
    for (const qsizetype i : candidates) {
      if (text[i] == '&' || used.contains(text[i].toLower())) continue;
      used.insert(text[i].toLower());
      a->setText(QString(text).insert(i, '&'));  // any '&' already there is a written "&&"
      break;
    }
  }
}

}  // namespace mainwindow_detail

MAINWINDOW::MAINWINDOW(bool manufacturing, QWidget* parent)
    : QMainWindow(parent), manufacturing_(manufacturing), mdi_(new QMdiArea(this)) {
  setObjectName("MAINWINDOW");
  setCentralWidget(mdi_);
  setWindowIcon(mainwindow_detail::AppIcon());
  resize(1024, 700);
  AddItems(menuBar(), MenuBar(manufacturing_));
  mainwindow_detail::GiveMnemonics(menuBar());
  UpdateMenu();
}

MAINWINDOW::~MAINWINDOW() = default;

void MAINWINDOW::AddItems(QWidget* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const QString text = QString::fromStdString(item.text);
    if (item.IsSeparator()) {
      if (auto* m = qobject_cast<QMenu*>(menu)) m->addSeparator();
      continue;
    }
    if (item.IsPopup()) {
      auto* popup = new QMenu(text, menu);
      popup->setToolTipsVisible(true);
      AddItems(popup, item.children);
      menu->addAction(popup->menuAction());
      continue;
    }
    auto* action = new QAction(text, menu);
    action->setObjectName(QString::fromStdString(item.command));
    const std::string symbol = item.command;
    // The keys typed on behind a menu's letter are for the window its
    // command opens.
    connect(action, &QAction::triggered, this,
            [this, symbol] { gui::RunOpeningKey(this, [this, &symbol] { Dispatch(symbol); }); });
    menu->addAction(action);
    actions_.emplace(item.command, action);
  }
}

void MAINWINDOW::UpdateMenu() {
  using namespace mainwindow_detail;
  const Globals& g = Glob();
  for (const auto& [symbol, action] : actions_) {
    const bool own = OwnCommand(symbol);
    const bool available = symbol == kHelpIndex ? HelpIndexAvailable()
                                                : own || ShellWindow(symbol) || Commands::Program().Available(symbol);
    action->setVisible(own || CommandAllowed(symbol, g.rightsLetter));
    bool enabled = available;
    if (!manufacturing_ && FollowsDiscounts(symbol)) enabled = enabled && g.settings.sconti;
    action->setEnabled(enabled);
    action->setToolTip(available ? QString() : QString::fromUtf8(kNotYetAvailable.data(),
                                                                  static_cast<int>(kNotYetAvailable.size())));
  }
}

std::vector<QAction*> MAINWINDOW::ActionsOf(std::string_view symbol) const {
  std::vector<QAction*> out;
  const auto [first, last] = actions_.equal_range(symbol);
  for (auto it = first; it != last; ++it) out.push_back(it->second);
  return out;
}

QMenu* MAINWINDOW::TopMenu(std::string_view title) const {
  const QString wanted = QString::fromUtf8(title.data(), static_cast<int>(title.size()));
  for (QAction* a : menuBar()->actions()) {
    if (a->menu() != nullptr && a->text().remove('&') == wanted) return a->menu();
  }
  return nullptr;
}

void MAINWINDOW::SETCA(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void MAINWINDOW::CloseAllChildren() { mdi_->closeAllSubWindows(); }

bool MAINWINDOW::OKGUSE() {
  if (SessionRegistered()) return true;
  ERROR("La sessione di lavoro è stata chiusa da un altro PC !");
  sessionLost_ = true;
  close();
  QApplication::quit();
  return false;
}

bool MAINWINDOW::BringForward(std::string_view symbol) {
  const QString wanted = QString::fromUtf8(symbol.data(), static_cast<int>(symbol.size()));
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (sub->property(mainwindow_detail::kCommandProperty).toString() != wanted) continue;
    if (sub->isMinimized()) sub->showNormal();
    // What was written meanwhile (elsewhere in the program or by another
    // workstation) shows, as it would in the window opened anew.
    for (gui::DataBrowser* list : sub->findChildren<gui::DataBrowser*>()) list->Refresh();
    mdi_->setActiveSubWindow(sub);
    sub->raise();
    gui::HoldKeysOpenedIn(sub);
    return true;
  }
  return false;
}

bool MAINWINDOW::BringStandingWindowForward() {
  // A window opened over a child of the area goes with that child's close;
  // one of no owner (an entry asked for by a window of none) outlives this
  // one.
  const auto standsAlone = [this](const QWidget* window) {
    if (window == this) return false;
    for (const QWidget* w = window->parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (w == mdi_) return false;
      if (w == this) return true;
    }
    return true;
  };
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Menus, tooltips and the like go by themselves.
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || !window->isVisible() || !standsAlone(window)) continue;
    // The clerk is told why the program stays before the window comes
    // forward, so that it keeps the keys once the box is answered.
    const QPointer<QWidget> standing(window);
    const std::string title = window->windowTitle().trimmed().toStdString();
    IMSG(title.empty() ? std::string("Prima di uscire dal programma rispondere alla finestra ancora aperta.")
                       : "Prima di uscire dal programma rispondere alla finestra '" + title + "'.");
    if (standing.isNull()) return true;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
  }
  return false;
}

void MAINWINDOW::Dispatch(std::string_view symbol) {
  using namespace mainwindow_detail;
  // Boxes of the checks and of what the command opens belong to this window.
  const gui::BoxOwner owner(this);
  if (symbol == kHelpIndex) {
    if (HelpIndexAvailable()) ShowHelp(kHelpIndex);
    return;
  }
  if (symbol == kHelpAbout) {
    HelpAbout(this);
    return;
  }
  // One window per command: a second use brings the open one forward, so a
  // table is never shown by two windows that disagree about it.
  if (BringForward(symbol)) return;
  const QList<QMdiSubWindow*> before = mdi_->subWindowList();
  RunCommand(symbol);
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!before.contains(sub)) {
      sub->setProperty(kCommandProperty, QString::fromUtf8(symbol.data(), static_cast<int>(symbol.size())));
    }
  }
}

void MAINWINDOW::RunCommand(std::string_view symbol) {
  using namespace mainwindow_detail;
  if (symbol == kOperators) {
    if (CommandAllowed(symbol, Glob().rightsLetter) && OKGUSE() && TOTLO("1")) {
      (new OPERATORI)->ShowInArea(mdi_);
    }
  } else if (symbol == kCompany) {
    if (CommandAllowed(symbol, Glob().rightsLetter) && OKGUSE() && TOTLO("1")) {
      DatiAzienda dialog(CompanyIdentityMissing(), this);
      if (dialog.exec() == QDialog::Accepted) SETCA(CaptionText());
    }
  } else if (symbol == kReleaseFlag) {
    // The flag test would refuse the very command that clears the flag.
    if (CommandAllowed(symbol, Glob().rightsLetter) && OKGUSE()) ReleaseStaleFlag();
  } else {
    // The year choice completes a year making whose program stopped: the
    // flag that program left must not refuse it.
    if (symbol == kChooseYear) data::ReleaseFlagOfStoppedYearMaking();
    Commands::Program().Dispatch(symbol, this, [this] { return OKGUSE(); });
  }
}

void MAINWINDOW::ShowAsLeft() {
  using namespace mainwindow_detail;
  const std::vector<std::string> kept = RWVALINI(false, false, {{kWindowSection, kWindowKey, ""}});
  const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(kept.front()));
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    showMaximized();
    return;
  }
  show();
}

void MAINWINDOW::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // A window outside the area waits for the clerk's answer (an entry
  // proposed by a document's end): the program stays, with that window in
  // front. Only a lost session ends whatever stands.
  if (!sessionLost_ && BringStandingWindowForward()) {
    event->ignore();
    return;
  }
  if (loggedIn_ && !sessionLost_ && !CONFERMA("Vuoi uscire dal programma ?")) {
    event->ignore();
    return;
  }
  CloseAllChildren();
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();
    return;
  }
  // The forms' ends on the way out may have proposed entries of their own.
  if (!sessionLost_ && BringStandingWindowForward()) {
    event->ignore();
    return;
  }
  closing_ = true;
  // The next start shows the window as it is left, on this workstation.
  if (isVisible() && !Glob().programFolder.empty()) {
    const std::string geometry = saveGeometry().toBase64().toStdString();
    RWVALINI(true, false, {{mainwindow_detail::kWindowSection, mainwindow_detail::kWindowKey, geometry}});
  }
  if (loggedIn_) ShutdownSteps(sessionLost_);
  event->accept();
}

void MAINWINDOW::keyPressEvent(QKeyEvent* event) {
  // F1 not taken by a child window opens the help index.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    Dispatch(mainwindow_detail::kHelpIndex);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace shell
