/*
 * Draws three invoice lists from a work table into PDF files. A Run function builds the report on
 * its stack and hands pdf::RunReport a callback that runs Body and then Output. Body opens the
 * document, walks the table from its first record to the end, prints one row or block for a record
 * while it adds up the sums, and closes with the totals. The page heading and the footer are
 * overrides that read the same env and period the report was built with. The summary alone also
 * feeds a CSV stream during that walk, so both copies come from one pass over the records.
 */
#include "documents/print/invoice_reports.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "documents/print/work_tables.h"
#include "pdf/list_footer.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {

namespace {

// Italian money text with two decimals: 1220 becomes 1.220,00 and -12.2 becomes -12,20.
std::string Amount(double v) { return shell::NSTR(v, 1, 2); }
std::string Whole(double v) { return shell::NSTR(v, 0, 0); }
// Two decimals with a comma, no grouping: 1234,50%.
std::string PlainPercent(double v) { return rt::StrTran(rt::FormatFixed(rt::Round(v, 2), 2), ".", ",") + "%"; }
std::string GroupedPercent(double v) { return shell::NSTR(v, 1, 2, true) + "%"; }

// A CSV field of a spreadsheet file: quoted when it holds the separator, a
// quote or a line break, so a name never shifts the columns after it.
std::string CsvField(const std::string& text) {
  // The semicolon is the separator, so "Rossi; Figli" has to be quoted to stay one column. Inner
  // quotes are doubled: A "B" becomes "A ""B""". Text with none of these characters goes out
  // unchanged.
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  return "\"" + rt::StrTran(text, "\"", "\"\"") + "\"";
}

// The shared base: the period heading and the list reports' footer.
class InvoiceReport : public pdf::MDPDF {
 public:
  InvoiceReport(const InvoiceReportEnv& env, const InvoiceReportPeriod& period)
      : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(env), period_(period) {}
  void Footer() override { pdf::ListFooter(*this, env_.logo, env_.dealerFooter, env_.today); }

 protected:
  // Prints the title, then the period line. The period cell does not advance the line, so the feed
  // alone sets the distance to what follows and has to be at least the period height (10 over 6,
  // or 9 over 5).
  void Title(const std::string& title, double periodHeight, double feed) {
    SetFont("Arial", "B", 20);
    Cell(0, 11, title, 0, 1, "C");
    SetFont("Arial", "I", 10);
    Cell(0, periodHeight, "Dal :  " + period_.from + "     Al :  " + period_.to, 0, 0, "C");
    Ln(feed);
  }
  std::string Party() const { return period_.sales ? "Cliente" : "Fornitore"; }
  std::string Side() const { return period_.sales ? "Vendita" : "Acquisto"; }

