/*
 * Prints the items either as a list or as sheets of labels. RunItemPrints narrows the table to a
 * code range, one category or all of them, and both prints then walk it from the top to its end.
 * The list is drawn by PRELITE into a PDF that goes to the print queue; labels are first gathered
 * as rows by ItemLabelRows and printed once the table has been put back, as the rows no longer
 * need it.
 */
#include "itemhistory/item_prints.h"

#include <utility>

#include "base/folders.h"
#include "base/nstr.h"
#include "base/strhelp.h"
#include "data/datatable.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace itemhistory {
namespace {

// The page heading takes 10 + 5 + 5 + 4 + 1 = 25 mm; with 10 mm above it the rows start at 35.
constexpr double kBodyTop = 35;

// Puts the table back as it was found, whatever the print did.
class KeptState {
 public:
  explicit KeptState(items::ITEMS& table) : table_(table), state_(table.SaveState()) {}
  ~KeptState() { table_.RestoreState(state_); }
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;

 private:
  items::ITEMS& table_;
  db::DbState state_;
};

// Gives "[model] description", followed by TG and COL only for an item whose CODTC is filled.
std::string Description(const items::ITEMS& t, bool modelInDescription) {
  std::string d;
  const std::string model = rt::AllTrim(t.MOD());
  if (modelInDescription && !model.empty()) d = "[" + model + "] ";
  d += rt::RTrim(t.DESCRIZ());
  if (!rt::AllTrim(t.Text("CODTC")).empty())
    d += " " + rt::AllTrim(t.Text("TG")) + " " + rt::AllTrim(t.Text("COL"));
  return d;
}

}  // namespace

// Leaves the table at its end; the caller has to restore it.
std::vector<LabelRow> ItemLabelRows(items::ITEMS& table, const ItemPrintChoice& choice, bool modelInDescription) {
  // Places already used on the sheet become "E" rows: a first label of 4 puts three ahead. The max
  // keeps 0 or less from wrapping round to a huge size.
  std::vector<LabelRow> rows(static_cast<size_t>(std::max(choice.firstLabel, 1) - 1), LabelRow{"E", "", "", "", "", ""});
  const long copies = static_cast<long>(rt::Val(choice.copies));
  const long width = choice.kind == kTextLabels ? 20 : 22;
  for (; !table.Eof(); table.Skip(1)) {
    const std::string kind = rt::AllTrim(table.TIPO());
    // Items of any other kind get no label.
    if (kind != "I" && kind != "B" && kind != "C") continue;
    // Only the first two lines of the cut description are used below; the rest is dropped.
    const auto lines = shell::DESEXT(Description(table, modelInDescription), width, 0);
    const LabelRow row{rt::AllTrim(table.CODICE()),
                       lines.empty() ? std::string() : lines[0].first,
                       lines.size() > 1 ? lines[1].first : std::string(),
                       "        \u20ac " + shell::NSTR(table.LISTINO1(), 1, shell::kNstrByKind, false, items::TwoDecimalPrices()),
                       "",
                       ""};
    for (long n = 0; n < copies; ++n) rows.push_back(row);
  }
  return rows;
}

bool RunItemPrints(items::ITEMS& table, const ItemPrintChoice& choice, const ItemPrintsEnv& env,
                   pdf::PrintQueue& queue) {
  std::string selection;
  bool grouped = false;
  std::vector<LabelRow> rows;
  bool printed = false;
  {
    // Its block ends before the labels are printed, and the destructor restores the table on every
    // way out, exceptions included.
    KeptState kept(table);
    table.ClearFilter();
    if (choice.category.empty()) {
      table.SetOrder("CODICE");
      // Padded on the left, "9" comes before "10" in text order.
      table.OrderScope(db::DbServer::kTop, rt::PadL(choice.fromCode, env.codeLength));
      table.OrderScope(db::DbServer::kBottom, rt::PadL(choice.toCode, env.codeLength));
      selection = "dal codice " + choice.fromCode + " al codice " + choice.toCode;
    } else if (choice.category == env.allCategories) {
      table.SetOrder("CMERC");
      // Empty limits leave the whole table, and the category order brings equal categories
      // together, which the grouping needs.
      table.OrderScope(db::DbServer::kTop, db::Value());
      table.OrderScope(db::DbServer::kBottom, db::Value());
      grouped = true;
    } else {
      table.SetOrder("CMERC");
      table.OrderScope(db::DbServer::kTop, choice.category);
      table.OrderScope(db::DbServer::kBottom, choice.category);
      selection = "Categoria " + rt::RTrim(choice.category);
    }
    // Both walks start at the current record, so it must be the first one within the limits just
    // set.
    table.GoTop();
    if (choice.kind == kItemList) {
      const std::string file = shell::InFolder(env.report.programFolder, "PrElIte.pdf");
      PRELITE report(env.report);
      printed = report.STPDF(file, table, selection, grouped) &&
                pdf::PROPFILE({file}, choice.printer, 1, true, env.labels.printers, env.labels.defaultPrinter, queue);
    } else {
      rows = ItemLabelRows(table, choice, env.modelInDescription);
    }
  }
  if (choice.kind == kItemList) return printed;
  const std::string job = "Labels" + std::to_string(env.secondsOfDay);
  printed = !rows.empty();
  // 130 rows give sheets starting at 1 and 66.
  for (size_t start = 1; start <= rows.size(); start += 65) {
    // The call stands before the &&, so a failed sheet does not stop the next ones but still makes
    // the result false. No rows at all also give false.
    printed = PrintLabels(job, choice.printer, rows, choice.kind, static_cast<int>(start), env.labels, queue) && printed;
  }
  return printed;
}

