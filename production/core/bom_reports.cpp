/*
 * Draws the bill-of-materials prints as PDFs and works out the figures of the cost sheet.
 * PrintTree is the way in: it builds exploded rows or matrix rows from the node table, hands them
 * to one report's STPDF, then restores the table's order and scope. Each STPDF stores its title
 * before a page is added, because HEADER reads it when a page begins. The one-level detail goes
 * back to the table for the rows it prints, while the indented summary and the cost sheet work
 * from the matrix alone. The cost arithmetic is finished in CostDetailOf before drawing starts.
 */
#include "production/core/bom_reports.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/globals.h"
#include "base/nstr.h"
#include "items/core/ore.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "production/core/node_id.h"
#include "records/allegati.h"

namespace production {
namespace {

// Kinds are compared with one-letter literals and serve as keys of the sub-totals, so any padding
// has to go first.
std::string NodeKind(const std::string& kind) { return rt::AllTrim(kind); }

// A frame from `top` down to the current line; a block that went on to a
// new page is framed from the page's first line.
void FrameDown(pdf::MDPDF& pdf, double top) {
  // A current line above `top` means that the page changed in between. The heading takes 8 + 5 + 5
  // + 1 = 19, so 29 fits a page that starts at 10; a change of the heights in TitleLines or HEADER
  // has to be carried here.
  if (pdf.GetY() < top) top = 29;
  pdf.Rect(10, top, 190, pdf.GetY() - top);
}

}  // namespace

// ---------------------------------------------------------------- PRDIDETT

PRDIDETT::PRDIDETT(ReportEnv env) : BomReport(std::move(env), false) {}

void PRDIDETT::HEADER(bool) {
  TitleLines("Dettaglio");
  Ln(1);
}

// Reads the record `nodes` stands on, so the caller must have moved there first. Blank notes leave
// neither label nor frame.
void PRDIDETT::Notes(data::DataTable& nodes, bool start) {
  const std::string note = rt::RTrim(nodes.Text("NOTE"));
  if (note.empty()) return;
  const double top = GetY();
  SetFont("Arial", "", 8);
  if (start) {
    Cell(10, 3, "Note", 0, 1, "L");
  } else {
    Cell(0, 4, "note:", 0, 1, "L");
  }
  SetFont("Times", "", 10);
  MultiCell(0, 4, note, 0, "L");
  FrameDown(*this, top);
}

// Lists the files attached to the node `nodes` stands on. The key tells job orders from products
// and one node from another, and the scope keeps the loop within that key. A null `doc`, an empty
// key or no matching record prints nothing, not even the label.
void PRDIDETT::Attachments(data::DataTable& nodes, data::DataTable* doc) {
  if (doc == nullptr) return;
  const std::string key = NodeAttachmentKey(print_.jobOrder, print_.code, nodes.Text("IDENTI"));
  if (key.empty()) return;
  ScopeTo(*doc, key);
  doc->GoTop();
  if (doc->Eof()) return;
  const double top = GetY();
  SetFont("Arial", "", 8);
  Cell(0, 4, "allegati:", 0, 1, "L");
  SetFont("Times", "", 10);
  for (; !doc->Eof(); doc->Skip()) {
    MultiCell(0, 4,
              "[" + rt::RTrim(doc->Text("PATH")) + rt::AllTrim(doc->Text("FILE")) + "] - " +
                  rt::AllTrim(doc->Text("COMMENT")),
              0, "L");
  }
  FrameDown(*this, top);
}

bool PRDIDETT::STPDF(const std::string& file, data::DataTable& nodes, const std::vector<ExplosionRow>& rows,
                     const TreePrint& print) {
  // Attachments builds its keys from this copy, so it has to be set before the first row is drawn.
  print_ = print;
  title_ = print.title;
  documents::DOC docTable({}, true, true);
  // Attachments are optional: when the table can't be opened or put in its FRIF order, `doc` is
  // null and the report prints without them.
  data::DataTable* doc = docTable.IsOpen() && docTable.SetOrder("FRIF") ? &docTable : nullptr;
  const auto any = [&rows](std::initializer_list<const char*> kinds) {
    return std::any_of(rows.begin(), rows.end(), [&kinds](const ExplosionRow& r) {
      return std::find(kinds.begin(), kinds.end(), NodeKind(r.kind)) != kinds.end();
    });
  };
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "B", 10);
    // Record 0 stands for the product itself, which gets no start line here. For a real node, GoTo
    // also places `nodes` where Notes and Attachments read.
    if (!rows.empty() && rows[0].recno > 0 && nodes.GoTo(rows[0].recno)) {
      const std::string pnum = rt::AllTrim(nodes.Text("PNUM"));
      Cell(0, 5,
           (pnum.empty() ? "" : pnum + " - ") + rt::RTrim(nodes.Text("DESCRIZ")) + " [" +
               rt::AllTrim(nodes.Text("COMPON")) + "] ",
           1, 1, "C");
      Notes(nodes, true);
      Attachments(nodes, doc);
    }
    Ln(5);
    if (rows.size() > 1) {
      if (any({"P"})) {
        SetFont("Times", "B", 10);
        Cell(0, 5, "LAVORAZIONI", 0, 1, "C");
        SetFont("Arial", "", 8);
        Cell(25, 4, "codice", 0, 0, "C");
        Cell(130, 4, "descrizione", 0, 0, "C");
        Cell(10, 4, "u.m.", 0, 0, "C");
        Cell(25, 4, "q.tà", 0, 1, "C");
        // Row 0 is the start node, not one of its children, so both sections begin at row 1.
        for (size_t i = 1; i < rows.size(); ++i) {
          if (NodeKind(rows[i].kind) != "P" || !nodes.GoTo(rows[i].recno)) continue;
          SetFont("Times", "", 10);
          const std::string durata = nodes.Text("DURATA");
          // The duration replaces the quantity only when the step is flagged as timed and really
          // has one; a flagged step with a blank duration falls back to QTA.
          const bool timed = nodes.Flag("H") && !rt::AllTrim(durata).empty();
          Cell(25, 4, nodes.Text("COMPON"), 1, 0, "R");
          Cell(130, 4, nodes.Text("DESCRIZ"), 1, 0, "L");
          Cell(10, 4, nodes.Text("UM"), 1, 0, "L");
          Cell(25, 4, timed ? durata : ReportQuantity(nodes.Num("QTA")), 1, 1, "R");
          const std::string resources[] = {nodes.Text("OPERATORE"), nodes.Text("MACCHINA"), nodes.Text("UTENSILE")};
          if (std::any_of(std::begin(resources), std::end(resources),
                          [](const std::string& r) { return !rt::AllTrim(r).empty(); })) {
            const double top = GetY();
            SetFont("Arial", "", 8);
            Cell(63, 4, "operatore:", 0, 0, "L");
            Cell(64, 4, "macchina:", 0, 0, "L");
            Cell(63, 4, "utensile:", 0, 1, "L");
            SetFont("Times", "", 10);
            Cell(63, 5, resources[0], 0, 0, "L");
            Cell(64, 5, resources[1], 0, 0, "L");
            Cell(63, 5, resources[2], 0, 1, "L");
            // The captions and the values are 4 + 5 = 9 high. If they moved to a new page, `top`
            // still refers to the old one, so the frames are measured back from the current line
            // instead.
            const double frameTop = GetY() < top ? GetY() - 9 : top;
            Rect(10, frameTop, 63, 9);
            Rect(73, frameTop, 64, 9);
            Rect(137, frameTop, 63, 9);
          }
          Notes(nodes, false);
          Attachments(nodes, doc);
          Ln(1);
        }
      }
      Ln(5);
      if (any({"I", "B", "C"})) {
        SetFont("Times", "B", 10);
        Cell(0, 5, "COMPONENTI", 0, 1, "C");
        SetFont("Arial", "", 8);
        Cell(25, 4, "p/n", 0, 0, "C");
        Cell(25, 4, "codice", 0, 0, "C");
        Cell(115, 4, "descrizione", 0, 0, "C");
        Cell(10, 4, "u.m.", 0, 0, "C");
        Cell(15, 4, "q.tà", 0, 1, "C");
        for (size_t i = 1; i < rows.size(); ++i) {
          const std::string kind = NodeKind(rows[i].kind);
          if ((kind != "I" && kind != "B" && kind != "C") || !nodes.GoTo(rows[i].recno)) continue;
          SetFont("Times", "", 10);
          Cell(25, 4, rt::LTrim(nodes.Text("PNUM")), 1, 0, "L");
          Cell(25, 4, nodes.Text("COMPON"), 1, 0, "R");
          // The description's frame holds the marker too; drawn with the
          // line, so a line moved to a new page takes its frame along.
          const double y = GetY();
          Cell(90, 4, nodes.Text("DESCRIZ"), 0, 0, "L");
          // The frame starts at 10 + 25 + 25 = 60, after the two code cells, and spans the 90 of
          // the text plus the 25 of the marker. A smaller Y than before the cell means that the
          // cell went to a new page.
          Rect(60, GetY() < y ? GetY() : y, 115, 4);
          Cell(25, 4, kind == "I" ? "" : "[*]", 0, 0, "R");
          Cell(10, 4, nodes.Text("UM"), 1, 0, "L");
          Cell(15, 4, ReportQuantity(nodes.Num("QTA")), 1, 1, "R");
          Notes(nodes, false);
          Attachments(nodes, doc);
          Ln(1);
        }
      }
    }
    Output(file);
  });
}