  // Both are references, so the caller's env and period must outlive the report. The Run functions
  // meet this by keeping the report as a local of the call that received them.
  const InvoiceReportEnv& env_;
  const InvoiceReportPeriod& period_;
};

// The summary: one row per record with gross, taxable and VAT amounts. The column widths of HEADER
// are repeated in the rows of Body, so a width changed in one place must change in the other.
class RIEPFA : public InvoiceReport {
 public:
  using InvoiceReport::InvoiceReport;
  void HEADER(bool) override {
    Title("Riepilogo Fatture " + Side(), 6, 10);
    SetFont("Times", "B", 10);
    const std::pair<double, std::string> heads[] = {{15, "n°"},      {15, "Data"},       {83, Party()},
                                                    {22, "Importo"}, {21, "Imponibile"}, {20, "I.v.a."},
                                                    {15, "Saldata"}};
    for (size_t i = 0; i < std::size(heads); ++i) {
      // Only the last heading ends the line; the others leave the cursor beside them for the next
      // cell.
      Cell(heads[i].first, 5, heads[i].second, 1, i + 1 == std::size(heads) ? 1 : 0, "C");
    }
  }
  // Needs a csv stream ready for writing, or null to draw the PDF alone. The table is left at its
  // end, not at the record it stood on before.
  void Body(S_FATT& t, std::ofstream* csv) {
    if (csv != nullptr) {
      *csv << rt::Utf8ToCp1252("DATA PROTOCOLLO;N.;DATA;" + std::string(period_.sales ? "CLIENTE" : "FORNITORE") +
                               ";IMPORTO;IMPONIBILE;IVA\r\n");
    }
    Open();
    AddPage();
    SetFont("Times", "", 10);
    double taxable = 0, vat = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      const double imp = t.IMPORTO_S(), iva = t.IVA_S();
      const std::string number = rt::AllTrim(t.NUMDOC());
      const std::string name = rt::RTrim(t.RAG_SOC());
      // The row is converted to code page 1252 as a whole, after the quoting. Dates, number and
      // name pass through CsvField; the amounts do not, since their points and commas never clash
      // with the semicolon.
      if (csv != nullptr) {
        *csv << rt::Utf8ToCp1252(CsvField(rt::DTOC(t.DATAPROT())) + ";" + CsvField(number) + ";" +
                                 CsvField(rt::DTOC(t.DATADOC())) + ";" + CsvField(name) + ";" + Amount(imp + iva) +
                                 ";" + Amount(imp) + ";" + Amount(iva) + "\r\n");
      }
      Cell(15, 5, number, 0, 0, "R");
      Cell(15, 5, rt::DTOC(t.DATADOC()), 0, 0, "C");
      Cell(83, 5, name, 0, 0, "");
      Cell(22, 5, Amount(imp + iva), 0, 0, "R");
      Cell(21, 5, Amount(imp), 0, 0, "R");
      Cell(20, 5, Amount(iva), 0, 0, "R");
      std::string paid = "No";
      // State V means paid: the payment date is printed when there is one, otherwise "Si". With
      // another state the column stays "No", even if the record has a payment date.
      if (t.STATO() == "V") paid = t.DPAG().IsEmpty() ? "Si" : rt::DTOC(t.DPAG());
      Cell(15, 5, paid, 0, 1, "C");
      taxable += imp;
      vat += iva;
    }
    // A bordered cell of height zero draws a horizontal rule across the columns.
    Cell(190, 0, "", 1, 1);
    // 113 is 15 + 15 + 83, the first three columns, so the sums fall under their own amount
    // columns.
    Cell(113, 5, "Totale        ", 0, 0, "R");
    Cell(22, 5, Amount(taxable + vat), 0, 0, "R");
    Cell(21, 5, Amount(taxable), 0, 0, "R");
    Cell(20, 5, Amount(vat), 0, 0, "R");
  }
};

// The collections: only records with a payment date, followed by one subtotal per payment kind and
// a grand total over the same records.
class INCAFA : public InvoiceReport {
 public:
  using InvoiceReport::InvoiceReport;
  void HEADER(bool) override {
    Title("Riepilogo Incassi " + Side(), 6, 10);
    SetFont("Times", "B", 10);
    Cell(15, 5, "n°", 1, 0, "C");
    Cell(15, 5, "Data", 1, 0, "C");
    Cell(83, 5, Party(), 1, 0, "C");
    Cell(22, 5, "Importo", 1, 0, "C");
    // One wide heading covers two cells of each row, the payment date and the payment kind.
    Cell(56, 5, "Saldata", 1, 1, "C");
  }
  void Body(S_FATT& t) {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    double total = 0;
    // A vector rather than a map, so that the subtotals print in the order in which the kinds
    // first appear in the table.
    std::vector<std::pair<std::string, double>> kinds;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // The date alone decides whether a record is listed. One with a date but a state other than
      // V is printed with "No" and still counts in its subtotal and in the total.
      if (t.DPAG().IsEmpty()) continue;
      const double amount = t.IMPORTO_S() + t.IVA_S();
      Cell(15, 5, rt::AllTrim(t.NUMDOC()), 0, 0, "R");
      Cell(15, 5, rt::DTOC(t.DATADOC()), 0, 0, "C");
      Cell(83, 5, rt::RTrim(t.RAG_SOC()), 0, 0, "");
      Cell(22, 5, Amount(amount), 0, 0, "R");
      Cell(15, 5, t.STATO() == "V" ? rt::DTOC(t.DPAG()) : std::string("No"), 0, 0, "C");
      Cell(21, 5, rt::RTrim(t.NM()), 0, 1, "");
      total += amount;
      const std::string kind = t.NM();
      // Kinds are compared exactly, including case, so "A" and "a" get separate subtotals. Amounts
      // of 100 and 10 under "A" give 110, and 7 under "a" stays apart.
      auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
      if (it != kinds.end()) {
        it->second += amount;
      } else {
        kinds.emplace_back(kind, amount);
      }
    }
    Cell(190, 0, "", 1, 1);
    for (const auto& [kind, sum] : kinds) {
      // Records with a blank kind share one subtotal, which needs a label of its own.
      Cell(113, 5, "Totale " + (rt::AllTrim(kind).empty() ? std::string("altri pagamenti") : rt::RTrim(kind)), 1, 0,
           "");
      Cell(77, 5, Amount(sum), 1, 1, "R");
    }
    Cell(113, 5, "Totale        ", 0, 0, "R");
    Cell(77, 5, Amount(total), 0, 0, "R");
  }
};

