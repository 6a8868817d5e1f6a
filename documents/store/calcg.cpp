/*
 * Adds up a document line by line and turns the sums into its VAT summary. CALCG is called once
 * per line on the same totals, which it extends in place. The amounts by VAT code then feed the
 * two summaries, one by group and one by code; both rest on the same grouping, so their cents
 * agree.
 */
#include "documents/store/calcg.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {

DocTotals& CALCG(const data::DataTable& line, DocTotals& totals, char side) {
  const double quantity = line.Num("QTA");
  const double net = pricing::LineAmount(line.Num("LISTUFF"), quantity, rt::AllTrim(line.Text("SCONTO")));
  const double rate = line.Num("ALI_IVA");
  // Rates count as equal when they match to two decimals, so tiny binary differences do not open a
  // second group.
  const auto group = std::find_if(totals.vat.begin(), totals.vat.end(),
                                  [rate](const VatGroup& g) { return rt::Round(g.rate - rate, 2) == 0; });
  if (group == totals.vat.end()) {
    totals.vat.push_back({rate, net});
  } else {
    group->taxable += net;
  }
  const std::string code = rt::AllTrim(line.Text("COD_IVA"));
  const auto byCode = std::find(totals.codeNames.begin(), totals.codeNames.end(), code);
  if (byCode == totals.codeNames.end()) {
    // The names and the amounts by code are parallel lists: both must grow together, because the
    // position found in one indexes the other. A code keeps the rate of the first line that
    // brought it.
    totals.codeNames.push_back(code);
    totals.codes.push_back({rate, net, code});
  } else {
    totals.codes[static_cast<size_t>(byCode - totals.codeNames.begin())].taxable += net;
  }

  const std::string type = line.Text("TIPO");
  const double cost = line.Num("COSTO_S") * quantity;
  if (side == 'V') {
    // Tested before the type, so a sales line without an item code lands here whatever its type.
    if (rt::AllTrim(line.Text("CODICE")).empty()) {
      totals.fmag += net;
    } else if (type == "C") {
      totals.mater += net;
    } else if (type == "I") {
      totals.mater += net;
      totals.costo += cost;
    } else if (type == "P") {
      totals.nocos += net;
      totals.conocos += cost;
    } else if (type == "S") {
      totals.spese += net;
      // An expense with no cost of its own is taken to cost what it is charged: a net of 10 adds
      // 10 to both sums.
      totals.cospe += line.Num("COSTO_S") == 0 ? net : cost;
    }
  } else if (side == 'A' && type == "S") {
    totals.spese += net;
  }
  totals.importo += net;
  return totals;
}

// The discount is a percentage: 100 at 10 gives 90. Zero or a negative value returns the amount as
// it is, without rounding.
double DiscountedTaxable(double taxable, double discount) {
  if (discount <= 0) return taxable;
  return pricing::RoundComputed(taxable * (100 - discount) / 100, 2);
}

