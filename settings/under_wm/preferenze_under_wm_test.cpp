// Preferenze opened as a clerk opens it, on a real display with a window
// manager (run_under_wm.sh), keys pressed on the X server's keyboard: the
// window manager gives the window the keyboard as it maps it, which the
// offscreen platform never shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "base/gestglobini.h"
#include "base/totlo.h"
#include "platform/gui/server_keys_test_util.h"
#include "settings/preferenze.h"
#include "settings/settings_test_support.h"

namespace settings {
namespace {

class PreferenzeUnderWindowManager : public testsupport::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    shell::ResetTotloState();
    MakeIva({{"22", "Iva 22%"}});
    MakeParac(0);
    env_.companyName = "Rossi Srl";
    env_.companyVat = "IT01234567890";
    ASSERT_TRUE(shell::GESTGLOBINI(false));
  }
  PreferencesEnv env_;
};

// The window manager activates Preferenze as it maps it: the keys the X
// server sends at once reach the company's address, the first field that
// takes text, not the "Persona fisica" box before it.
TEST_F(PreferenzeUnderWindowManager, TheFirstKeysTypedLandInTheFirstField) {
  gui::guitest::ServerKeys keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X display with the XTest extension";
  PREFERENZE d(env_, nullptr);
  d.show();
  ASSERT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }, 20000));
  for (char c : std::string("via po")) keys.Press({static_cast<unsigned char>(c)});
  auto* address = d.findChild<QLineEdit*>("CINDIRIZZO");
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([address] { return address->text() == "via po"; }, 5000))
      << address->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), address);
  EXPECT_FALSE(d.findChild<QCheckBox*>("CBPERS")->isChecked());
}

}  // namespace
}  // namespace settings
