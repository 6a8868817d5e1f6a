// Test helpers of the document store: a working year with the tables a
// test names, records added in one line, headers and lines of documents.
#ifndef ZUBO_DOCUMENTS_STORE_STORE_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_STORE_STORE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "data/datatable.h"
#include "documents/store/movidoc.h"
#include "records/documents_test_support.h"

namespace documents::testsupport {

using Fields = std::initializer_list<std::pair<const char*, db::Value>>;

inline db::Value T(std::string_view s) { return db::Value(std::string(s)); }
inline db::Value N(double d) { return db::Value(d); }

class StoreTest : public YearTest {
 protected:
  // Appends a record of the dictionary table `symbol`; its record number.
  static uint32_t Add(const char* symbol, Fields fields) {
    const auto t = data::OpenTable(symbol);
    EXPECT_TRUE(t && t->IsOpen()) << symbol;
    if (!t || !t->IsOpen()) return 0;
    EXPECT_TRUE(t->Append());
    for (const auto& [field, value] : fields) EXPECT_TRUE(t->FieldPut(field, value)) << symbol << "." << field;
    EXPECT_TRUE(t->Commit());
    t->Unlock();
    return t->RecNo();
  }
  // A line of the document with protocol `protocol` (FPROT).
  static uint32_t AddLine(std::string_view protocol, Fields fields) {
    const uint32_t recno = Add("GIORMAG", fields);
    const auto t = data::OpenTable("GIORMAG");
    t->GoTo(recno);
    EXPECT_TRUE(t->RLock());
    EXPECT_TRUE(t->PutText("FPROT", ProtocolKey(protocol)));
    EXPECT_TRUE(t->Commit());
    t->Unlock();
    return recno;
  }
  // The lines of one document, scoped through tag "FPROT".
  static std::unique_ptr<data::DataTable> LinesOf(std::string_view protocol) {
    auto t = data::OpenTable("GIORMAG");
    EXPECT_TRUE(t->SetOrder("FPROT"));
    t->OrderScope(db::DbServer::kTop, T(ProtocolKey(protocol)));
    t->OrderScope(db::DbServer::kBottom, T(ProtocolKey(protocol)));
    t->GoTop();
    return t;
  }
};

}  // namespace documents::testsupport

#endif  // ZUBO_DOCUMENTS_STORE_STORE_TEST_SUPPORT_H_
