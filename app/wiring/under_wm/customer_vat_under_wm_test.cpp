// A sales invoice typed ahead by a clerk who does not wait for the program,
// keys pressed on the X server's keyboard of a real display with a window
// manager: F2 on the sales list, the customer, the row, F5, while the new
// form is slow to come up (a loaded machine), so that the keys typed behind
// F2 reach it together. The customer's conditions (his VAT regime) are the
// invoice's whatever the pace; the invoice is read from disk.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/document_date_road_test_support.h"
#include "documents/form/moviform.h"
#include "documents/store/movidoc.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"

namespace {

using zubo::testwait::WaitFor;

// Keys pressed on the X server's keyboard (the XTest extension, opened at
// run time) from a thread of their own, one every `paceMs`, while the
// program works: they reach the window the window manager gave the focus.
class ServerTypist {
 public:
  ServerTypist() {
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
  ~ServerTypist() {
    if (typing_.joinable()) typing_.join();
    if (display_ != nullptr) close_(display_);
    if (xtst_ != nullptr) dlclose(xtst_);
    if (x11_ != nullptr) dlclose(x11_);
  }
  bool Ready() const { return display_ != nullptr; }
  bool Done() const { return done_; }

  // Types the keys (X keysyms; capitals with Shift) one every `paceMs`.
  void Type(std::vector<unsigned long> keysyms, int paceMs) {
    typing_ = std::thread([this, keysyms = std::move(keysyms), paceMs] {
      for (unsigned long k : keysyms) {
        const bool capital = k >= 'A' && k <= 'Z';
        if (capital) fake_(display_, code_(display_, kShift), 1, 0);
        fake_(display_, code_(display_, capital ? k + ('a' - 'A') : k), 1, 0);
        fake_(display_, code_(display_, capital ? k + ('a' - 'A') : k), 0, 0);
        if (capital) fake_(display_, code_(display_, kShift), 0, 0);
        sync_(display_, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
      }
      done_ = true;
    });
  }

  static constexpr unsigned long kTab = 0xFF09, kReturn = 0xFF0D, kF2 = 0xFFBF, kF5 = 0xFFC2, kShift = 0xFFE1;

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned char (*code_)(void*, unsigned long) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
  std::thread typing_;
  std::atomic<bool> done_{false};
};

// The first document form shown keeps the program busy for a while as it
// comes up, as on a loaded machine: the window manager activates it late,
// and the keys typed behind F2 meanwhile wait for it together.
class SlowForm : public QObject {
 public:
  explicit SlowForm(int ms) : ms_(ms) { QApplication::instance()->installEventFilter(this); }
  ~SlowForm() override { QApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!slowed_ && event->type() == QEvent::Show && qobject_cast<documents::form::MOVIFORM*>(watched) != nullptr) {
      slowed_ = true;
      QThread::msleep(ms_);
    }
    return false;
  }

 private:
  int ms_;
  bool slowed_ = false;
};

// The customer left by Tab for the discount (where his choice sends the
// keys), then on by Tab past the destination, the notes, the attachments'
// buttons and box and the rows to the row's code.
constexpr int kTabsToTheCode = 8;

class CustomerTypedAhead : public wiring::testsupport::DocumentDateRoad, public ::testing::WithParamInterface<int> {
 protected:
  static std::string Focus() {
    const QWidget* w = QApplication::focusWidget();
    return w == nullptr ? "no field" : w->objectName().toStdString() + " of " + w->window()->windowTitle().toStdString();
  }
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    const std::string year = std::to_string(rt::Date::Today().Year());
    ASSERT_NO_FATAL_FAILURE(SetUpFirm({year.c_str()}));
  }
};

// F2, Tab to the customer, "NERI SNC", Tab to the discount the customer's
// choice goes to, Tab on past the destination and the notes to the code,
// "1001", Return, F5, the form slow to come up: the keys reach the fields
// they were typed for, the invoice is stored with its row and entry, and it
// carries the customer's VAT regime from its first save: no save finds the
// regime changed.
TEST_P(CustomerTypedAhead, TheInvoiceTakesTheCustomersVatRegime) {
  const int pace = GetParam();
  ServerTypist typist;
  if (!typist.Ready()) GTEST_SKIP() << "no X display with the XTest extension";
  ASSERT_NO_FATAL_FAILURE(ShowSalesList());
  std::vector<unsigned long> keys = {ServerTypist::kF2, ServerTypist::kTab, ServerTypist::kTab};
  for (char ch : std::string("NERI SNC")) keys.push_back(static_cast<unsigned char>(ch));
  const size_t leaving = keys.size();
  for (int i = 0; i < kTabsToTheCode; ++i) keys.push_back(ServerTypist::kTab);
  for (char ch : std::string("1001")) keys.push_back(static_cast<unsigned char>(ch));
  keys.push_back(ServerTypist::kReturn);
  keys.push_back(ServerTypist::kF5);
  {
    // Up until the row's Return is typed, or at a slower pace until the
    // customer has been left and the Tabs after it are typed, well before
    // the keys held for a window opening are given up.
    const int upToTheReturn = static_cast<int>(keys.size() - 2) * pace + 200;
    const int pastTheCustomer = static_cast<int>(leaving + 2) * pace + 100;
    const SlowForm slow(std::max(std::min(upToTheReturn, 2000), pastTheCustomer));
    typist.Type(keys, pace);
    ASSERT_TRUE(WaitFor([&] { return typist.Done(); }, "the keys typed"));
    EXPECT_TRUE(WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "the invoice's entry proposed"))
        << "the keys ended in " << Focus() << "; said: "
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  }
  if (wiring::testsupport::ShownProposal() != nullptr) {
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(rt::Date::Today()));
  }

  const std::string today = rt::DTOC(rt::Date::Today());
  EXPECT_EQ(Documents(), std::vector<std::string>{"BVF 1 " + today + " " + today + " [1] " + today + ":61,00 " +
                                                  today + ":-50,00 " + today + ":-11,00"});
  documents::MOVIDOC h({}, true, true);
  std::vector<std::string> invoices;
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    if (h.CAUSALE() == "BVF") invoices.push_back(rt::RTrim(h.NOME()) + " iva " + rt::AllTrim(h.CODIVA()));
  }
  EXPECT_EQ(invoices, std::vector<std::string>{"NERI SNC iva 22"});
  for (const std::string& asked : sink_.Texts(rt::RecordingSink::Event::Question)) {
    EXPECT_EQ(asked.find("regime iva"), std::string::npos) << asked;
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, CustomerTypedAhead, ::testing::Values(30, 150),
                         [](const ::testing::TestParamInfo<int>& i) { return "Every" + std::to_string(i.param) + "ms"; });

}  // namespace
