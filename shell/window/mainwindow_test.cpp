// The main window driven offscreen: logging in through the login window,
// the menu bars, disabled commands and their tooltip, the checks before a
// command, the close, and the whole start-up over the real windows.
#include "platform/testing/wait_for.h"
#include "shell/window/mainwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QKeySequence>
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "base/folders.h"
#include "platform/gui/data_browser.h"
#include "shell/guses.h"
#include "shell/oper.h"
#include "shell/shell_test_util.h"
#include "shell/window/company_dialog.h"
#include "shell/window/operatori.h"
#include "shell/window/password_dialog.h"
#include "shell/window/program.h"
#include "ui/brow2.h"

namespace mainwindow_test {

using Event = rt::RecordingSink::Event;
using shell::Glob;

void ClickOk(QDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

QAction* ActionIn(QMenu* menu, const char* symbol) {
  for (QAction* a : menu->actions()) {
    if (a->objectName() == symbol) return a;
  }
  return nullptr;
}

class MainWindowTest : public shell::shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    shell::Login login(Glob().dataFolder);
    ASSERT_TRUE(login.Prepare());
    ASSERT_TRUE(login.SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
    std::string error;
    ASSERT_TRUE(shell::SetOperator(Glob().dataFolder, "Vera", "V", "vera-pw", std::nullopt, &error)) << error;
    ASSERT_TRUE(shell::EnsureSessionTable(Glob().dataFolder, &error)) << error;
  }
  void TearDown() override {
    shell::Commands::Program().Remove("_ALIIVA");
    ShellTest::TearDown();
  }

  // Logs `name` in through the login window.
  void LogIn(const char* name, const char* password) {
    shell::Login login(Glob().dataFolder);
    shell::PASSWORD dialog(login);
    dialog.show();
    // One wrong attempt first: the window stays, the password is cleared.
    QTest::keyClicks(dialog.NameEdit(), name);
    QTest::keyClicks(dialog.PasswordEdit(), "sbagliata");
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.PasswordEdit()->text(), "");
    EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Operatore o password non validi !"}));
    QTest::keyClicks(dialog.PasswordEdit(), password);
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(shell::GEGUSE(true));
  }
};

// The main window opens maximised at the first start on a workstation,
// then as the clerk left it there.
TEST_F(MainWindowTest, TheMainWindowOpensMaximisedFirstThenAsItWasLeft) {
  {
    shell::MAINWINDOW first(false);
    first.ShowAsLeft();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    EXPECT_TRUE(first.isMaximized());
    first.showNormal();
    first.setGeometry(40, 50, 800, 600);
    ASSERT_TRUE(QTest::qWaitFor([&first] { return !first.isMaximized() && first.width() == 800; }, 5000));
    first.close();
  }
  {
    shell::MAINWINDOW second(false);
    second.ShowAsLeft();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_FALSE(second.isMaximized());
    EXPECT_EQ(second.size(), QSize(800, 600));
    second.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&second] { return second.isMaximized(); }, 5000));
    second.close();
  }
  shell::MAINWINDOW third(false);
  third.ShowAsLeft();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
  EXPECT_TRUE(third.isMaximized());
  third.close();
}

TEST_F(MainWindowTest, LogInOpenAMenuAndSeeADisabledItemsTooltip) {
  LogIn("Vera", "vera-pw");
  EXPECT_EQ(Glob().operatorName, "Vera");
  EXPECT_EQ(Glob().rightsLetter, "V");

  shell::MAINWINDOW w(false);
  w.SetLoggedIn(true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  QMenu* tables = w.TopMenu("Tabelle");
  ASSERT_NE(tables, nullptr);
  QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(tables->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->isVisible(); }));

  QAction* vat = ActionIn(tables, "_ALIIVA");
  ASSERT_NE(vat, nullptr);
  EXPECT_EQ(vat->text(), "Aliquote &IVA");
  EXPECT_FALSE(vat->isEnabled());
  const QPoint at = tables->actionGeometry(vat).center();
  QHelpEvent help(QEvent::ToolTip, at, tables->mapToGlobal(at));
  QApplication::sendEvent(tables, &help);
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text() == "non ancora disponibile"; }));
  tables->close();

  // The administrator's operator maintenance is not this operator's.
  for (QAction* a : w.ActionsOf("OPERATORI")) EXPECT_FALSE(a->isVisible());
  // Help and about are always there.
  for (QAction* a : w.ActionsOf("HelpAbout")) EXPECT_TRUE(a->isEnabled());

  sink_.AnswerNext(true);  // "Vuoi uscire dal programma ?"
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(shell::SessionRegistered());
}

