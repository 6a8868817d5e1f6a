#include "ui/wait_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/gui/qt_message_sink.h"

namespace ui {
namespace {

// Often enough that the work goes on as soon as it may, seldom enough that
// the look costs nothing.
constexpr int kLookEveryMs = 100;

}  // namespace

bool WaitModally(const WaitStep& step) {
  std::optional<std::string> words = step();
  if (!words) return true;
  QWidget* owner = gui::BoxOwner::Current();
  if (owner == nullptr) owner = QApplication::activeWindow();
  // On the heap and watched, as the boxes are: an owner that goes while the
  // wait runs takes the window with it, and the wait is then stopped.
  const QPointer<QDialog> dialog = new QDialog(owner);
  dialog->setObjectName("ATTESA");
  dialog->setWindowTitle(QStringLiteral("Attesa"));
  dialog->setModal(true);
  auto* layout = new QVBoxLayout(dialog);
  auto* said = new QLabel(gui::QtMessageSink::DisplayText(*words), dialog);
  said->setObjectName("FTATTESA");
  layout->addWidget(said);
  // Says that keys typed before the window came were dropped, rather than
  // stopping the wait unread.
  auto* dropped = new QLabel(dialog);
  dropped->setObjectName(gui::QtMessageSink::kKeysDroppedLabel);
  dropped->hide();
  layout->addWidget(dropped);
  auto* stop = new QPushButton(QString::fromUtf8(kStopWaiting), dialog);
  stop->setObjectName("INTERROMPI");
  layout->addWidget(stop, 0, Qt::AlignHCenter);
  QObject::connect(stop, &QPushButton::clicked, dialog, &QDialog::reject);
  bool over = false;
  auto* look = new QTimer(dialog);
  QObject::connect(look, &QTimer::timeout, dialog, [&, raw = dialog.data()] {
    words = step();
    if (!words) {
      over = true;
      look->stop();
      raw->accept();
    } else {
      said->setText(gui::QtMessageSink::DisplayText(*words));
    }
  });
  look->start(kLookEveryMs);
  gui::QtMessageSink::ExecGuarded(*dialog);
  delete dialog.data();
  return over;
}

}  // namespace ui
