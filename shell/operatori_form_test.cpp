// The operator form: what it refuses, a new operator who can then log in,
// a change that keeps or replaces the password, and the administrator's row.
#include "shell/operatori_form.h"

#include <gtest/gtest.h>

#include "shell/okpsw.h"
#include "shell/oper.h"
#include "shell/shell_test_util.h"

namespace operatori_form_test {

using Event = rt::RecordingSink::Event;
using shell::FormMode;
using shell::Glob;
using shell::OperatorForm;

class OperatorFormTest : public shell::shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    login_.emplace(Glob().dataFolder);
    ASSERT_TRUE(login_->Prepare());
    ASSERT_TRUE(login_->SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  }
  bool Save(FormMode mode, const OperatorForm& f) { return shell::SaveOperatorForm(Glob().dataFolder, mode, f); }
  bool CanLogIn(const char* name, const char* password) {
    return shell::Login(Glob().dataFolder).OKPSW(name, password) == shell::Login::Result::kOk;
  }
  std::optional<shell::Login> login_;
};

TEST_F(OperatorFormTest, RefusedForms) {
  struct Case {
    FormMode mode;
    OperatorForm form;
    const char* error;
  };
  const Case cases[] = {
      {FormMode::kNew, {"", "", "V", "a", "a"}, "Indicare il nome dell'operatore !"},
      {FormMode::kNew, {"Nome troppo lungo xx", "", "V", "a", "a"},
       "Il nome dell'operatore può avere al massimo 15 caratteri !"},
      {FormMode::kNew, {"sovrintendente", "", "V", "a", "a"}, "Operatore già presente !"},
      {FormMode::kNew, {"Luca", "", "Z", "a", "a"}, "Indicare i diritti dell'operatore (M, A o V) !"},
      {FormMode::kNew, {"Luca", "", "", "a", "a"}, "Indicare i diritti dell'operatore (M, A o V) !"},
      {FormMode::kNew, {"Luca", "", "V", "", ""}, "Indicare la password dell'operatore !"},
      {FormMode::kNew, {"Luca", "", "V", "a", "b"}, "Le due password non coincidono !"},
      {FormMode::kModify, {"Luca", "", "V", "", ""}, "Operatore inesistente !"},
  };
  for (const Case& c : cases) {
    sink_.Clear();
    EXPECT_FALSE(Save(c.mode, c.form)) << c.error;
    EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{c.error}));
  }
  EXPECT_EQ(shell::OPER(Glob().dataFolder, true).Rows().size(), 1u);
}

TEST_F(OperatorFormTest, NewAndChangedOperators) {
  ASSERT_TRUE(Save(FormMode::kNew, {" Luca ", "12", "A", "luca-1", "luca-1"}));
  EXPECT_EQ(Save(FormMode::kNew, {"Luca", "", "A", "x", "x"}), false);  // already there
  EXPECT_TRUE(CanLogIn("Luca", "luca-1"));
  EXPECT_EQ(Glob().rightsLetter, "A");
  const OperatorForm loaded = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  EXPECT_EQ(loaded.code, "12");
  EXPECT_EQ(loaded.rights, "A");
  EXPECT_EQ(loaded.password, "");

  // A change without a password keeps the old one.
  ASSERT_TRUE(Save(FormMode::kModify, {"Luca", "13", "V", "", ""}));
  EXPECT_TRUE(CanLogIn("Luca", "luca-1"));
  EXPECT_EQ(Glob().rightsLetter, "V");
  // The administrator resets it.
  ASSERT_TRUE(Save(FormMode::kModify, {"Luca", "13", "V", "nuova-2", "nuova-2"}));
  EXPECT_FALSE(CanLogIn("Luca", "luca-1"));
  EXPECT_TRUE(CanLogIn("Luca", "nuova-2"));

  // The administrator's row keeps its "Z", whatever the form says.
  ASSERT_TRUE(Save(FormMode::kModify, {"sovrintendente", "", "V", "Pw-2", "Pw-2"}));
  EXPECT_TRUE(CanLogIn("sovrintendente", "Pw-2"));
  EXPECT_EQ(shell::LoadOperatorForm(Glob().dataFolder, "sovrintendente").rights, "Z");
}

// Administrator B sets an operator's rights while administrator A has the
// operator's form open: A's save of the till code writes the code alone and
// B's rights stay. A code both change is a clash, named: nothing is
// written, A's form shows the stored code, and A's next save goes through.
TEST_F(OperatorFormTest, AChangeWritesOnlyWhatTheFormChangedAndNamesAClash) {
  ASSERT_TRUE(Save(FormMode::kNew, {"Luca", "12", "A", "luca-1", "luca-1"}));
  OperatorForm mine = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  ASSERT_TRUE(mine.loaded);
  OperatorForm theirs = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  theirs.rights = "V";
  ASSERT_TRUE(shell::StoreOperatorForm(Glob().dataFolder, theirs));
  mine.code = "13";
  ASSERT_TRUE(shell::StoreOperatorForm(Glob().dataFolder, mine));
  OperatorForm stored = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  EXPECT_EQ(stored.rights, "V") << "the other administrator's rights stay";
  EXPECT_EQ(stored.code, "13");
  EXPECT_TRUE(CanLogIn("Luca", "luca-1"));

  theirs = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  theirs.code = "20";
  ASSERT_TRUE(shell::StoreOperatorForm(Glob().dataFolder, theirs));
  mine.code = "30";
  mine.rights = "M";
  sink_.Clear();
  EXPECT_FALSE(shell::StoreOperatorForm(Glob().dataFolder, mine));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"L'operatore è stato modificato da un altro amministratore mentre era aperto "
                                     "qui.\rIl campo Codice ora mostra il dato salvato: controllare e salvare di "
                                     "nuovo."});
  stored = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  EXPECT_EQ(stored.code, "20");
  EXPECT_EQ(stored.rights, "V") << "nothing written";
  EXPECT_EQ(mine.code, "20");
  EXPECT_EQ(mine.rights, "M") << "what only this form changed stays typed";
  ASSERT_TRUE(shell::StoreOperatorForm(Glob().dataFolder, mine));
  stored = shell::LoadOperatorForm(Glob().dataFolder, "Luca");
  EXPECT_EQ(stored.code, "20");
  EXPECT_EQ(stored.rights, "M");
}

}  // namespace operatori_form_test