TEST_F(MainWindowTest, TheWorkstationsSettingPicksTheBar) {
  Glob().rightsLetter = "Z";
  shell::MAINWINDOW standard(false);
  EXPECT_NE(standard.TopMenu("Tabelle"), nullptr);
  EXPECT_NE(standard.TopMenu("Contabilità"), nullptr);
  EXPECT_EQ(standard.TopMenu("Produzione"), nullptr);
  for (QAction* a : standard.ActionsOf("OPERATORI")) {
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->isEnabled());
  }
  shell::MAINWINDOW manufacturing(true);
  EXPECT_NE(manufacturing.TopMenu("Produzione"), nullptr);
  EXPECT_NE(manufacturing.TopMenu("Personale"), nullptr);
  EXPECT_EQ(manufacturing.TopMenu("Tabelle"), nullptr);
  EXPECT_EQ(manufacturing.ActionsOf("ADDIZIONALI").size(), 1u);

  // The discount entries of the standard bar follow the discount setting.
  shell::Commands::Program().Install("_CREASCONTI", [](QWidget*) {});
  Glob().settings.sconti = false;
  standard.UpdateMenu();
  manufacturing.UpdateMenu();
  EXPECT_FALSE(standard.ActionsOf("_CREASCONTI")[0]->isEnabled());
  EXPECT_TRUE(manufacturing.ActionsOf("_CREASCONTI")[0]->isEnabled());
  Glob().settings.sconti = true;
  standard.UpdateMenu();
  EXPECT_TRUE(standard.ActionsOf("_CREASCONTI")[0]->isEnabled());
  shell::Commands::Program().Remove("_CREASCONTI");
}

// Without a mouse a menu opens only by its letter: every entry of either bar has one. A letter given to an entry
// written without one is used by no other entry of its menu (two written alike take turns on the key).
TEST_F(MainWindowTest, EveryMenuEntryHasItsOwnLetter) {
  int shared = 0;
  for (const bool manufacturing : {false, true}) {
    shell::MAINWINDOW w(manufacturing);
    std::vector<QWidget*> menus{w.menuBar()};
    while (!menus.empty()) {
      QWidget* menu = menus.back();
      menus.pop_back();
      std::set<QString> letters;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu() != nullptr) menus.push_back(a->menu());
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(key.isEmpty()) << manufacturing << " " << a->text().toStdString();
        if (!letters.insert(key.toString()).second) ++shared;
      }
    }
  }
  EXPECT_EQ(shared, 1);  // "Movimenti &diversi" and "Vendite al &Dettaglio" of the standard bar, as written
  // What was written keeps its letter and its text.
  shell::MAINWINDOW manufacturing(true);
  EXPECT_EQ(manufacturing.TopMenu("Produzione")->menuAction()->text(), "&Produzione");
  EXPECT_EQ(manufacturing.TopMenu("Personale")->menuAction()->text().remove('&'), "Personale");
  EXPECT_EQ(manufacturing.ActionsOf("AGENDA_START")[0]->text(), "&Scadenze");
}