// The base class is built first, so env is still whole when its font folder is read.
PRELITE::PRELITE(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRELITE::Footer() { registry::RegistryFooter(*this, env_); }

void PRELITE::Headings() {
  SetFont("Times", "B", 10);
  Cell(25, 4, "codice", 1, 0, "C");
  Cell(135, 4, "descrizione", 1, 0, "L");
  Cell(30, 4, "unità", 1, 1, "C");
  Ln(1);
}

void PRELITE::HEADER(bool) {
  SetFont("Arial", "", 16);
  Cell(0, 10, "Elenco Articoli", 0, 1, "C");
  SetFont("Arial", "", 12);
  Cell(0, 5, selection_, 0, 1, "C");
  Ln(5);
  Headings();
}

// Drawn after the text, when its height is known. If the text ran onto a new page, Y is now above
// the old top: from 270 to 43 the height is -227, so the frame starts at 35 and is 8 high.
void PRELITE::Frame(double top, const std::vector<std::pair<double, double>>& boxes) {
  double height = GetY() - top;
  if (height < 0) {
    top = kBodyTop;
    height = GetY() - kBodyTop;
  }
  for (const auto& [x, w] : boxes) Rect(x, top, w, height);
}

bool PRELITE::STPDF(const std::string& file, items::ITEMS& table, const std::string& selection, bool grouped) {
  // HEADER prints this on each page, so it is set before the first AddPage.
  selection_ = selection;
  auto attachments = data::OpenTable("DOC", {}, true, true);
  // Without the table or its order the list is printed without attachments.
  const bool haveAttachments = attachments && attachments->IsOpen() && attachments->SetOrder("FRIF");
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    std::string category;
    int categories = 0;
    for (; !table.Eof(); table.Skip(1)) {
      const std::string codM = table.Text("COD_M");
      // A blank category gets no title line.
      if (grouped && codM != category) {
        ++categories;
        category = codM;
        if (!rt::AllTrim(category).empty()) {
          Ln(5);
          SetFont("Arial", "", 12);
          Cell(0, 5, "Categoria " + rt::RTrim(category), 0, 1, "C");
          SetFont("Times", "", 10);
          Ln(2);
        }
        // The first group already has the headings from the page's HEADER.
        if (categories > 1) {
          Headings();
          SetFont("Times", "", 10);
        }
      }
      double top = GetY();
      const std::string model = rt::AllTrim(table.MOD());
      const std::string unit2 = rt::AllTrim(table.UNITA2());
      Cell(25, 4, rt::RTrim(table.CODICE()), 0, 0, "R");
      Cell(135, 4, (model.empty() ? std::string() : "[" + model + "] ") + rt::RTrim(table.DESCRIZ()));
      Cell(30, 4, rt::AllTrim(table.UNITA()) + (unit2.empty() ? std::string() : " / " + unit2), 0, 1, "C");
      const std::string dext = rt::RTrim(table.DEXT());
      if (!dext.empty()) {
        // Starts under the description, 10 + 25 mm from the edge.
        SetX(35);
        MultiCell(130, 4, dext);
      }
      Frame(top, {{10, 25}, {35, 135}, {170, 30}});
      const std::string note = rt::RTrim(table.Text("NOTE"));
      if (!note.empty()) {
        top = GetY();
        SetFont("Arial", "", 8);
        Cell(0, 4, "note:", 0, 1);
        SetFont("Times", "", 10);
        MultiCell(0, 4, note);
        Frame(top, {{10, 190}});
      }
      if (haveAttachments) {
        const std::string key = "I" + table.CODICE();
        // The same key as top and bottom leaves just this item's attachments.
        attachments->OrderScope(db::DbServer::kTop, key);
        attachments->OrderScope(db::DbServer::kBottom, key);
        attachments->GoTop();
        if (!attachments->Eof()) {
          top = GetY();
          SetFont("Arial", "", 8);
          Cell(0, 4, "allegati:", 0, 1);
          SetFont("Times", "", 10);
          for (; !attachments->Eof(); attachments->Skip(1)) {
            MultiCell(0, 4, "[" + rt::RTrim(attachments->Text("PATH")) + rt::AllTrim(attachments->Text("FILE")) +
                                "] - " + rt::AllTrim(attachments->Text("COMMENT")));
          }
          Frame(top, {{10, 190}});
        }
      }
      Ln(1);
    }
    Output(file);
  });
}

}  // namespace itemhistory