// The profit list: each document has a main row and, in italics, a row for each part of it that is
// not zero. Body then adds totals, averages per document, twelve monthly columns and a chart.
class UTILFA : public InvoiceReport {
 public:
  using InvoiceReport::InvoiceReport;
  void HEADER(bool) override {
    Title("Utile Fatture Vendita", 5, 9);
    // Once Body clears heading_, a new page gets only the title and the period, because the
    // statistics have different columns from the document rows.
    if (!heading_) return;
    SetFont("Times", "B", 10);
    Cell(15, 5, "n°", 1, 0, "C");
    Cell(15, 5, "Data", 1, 0, "C");
    Cell(85, 5, "Cliente", 1, 0, "C");
    Cell(21, 5, "Imponibile", 1, 0, "C");
    Cell(20, 5, "Costo", 1, 0, "C");
    Cell(20, 5, "Utile", 1, 0, "C");
    Cell(14, 5, "Ricarico", 1, 1, "C");
  }
  void Body(S_FATT& t) {
    heading_ = true;
    // Revenue and cost run in pairs: T and C for whole documents, M and MC for material, S and SC
    // for services, E and EC for expenses. F has no cost beside it.
    double T = 0, C = 0, M = 0, MC = 0, S = 0, SC = 0, E = 0, EC = 0, F = 0;
    // Indexed by month minus one: R sums the taxable amounts, N counts the sales. Only the month
    // is used, so equal months of different years fall into the same slot.
    std::array<double, 12> R{}, N{};
    Open();
    AddPage();
    SetFont("Times", "", 10);
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      ++n;
      const double imp = t.IMPORTO_S(), cost = t.COSTOT();
      Cell(15, 5, rt::AllTrim(t.NUMDOC()), 0, 0, "R");
      Cell(15, 5, rt::DTOC(t.DATADOC()), 0, 0, "C");
      Cell(85, 5, rt::RTrim(t.RAG_SOC()), 0, 0, "");
      Cell(21, 5, Amount(imp), 0, 0, "R");
      Cell(20, 5, Amount(cost), 0, 0, "R");
      Cell(20, 5, Amount(imp - cost), 0, 0, "R");
      // Markup is profit over cost, left empty when the cost is zero to two decimals, which also
      // avoids the division. For a credit note of -20 with cost -10 it is -10 * 100 / -10, or
      // 100,00%.
      Cell(15, 5, rt::IsZero(cost, 2) ? std::string() : PlainPercent((imp - cost) * 100 / cost), 0, 1, "R");
      SetFont("Times", "I", 10);
      const double mater = t.MATER(), costo = t.COSTO(), nocos = t.NOCOS(), conocos = t.CONOCOS(),
                   spese = t.SPESE(), cospe = t.COSPE(), fmag = t.FMAG();
      if (!rt::IsZero(mater, 2)) {
        // 115 is 15 + 15 + 85, so the amounts of the parts line up under those of the document
        // row.
        Cell(115, 5, "Materiale:  ", 0, 0, "R");
        Cell(21, 5, Amount(mater), 0, 0, "R");
        Cell(20, 5, Amount(costo), 0, 0, "R");
        Cell(20, 5, Amount(mater - costo), 0, 0, "R");
        Cell(15, 5, rt::IsZero(costo, 2) ? std::string() : PlainPercent((mater - costo) * 100 / costo), 0, 1, "R");
        M += mater;
        MC += costo;
      }
      if (!rt::IsZero(nocos, 2)) {
        Cell(115, 5, "Prestazioni:  ", 0, 0, "R");
        Cell(21, 5, Amount(nocos), 0, 0, "R");
        Cell(20, 5, Amount(conocos), 0, 0, "R");
        if (rt::IsZero(conocos, 2)) {
          // Without a cost there is no profit or markup to show. The empty cell is still needed,
          // because it ends the line in place of the markup cell.
          Cell(20, 5, "", 0, 1, "R");
        } else {
          Cell(20, 5, Amount(nocos - conocos), 0, 0, "R");
          Cell(15, 5, PlainPercent((nocos - conocos) * 100 / conocos), 0, 1, "R");
          SC += conocos;
        }
        S += nocos;
      }
      if (!rt::IsZero(spese, 2)) {
        Cell(115, 5, "Spese:  ", 0, 0, "R");
        Cell(21, 5, Amount(spese), 0, 0, "R");
        Cell(20, 5, Amount(cospe), 0, 0, "R");
        if (rt::IsZero(cospe - spese, 2) || rt::IsZero(cospe, 2)) {
          Cell(20, 5, "", 0, 1, "R");
        } else {
          Cell(20, 5, Amount(spese - cospe), 0, 0, "R");
          Cell(15, 5, GroupedPercent((spese - cospe) * 100 / cospe), 0, 1, "R");
          EC += cospe;
        }
        E += spese;
      }
      if (!rt::IsZero(fmag, 2)) {
        Cell(115, 5, "Fuori Magazzino:  ", 0, 0, "R");
        Cell(21, 5, Amount(fmag), 0, 1, "R");
        F += fmag;
      }
      T += imp;
      C += cost;
      const int month = t.DATADOC().Month();
      // Keeps the index inside the arrays when a date gives no month. Such a document still counts
      // in the totals and in n.
      if (month >= 1 && month <= 12) {
        R[month - 1] += imp;
        // Credit notes lower the month's revenue but are not counted as sales. With 200 and 50 in
        // January and -20 in February, R starts 250, -20 and N starts 2, 0.
        if (imp > 0) N[month - 1] += 1;
      }
      SetFont("Times", "", 10);
      Cell(190, 0, "", 1, 1);
    }
    // Totals.
    Ln(10);
    Cell(0, 5, "TOTALI", 1, 1, "C");
    Cell(0, 5, "n° Documenti emessi:   " + std::to_string(n), 1, 1, "");
    Cell(50, 5, "", 1, 0);
    Cell(40, 5, "Imponibile", 1, 0, "C");
    Cell(40, 5, "Costo", 1, 0, "C");
    Cell(40, 5, "Utile", 1, 0, "C");
    Cell(20, 5, "Ricarico", 1, 1, "C");
    // Prints one line of the totals table. Only the overall line asks for the grouped percentage;
    // the lines for the parts use the plain form.
    auto totalRow = [&](const char* label, double rev, double cost, bool grouped) {
      Cell(50, 5, label, 1, 0, "");
      Cell(40, 5, Amount(rev), 1, 0, "R");
      Cell(40, 5, Amount(cost), 1, 0, "R");
      Cell(40, 5, Amount(rev - cost), 1, 0, "R");
      // Taken from the summed amounts, not as a mean of the row percentages: 230 against 90 gives
      // 140 * 100 / 90, or 155,56%.
      const double markup = rt::IsZero(cost, 2) ? 0 : (rev - cost) * 100 / cost;
      Cell(20, 5, rt::IsZero(cost, 2) ? std::string() : grouped ? GroupedPercent(markup) : PlainPercent(markup), 1, 1,
           "R");
    };
    totalRow("Totale", T, C, true);
    if (!rt::IsZero(M, 2) || !rt::IsZero(MC, 2)) totalRow("Materiale", M, MC, false);
    if (!rt::IsZero(S, 2) || !rt::IsZero(SC, 2)) totalRow("Prestazioni", S, SC, false);
    if (!rt::IsZero(E, 2) || !rt::IsZero(EC, 2)) totalRow("Spese", E, EC, false);
    if (!rt::IsZero(F, 2)) {
      Cell(50, 5, "Fuori Magazzino", 1, 0, "");
      Cell(40, 5, Amount(F), 1, 0, "R");
      Cell(40, 5, "", 1, 0, "R");
      Cell(40, 5, "", 1, 0, "R");
      Cell(20, 5, "", 1, 1, "R");
    }
    // Averages.
    if (n > 0) {
      Ln(10);
      Cell(0, 5, "MEDIA PER DOCUMENTO", 1, 1, "C");
      Cell(55, 5, "", 1, 0);
      Cell(45, 5, "Imponibile", 1, 0, "C");
      Cell(45, 5, "Costo", 1, 0, "C");
      Cell(45, 5, "Utile", 1, 1, "C");
      auto avgRow = [&](const char* label, double rev, double cost, bool onlyRevenue) {
        Cell(55, 5, label, 1, 0, "");
        Cell(45, 5, Amount(rev / n), 1, 0, "R");
        Cell(45, 5, onlyRevenue ? std::string() : Amount(cost / n), 1, 0, "R");
        Cell(45, 5, onlyRevenue ? std::string() : Amount((rev - cost) / n), 1, 1, "R");
      };
      avgRow("Totale", T, C, false);
      if (!rt::IsZero(M, 2) || !rt::IsZero(MC, 2)) avgRow("Materiale", M, MC, false);
      if (!rt::IsZero(S, 2) || !rt::IsZero(SC, 2)) avgRow("Prestazioni", S, SC, false);
      if (!rt::IsZero(E, 2) || !rt::IsZero(EC, 2)) avgRow("Spese", E, EC, false);
      if (!rt::IsZero(F, 2)) avgRow("Fuori Magazzino", F, 0, true);
    }
    // Monthly statistics.
    if (GetY() + 135 > 290) {
      heading_ = false;
      AddPage();
    } else {
      Ln(10);
    }
    static const char* kMonths[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                      "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    // The twelve months share what the 15 wide label column leaves of the 190 wide line.
    const double w = 175.0 / 12;
    SetFont("Times", "", 10);
    Cell(0, 5, "STATISTICA ANNUALE", 1, 1, "C");
    Cell(15, 5, "", 1, 0);
    for (const char* m : kMonths) Cell(w, 5, m, 1, 0, "C");
    SetFont("Times", "", 9);
    for (int row = 0; row < 2; ++row) {
      Ln(5);
      SetX(10);
      Cell(15, 5, row == 0 ? "Fatturato" : "N. vendite", 1, 0, "");
      for (int m = 0; m < 12; ++m) Cell(w, 5, Whole(row == 0 ? R[m] : N[m]), 1, 0, "R");
    }
    Ln(5);
    SetX(10);
    // MultiCell breaks the label over lines of height 3 and moves the cursor down, so y is kept to
    // put the month cells back beside it. The label has no border of its own; Rect draws one as
    // high as those cells.
    const double y = GetY();
    MultiCell(15, 3, "Fattura media", 0, "");
    SetXY(25, y);
    // A month without counted sales shows the average as 0 instead of dividing by zero, even if
    // credit notes left it a negative revenue.
    for (int m = 0; m < 12; ++m) Cell(w, 6, Whole(N[m] > 0 ? R[m] / N[m] : 0), 1, 0, "R");
    Rect(10, y, 15, 6);
    Ln(10);
    ChartSettings chart;
    chart.width = 190;
    chart.height = 100;
    chart.names = {"Fatturato netto", "N. Fatture"};
    chart.decimals = 0;
    chart.divisor = 35;
    chart.firstColumn = 1;
    chart.frame = false;
    chart.series = 2;
    chart.multipliers = {1, 1};
    // The series go in the order of chart.names, revenue first and then the counts, each with
    // twelve values matching the month labels.
    GDraw(chart, {std::vector<double>(R.begin(), R.end()), std::vector<double>(N.begin(), N.end())},
          std::vector<std::string>(std::begin(kMonths), std::end(kMonths)));
  }