TEST_F(MainWindowTest, ACommandRunsOnlyWhileTheSessionLives) {
  LogIn("sovrintendente", "Pw-Admin");
  int runs = 0;
  shell::MAINWINDOW w(false);
  shell::Commands::Program().Install("_ALIIVA", [&](QWidget* owner) {
    EXPECT_EQ(owner, &w);
    ++runs;
  });
  w.UpdateMenu();
  w.SetLoggedIn(true);
  w.show();
  QAction* vat = w.ActionsOf("_ALIIVA").front();
  EXPECT_TRUE(vat->isEnabled());
  EXPECT_EQ(vat->toolTip(), vat->text().remove('&'));  // no "not yet" note
  vat->trigger();
  EXPECT_EQ(runs, 1);

  // Another workstation closed this session: the error, every window closes.
  ASSERT_TRUE(shell::GEGUSE(false));
  sink_.Clear();
  vat->trigger();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"La sessione di lavoro è stata chiusa da un altro PC !"}));
  EXPECT_TRUE(w.SessionLost());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ASecondUseOfACommandBringsItsOpenWindowForward) {
  LogIn("sovrintendente", "Pw-Admin");
  shell::MAINWINDOW w(false);
  int opened = 0;
  shell::Commands::Program().Install("_ALIIVA", [&](QWidget*) {
    ++opened;
    auto* child = new QWidget;
    child->setObjectName("ALIIVA");
    w.MdiArea()->addSubWindow(child)->show();
  });
  shell::Commands::Program().Install("_PAGAMENTI", [&](QWidget*) {
    w.MdiArea()->addSubWindow(new QWidget)->show();
  });
  w.UpdateMenu();
  w.SetLoggedIn(true);
  w.show();
  w.Dispatch("_ALIIVA");
  w.Dispatch("_PAGAMENTI");
  ASSERT_EQ(w.MdiArea()->subWindowList().size(), 2);
  EXPECT_NE(w.MdiArea()->activeSubWindow()->widget()->objectName(), "ALIIVA");
  w.Dispatch("_ALIIVA");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(w.MdiArea()->subWindowList().size(), 2);
  EXPECT_EQ(w.MdiArea()->activeSubWindow()->widget()->objectName(), "ALIIVA");
  // Closed, the command opens it again.
  w.MdiArea()->activeSubWindow()->close();
  ASSERT_TRUE(
      zubo::testwait::WaitFor([&] { return w.MdiArea()->subWindowList().size() == 1; }, "the closed window gone"));
  w.Dispatch("_ALIIVA");
  EXPECT_EQ(opened, 2);
  shell::Commands::Program().Remove("_PAGAMENTI");
  w.SetLoggedIn(false);
}

TEST_F(MainWindowTest, WithoutHelpPagesTheHelpIndexIsNotYetThere) {
  LogIn("sovrintendente", "Pw-Admin");
  Glob().installFolder = program_.path();
  shell::MAINWINDOW w(false);
  w.UpdateMenu();
  QAction* guide = w.ActionsOf("HelpIndex").front();
  EXPECT_FALSE(guide->isEnabled());
  EXPECT_EQ(guide->toolTip(), "non ancora disponibile");
  w.show();
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_TRUE(sink_.Texts(Event::Viewer).empty());
}

