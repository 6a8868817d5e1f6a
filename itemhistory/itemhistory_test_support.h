// Test helpers of the item history: a working year 2024 and a year 2023
// with the tables the history reads, rows added in one line, and a year of
// every kind of movement of one item.
#ifndef ZUBO_ITEMHISTORY_ITEMHISTORY_TEST_SUPPORT_H_
#define ZUBO_ITEMHISTORY_ITEMHISTORY_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "itemhistory/itemmovi_logic.h"
#include "pdf/propfile.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"

namespace itemhistory::testsupport {

using Fields = std::initializer_list<std::pair<const char*, db::Value>>;

inline rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }
// Right-aligns a code in the 12 characters of the CODICE field: "10" becomes ten blanks and "10".
// The code must not be longer than 12, because the unsigned difference would wrap round to a huge
// length.
inline std::string Code(const std::string& digits) { return std::string(12 - digits.size(), ' ') + digits; }

// Records, at every box, the year folder the program as a whole points at.
class YearFolderSink final : public rt::MessageSink {
 public:
  // The three lists grow together, so the same index in each belongs to the same box.
  void Show(rt::MessageKind, std::string_view, std::string_view text) override {
    texts.emplace_back(text);
    yearFolders.push_back(shell::Glob().yearFolder);
    tableYears.push_back(data::CurrentTableFolders().year);
  }
  // Questions are answered without an operator: this one with the default it was given, the others
  // below with cancel or no choice, so a test never waits for input.
  bool Ask(std::string_view, std::string_view, bool d) override { return d; }
  rt::Answer AskYesNoCancel(std::string_view, std::string_view) override { return rt::Answer::Cancel; }
  std::optional<std::string> ChooseOpenFile(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view,
                                            std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChoosePrinter(std::string_view, const std::vector<std::string>&,
                                           std::string_view) override {
    return std::nullopt;
  }
  bool OpenInViewer(std::string_view) override { return false; }
  std::vector<std::string> texts, yearFolders, tableYears;
};

// Base of the history tests: two year folders side by side under one root, with helpers that write
// the rows of documents, stock lines and till sales.
class ItemHistoryTest : public data::testsupport::YearTest {
 protected:
  shell::GlobalsGuard globals_;
  void SetUp() override {
    MakeYear({"MOVIDOC", "GIORMAG", "VCORRISP", "ITEMS", "LOCK"});
    std::filesystem::create_directory(root_.file("2023"));
    // The year 2023 shares the data and program folders with 2024; only the year folder differs.
    data::testsupport::MakeTables({folders_.data, folders_.program, root_.file("2023/")},
                                  {"MOVIDOC", "GIORMAG", "VCORRISP", "ITEMS"});
    // Code that takes its folders from the globals must find the test's folders there, not those
    // of an installed program.
    shell::Glob().dataFolder = root_.path();
    shell::Glob().yearFolder = folders_.year;
  }
  // Appends one record and closes the table again, so that the tested code can open it afresh and
  // find the record. A failed ASSERT ends this helper only; the test that called it goes on, with
  // the failure recorded.
  static void Add(const std::string& symbol, const std::string& folder, Fields fields) {
    auto t = data::OpenTable(symbol, folder);
    ASSERT_TRUE(t->Append());
    for (const auto& [field, value] : fields) ASSERT_TRUE(t->FieldPut(field, value)) << field;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // The document head. Its NUMPROT is what the lines refer to. A causale that begins with "_",
  // such as "_XC", gets an empty document date while DATAPROT keeps its date.
  static void Header(const std::string& folder, const char* prot, const char* causale, rt::Date date,
                     const char* numdoc, const char* nome = "ROSSI", const char* stato = "",
                     const char* dcausal = "") {
    Add("MOVIDOC", folder,
        {{"NUMPROT", std::string(prot)}, {"CAUSALE", std::string(causale)}, {"DATAPROT", date},
         {"DATADOC", std::string(causale).starts_with("_") ? rt::Date() : date}, {"NUMDOC", std::string(numdoc)},
         {"NOME", std::string(nome)}, {"STATO", std::string(stato)}, {"DCAUSAL", std::string(dcausal)}});
  }
  // A stock line. protField names the column that receives the protocol number: FPROT, NPROT,
  // DPROT, OPROT or APROT, according to the kind of document the line belongs to.
  static void Line(const std::string& folder, const char* protField, const char* prot, const std::string& code,
                   double qta, double listuff = 0, const char* sconto = "", const char* m = "") {
    Add("GIORMAG", folder,
        {{protField, std::string(prot)}, {"CODICE", code}, {"QTA", qta}, {"LISTUFF", listuff},
         {"SCONTO", std::string(sconto)}, {"UNITA", std::string("PZ")}, {"M", std::string(m)}});
  }
  // A till sale has no document head, so unlike a stock line it carries its date and name itself.
  static void Till(const std::string& folder, rt::Date date, const std::string& code, double qta, double prezzo) {
    Add("VCORRISP", folder,
        {{"DATA", date}, {"CODICE", code}, {"QTA", qta}, {"PREZZO", prezzo}, {"NOME", std::string(" BIANCHI ")},
         {"VENDITORE", std::string("ANNA")}});
  }

  // A year 2024 seen on 15 March 2024: every kind of movement of item 10,
  // and item 100 beside it.
  void Year2024() {
    const std::string y = folders_.year;
    const std::string item = Code("10");
    Header(y, "P1", "BVF", D(2024, 1, 10), "12");
    Line(y, "FPROT", "P1", item, 5, 10, "10+10", "X");
    // Under the same document but for item 100: its 50 pieces must not be mixed up with item 10,
    // although the digits begin alike.
    Line(y, "FPROT", "P1", Code("100"), 50, 1);
    Header(y, "P2", "BVN", D(2024, 1, 20), "3");
    Line(y, "NPROT", "P2", item, 2, 10, "", "X");
    Header(y, "P3", "BVD", D(2024, 2, 5), "7", "ROSSI", "V");  // invoiced DDT
    Line(y, "DPROT", "P3", item, 4, 10, "", "X");
    // Like P3 but with an empty STATO, so the two differ in being invoiced or not.
    Header(y, "P4", "BVD", D(2024, 2, 7), "8");
    Line(y, "DPROT", "P4", item, 1, 20, "", "X");
    Header(y, "P5", "BVO", D(2024, 2, 9), "4");
    Line(y, "OPROT", "P5", item, 6, 10);
    Header(y, "P6", "BAO", D(2024, 2, 10), "9", "FORNITORE SPA");
    Line(y, "OPROT", "P6", item, 10, 3, "", "X");
    Header(y, "P7", "BAF", D(2024, 2, 12), "A/77", "FORNITORE SPA");
    Line(y, "FPROT", "P7", item, 10, 3, "", "X");
    Header(y, "P8", "_XC", D(2024, 1, 1), "1", "", "", "APERTURA MAGAZZINO");
    Line(y, "APROT", "P8", item, 7, 2);
    Header(y, "P9", "SXS", D(2024, 3, 1), "5", "REPARTO", "", "SCARICO");
    Header(y, "P9", "SXS", D(2024, 3, 1), "5", "REPARTO", "", "SCARICO");
    Line(y, "APROT", "P9", item, 2);
    Line(y, "DPROT", "PX", item, 1);  // its header is not in this year
    // Dated 2 May, later than the 15 March on which History looks at the year.
    Header(y, "P10", "BVF", D(2024, 5, 2), "20");
    Line(y, "FPROT", "P10", item, 3, 10, "", "X");
    Till(y, D(2024, 3, 2), item, 2, 5);
    // Quantity and price are both negative, so their plain product is plus 5.
    Till(y, D(2024, 3, 3), item, -1, -5);
    Till(y, D(2024, 3, 3), Code("100"), 9, 1);
    // The item record's own totals fit the lines above. Sales: 5 pieces at 10 less 10 and again 10
    // percent are 5 x 8.1 = 40.5, and 2 at 10 are 20, so 60.5 for 7 pieces, or 8.64286 each.
    // Purchases: 10 pieces at 3 are 30.
    Add("ITEMS", y,
        {{"CODICE", item}, {"DESCRIZ", std::string("VITE")}, {"QTA_ACQ", 10.0}, {"TOT_ACQ", 30.0},
         {"COSTO_MED", 3.0}, {"QTA_VEND", 7.0}, {"TOT_VEND", 60.5}, {"VEND_MED", 8.64286}});
  }

  // The history of item 10 with a fixed today, so results do not change with the calendar. No year
  // is named here; as in ITEMMOVI, that is done by calling MATRICI.
  ItemHistoryYear History(const std::string& rights, const std::string& description = "VITE") {
    return ItemHistoryYear(Code("10"), description, rights, root_.path(), D(2024, 3, 15));
  }
};

// The text of a PDF with one blank between words, whatever the layout's
// spacing.
inline std::string PdfWords(const std::string& pdf) {
  std::string text;
  for (const char c : pdf_test::PdfText(pdf)) {
    // Only runs of blanks shrink to one. Line breaks stay, so a phrase that the layout splits over
    // two lines is not found as one string.
    if (c == ' ' && !text.empty() && text.back() == ' ') continue;
    text += c;
  }
  return text;
}

// A print queue that notes each job: queue and file.
class RecordingQueue final : public pdf::PrintQueue {
 public:
  // Reports success without printing. Only the path is noted, not the content, so a test reads the
  // file the print left on disk.
  bool PrintFile(const std::string& queue, const std::string& path, int copies) override {
    jobs.push_back({queue, path, copies});
    return true;
  }
  struct Job {
    std::string queue, path;
    int copies;
  };
  std::vector<Job> jobs;
};

}  // namespace itemhistory::testsupport

#endif  // ZUBO_ITEMHISTORY_ITEMHISTORY_TEST_SUPPORT_H_
