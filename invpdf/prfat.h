// PrFat: the invoice class of the library. A writer whose page hooks draw
// the document heading (company block, logos, customer and destination,
// title row, frame of the line table) and footer, and whose StPdf draws one
// sales document from the print work tables: invoice, credit note, quote,
// pro-forma, order, delivery note, receipt or conformity declaration, in
// Italian, English or Spanish by the customer's VAT country.
//
// One object draws one document. StPdf returns true when the file was
// written; on a writer error the drawing stops and no file is left.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "invpdf/doc_table.h"
#include "pdf/mdpdf.h"

namespace invpdf {

// A column of the line table.
struct Column {
  int field = 0;       // position in the rows table
  double width = 0;
  std::string heading;
  std::string align;   // "R", "C" or "" (left)
  int format = 0;      // 0 text, 1 plain number, 2 quantity, 3 unit price, 4 amount
  int endsRow = 0;
};

// What the caller hands over besides the tables (the arrays of the call).
struct DrawArgs {
  std::string outputFile;
  std::string pictureFolder;
  std::array<std::string, 12> company;
  std::array<std::string, 14> layout;
  std::string kind;
  bool ddtRows = false;
  bool orderRows = false;
  bool accompanying = false;
  std::string title;
  bool noAmounts = false;
  std::string notes;
  int quantityDecimals = 0;
  bool priceTwoDecimals = false;
  bool pricesOnDdt = false;
  bool discountColumn = false;
  std::array<std::string, 4> declaration;
};

// The page plan of a document, kept apart so that it can be checked alone.
struct PagePlan {
  int rowsPerPage = 0;
  int closingRows = 0;
  int pages = 1;
};

class PrFat : public pdf::MDPDF {
 public:
  PrFat(const std::string& orientation, const std::string& fontFolder);

  // Draws the document into args.outputFile. The three tables hold it alone.
  bool StPdf(const DrawArgs& args, DocTable& header, DocTable& rows, DocTable& vat);

  void HEADER(bool explicitCall) override;
  void Footer() override;
  void AltreNot(const std::vector<std::string>& lines);
  void DiConf(int part);

  // What StPdf worked out, for the tests.
  const std::vector<Column>& Columns() const { return aColumns; }
  const PagePlan& Plan() const { return plan_; }
  int Language() const { return language_; }

  // The column set of a kind (the label rows by language).
  static std::vector<Column> ColumnSet(const std::string& kind, bool landscape, int language, bool pricesOnDdt,
                                       bool discount);
  // Label row 1..34 of the document's language.
  static std::string Label(int row, int language);
  static int KindValue(const std::string& kind);

 private:
  void Intake(const DrawArgs& args, DocTable& header, DocTable& rows, DocTable& vat);
  void RowStep(int& slot, double& y, int rowsOfPage);
  void ClosingBlocks();
  void Fitted(const std::vector<std::string>& lines, double w, double h, const std::string& family,
              const std::string& style, double size, double lineHeight);
  std::string CellText(const Column& c) const;
  // A row's cell of column `c`; a text wider than the column is drawn
  // smaller, so that it never runs into the next one.
  void FittedCell(const Column& c, const std::string& text);
  std::string Picture(const std::string& name) const;
  std::string Title() const;

  // Fields of the heading.
  bool lLandscape = false;
  int nTableTop = 100;
  std::string cCompanyName, cTaxIdText, cStreet, cPostcode, cTown, cProvince, cPhone, cOtherLines, cEmail,
      cReaNumber, cShareCapital, cFooterLine;
  int nLogoWidth = 0, nLogoHeight = 0;
  std::string cNamePlace;
  double nNameSize = 12;
  int nNameWidth = 0;
  std::string cAddNote, cPubText;
  double nPubX = 0, nPubY = 0, nPubSize = 0, nPubWidth = 0;
  std::string cPubFont, cPubStyle;
  std::vector<Column> aColumns;
  std::string cDocNumber, cInfoC, cDocKind, cDocDate, cDocTitle;
  std::vector<std::string> aCustomer, aDestination;
  bool destinationIsCustomer = false;
  int nTableHeight = 0;
  int nPages = 1;
  int language_ = 1;
  bool accompanying_ = false;
  std::string customerTaxId_;

  // Working values of one drawing.
  DrawArgs args_;
  std::string fontFolder_;
  DocTable* header_ = nullptr;
  DocTable* rows_ = nullptr;
  DocTable* vat_ = nullptr;
  std::vector<std::string> addNoteLines_;
  int addNoteRows_ = 1;
  int costCategories_ = 0;
  int totalsRows_ = 0;
  std::vector<std::string> notesLines_;
  int notesRows_ = 3;
  std::string lastDdt_, lastOrder_;
  PagePlan plan_;
};

}  // namespace invpdf