namespace {

// The summary group a code's amount belongs to.
bool SameGroup(const VatGroup& a, const VatGroup& b) {
  if (rt::Round(a.rate - b.rate, 2) != 0) return false;
  // Codes with the same nonzero rate merge, but at rate zero each code keeps its own group.
  return !rt::IsZero(a.rate, 2) || rt::AllTrim(a.code) == rt::AllTrim(b.code);
}

struct Grouped {
  std::vector<SummaryGroup> groups;
  std::vector<size_t> groupOf;  // for each code, its group
};

// Groups come out in the order first met, each labelled with its first code. Amounts of 10 and 20
// at 22% with a 10% discount give a taxable of 27 and a VAT of 5.94.
Grouped Group(const std::vector<VatGroup>& byCode, double discount) {
  Grouped out;
  std::vector<VatGroup> first;
  std::vector<double> amounts;
  for (const VatGroup& c : byCode) {
    const auto at = std::find_if(first.begin(), first.end(), [&](const VatGroup& f) { return SameGroup(f, c); });
    if (at == first.end()) {
      out.groupOf.push_back(first.size());
      first.push_back(c);
      amounts.push_back(c.taxable);
    } else {
      const size_t g = static_cast<size_t>(at - first.begin());
      out.groupOf.push_back(g);
      amounts[g] += c.taxable;
    }
  }
  for (size_t g = 0; g < first.size(); ++g) {
    // The group is summed before it is discounted and rounded, and its VAT is taken from the
    // rounded taxable.
    const double taxable = DiscountedTaxable(rt::Round(amounts[g], 2), discount);
    out.groups.push_back(
        {rt::AllTrim(first[g].code), first[g].rate, taxable, pricing::RoundComputed(taxable * first[g].rate / 100, 2)});
  }
  return out;
}

// Cents of `exact` that add up to `total`: each rounded, the difference
// taken from those its rounding moved furthest (a cent each).
std::vector<double> ShareOut(const std::vector<double>& exact, double total) {
  std::vector<long long> cents;
  long long sum = 0;
  for (double x : exact) {
    cents.push_back(std::llround(pricing::RoundComputed(x, 2) * 100));
    sum += cents.back();
  }
  long long left = std::llround(total * 100) - sum;
  // With no parts there is nothing to adjust, and the loop would never end without the second
  // test.
  while (left != 0 && !cents.empty()) {
    const int step = left > 0 ? 1 : -1;
    size_t best = 0;
    double gap = -1e300;
    for (size_t i = 0; i < cents.size(); ++i) {
      // The step's sign makes this the distance lost in the needed direction. A part that takes a
      // cent drops by 1 here, so the next cent tends to go to another; ties go to the earliest.
      const double g = (exact[i] * 100 - static_cast<double>(cents[i])) * step;
      if (g > gap) {
        gap = g;
        best = i;
      }
    }
    cents[best] += step;
    left -= step;
  }
  std::vector<double> out;
  for (long long c : cents) out.push_back(static_cast<double>(c) / 100);
  return out;
}

}  // namespace

std::vector<SummaryGroup> InvoiceSummary(const std::vector<VatGroup>& byCode, double discount) {
  return Group(byCode, discount).groups;
}

// Returns one entry per code, in the order given, whose cents add up to the figures of its group.
std::vector<SummaryGroup> SummaryByCode(const std::vector<VatGroup>& byCode, double discount) {
  const Grouped g = Group(byCode, discount);
  std::vector<SummaryGroup> out(byCode.size());
  for (size_t group = 0; group < g.groups.size(); ++group) {
    std::vector<size_t> members;
    std::vector<double> taxable;
    for (size_t i = 0; i < byCode.size(); ++i) {
      if (g.groupOf[i] != group) continue;
      members.push_back(i);
      // A negative discount counts as zero, as in DiscountedTaxable; rounding is left to ShareOut.
      taxable.push_back(byCode[i].taxable * (100 - std::max(discount, 0.0)) / 100);
    }
    const std::vector<double> taxableParts = ShareOut(taxable, g.groups[group].taxable);
    std::vector<double> vat;
    for (double t : taxableParts) vat.push_back(t * g.groups[group].rate / 100);
    // Two codes of 1.02 at 22% owe 0.2244 each, but their group owes 0.45, so they get 0.23 and
    // 0.22.
    const std::vector<double> vatParts = ShareOut(vat, g.groups[group].vat);
    for (size_t k = 0; k < members.size(); ++k) {
      out[members[k]] = {rt::AllTrim(byCode[members[k]].code), byCode[members[k]].rate, taxableParts[k], vatParts[k]};
    }
  }
  return out;
}

double VatOfGroups(const std::vector<VatGroup>& groups) {
  // Each rate's VAT is rounded to the cent on its own, as the invoice's
  // summary by rate shows it and the e-invoice states it; the header's VAT is
  // their sum, so the two never differ by a cent.
  double vat = 0;
  // With 10.02 at 22% and 10.02 at 10% this gives 2.20 + 1.00 = 3.20, where rounding only the sum
  // would give 3.21.
  for (const VatGroup& g : groups) vat += pricing::RoundComputed(g.taxable * g.rate / 100, 2);
  // The parts are whole cents already; this only clears the binary residue of adding them.
  return rt::Round(vat, 2);
}

}  // namespace documents
