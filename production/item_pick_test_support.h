// Test helper of the windows that take items: the item picker driven as the
// clerk drives it.
#ifndef ZUBO_PRODUCTION_ITEM_PICK_TEST_SUPPORT_H_
#define ZUBO_PRODUCTION_ITEM_PICK_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "items/item_list.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"

namespace production::testsupport {

// `open` brings up the item picker over `owner`; once it has the keys, its
// kind tab `tab` is clicked, `typed` typed into the description search and
// Return pressed on the list. Waits until the picker has closed.
inline void PickItem(QWidget& owner, const QString& tab, const QString& typed, const std::function<void()>& open) {
  SCOPED_TRACE(typed.toStdString());
  bool picked = false;
  std::function<void()> pick = [&] {
    items::ITEM* picker = owner.findChild<items::ITEM*>();
    if (picker == nullptr || !picker->isActiveWindow()) {
      QTimer::singleShot(20, pick);
      return;
    }
    QTabBar* kinds = picker->Tabs();
    for (int i = 0; i < kinds->count(); ++i) {
      if (kinds->tabText(i) == tab) QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->tabRect(i).center());
    }
    auto* search = picker->findChild<QLineEdit*>("CDESCRIZ");
    search->setFocus();
    QTest::keyClicks(search, typed);
    picker->Browser()->setFocus();
    QTest::keyClick(picker->Browser(), Qt::Key_Return);
    picked = true;
  };
  QTimer::singleShot(0, pick);
  open();
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return picked && owner.findChild<items::ITEM*>() == nullptr; },
                                      "the item picked"));
}

}  // namespace production::testsupport

#endif  // ZUBO_PRODUCTION_ITEM_PICK_TEST_SUPPORT_H_
