// Test helpers of the entry form: a journal year with a supplier, the cash
// and a giro reason between them, and the form's reason, cells and closing
// buttons reached as a bookkeeper reaches them.
#ifndef ZUBO_JOURNAL_ENTRY_FORM_TEST_SUPPORT_H_
#define ZUBO_JOURNAL_ENTRY_FORM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <string>

#include "accounts/journal_test_support.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"

namespace journal::testsupport {

class EntryFormTest : public JournalYearTest {
 protected:
  void MakeGiroYear() {
    MakeJournalYear();
    Account(" 2. 1.    1", "FORNITORE SPA");
    Account(" 4. 1.    1", "CASSA");
    Reason("GIROCONTO", "G", {{" 4. 1.    1", "CASSA", "D", ""}, {" 2. 1.    1", "FORNITORE", "A", ""}});
  }

  // The reason chosen and the box left, which applies it.
  static void Choose(PRNOTAFORM& form, const char* reason) {
    QComboBox* box = form.CCBCAUSALE();
    const int at = box->findText(QString::fromUtf8(reason));
    ASSERT_GE(at, 0) << reason;
    box->setCurrentIndex(at);
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &leave);
  }
  static void Type(PRNOTAFORM& form, int row, int column, const QString& text) {
    QAbstractItemModel* m = form.Grid()->model();
    ASSERT_TRUE(m->setData(m->index(row, column), text, Qt::EditRole));
  }
  static QString Cell(PRNOTAFORM& form, int row, int column) {
    return form.Grid()->model()->index(row, column).data().toString();
  }
  // Presses a button of the entry's window that ends it (stored or
  // abandoned), then waits for the window to go.
  static void PressAndWaitGone(PRNOTAFORM* form, const char* button) {
    QPointer<PRNOTAFORM> leaving(form);
    form->Button(button)->click();
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return leaving.isNull(); },
                                        std::string("the entry's window gone after ") + button));
  }
};

}  // namespace journal::testsupport

#endif  // ZUBO_JOURNAL_ENTRY_FORM_TEST_SUPPORT_H_
