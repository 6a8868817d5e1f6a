// Radio groups walked by keys alike in every window, whatever makes them a
// group: Tab enters on the chosen button and leaves at the next Tab, the
// arrows walk the group in reading order and choose what they land on.
#include "ui/radio_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace ui {
namespace {

enum class Kind { kButtonGroup, kAutoExclusive, kByHand };

std::string Focused() {
  QWidget* w = QApplication::focusWidget();
  return w == nullptr ? std::string("nothing") : w->objectName().toStdString();
}

// A window of a line edit, then five radio buttons in two columns (added
// column by column, as a window lists them), then another line edit.
class RadioWindow {
 public:
  explicit RadioWindow(Kind kind) {
    auto* grid = new QGridLayout(&window_);
    auto* before = new QLineEdit(&window_);
    before->setObjectName("BEFORE");
    grid->addWidget(before, 0, 0);
    auto* group = new QButtonGroup(&window_);
    const std::vector<std::tuple<const char*, int, int>> places = {
        {"PREV", 1, 0}, {"RICEVUTO", 2, 0}, {"ANNULLATO", 3, 0}, {"DDT", 1, 1}, {"FATTURA", 2, 1}};
    for (const auto& [name, row, column] : places) {
      auto* radio = new QRadioButton(name, &window_);
      radio->setObjectName(name);
      grid->addWidget(radio, row, column);
      if (kind == Kind::kButtonGroup) group->addButton(radio);
      if (kind == Kind::kByHand) {
        // A window that keeps the choice one by hand.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QRadioButton::clicked, &window_, [this, radio] {
          for (QRadioButton* other : window_.findChildren<QRadioButton*>()) other->setChecked(other == radio);
        });
      }
    }
    auto* after = new QLineEdit(&window_);
    after->setObjectName("AFTER");
    grid->addWidget(after, 4, 0);
    Radio("RICEVUTO")->setChecked(true);
  }
  QRadioButton* Radio(const char* name) { return window_.findChild<QRadioButton*>(name); }
  QWidget& Window() { return window_; }
  std::string Chosen() {
    for (QRadioButton* r : window_.findChildren<QRadioButton*>()) {
      if (r->isChecked()) return r->objectName().toStdString();
    }
    return "none";
  }

 private:
  QWidget window_;
};

TEST(RadioKeys, EveryKindOfGroupIsWalkedAlike) {
  InstallRadioKeys();
  for (const Kind kind : {Kind::kButtonGroup, Kind::kAutoExclusive, Kind::kByHand}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RadioWindow w(kind);
    w.Window().show();
    w.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Window()));
    w.Window().findChild<QLineEdit*>("BEFORE")->setFocus();
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
      QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "RICEVUTO") << "Tab enters on the chosen button";
    key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "AFTER") << "the next Tab leaves the group";
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "RICEVUTO");
    // Reading order: PREV DDT / RICEVUTO FATTURA / ANNULLATO.
    key(Qt::Key_Right);
    EXPECT_EQ(Focused(), "FATTURA");
    EXPECT_EQ(w.Chosen(), "FATTURA") << "the arrow chooses what it lands on";
    key(Qt::Key_Down);
    EXPECT_EQ(w.Chosen(), "ANNULLATO");
    key(Qt::Key_Down);
    EXPECT_EQ(w.Chosen(), "ANNULLATO") << "the group's end keeps the keys";
    for (const Qt::Key k : {Qt::Key_Up, Qt::Key_Left}) key(k, Qt::AltModifier);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.Chosen(), "ANNULLATO") << "an arrow with Alt or Ctrl chooses nothing";
    EXPECT_EQ(Focused(), "ANNULLATO");
    for (int i = 0; i < 3; ++i) key(Qt::Key_Up);
    EXPECT_EQ(w.Chosen(), "DDT");
    key(Qt::Key_Left);
    EXPECT_EQ(w.Chosen(), "PREV");
    // A disabled button is stepped over.
    w.Radio("DDT")->setEnabled(false);
    key(Qt::Key_Right);
    EXPECT_EQ(w.Chosen(), "RICEVUTO");
    // The new choice is the group's one Tab stop.
    w.Window().findChild<QLineEdit*>("BEFORE")->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "RICEVUTO");
  }
}

}  // namespace
}  // namespace ui