 private:
  bool heading_ = true;
};

}  // namespace

InvoiceReportEnv InvoiceReportEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  InvoiceReportEnv env;
  env.fontFolder = g.installFolder;
  env.logo = shell::InFolder(g.programFolder, "kvx.jdz");
  // The copy in the program folder wins if it can be read. The install folder is joined without a
  // separator, so its text must already end with one.
  if (::access(env.logo.c_str(), R_OK) != 0 && !g.installFolder.empty()) env.logo = g.installFolder + "kvx.jdz";
  env.dealerFooter = g.dealerFooter;
  env.exportFolder = shell::ExportFolderFrom(g.settings.expDat);
  env.today = rt::Date::Today();
  return env;
}

std::string SummaryCsvName(const InvoiceReportEnv& env, const InvoiceReportPeriod& period) {
  const rt::Date end = rt::CTOD(period.to);
  std::string stamp = end.IsEmpty() ? std::string() : rt::DTOS(end);
  // A period end that is no date leaves only its digits, which also keeps slashes out of the file
  // name. A valid 31/03/24 has already become 20240331.
  if (stamp.empty()) {
    for (char c : period.to) {
      if (std::isdigit(static_cast<unsigned char>(c)) != 0) stamp.push_back(c);
    }
  }
  return env.exportFolder + "fatture_" + (period.sales ? "vendita" : "acquisto") + "-" + stamp + ".csv";
}