TEST_F(MainWindowTest, CloseAsksFirstAndF1OpensTheHelpIndex) {
  LogIn("sovrintendente", "Pw-Admin");
  Glob().installFolder = program_.path();
  std::filesystem::create_directories(program_.path() + "help");
  ASSERT_TRUE(testing_support::WriteFileBytes(program_.file("help/index.html"), "<html></html>"));
  shell::MAINWINDOW w(true);
  w.SetLoggedIn(true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(sink_.Texts(Event::Viewer), (std::vector<std::string>{program_.file("help/index.html")}));

  sink_.AnswerNext(false);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(shell::SessionRegistered());
  sink_.AnswerNext(true);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(shell::SessionRegistered());
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
}

// A window of the main window's own outside its area, standing when the
// program is left or opened by a child's close on the way out (an entry a
// document's end proposes), keeps the program open and comes forward until
// the clerk closes it; a lost session ends the program whatever stands.
TEST_F(MainWindowTest, AWindowOfItsOwnStandingKeepsTheProgramOpenUntilItIsClosed) {
  LogIn("sovrintendente", "Pw-Admin");
  shell::MAINWINDOW w(false);
  w.SetLoggedIn(true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  // Standing before the exit: nothing asked, nothing closed.
  auto* child = new QWidget;
  w.MdiArea()->addSubWindow(child)->show();
  auto* standing = new QDialog(&w);
  standing->setWindowTitle("Prima Nota");
  standing->show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  // The clerk is told why the program stays, the window named.
  ASSERT_FALSE(sink_.Texts(Event::Information).empty());
  EXPECT_EQ(sink_.Texts(Event::Information).back(), "Prima di uscire dal programma rispondere alla finestra 'Prima Nota'.");
  EXPECT_EQ(w.MdiArea()->subWindowList().size(), 1);
  EXPECT_TRUE(QTest::qWaitForWindowActive(standing));
  delete standing;
  // So does one of no owner (an entry asked for by a window of none).
  auto alone = std::make_unique<QDialog>();
  alone->show();
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(sink_.Texts(Event::Information).back(),
            "Prima di uscire dal programma rispondere alla finestra ancora aperta.");
  alone.reset();

  // Opened by the child's close on the way out.
  QPointer<QDialog> opened;
  struct OpensOnClose : QObject {
    QWidget* owner;
    QPointer<QDialog>* opened;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close && opened->isNull()) {
        *opened = new QDialog(owner);
        (*opened)->show();
      }
      return false;
    }
  } opensOnClose;
  opensOnClose.owner = &w;
  opensOnClose.opened = &opened;
  child->installEventFilter(&opensOnClose);
  sink_.AnswerNext(true);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.MdiArea()->subWindowList().isEmpty());
  ASSERT_FALSE(opened.isNull());
  EXPECT_TRUE(QTest::qWaitForWindowActive(opened));
  EXPECT_TRUE(shell::SessionRegistered());
  opened->close();
  sink_.AnswerNext(true);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(shell::SessionRegistered());
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
}

TEST_F(MainWindowTest, ALostSessionEndsTheProgramWhateverStands) {
  LogIn("sovrintendente", "Pw-Admin");
  shell::MAINWINDOW w(false);
  w.SetLoggedIn(true);
  w.show();
  (new QDialog(&w))->show();
  ASSERT_TRUE(shell::GEGUSE(false));
  EXPECT_FALSE(w.OKGUSE());
  EXPECT_FALSE(w.isVisible());
}

void ClickSave(QDialog& dialog) {
  auto* save = dialog.findChild<QPushButton*>("SALVA");
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);
}

TEST_F(MainWindowTest, TheAdministratorAddsAnOperatorWhoThenLogsIn) {
  LogIn("sovrintendente", "Pw-Admin");
  shell::MAINWINDOW w(false);
  w.SetLoggedIn(true);
  w.show();
  w.ActionsOf("OPERATORI").front()->trigger();
  ASSERT_EQ(w.MdiArea()->subWindowList().size(), 1);
  auto* list = qobject_cast<shell::OPERATORI*>(w.MdiArea()->subWindowList().front()->widget());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Browser()->model()->rowCount(), 2);  // the administrator and Vera
  // The shared browser with the columns "Cod." and "Operatore".
  EXPECT_NE(qobject_cast<ui::BROW2*>(list->Browser()), nullptr);
  ASSERT_EQ(list->Browser()->model()->columnCount(), 2);
  EXPECT_EQ(list->Browser()->model()->headerData(0, Qt::Horizontal).toString(), "Cod.");
  EXPECT_EQ(list->Browser()->model()->headerData(1, Qt::Horizontal).toString(), "Operatore");
  EXPECT_GE(list->Browser()->viewport()->width(), list->Browser()->horizontalHeader()->length())
      << "both columns show whole";

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<shell::OPERATORI_FORM*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->NameEdit(), "Gino");
    form->RightsBox()->setCurrentIndex(form->RightsBox()->findData("A"));
    // Two passwords that differ: refused, the focus on the password.
    QTest::keyClicks(form->PasswordEdit(), "gino-pw");
    QTest::keyClicks(form->ConfirmationEdit(), "gino-px");
    ClickSave(*form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->PasswordEdit());
    QTest::keyClicks(form->PasswordEdit(), "gino-pw");
    QTest::keyClicks(form->ConfirmationEdit(), "gino-pw");
    ClickSave(*form);
  });
  list->EDITFORM(0);
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Le due password non coincidono !");
  EXPECT_EQ(list->Browser()->model()->rowCount(), 3);
  EXPECT_EQ(shell::Login(Glob().dataFolder).OKPSW("Gino", "gino-pw"), shell::Login::Result::kOk);
  EXPECT_EQ(Glob().rightsLetter, "A");

  // Another operator never reaches the window, not even by its command.
  w.CloseAllChildren();
  w.UpdateMenu();
  for (QAction* a : w.ActionsOf("OPERATORI")) EXPECT_FALSE(a->isVisible());
  w.Dispatch("OPERATORI");
  EXPECT_TRUE(w.MdiArea()->subWindowList().isEmpty());
  sink_.AnswerNext(true);
  EXPECT_TRUE(w.close());
}

