/*
 * Draws two movement reports that differ in their columns but share the title and the grouping.
 * Each STPDF reads the table forward from its current record, skips rows without quantities, lets
 * VolumeGrouping::Record close and open groups, prints the row and then passes its figures to Add.
 * After the last row, Close prints the subtotals still open, and a grand total kept by STPDF
 * itself may follow. The table must already be sorted by the group fields, because a group ends as
 * soon as its key changes.
 */
#include "warehouse/stock/prvol.h"

#include <functional>

#include "base/globals.h"
#include "base/nstr.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

#include "warehouse/stock/field_read.h"

namespace warehouse {
namespace {


// The grouping both reports share: break detection level by level, the
// subtotals of the closed levels deepest first, the headings of the new
// ones outermost first.
struct VolumeLevel {
  std::string key;
  bool changed = false;
  // One sum per figure, sized by the constructor: four for PRVOLT, two for PRVOL. Add indexes it
  // by the figures it is given, so they must not outnumber the sums.
  std::vector<double> sums;
};

class VolumeGrouping {
 public:
  VolumeGrouping(pdf::MDPDF& pdf, const std::vector<int>& groups, size_t figures) : pdf_(pdf), groups_(groups) {
    levels_.resize(groups.size());
    for (VolumeLevel& l : levels_) l.sums.assign(figures, 0);
  }

  // Must run before the row's own figures are added; otherwise they would count in the group that
  // is being closed.
  void Record(const db::DbServer& t, const std::function<void(const VolumeLevel&)>& subtotal) {
    for (size_t i = 0; i < levels_.size(); ++i) {
      if (TextAt(t, groups_[i]) != levels_[i].key) {
        // Deeper levels break along with the outer one even if their own keys are equal: A/X
        // followed by B/X starts a new X.
        for (size_t j = i; j < levels_.size(); ++j) levels_[j].changed = true;
        break;
      }
    }
    // Before the first heading there is no group to close, only the empty levels made by the
    // constructor.
    if (outer_ > 0) {
      for (size_t i = levels_.size(); i-- > 0;) {
        if (!levels_[i].changed) continue;
        // The level still holds its old key and sums here; the key is replaced only in the loop
        // below.
        subtotal(levels_[i]);
        std::fill(levels_[i].sums.begin(), levels_[i].sums.end(), 0);
      }
    }
    for (size_t i = 0; i < levels_.size(); ++i) {
      if (!levels_[i].changed) continue;
      levels_[i].changed = false;
      levels_[i].key = TextAt(t, groups_[i]);
      if (i == 0) {
        ++outer_;
        pdf_.Ln(5);
        pdf_.SetFont("Arial", "B", 12);
        pdf_.Cell(0, 8, rt::RTrim(levels_[i].key), 0, 1, "C");
      } else {
        pdf_.SetFont("Times", "B", 10);
        // Indents by depth: 20 mm for the second level, 30 mm for the third.
        pdf_.Cell(static_cast<double>((i + 1) * 10), 8, "");
        pdf_.Cell(50, 8, "- " + levels_[i].key, 0, 1, "L");
      }
      pdf_.SetFont("Times", "", 10);
    }
  }

  // Each row goes into every level directly, so closing an inner group has nothing to carry
  // outwards.
  void Add(const std::vector<double>& figures) {
    for (VolumeLevel& l : levels_) {
      for (size_t i = 0; i < figures.size(); ++i) l.sums[i] += figures[i];
    }
  }
  // For use once after the last row: it prints every level, changed or not, and leaves the sums as
  // they are.
  void Close(const std::function<void(const VolumeLevel&)>& subtotal) {
    for (size_t i = levels_.size(); i-- > 0;) subtotal(levels_[i]);
  }
  int Outer() const { return outer_; }