// ---------------------------------------------------------------- PRRIDETT

PRRIDETT::PRRIDETT(ReportEnv env) : BomReport(std::move(env), false) {}

void PRRIDETT::HEADER(bool) {
  TitleLines("Componenti");
  Ln(1);
}

namespace {

// How the walk came to a row, which changes how the row prints: a first child shows its quantity
// even if it has a duration, and a row reached by climbing keeps the trailing blanks of its code.
enum class Reached { kScan, kFirstChild, kSibling, kClimb };

// Column `c` of a matrix row as the walk compares it: 10 the level, 11 on
// the path.
std::string Column(const MatrixRow& r, int c) {
  // A row of length L has its own id in column L and its parent's in L - 1: for length 12 these
  // are path[1] and path[0]. A top row (length 11) has no parent id, so its column 10 gives the
  // length, which is equal for all top rows. A column past the end of the path gives an empty
  // string.
  if (c <= 10) return std::to_string(r.length);
  const size_t i = static_cast<size_t>(c - 11);
  return i < r.path.size() ? r.path[i] : std::string();
}

// At 16 the text starts at 170 and is 165 - 160 = 5 wide, ending at 175 where the unit begins. One
// step more would make the width negative.
constexpr int kMaxIndent = 16;

}  // namespace

// Prints the tree depth first without needing children to follow their parent directly. From the
// current row it tries an unprinted child, then an unprinted sibling, then climbs to look for a
// sibling of an ancestor. `printed` keeps a row from appearing twice, `cur` is the row last
// printed, `start` is where the forward searches begin, and `depth` is the indentation, which
// moves in step with the row's level.
bool PRRIDETT::STPDF(const std::string& file, const std::vector<MatrixRow>& matrix, const TreePrint& print) {
  title_ = print.title;
  int counter = 0;
  std::vector<bool> printed(matrix.size(), false);
  const auto printRow = [&](size_t i, int depth, Reached how) {
    const MatrixRow& r = matrix[i];
    ++counter;
    const int indent = std::clamp(depth, 1, kMaxIndent);
    const std::string code = how == Reached::kClimb ? rt::LTrim(r.compon) : rt::AllTrim(r.compon);
    const bool duration = how != Reached::kFirstChild && !r.durata.empty();
    SetX(10);
    Cell(10, 5, std::to_string(counter) + ")", 0, 0, "R");
    SetX(10 + 10.0 * indent);
    Cell(165 - 10.0 * indent, 5, "[" + code + "] " + r.descr, 0, 0, "L");
    SetX(175);
    Cell(10, 5, r.um, 0, 0, "L");
    Cell(15, 5, duration ? r.durata : ReportQuantity(r.qta), 0, 1, "R");
    SetDrawColor(180);
    // A bordered cell of zero height draws the grey rule under the row; black is then put back for
    // later frames and lines.
    Cell(190, 0, "", 1, 1);
    SetDrawColor(0);
    printed[i] = true;
  };
  // The first row after `from` (or from the top when `from` is npos) that
  // is not printed yet and satisfies `match`.
  const auto find = [&](size_t from, const auto& match) -> std::optional<size_t> {
    for (size_t j = from == std::string::npos ? 0 : from + 1; j < matrix.size(); ++j) {
      if (!printed[j] && match(matrix[j])) return j;
    }
    return std::nullopt;
  };
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Arial", "", 10);
    Cell(10, 5, "n°", 0, 0, "C");
    Cell(155, 5, "componente", 0, 0, "C");
    Cell(10, 5, "u.m.", 0, 0, "C");
    Cell(15, 5, "q.tà", 0, 1, "C");
    SetFont("Times", "", 10);
    for (size_t i = 0; i < matrix.size(); ++i) {
      // Starts a group at each top component still unprinted. Top rows that the walk already
      // reached as siblings are passed over.
      if (printed[i] || matrix[i].length != 11) continue;
      printRow(i, 1, Reached::kScan);
      size_t cur = i;
      size_t start = i;
      int depth = 1;
      bool found = true;
      // Every turn prints a row not printed before, or ends the group.
      while (found || depth > 1) {
        int level = matrix[cur].length;
        const MatrixRow& c = matrix[cur];
        // A child is one level longer and holds the current row's own id in its parent column.
        // Only that one id is compared, not the whole path.
        if (auto j = find(start, [&](const MatrixRow& r) {
              return r.length == level + 1 && Column(r, level) == Column(c, level);
            })) {
          cur = start = *j;
          ++depth;
          printRow(*j, depth, Reached::kFirstChild);
          found = true;
          continue;
        }
        // With no child left, a sibling has the same length and the same parent id, so the depth
        // stays as it is.
        if (auto j = find(start, [&](const MatrixRow& r) {
              return r.length == level && Column(r, level - 1) == Column(c, level - 1);
            })) {
          cur = start = *j;
          printRow(*j, depth, Reached::kSibling);
          found = true;
          continue;
        }
        found = false;
        // Going up, `c` is still the row the climb began from. For A, A1, A11, A2, B the climb
        // from A11 (length 13) reaches level 12 and finds A2, which shares A's id in column 11. At
        // level 11 the compared column holds lengths, "11" against "13", so a climb never lands on
        // a top row: the group ends and the outer scan picks up B.
        while (!found && level > 10) {
          --level;
          --depth;
          // Searches from the top of the matrix rather than after `start`, so an ancestor's
          // sibling is found wherever it stands; the printed marks exclude the rows already done.
          if (auto j = find(std::string::npos, [&](const MatrixRow& r) {
                return r.length == level && Column(r, level - 1) == Column(c, level - 1);
              })) {
            cur = start = *j;
            printRow(*j, depth, Reached::kClimb);
            found = true;
          }
        }
        if (!found) break;
      }
    }
    Output(file);
  });
}

