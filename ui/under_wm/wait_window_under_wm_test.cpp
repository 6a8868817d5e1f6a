// A save that waits for another workstation, on a real display with a
// window manager (run_under_wm.sh): the wait comes up over the form and takes
// the clerk's keys; Esc stops waiting, and once the wait is gone, by the
// clerk or by itself, the keys are the form's again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/qt_message_sink.h"
#include "platform/gui/server_keys_test_util.h"
#include "ui/under_wm/settles_test_support.h"
#include "ui/wait_window.h"

namespace ui {
namespace {

using gui::guitest::ServerKeys;
using namespace gui::guitest::keysym;

using testsupport::Settles;
using testsupport::ShownWithTheKeys;

QWidget* TheWait() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "ATTESA" && w->isVisible()) return w;
  }
  return nullptr;
}

TEST(WaitWindowUnderWindowManager, TheWaitTakesTheKeysAndGivesThemBackToTheForm) {
  gui::QtMessageSink sink;
  rt::ScopedMessageSink installed(sink);
  QDialog form;
  form.setModal(false);
  auto* layout = new QVBoxLayout(&form);
  auto* field = new QLineEdit(&form);
  layout->addWidget(field);
  // F5 saves: the save waits, till the other workstation lets go (`looks`
  // left) or the clerk stops waiting.
  int looksLeft = -1;
  std::optional<bool> waited;
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &form), &QShortcut::activated, [&] {
    waited = WaitModally([&]() -> std::optional<std::string> {
      if (looksLeft == 0) return std::nullopt;
      if (looksLeft > 0) --looksLeft;
      return "È in corso la stampa definitiva del Libro Giornale su un'altra postazione.";
    });
  });
  form.resize(400, 120);
  ASSERT_TRUE(ShownWithTheKeys(field));
  ServerKeys keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X display with the XTest extension";

  struct Round {
    const char* what;
    int looks;  // -1: the wait ends only when the clerk stops it
    bool over;
  };
  for (const Round& r : {Round{"the clerk stops waiting", -1, false}, Round{"the wait ends by itself", 30, true}}) {
    SCOPED_TRACE(r.what);
    waited.reset();
    looksLeft = r.looks;
    field->clear();
    // The clerk, while the save waits: sees the wait come up over the form
    // with the keys, reads it, and stops it by Esc or lets it end.
    bool seen = false;
    auto clerk = std::make_shared<std::function<void(int)>>();
    *clerk = [&, clerk](int tries) {
      if (QWidget* wait = TheWait(); wait != nullptr && QApplication::activeWindow() == wait) {
        seen = true;
        if (!r.over) QTimer::singleShot(400, [&keys] { keys.Press({kEscape}); });
        return;
      }
      if (tries > 0) {
        QTimer::singleShot(20, [clerk, tries] { (*clerk)(tries - 1); });
      } else if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
      }
    };
    QTimer::singleShot(0, [clerk] { (*clerk)(1000); });
    keys.Press({kF5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited.has_value(); }, 30000));
    EXPECT_TRUE(seen) << "the wait shown over the form, with the keys";
    EXPECT_EQ(*waited, r.over);
    ASSERT_TRUE(
        Settles([&] { return QApplication::activeWindow() == &form && QApplication::focusWidget() == field; }))
        << "the keys back to the form";
    keys.Press({Of('x')});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "x"; }, 5000)) << field->text().toStdString();
  }
}

}  // namespace
}  // namespace ui