// The operators window by keyboard: no key of its own collides with a
// mnemonic of the main menu (Alt+C once opened "Contabilità" instead of
// closing), F2 opens the new operator's form, Esc closes the window.
TEST_F(MainWindowTest, TheOperatorsWindowByKeyboard) {
  LogIn("sovrintendente", "Pw-Admin");
  for (const bool manufacturing : {false, true}) {
    shell::MAINWINDOW w(manufacturing);
    w.SetLoggedIn(true);
    w.UpdateMenu();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    std::set<QString> menuKeys;
    for (QAction* a : w.menuBar()->actions()) {
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      if (!key.isEmpty()) menuKeys.insert(key.toString());
    }
    ASSERT_FALSE(menuKeys.empty());
    w.Dispatch("OPERATORI");
    ASSERT_EQ(w.MdiArea()->subWindowList().size(), 1);
    auto* list = qobject_cast<shell::OPERATORI*>(w.MdiArea()->subWindowList().front()->widget());
    ASSERT_NE(list, nullptr);
    for (QAbstractButton* b : list->findChildren<QAbstractButton*>()) {
      const QKeySequence key = QKeySequence::mnemonic(b->text());
      EXPECT_TRUE(key.isEmpty() || !menuKeys.contains(key.toString())) << b->objectName().toStdString();
    }
    EXPECT_EQ(list->Button("NUOVO")->toolTip(), "F2 - Nuovo operatore");
    list->Browser()->setFocus();
    // Polled, not timed: under load the form may take a while to open. The
    // poll owns what it writes, for it may still be scheduled when this
    // iteration has ended; it gives up, closing a form it found, once the
    // deadline has passed, so that the test fails instead of hanging.
    auto opened = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(QDeadlineTimer)>>();
    std::weak_ptr<std::function<void(QDeadlineTimer)>> self = poll;
    *poll = [opened, self](QDeadlineTimer deadline) {
      auto* form = qobject_cast<shell::OPERATORI_FORM*>(QApplication::activeModalWidget());
      // Keys go where the focus is: wait until it is in the form.
      if (form != nullptr && form->isAncestorOf(QApplication::focusWidget())) {
        *opened = true;
        QTest::keyClick(form, Qt::Key_Escape);
        if (form->isVisible()) form->reject();
      } else if (!deadline.hasExpired()) {
        if (form != nullptr) form->activateWindow();
        QTimer::singleShot(10, [next = self.lock(), deadline] { (*next)(deadline); });
      } else if (form != nullptr) {
        form->reject();  // never focused: the test fails below, it does not hang
      }
    };
    QTimer::singleShot(0, [poll] { (*poll)(QDeadlineTimer(20000)); });
    QTest::keyClick(list->Browser(), Qt::Key_F2);
    (void)QTest::qWaitFor([opened] { return *opened && QApplication::activeModalWidget() == nullptr; }, 20000);
    EXPECT_TRUE(*opened);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    list->Browser()->setFocus();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : list->Browser(), Qt::Key_Escape);
    // The key's operation runs queued and the window goes by a deferred delete.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.MdiArea()->subWindowList().isEmpty(); }, 20000))
        << "Esc closes the window";
    w.SetLoggedIn(false);
    w.close();
  }
}