// ---------------------------------------------------------------- PRCOS

PRCOS::PRCOS(ReportEnv env) : BomReport(std::move(env), true) {}

void PRCOS::HEADER(bool) { TitleLines(subtitle_); }

// Makes one pass over the chosen range, opening a group whenever the id in `groupColumn` changes,
// so the rows of one top component must stand together. `stack` holds the quantities from the top
// component down to the current row, and `marker` the previous row's length. Costs under a top
// component are gathered per unit of it and multiplied by its quantity only when the group closes.
CostDetail CostDetailOf(const std::vector<MatrixRow>& matrix, const std::string& selectedId, double hourCost) {
  CostDetail out;
  // The range and the path column that names each row's group.
  size_t first = 0;
  size_t last = matrix.size();  // one past
  size_t groupColumn = 0;       // index into the path
  out.subtitle = "Dettaglio Costi";
  if (!selectedId.empty()) {
    // Until the node is found the range is empty, so an unknown id gives no groups and zero totals
    // instead of the whole tree.
    first = last = 0;
    bool found = false;
    size_t maxPath = 0;
    for (const MatrixRow& r : matrix) maxPath = std::max(maxPath, r.path.size());
    for (size_t col = 0; col < maxPath && !found; ++col) {
      for (size_t i = 0; i < matrix.size(); ++i) {
        if (col < matrix[i].path.size() && matrix[i].path[col] == selectedId) {
          found = true;
          // The first row with the id is taken as the node itself and left out, so its own
          // quantity isn't applied. The range runs on while the rows carry the id in the same
          // column, and the next column names the node's direct children as groups. A leaf leaves
          // the range empty.
          first = last = i + 1;
          while (last < matrix.size() && col < matrix[last].path.size() && matrix[last].path[col] == selectedId)
            ++last;
          groupColumn = col + 1;
          out.subtitle = "Dettaglio Costi [" + rt::AllTrim(matrix[i].compon) + "] " + rt::RTrim(matrix[i].descr);
          break;
        }
      }
    }
  }
  const auto group = [&](size_t i) {
    return groupColumn < matrix[i].path.size() ? matrix[i].path[groupColumn] : std::string();
  };
  struct Head {
    std::string kind;  // the top component's own kind and unit cost
    double unit = 0;
    bool alone = true;  // nothing under it in the range
  } head;
  CostGroup* g = nullptr;
  std::vector<double> stack;
  int marker = 0;
  std::string current;
  const auto headingOf = [&](size_t i) {
    out.groups.push_back({});
    // Taken anew for each group, because push_back may move the earlier ones in memory. The
    // previous group must be closed before this runs, since `g` and `head` are both replaced.
    g = &out.groups.back();
    g->label = "[" + rt::AllTrim(matrix[i].compon) + "] " + matrix[i].descr;
    g->um = matrix[i].um;
    g->qta = matrix[i].qta;
    head = {NodeKind(matrix[i].kind), matrix[i].cost};
  };
  const auto closeGroup = [&] {
    // A top component with items under it still costs its own unit, as it
    // does in the flat list: it joins the sub-total of its kind.
    if (!head.alone && head.kind != "B" && head.unit != 0) g->subtotals[head.kind] += head.unit;
    // Without sub-totals the last row's total already includes its quantity, as in 4 x 1.2 = 4.8,
    // and goes to steps or materials as it stands.
    if (g->subtotals.empty()) {
      (g->last.kind == "P" ? out.steps : out.materials) += g->last.total;
      return;
    }
    // Sub-totals are per unit of the top component, so its quantity comes in here: 9.5 of material
    // and 45 of steps make a unit of 54.5, and a quantity of 2 adds 19 and 90 to the totals.
    for (const auto& [kind, amount] : g->subtotals) {
      g->unit += amount;
      if (kind == "I") out.materials += amount * g->qta;
      if (kind == "P") out.steps += amount * g->qta;
    }
  };
  for (size_t i = first; i < last; ++i) {
    const MatrixRow& r = matrix[i];
    const std::string kind = NodeKind(r.kind);
    if (i == first) {
      headingOf(i);
      marker = r.length;
    } else if (group(i) != current) {
      closeGroup();
      headingOf(i);
    }
    // A time-based step counts the hours of its duration times its
    // standard hours per hour, unrounded, as the flat list counts it (its
    // QTA holds the same figure rounded).
    const double factor = kind == "P" && r.h ? items::ORE2DECI(r.durata) * r.orest : r.qta;
    // A row of the same length replaces the last quantity, a deeper one adds an entry, and a
    // shallower one drops as many entries as levels, keeping at least one. With S1 x 2 holding M1
    // x 3 and M2 x 0.5, followed by M3 x 4 at the top, the stack goes [2], [2, 3], [2, 0.5], [4].
    if (stack.empty() || r.length == marker) {
      if (stack.empty()) stack.push_back(factor);
      stack.back() = factor;
    } else if (r.length > marker) {
      stack.push_back(factor);
    } else {
      const size_t cut = std::min(stack.size() - 1, static_cast<size_t>(marker - r.length));
      stack.resize(stack.size() - cut);
      stack.back() = factor;
    }
    marker = r.length;
    // A top row uses its own quantity. Below it the first entry is skipped, which keeps the amount
    // per unit of the top component: [2, 3] gives 3, and [2, 3, 4] gives 12.
    double multiplier = stack.front();
    if (stack.size() > 1) {
      multiplier = 1;
      for (size_t k = 1; k < stack.size(); ++k) multiplier *= stack[k];
    }
    CostRow& lastRow = g->last;
    lastRow.kind = kind;
    // A step with standard hours is charged by the hour: one hour of duration at 2 standard hours
    // and an hour cost of 30 gives 60. Other rows use their unit cost, and `orest` is cleared
    // because the same CostRow is reused through the group and PRCOS chooses its columns by it.
    if (kind == "P" && r.orest > 0) {
      lastRow.total = multiplier * hourCost;
      lastRow.orest = r.orest;
      lastRow.durata = r.durata;
    } else {
      lastRow.total = multiplier * r.cost;
      lastRow.cost = r.cost;
      lastRow.orest = 0;
    }
    // `current` still holds the previous row's group here, so this is true only for rows under the
    // heading, not for the heading itself.
    if (i != first && group(i) == current) {
      head.alone = false;
      // A B row adds no amount of its own, but its quantity still multiplies the rows beneath it
      // through the stack.
      if (kind != "B") g->subtotals[kind] += lastRow.total;
    }
    current = group(i);
  }
  // With an empty range no group was opened and `g` is null, so there is nothing to close.
  if (first < last) closeGroup();
  return out;
}

