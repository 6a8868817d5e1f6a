// Test helpers of the bank-receipt flows: a working year 2024 with the
// due-date table, the flow register, the registry and the work table; due
// dates and subjects written by field name.
#ifndef ZUBO_RIBA_RIBA_TEST_SUPPORT_H_
#define ZUBO_RIBA_RIBA_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"

// Cases build their due dates with designated initializers naming only the
// fields that matter to them; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace riba::testsupport {

struct Due {
  rt::Date data;
  std::string soggetto = "Bianchi Mario";
  double importo = 100;
  bool paga = false;
  std::string cat = "Ri.Ba.";
  std::string ok = "A";
  std::string rbok;
  std::string ndoc = "12";
  rt::Date datadoc = rt::Date::FromYmd(2024, 1, 10);
  std::string nflup, nflur, nflue, protri;
  std::string nprot;  // the document's protocol (N_PROT)
  std::string causale = "PVF";
};

// A CBI record of 120 columns with `fields` placed at their columns (from
// 1), and its line end.
inline std::string Rec(std::string type, const std::map<size_t, std::string>& fields) {
  std::string r = " " + type;
  r.resize(120, ' ');
  for (const auto& [column, value] : fields) r.replace(column - 1, value.size(), value);
  return r + "\r\n";
}

// The header of a bank's return flow: the bank (its ABI code), the firm
// (its SIA code), the creation date (DDMMYY) and the support name.
inline std::string IbRecord(const std::string& abi = "03069", const std::string& sia = "A1B2C",
                            const std::string& created = "", const std::string& support = "") {
  return Rec("IB", {{4, abi}, {9, sia}, {14, created}, {20, support}});
}

// Its trailer, with its counts; the bank and the firm blank unless given.
inline std::string EfRecord(int receipts, int records, const std::string& abi = "", const std::string& sia = "") {
  const auto seven = [](int v) {
    const std::string digits = std::to_string(v);
    return std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
  };
  return Rec("EF", {{4, abi}, {9, sia}, {46, seven(receipts)}, {83, seven(records)}});
}

class RibaTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"TODO", "RIBAFL", "S_RIBA", "ANAGRAFI", "LOCK", "OPER"}); }

  // The year 2025 beside the working year 2024, with its own agenda, as the
  // new year's creation leaves it: the run's globals name both years.
  // Returns its folder.
  std::string AddNextYear() {
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().workingYear = "2024";
    shell::Glob().yearList = {"2024", "2025"};
    std::filesystem::create_directories(folders_.data + "2025");
    data::TableFolders next = folders_;
    next.year = folders_.data + "2025/";
    data::testsupport::MakeTables(next, {"TODO"});
    return next.year;
  }

  // Appends a due date (to the agenda of the year folder `folder`, the
  // working year's when empty); returns its record number.
  uint32_t AddDue(const Due& d, const std::string& folder = {}) {
    auto todo = data::OpenTable("TODO", folder);
    EXPECT_TRUE(todo && todo->IsOpen());
    EXPECT_EQ(data::AppendRecord(*todo,
                                 [&](db::DbServer& t) {
                                   return t.FieldPut("DATA", db::Value(d.data)) &&
                                          t.FieldPut("SOGGETTO", db::Value(d.soggetto)) &&
                                          t.FieldPut("IMPORTO", db::Value(d.importo)) &&
                                          t.FieldPut("PAGA", db::Value(d.paga)) && t.FieldPut("CAT", db::Value(d.cat)) &&
                                          t.FieldPut("OK", db::Value(d.ok)) && t.FieldPut("RBOK", db::Value(d.rbok)) &&
                                          t.FieldPut("NDOC", db::Value(rt::PadL(d.ndoc, 15))) &&
                                          t.FieldPut("DATADOC", db::Value(d.datadoc)) &&
                                          t.FieldPut("NFLUP", db::Value(d.nflup)) &&
                                          t.FieldPut("NFLUR", db::Value(d.nflur)) &&
                                          t.FieldPut("NFLUE", db::Value(d.nflue)) &&
                                          t.FieldPut("PROTRI", db::Value(d.protri)) &&
                                          t.FieldPut("N_PROT", db::Value(d.nprot)) &&
                                          t.FieldPut("CAUSALE", db::Value(d.causale));
                                 }),
              data::WriteResult::kWritten);
    return todo->RecNo();
  }

  void AddSubject(const std::string& name, const std::string& abi = "05034", const std::string& cab = "11701") {
    auto a = data::OpenTable("ANAGRAFI");
    ASSERT_TRUE(a && a->IsOpen());
    ASSERT_EQ(data::AppendRecord(*a,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("NOME", name) && r.PutText("INDIRIZZO", "Via Roma 1") &&
                                          r.PutText("CAP", "20100") && r.PutText("CITTA", "Milano") &&
                                          r.PutText("PROV", "MI") && r.PutText("PIVA_N", "IT") &&
                                          r.PutText("PIVA", "09876543217") && r.PutText("BANCA", "Banca Uno") &&
                                          r.PutText("BANKAGE", "Ag. 3") && r.PutText("BANKABI", abi) &&
                                          r.PutText("BANKCAB", cab) && r.PutText("T1", "X");
                                 }),
              data::WriteResult::kWritten);
  }

  // A field of a due date by its record number (of the agenda of `folder`).
  std::string DueText(uint32_t recno, const std::string& field, const std::string& folder = {}) {
    auto todo = data::OpenTable("TODO", folder, true, true);
    todo->GoTo(recno);
    return rt::RTrim(todo->Text(field));
  }
};

}  // namespace riba::testsupport

#endif  // ZUBO_RIBA_RIBA_TEST_SUPPORT_H_