// The company identity is changed later only by the administrator's
// command, which refreshes the caption; other operators do not see it.
TEST_F(MainWindowTest, TheAdministratorChangesTheCompanyIdentity) {
  LogIn("sovrintendente", "Pw-Admin");
  shell::MAINWINDOW w(false);
  w.SetLoggedIn(true);
  w.UpdateMenu();
  w.show();
  ASSERT_FALSE(w.ActionsOf("DATIAZIENDA").empty());
  for (QAction* a : w.ActionsOf("DATIAZIENDA")) EXPECT_TRUE(a->isVisible() && a->isEnabled());
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<shell::DatiAzienda*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->NameEdit()->setText("Bianchi Spa");
    dialog->NumberEdit()->setText("01234567897");
    // F5 saves, as in every form of the program.
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "dialog not active";
    QTest::keyClick(dialog->NumberEdit(), Qt::Key_F5);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "F5 did not save";
      ClickOk(*dialog);
    }
  });
  w.ActionsOf("DATIAZIENDA").front()->trigger();
  EXPECT_EQ(Glob().companyName, "Bianchi Spa");
  EXPECT_TRUE(w.windowTitle().contains("Bianchi Spa"));

  Glob().rightsLetter = "V";
  w.UpdateMenu();
  for (QAction* a : w.ActionsOf("DATIAZIENDA")) EXPECT_FALSE(a->isVisible());
  w.Dispatch("DATIAZIENDA");  // nothing opens: no modal dialog to answer
  sink_.AnswerNext(true);
  EXPECT_TRUE(w.close());
}

// The whole start-up over the real windows: first-start password, login,
// main window with its caption.
TEST_F(MainWindowTest, StartUpOverTheRealWindows) {
  testing_support::TempDir program, data, runtime;
  QTimer driver;
  int admin = 0, logins = 0, company = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<shell::AdministratorPasswordDialog*>(modal)) {
      ++admin;
      d->PasswordEdit()->setText("Primo-1");
      d->ConfirmationEdit()->setText("Primo-1");
      ClickOk(*d);
    } else if (auto* l = qobject_cast<shell::PASSWORD*>(modal)) {
      ++logins;
      // The only operator of a new data folder is offered.
      EXPECT_EQ(l->NameEdit()->text(), "sovrintendente");
      l->PasswordEdit()->setText("Primo-1");
      ClickOk(*l);
    } else if (auto* c = qobject_cast<shell::DatiAzienda*>(modal)) {
      // First a VAT number that fails its check: refused, the focus on it.
      ++company;
      c->NameEdit()->setText("Rossi Srl");
      EXPECT_EQ(c->CountryEdit()->text(), "IT");
      c->NumberEdit()->setText("01234567890");
      ClickOk(*c);
      EXPECT_TRUE(c->isVisible());
      EXPECT_EQ(c->focusWidget(), c->NumberEdit());
      c->NumberEdit()->setText("01234567897");
      ClickOk(*c);
    }
  });
  driver.start(50);

  shell::StartupContext context;
  context.args = {"--program-folder", program.path(), "--data-folder", data.path()};
  context.executableFolder = shell::ExecutableFolder();
  context.runtimeFolder = QString::fromStdString(runtime.path());
  shell::QtStartupUi ui;
  shell::Startup startup;
  shell::BuildStartup(startup, ui, context);
  ASSERT_TRUE(startup.Run()) << startup.EndedAt();
  ui.Finish();
  driver.stop();

  EXPECT_EQ(admin, 1);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(company, 1);
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"La partita I.V.A. IT 01234567890 non è valida !"});
  ASSERT_NE(ui.MainWindow(), nullptr);
  EXPECT_TRUE(ui.MainWindow()->isVisible());
  EXPECT_TRUE(ui.MainWindow()->windowTitle().startsWith("zubo+    Anno "));
  EXPECT_TRUE(ui.MainWindow()->windowTitle().endsWith("Rossi Srl   -  operatore: SOVRINTENDENTE"))
      << ui.MainWindow()->windowTitle().toStdString();
  EXPECT_EQ(Glob().companyVat, "IT01234567897");
  EXPECT_NE(ui.MainWindow()->TopMenu("Tabelle"), nullptr);
  sink_.AnswerNext(true);
  EXPECT_TRUE(ui.MainWindow()->close());
}

}  // namespace mainwindow_test
