// The definitive print's refusal shown as the clerk sees it, on a real
// display with a window manager (run_under_wm.sh): the window manager places
// the box, which the offscreen platform never shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <string>

#include "base/globals.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"

namespace registers {
namespace {

class RefusalBoxUnderWindowManager : public testsupport::RegistersTest {};

// 200 sales invoices of the span still out of the books: the refusal of the
// sales register's definitive print stays whole on the 1280x1024 screen,
// its closing instruction and its button with it; it names the first
// invoices and counts the others.
TEST_F(RefusalBoxUnderWindowManager, ALongListOfWaitingDocumentsKeepsTheBoxOnTheScreen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on an X display";
  shell::Glob().settings.autoC = true;
  // A reason registers the invoices, so that the refusal is only the list of
  // those waiting for their entries.
  shell::AccountSettings& masters = shell::Glob().accounts;
  const shell::AccountSettings before = masters;
  masters.mastroC = " 1";
  Reason("FATTURA VENDITA", "V", {{" 1", "CLIENTE", "D", ""}, {"R", "RICAVI", "A", ""}});
  Open();
  for (int n = 1; n <= 200; ++n) {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    ASSERT_TRUE(movidoc_->Append());
    movidoc_->PutText("NUMPROT", rt::PadL(rt::AllTrim(*protocol), 12));
    movidoc_->PutText("CAUSALE", "BVF");
    movidoc_->PutText("NUMDOC", rt::PadL(std::to_string(n), 15));
    movidoc_->FieldPut("DATADOC", db::Value(D(3, 1 + n % 28)));
    movidoc_->FieldPut("DATAPROT", db::Value(D(3, 1 + n % 28)));
    movidoc_->PutText("NOME", "CLIENTE " + std::to_string(n));
    movidoc_->PutNum("IMPORTO", 122);
    ASSERT_TRUE(movidoc_->Commit());
  }
  Close();

  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  CONTASTA d(nullptr, env_);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  d.Control<QRadioButton>("RBIVA_V")->click();
  d.Control<QCheckBox>("CBDEF")->click();

  // The box as the window manager left it, a moment after it became the
  // active window; then answered by Return.
  QRect frame, button, screen;
  QString text;
  QElapsedTimer active;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (box == nullptr || !box->isVisible() || QApplication::activeWindow() != box) continue;
      if (!active.isValid()) active.start();
      if (active.elapsed() < 500) return;
      frame = box->frameGeometry();
      const QAbstractButton* ok = box->buttons().value(0);
      if (ok != nullptr) button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      screen = box->screen()->availableGeometry();
      text = box->text();
      gui::guitest::PressReturnOnTheBox();
      return;
    }
  });
  poll.start(20);
  QTest::mouseClick(d.Control<QPushButton>("STAMPA"), Qt::LeftButton);
  poll.stop();

  ASSERT_FALSE(text.isEmpty()) << "no refusal came";
  EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height() << "+" << frame.x() << "+"
                                      << frame.y();
  EXPECT_TRUE(screen.contains(button)) << button.x() << "," << button.y();
  EXPECT_TRUE(text.startsWith("La stampa definitiva non è stata eseguita")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("che ne propone il movimento contabile.")) << text.toStdString();
  EXPECT_EQ(text.count("\n- Fattura n° "), 19) << text.toStdString();
  EXPECT_TRUE(text.contains("\n- ... e altri 181 documenti\n")) << text.toStdString();
  EXPECT_TRUE(outputs_.empty());
  EXPECT_TRUE(settings::ReadRegisterProgress("V")->date.IsEmpty()) << "nothing recorded";
  masters = before;
}

}  // namespace
}  // namespace registers
