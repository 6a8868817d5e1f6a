// Every command the program wires exists in a menu bar and becomes available,
// so a misspelt symbol cannot leave a built window unreachable.
#include "app/wiring/program_wiring.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

#include "accounts/pdc.h"
#include "accounts/window/pdcv.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "documents/form/form_dialogs.h"
#include "items/core/items_test_support.h"
#include "items/item_commands.h"
#include "platform/ini/ini_file.h"
#include "registry/registry_env.h"
#include "shell/commands.h"
#include "shell/guses.h"
#include "shell/startup.h"
#include "shell/startup_sequence.h"
#include "tables/banc.h"
#include "tables/core/pagamenti_logic.h"
#include "tables/tables_env.h"
#include "tables/tables_gui_test_support.h"

namespace {

// The start-up is built, never run: no window is asked for.
class NoWindows final : public shell::StartupUi {
 public:
  void ShowSplash() override {}
  void Progress(const std::string&) override {}
  bool AskAdministratorPassword(shell::Login&) override { return false; }
  bool AskLogin(shell::Login&) override { return false; }
  void CreateMainWindow() override {}
  void SetCaption(const std::string&) override {}
  void BringForward() override {}
};

bool InSomeMenu(const std::string& symbol) {
  for (const bool manufacturing : {true, false}) {
    const auto commands = shell::CommandsOf(shell::MenuBar(manufacturing));
    if (std::find(commands.begin(), commands.end(), symbol) != commands.end()) return true;
  }
  return false;
}

TEST(ProgramWiring, EveryInstalledCommandIsInAMenuAndAvailable) {
  wiring::InstallSubsystems();
  ASSERT_FALSE(wiring::InstalledCommands().empty());
  for (const auto& symbol : wiring::InstalledCommands()) {
    EXPECT_TRUE(InSomeMenu(symbol)) << symbol;
    EXPECT_TRUE(shell::Commands::Program().Available(symbol)) << symbol;
  }
  // The item cards reach the item history through its command.
  EXPECT_TRUE(items::ItemHistoryCommandOf());
  EXPECT_TRUE(items::ItemPrintsCommandOf());
  // The document form's labels reach the label printer.
  EXPECT_TRUE(wiring::ProgramDocPrintEnv().labels);
  for (const char* symbol : {"_COMMMAIN", "_MAOP", "MAOP", "_MAUT", "_TRACKFIND", "ADDIZIONALI"})
    EXPECT_TRUE(shell::Commands::Program().Available(symbol)) << symbol;
}

// Every step the program registers finds its place in the program's own
// start-up: a step whose name matches no place would never run.
TEST(ProgramWiring, RegisteredStartupStepsTakeTheirWaitingPlaces) {
  wiring::InstallSubsystems();
  const std::vector<std::string> registered = shell::RegisteredStepNames();
  ASSERT_FALSE(registered.empty());
  NoWindows ui;
  shell::StartupContext context;
  shell::Startup startup;
  shell::BuildStartup(startup, ui, context);
  for (const std::string& name : registered) {
    const auto& steps = startup.Steps();
    const auto it = std::find_if(steps.begin(), steps.end(), [&](const auto& e) { return e.name == name; });
    ASSERT_NE(it, steps.end()) << name << " has no place in the start-up";
    EXPECT_TRUE(it->run != nullptr && it->waitingFor.empty()) << name << " is still waiting";
  }
}

// The company page shows the run's company identity, name and VAT number.
TEST(ProgramWiring, PreferencesShowTheCompanyIdentity) {
  shell::GlobalsGuard globals;
  shell::Glob().companyName = "Rossi Srl";
  shell::Glob().companyVat = "IT01234567897";
  const settings::PreferencesEnv env = wiring::ProgramPreferencesEnv(nullptr);
  EXPECT_EQ(env.companyName, "Rossi Srl");
  EXPECT_EQ(env.companyVat, "IT01234567897");
}

// The chart of accounts serves the windows that waited for it: the account
// picker of the preferences and of the bank card, and the accounts of the
// registry's subjects.
TEST(ProgramWiring, TheChartOfAccountsServesItsCallers) {
  wiring::InstallSubsystems();
  EXPECT_NE(wiring::ProgramPreferencesEnv(nullptr).accountPicker, nullptr);
  EXPECT_TRUE(tables::Env().pickAccount);
  EXPECT_TRUE(registry::Env().subAccounts);
}

// A new firm's bank card: the folder button beside "Piano dei Conti" opens
// the account picker on a chart still empty, which says so; Esc leaves it,
// and the card keeps all that was typed, its account field too.
class NewFirmBank : public wiring::testsupport::FreshDataFolderTest {};

TEST_F(NewFirmBank, EscLeavesThePickerOfTheEmptyChartAndTheCardKeepsItsTyping) {
  LogInWithYears({"2026"});
  ASSERT_TRUE(accounts::PDC().IsOpen());
  tables::BANKT bank;
  ASSERT_TRUE(bank.IsOpen());
  tables::BANCFORM card(nullptr, bank, 0, true);
  card.show();
  card.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
  const std::vector<std::pair<const char*, QString>> typed = {
      {"CDES", "BANCA NUOVA"}, {"CAGENZIA", "CENTRO"}, {"CMASTRO_CASH", "5.1.12"}};
  for (const auto& [name, text] : typed) {
    card.Edit(name)->setFocus();
    QTest::keyClicks(card.Edit(name), text);
  }
  const auto acted = tables::testsupport::WhenModal<accounts::PDCV>([](accounts::PDCV* picker) {
    EXPECT_EQ(picker->windowTitle(), "Selezione Conto");
    const auto* empty = picker->findChild<QLabel*>("FTVUOTO");
    EXPECT_TRUE(empty != nullptr && empty->isVisible());
    if (empty != nullptr) {
      EXPECT_EQ(empty->text(), "Il piano dei conti non ha ancora conti da scegliere.");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  // The picker runs modal inside the click, over the card (modal too).
  QTest::mouseClick(card.findChild<QPushButton*>("SELCONTO"), Qt::LeftButton);
  EXPECT_TRUE(*acted);
  EXPECT_EQ(QApplication::activeModalWidget(), &card);
  EXPECT_TRUE(card.isVisible());
  for (const auto& [name, text] : typed) EXPECT_EQ(card.Edit(name)->text(), text) << name;
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  card.reject();
}

// The rooms below reach the higher ones through what the program installs:
// the payment form's charge item is the items' own, and a saved document's
// journal entry opens the journal's form.
class ReachingUp : public items::testsupport::ItemsTest {};

TEST_F(ReachingUp, PaymentTermExpenseIsTheItemsChargeItem) {
  AddItem("SP1", "P", "SPESE INCASSO");
  wiring::InstallSubsystems();
  tables::PaymentTermForm form;
  form.ChooseExpense("SPESE INCASSO");
  EXPECT_EQ(rt::RTrim(form.expense.code), "SP1");
  EXPECT_EQ(rt::RTrim(form.expense.description), "SPESE INCASSO");
  form.ChooseExpense("SPESE ALTRE");
  EXPECT_EQ(form.expense.code, "");
  EXPECT_EQ(form.expense.description, tables::kNessuna);
  EXPECT_TRUE(documents::form::InstalledFormDialogs().journalEntry);
}

// The exclusive-operation flag names its holder as the program names its
// session: a flag whose holder's session has stopped is cleared, the one of
// a session at work is not.
class FlagHolder : public wiring::testsupport::FreshDataFolderTest {};

TEST_F(FlagHolder, TheFlagNamesItsHoldersSession) {
  LogInWithYears({"2024"});
  ASSERT_TRUE(shell::TOTLO("4"));
  const ini::IniFile shared(shell::Glob().SharedIni());
  EXPECT_EQ(shared.GetString("Srv", "TotLoOwner"), shell::SessionIdentity());
  EXPECT_FALSE(shell::ClearTotloOfGoneHolder());
  ASSERT_TRUE(shell::TOTLO("0"));
  EXPECT_EQ(shared.GetString("Srv", "TotLoOwner"), "");
  // A holder on this workstation whose program has ended.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  ini::IniFile left(shell::Glob().SharedIni());
  ASSERT_TRUE(left.WriteString("Srv", "TotLo", "2mario"));
  ASSERT_TRUE(left.WriteString("Srv", "TotLoOwner", "pc1:" + std::to_string(ended)));
  EXPECT_TRUE(shell::ClearTotloOfGoneHolder());
  EXPECT_EQ(shell::TotloValue(), "");
}

}  // namespace
