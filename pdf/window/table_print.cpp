/*
 * Turns the visible columns of a data browser into a PDF table, in two passes. WriteTableList
 * first makes the model load every row and copies the shown cells as text, then measures those
 * texts to set the column widths, because a width depends on all rows. Only then does it add a
 * page, since the page header draws the column headers with those widths. TableList holds what
 * each page repeats: title, headers and footer. PrintTableList runs this with the values of the
 * current run and opens the result only if the writing succeeded.
 */
#include "pdf/window/table_print.h"

#include <QHeaderView>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/report_logo.h"
#include "pdf/list_footer.h"
#include "pdf/mdpdf.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_browser_model.h"

namespace pdf {
namespace {

constexpr double kPageWidth = 190;  // between the margins of a portrait A4 page
constexpr double kRowHeight = 5;

struct Column {
  std::string header;
  double width = 0;
  // Points to a string literal ("L", "C" or "R"), so a Column can be copied or moved without
  // anyone owning this text.
  const char* align = "L";
};

// `text` cut, by whole characters, to what fits `width` less a little air.
std::string Fitting(MDPDF& pdf, const std::string& text, double width) {
  // Works backwards from the full length and drops one UTF-8 character per turn. With "aè" (3
  // bytes) n goes from 3 to 2, lands on the second byte of "è" and steps on to 1, leaving "a".
  // When nothing fits, n reaches 0 and the cell is left blank.
  size_t n = text.size();
  while (n > 0 && pdf.GetStringWidth(std::string_view(text).substr(0, n)) > width - 1) {
    --n;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  return text.substr(0, n);
}

class TableList : public MDPDF {
 public:
  TableList(const TablePrintEnv& env, std::string title)
      : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(env), title_(std::move(title)) {}

  // Must be called before the first AddPage, as HEADER draws from these columns.
  void SetColumns(std::vector<Column> columns) { columns_ = std::move(columns); }

  // The title on every page, then the column headers.
  void HEADER(bool) override {
    SetFont("Arial", "B", 14);
    Cell(0, 10, title_, 0, 1, "C");
    Ln(3);
    SetFont("Arial", "B", 9);
    SetFillColor(220);
    for (const Column& c : columns_) Cell(c.width, 6, Fitting(*this, c.header, c.width), 1, 0, c.align, 1);
    Ln(6);
    // Leaves the font the rows were measured in, so that Fitting in Row compares like with like.
    SetFont("Arial", "", 9);
  }
  void Footer() override { ListFooter(*this, env_.logo, env_.dealerFooter, env_.today); }

  // Needs one text per column, in column order, because `cells` is indexed by the column's
  // position.
  void Row(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      Cell(columns_[i].width, kRowHeight, Fitting(*this, cells[i], columns_[i].width), 1, 0, columns_[i].align);
    }
    Ln(kRowHeight);
  }

 private:
  TablePrintEnv env_;
  std::string title_;
  std::vector<Column> columns_;
};

}  // namespace

TablePrintEnv TablePrintEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  TablePrintEnv env;
  env.fontFolder = g.installFolder;
  env.logo = shell::FooterLogo(g.programFolder, g.installFolder);
  env.dealerFooter = g.dealerFooter;
  // Read once per print, so all footers carry the same date even if midnight passes meanwhile.
  env.today = rt::Date::Today();
  return env;
}

bool WriteTableList(const std::string& file, const QString& title, gui::DataBrowser& browser,
                    const TablePrintEnv& env) {
  gui::DataBrowserModel& model = *browser.Model();
  // Every row of the scope: the model holds a run of them, extended both ways.
  while (model.CanFetchBefore() && model.FetchBefore() > 0) {
  }
  while (model.canFetchMore({})) model.fetchMore({});

  std::vector<int> shown;
  std::vector<Column> columns;
  for (int c = 0; c < model.columnCount(); ++c) {
    if (browser.isColumnHidden(c)) continue;
    // Keeps the model's column number, which differs from the position in `columns` as soon as a
    // hidden column comes before it.
    shown.push_back(c);
    Column col;
    col.header = model.headerData(c, Qt::Horizontal).toString().toStdString();
    // The first row speaks for the whole column. A table without rows has no cell to ask and falls
    // back to left.
    const auto align = model.rowCount() > 0
                           ? model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>()
                           : Qt::Alignment(Qt::AlignLeft);
    col.align = align & Qt::AlignRight ? "R" : align & Qt::AlignHCenter ? "C" : "L";
    columns.push_back(std::move(col));
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (int c : shown) cells.push_back(model.data(model.index(r, c), Qt::DisplayRole).toString().toStdString());
  }
  TableList report(env, title.toStdString());
  // The lambda works on the locals by reference, and they outlive it because RunReport's result is
  // returned from here.
  return RunReport(report, file, [&] {
    report.Open();
    // Each column as wide as its widest text; together across the page, in
    // proportion when they would not fit.
    double total = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
      // The header is measured in bold and the cells in regular, each as it will be printed, since
      // bold text is usually wider.
      report.SetFont("Arial", "B", 9);
      double width = report.GetStringWidth(columns[i].header);
      report.SetFont("Arial", "", 9);
      for (const std::vector<std::string>& cells : rows) width = std::max(width, report.GetStringWidth(cells[i]));
      // Fitting keeps 1 of these 3 free, so a column that is not shrunk shows its widest text
      // uncut.
      columns[i].width = width + 3;
      total += columns[i].width;
    }
    // The factor also widens: a total of 95 doubles each column, while 380 halves it, so a column
    // of 40 becomes 20 and texts over 19 are cut. The floor of 1.0 matters only when no column is
    // shown, as each shown one adds at least 3.
    for (Column& c : columns) c.width *= kPageWidth / std::max(total, 1.0);
    report.SetColumns(columns);
    report.SetAutoPageBreak(true, 15);
    report.AddPage();
    for (const std::vector<std::string>& cells : rows) report.Row(cells);
    report.Output(file);
  });
}

void PrintTableList(const QString& title, gui::DataBrowser& browser) {
  const std::string file = shell::Glob().programFolder + "PrTab.pdf";
  if (WriteTableList(file, title, browser, TablePrintEnv::FromRun())) {
    PROPFILE({file}, "", 1, false, Printers().GALPR, Printers().GCDEFPRINTER);
  }
}

}  // namespace pdf
