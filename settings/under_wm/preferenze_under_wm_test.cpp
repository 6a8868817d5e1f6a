// Preferenze opened as a clerk opens it, on a real display with a window
// manager (run_under_wm.sh), keys pressed on the X server's keyboard: the
// window manager gives the window the keyboard as it maps it, which the
// offscreen platform never shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <dlfcn.h>

#include <initializer_list>
#include <iterator>

#include "base/gestglobini.h"
#include "base/totlo.h"
#include "settings/preferenze.h"
#include "settings/settings_test_support.h"

namespace settings {
namespace {

// Keys pressed on the X server's keyboard (the XTest extension, opened at
// run time): they reach the window the window manager gave the focus.
class ServerKeys {
 public:
  ServerKeys() {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11_ == nullptr || xtst_ == nullptr) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
    code_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
    sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
    fake_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    if (open_ != nullptr && close_ != nullptr && code_ != nullptr && sync_ != nullptr && fake_ != nullptr) {
      display_ = open_(nullptr);
    }
  }
  ~ServerKeys() {
    if (display_ != nullptr) close_(display_);
    if (xtst_ != nullptr) dlclose(xtst_);
    if (x11_ != nullptr) dlclose(x11_);
  }
  bool Ready() const { return display_ != nullptr; }
  // Types the keys (X keysyms) one after the other.
  void Type(std::initializer_list<unsigned long> keysyms) {
    for (unsigned long k : keysyms) {
      fake_(display_, code_(display_, k), 1, 0);
      fake_(display_, code_(display_, k), 0, 0);
    }
    sync_(display_, 0);
  }

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned char (*code_)(void*, unsigned long) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
};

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
  ServerKeys keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X display with the XTest extension";
  PREFERENZE d(env_, nullptr);
  d.show();
  ASSERT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }, 20000));
  keys.Type({'v', 'i', 'a', ' ', 'p', 'o'});
  auto* address = d.findChild<QLineEdit*>("CINDIRIZZO");
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([address] { return address->text() == "via po"; }, 5000))
      << address->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), address);
  EXPECT_FALSE(d.findChild<QCheckBox*>("CBPERS")->isChecked());
}

}  // namespace
}  // namespace settings