 private:
  pdf::MDPDF& pdf_;
  // Held by reference, so the caller's vector must outlive the grouping.
  const std::vector<int>& groups_;
  std::vector<VolumeLevel> levels_;
  int outer_ = 0;
};

// Needs at least two entries in `period`, as at() throws for a missing one.
void VolumeTitle(pdf::MDPDF& pdf, const std::string& title, const std::vector<std::string>& period) {
  pdf.SetFont("Arial", "B", 20);
  pdf.Cell(0, 11, "Saldo " + title, 0, 1, "C");
  pdf.SetFont("Arial", "I", 10);
  pdf.Cell(0, 6, "Dal :  " + period.at(0) + "     Al :  " + period.at(1), 0, 0, "C");
  pdf.Ln(10);
}

std::string VolumeQty(double q) { return shell::NSTR(q, 0, shell::kNstrByKind); }
std::string VolumeValue(double v) { return shell::NSTR(v, 1, shell::kNstrByKind); }

// The one-side report's plain figures: no thousands separator, zero shown.
std::string VolumePlainQty(double q) {
  return rt::FormatItalian(q, shell::Glob().settings.quantityDecimals > 0 ? 2 : 0, false);
}
std::string VolumePlainValue(double v) { return rt::FormatItalian(v, 2, false); }

}  // namespace

void PRVOLT::HEADER(bool first) {
  // On page 1 the heading has to wait for the title, so only the explicit call after VolumeTitle
  // draws it there.
  if (PageNo() <= 1 && !first) return;
  SetFont("Times", "B", 10);
  Cell(25, 10, "Codice", 1, 0, "C");
  Cell(90, 10, "Descrizione", 1, 0, "C");
  Cell(55, 5, "Acquisti", 1, 0, "C");
  Cell(55, 5, "Vendite", 1, 0, "C");
  Cell(55, 5, "Saldo", 1, 1, "C");
  // Code and description are 10 high and span two rows; this blank cell passes under them (25 +
  // 90) so that the second row starts below "Acquisti". Each 25 + 30 pair fills one 55 wide title.
  Cell(115, 0, "");
  for (int i = 0; i < 3; ++i) {
    Cell(25, 5, "Q.tà", 1, 0, "C");
    Cell(30, 5, "Valore", 1, i == 2 ? 1 : 0, "C");
  }
  SetFont("Times", "", 10);
  Ln(5);
}

bool PRVOLT::STPDF(const std::string& file, const std::string& title, db::DbServer& table,
                   const std::vector<int>& columns, const std::vector<int>& groups,
                   const std::vector<std::string>& period) {
  return pdf::RunReport(*this, file, [&] {
    VolumeGrouping grouping(*this, groups, 4);
    std::vector<double> grand(4, 0);
    // Expects quantity and value bought, then quantity and value sold. The balance is bought minus
    // sold: 10 for 100 against 4 for 60 gives 6 and 40. It serves rows, subtotals and the grand
    // total, which keeps their columns aligned.
    const auto figures = [this](const std::vector<double>& f, int lastLn) {
      Cell(25, 5, VolumeQty(f[0]), 0, 0, "R");
      Cell(30, 5, VolumeValue(f[1]), 0, 0, "R");
      Cell(25, 5, VolumeQty(f[2]), 0, 0, "R");
      Cell(30, 5, VolumeValue(f[3]), 0, 0, "R");
      Cell(25, 5, VolumeQty(f[0] - f[2]), 0, 0, "R");
      Cell(30, 5, VolumeValue(f[1] - f[3]), 0, lastLn, "R");
    };
    const auto rule = [this] {
      SetDrawColor(180);
      Line(10, GetY(), 290, GetY());
      SetDrawColor(0);
    };
    const auto subtotal = [&](const VolumeLevel& l) {
      Cell(115, 5, "Totale " + rt::RTrim(l.key) + "   ", 0, 0, "R");
      figures(l.sums, 1);
      rule();
    };
    Open();
    AddPage();
    VolumeTitle(*this, title, period);
    HEADER(true);
    for (; !table.Eof(); table.Skip()) {
      const std::vector<double> f = {NumAt(table, columns[2]), NumAt(table, columns[3]), NumAt(table, columns[4]),
                                     NumAt(table, columns[5])};
      // Tests the two quantities, not the balance: 5 bought and 5 sold is still printed, while a
      // row with values but no quantities is left out of the totals too.
      if (rt::IsZero(f[0], 3) && rt::IsZero(f[2], 3)) continue;
      grouping.Record(table, subtotal);
      SetFont("Times", "", 10);
      Cell(25, 5, TextAt(table, columns[0]), 0, 0, "R");
      MultiCell(90, 5, rt::RTrim(TextAt(table, columns[1])), 0, "L");
      // Returns to the last line of the description, which MultiCell has left, so the figures
      // stand beside it at x 125 = 10 + 25 + 90.
      Ln(-5);
      SetX(125);
      figures(f, 1);
      rule();
      for (size_t i = 0; i < 4; ++i) grand[i] += f[i];
      grouping.Add(f);
    }
    grouping.Close(subtotal);
    // With a single outermost group the grand total would only repeat its subtotal.
    if (grouping.Outer() >= 2) {
      Cell(115, 5, "TOTALE " + rt::Upper(title) + "   ", 0, 0, "R");
      figures(grand, 1);
    }
    Output(file);
  });
}

void PRVOL::HEADER(bool first) {
  if (PageNo() <= 1 && !first) return;
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  Cell(110, 6, "Descrizione", 1, 0, "C");
  Cell(25, 6, "Q.tà", 1, 0, "C");
  Cell(30, 6, valueHeading_, 1, 1, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

bool PRVOL::STPDF(const std::string& file, const std::string& title, db::DbServer& table,
                  const std::vector<int>& columns, const std::vector<int>& groups,
                  const std::vector<std::string>& period) {
  // Set before the drawing starts because HEADER prints it on every page; without a third entry
  // the column heading is blank.
  valueHeading_ = period.size() > 2 ? period[2] : "";
  return pdf::RunReport(*this, file, [&] {
    VolumeGrouping grouping(*this, groups, 2);
    double grandQty = 0;
    double grandValue = 0;
    const auto rule = [this] {
      SetDrawColor(180);
      Line(10, GetY(), 200, GetY());
      SetDrawColor(0);
    };
    const auto subtotal = [&](const VolumeLevel& l) {
      Cell(135, 5, "Totale " + rt::RTrim(l.key) + "   ", 0, 0, "R");
      Cell(25, 5, VolumePlainQty(l.sums[0]), 0, 0, "R");
      Cell(30, 5, VolumePlainValue(l.sums[1]), 0, 1, "R");
      rule();
    };
    Open();
    AddPage();
    VolumeTitle(*this, title, period);
    HEADER(true);
    for (; !table.Eof(); table.Skip()) {
      const double qty = NumAt(table, columns[2]);
      const double value = NumAt(table, columns[3]);
      if (rt::IsZero(qty, 3)) continue;
      grouping.Record(table, subtotal);
      // Comes after Record, since subtotals and headings may just have moved the position down the
      // page.
      if (GetY() > 278) AddPage();
      SetFont("Times", "", 10);
      Cell(25, 5, TextAt(table, columns[0]), 0, 0, "R");
      MultiCell(110, 5, rt::RTrim(TextAt(table, columns[1])), 0, "L");
      Ln(-5);
      // The quantity column starts at 145 = 10 + 25 + 110.
      SetX(145);
      Cell(25, 5, VolumePlainQty(qty), 0, 0, "R");
      Cell(30, 5, VolumePlainValue(value), 0, 1, "R");
      rule();
      grandQty += qty;
      grandValue += value;
      grouping.Add({qty, value});
    }
    grouping.Close(subtotal);
    if (grouping.Outer() >= 2) {
      Cell(135, 5, "TOTALE " + rt::Upper(title) + "   ", 0, 0, "R");
      Cell(25, 5, VolumePlainQty(grandQty), 0, 0, "R");
      Cell(30, 5, VolumePlainValue(grandValue), 0, 1, "R");
    }
    Output(file);
  });
}

}  // namespace warehouse
