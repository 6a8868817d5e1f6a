// Test helpers of the years subsystem: a previous year 2023 beside the
// working year 2024 of the documents' fixture, and rows written into either
// by field name.
#ifndef ZUBO_YEARS_YEARS_TEST_SUPPORT_H_
#define ZUBO_YEARS_YEARS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/datatable.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"
#include "riba/flow_issue.h"

namespace years::testsupport {

using Row = std::vector<std::pair<std::string, std::string>>;

// A new Ri.Ba. flow named `description`, drawn on the firm's account at
// Banca Due.
inline riba::FlowRequest FlowRequestTo(const std::string& description) {
  riba::FlowRequest request;
  request.description = description;
  request.bankText = "Banca Due";
  request.abi = "03069";
  request.cab = "01600";
  request.account = "000012345678";
  return request;
}


// A payment's proposed entry saved by F5, its first line (the customer's,
// who has no registry record in these folders) given `account` first.
inline void SaveProposedEntry(QPointer<journal::PRNOTAFORM>& proposed, const std::string& account) {
  ASSERT_FALSE(proposed.isNull());
  QAbstractItemModel* grid = proposed->Grid()->model();
  ASSERT_TRUE(grid->setData(grid->index(0, journal::EntryLinesModel::kConto), QString::fromStdString(account),
                            Qt::EditRole));
  proposed->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(proposed));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return proposed.isNull(); }, "the entry saved"));
}

class TwoYearsTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "QSEDEAP", "VCORRISP", "ANAGRAFI",
              "ANAFATTP", "DOC", "EXTRIG", "COPA", "GIACM", "TODO"});
    MakeCounters();
    previous_ = root_.file("2023/");
    std::filesystem::create_directory(previous_);
    data::testsupport::MakeTables({folders_.data, folders_.program, previous_},
                     {"ITEMS", "GIORMAG", "MOVIDOC", "ANAGRAFI", "DOC", "EXTRIG", "COPA", "TODO"});
  }

  // Appends a row of `symbol` in `folder`; text fields by name, numbers
  // given as text for numeric fields.
  static void Add(const std::string& folder, const char* symbol, const Row& row) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [field, value] : row) {
      const int at = data::FieldIndex(t->Def(), field);
      ASSERT_GE(at, 0) << field;
      const char type = t->Def().fields[at].type;
      const bool ok = type == 'N' ? t->PutNum(field, rt::Val(value)) : t->PutText(field, value);
      ASSERT_TRUE(ok) << symbol << "." << field;
    }
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }

  // Every row of `symbol` in `folder`, as the named fields trimmed and
  // joined by "|", in record order.
  static std::vector<std::string> Rows(const std::string& folder, const char* symbol,
                                       std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder, true, true);
    if (!t || !t->IsOpen()) return out;
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      std::string line;
      for (const char* f : fields) line += (line.empty() ? "" : "|") + rt::AllTrim(t->Text(f));
      out.push_back(line);
    }
    return out;
  }

  static std::string P(const std::string& n) { return rt::PadL(n, 12); }

  std::string previous_;
};

}  // namespace years::testsupport

#endif  // ZUBO_YEARS_YEARS_TEST_SUPPORT_H_