bool PRCOS::STPDF(const std::string& file, const std::vector<MatrixRow>& matrix, const TreePrint& print,
                  double hourCost) {
  title_ = print.title;
  // Worked out before the first page is added, because HEADER prints the subtitle that comes from
  // it.
  const CostDetail detail = CostDetailOf(matrix, print.selectedId, hourCost);
  subtitle_ = detail.subtitle;
  totals_ = {detail.materials, detail.steps};
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Arial", "", 10);
    for (const auto& [caption, width] : {std::pair{"componente ", 165}, {"u.m.", 10}, {"costo €", 25}, {"ore st.", 15},
                                         {"durata", 20}, {"q.tà", 15}}) {
      Cell(width, 5, caption, 0, 0, "C");
    }
    Cell(25, 5, "totale €", 0, 1, "C");
    SetFont("Times", "", 10);
    for (size_t i = 0; i < detail.groups.size(); ++i) {
      const CostGroup& g = detail.groups[i];
      if (i > 0) {
        SetDrawColor(180);
        Cell(275, 0, "", 1, 1);
        SetDrawColor(0);
      }
      Cell(165, 5, g.label, 0, 0, "L");
      Cell(10, 5, g.um, 0, 0, "L");
      // The quantity is right-aligned over the 25 + 15 + 20 + 15 = 75 of four columns and so ends
      // under its caption at 260. SetX then returns to 185 to put the cost figures on the same
      // line, in the free part to its left.
      Cell(75, 5, ReportQuantity(g.qta), 0, 0, "R");
      SetX(185);
      // A group without sub-totals prints on one line: a step with standard hours shows these and
      // its duration where other rows show a unit cost.
      if (g.subtotals.empty()) {
        if (g.last.kind == "P" && g.last.orest > 0) {
          Cell(40, 5, ReportCost(g.last.orest), 0, 0, "R");
          Cell(20, 5, g.last.durata, 0, 0, "R");
        } else {
          Cell(25, 5, ReportCost(g.last.cost), 0, 0, "R");
        }
        SetX(260);
        Cell(25, 5, ReportCost(g.last.total), 0, 1, "R");
        continue;
      }
      Cell(25, 5, ReportCost(g.unit), 0, 0, "R");
      Cell(75, 5, ReportCost(g.unit * g.qta), 0, 1, "R");
      SetFont("Times", "I", 10);
      for (const auto& [kind, amount] : g.subtotals) {
        // 155 + 20 + 25 brings the amounts to the right edge of the unit cost column, since they
        // are the parts of that unit cost.
        Cell(155, 5, "", 0, 0);
        Cell(20, 5, kind == "P" ? "Lavorazioni" : "Materiale", 0, 0, "L");
        Cell(25, 5, ReportCost(amount), 0, 1, "R");
      }
      SetFont("Times", "", 10);
    }
    SetFont("Times", "", 10);
    Cell(275, 0, "", 1, 1);
    Cell(50, 5, "Totale Materiale €", 0, 0, "R");
    Cell(40, 5, ReportCost(totals_.materials), 0, 0, "R");
    Cell(50, 5, "Totale Lavorazioni €", 0, 0, "R");
    Cell(40, 5, ReportCost(totals_.steps), 0, 0, "R");
    Cell(45, 5, "Totale €", 0, 0, "R");
    Cell(50, 5, ReportCost(totals_.materials + totals_.steps), 0, 1, "R");
    Output(file);
  });
}