bool RunSummaryReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                      const InvoiceReportEnv& env) {
  const std::string csvName = SummaryCsvName(env, period);
  // Without an export folder the list would land wherever the program was
  // started from: the report is drawn, the list is not written.
  std::ofstream csv;
  if (rt::AllTrim(env.exportFolder).empty()) {
    shell::WARNING("La cartella di esportazione non è impostata (Preferenze) !\r"
                   "L'elenco delle fatture non è stato esportato.");
  } else {
    // Opened before the PDF is drawn, so an older list of the same name is replaced even when the
    // report then fails. Binary mode keeps the \r\n of the rows as written.
    csv.open(csvName, std::ios::binary | std::ios::trunc);
    if (!csv) shell::WARNING("Impossibile creare il file " + csvName + " !");
  }
  RIEPFA report(env, period);
  // Drawing and writing both happen inside the callback, so the result of RunReport covers the
  // two. A stream whose open failed tests false and reaches Body as null, so the PDF is drawn
  // without the list.
  const bool ok = pdf::RunReport(report, file, [&] {
    report.Body(table, csv ? &csv : nullptr);
    report.Output(file);
  });
  if (csv) {
    // Closing flushes the rows still buffered, so a write error may show only now; the stream has
    // to be tested again afterwards.
    csv.close();
    if (!csv) shell::WARNING("Impossibile scrivere il file " + csvName + " !");
  }
  return ok;
}

bool RunCollectionReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                         const InvoiceReportEnv& env) {
  INCAFA report(env, period);
  return pdf::RunReport(report, file, [&] {
    report.Body(table);
    report.Output(file);
  });
}

bool RunProfitReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                     const InvoiceReportEnv& env) {
  UTILFA report(env, period);
  return pdf::RunReport(report, file, [&] {
    report.Body(table);
    report.Output(file);
  });
}

}  // namespace documents