// ---------------------------------------------------------------- PrintTree

std::string TreeReportFile(TreeReport report, const ReportEnv& env) {
  // The product and node variants share a file name, so printing one replaces the other's file.
  switch (report) {
    case TreeReport::kSummary:
      return env.programFolder + "PrRiDett.pdf";
    case TreeReport::kProductDetail:
    case TreeReport::kNodeDetail:
      return env.programFolder + "PrDiDett.pdf";
    case TreeReport::kProductCost:
    case TreeReport::kNodeCost:
      break;
  }
  return env.programFolder + "PrCos.pdf";
}

std::string PrintTree(TreeReport report, data::DataTable& nodes, TreePrint print, const ReportEnv& env) {
  const std::string file = TreeReportFile(report, env);
  const int order = nodes.IndexOrd();
  // Only the top end is read, and both ends are set from it afterwards, which suits a scope on a
  // single key such as ScopeTo sets.
  const db::Value scope = nodes.OrderInfo(db::DbServer::kTop);
  bool written = false;
  if (report == TreeReport::kProductDetail || report == TreeReport::kNodeDetail) {
    std::vector<ExplosionRow> rows;
    if (report == TreeReport::kProductDetail) {
      rows = PARTCOM(nodes, nullptr, print.code, 1, 0, 1, false, ExplodeMode::kProductTop);
    } else {
      nodes.SetOrder("IDENTI");
      // Clearing the scope lets the seek reach the node whatever range the caller had set. With no
      // selection or a failed seek `rows` stays empty, and the report prints its title lines
      // alone.
      nodes.ClearScope();
      if (!print.selectedId.empty() && nodes.Seek(db::Value(RootCode(print.code) + print.selectedId))) {
        rows = PARTCOM(nodes, nullptr, print.code, 1, 0, 1, false, ExplodeMode::kChildren);
      }
    }
    PRDIDETT pdf(env);
    written = pdf.STPDF(file, nodes, rows, print);
  } else {
    const std::vector<MatrixRow> matrix = MATRICOMP(nodes, print.code, print.jobOrder);
    if (report == TreeReport::kSummary) {
      PRRIDETT pdf(env);
      written = pdf.STPDF(file, matrix, print);
    } else {
      // `print` is a copy, so dropping the selection here doesn't touch the caller's.
      if (report == TreeReport::kProductCost) print.selectedId.clear();
      PRCOS pdf(env);
      written = pdf.STPDF(file, matrix, print, shell::Glob().settings.oraSt);
    }
  }
  // The order goes back before the scope, because the saved scope value was read under this order.
  nodes.SetOrder(order);
  // A nil scope clears both ends.
  nodes.OrderScope(db::DbServer::kTop, scope);
  nodes.OrderScope(db::DbServer::kBottom, scope);
  return written ? file : std::string();
}

}  // namespace production
