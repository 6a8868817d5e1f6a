// StPdf: intake of the call, page plan, page loop, rows and closing blocks.
#include <cmath>

#include "invpdf/prfat.h"
#include "invpdf/text_helpers.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace invpdf {

namespace {

// A document beyond this many pages is refused: no sales document comes
// near it, and the page number stays far inside any counter.
constexpr int kMaxPages = 2000;

// Lets a single-line setting carry line breaks: each "[CR]" in it becomes a real one.
std::string CrLf(const std::string& text) { return rt::StrTran(text, "[CR]", "\r\n"); }

// Formats with two decimals, then strips the trailing zeros: 22 gives "22", 12.5 gives "12.5" and
// 0 gives "0". The test for a point protects the zeros of a whole number, and the point itself
// ends the loop.
std::string Plain(double value) {
  std::string text = rt::FormatFixed(value, 2);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

// Prepares everything the drawing reads: layout and company fields, document kind, language,
// columns, page plan and the party texts. The steps depend on each other, since language and final
// kind decide the columns, and the row counts decide the pages. The arguments are copied but the
// tables are kept as pointers, so they have to stay alive until the drawing ends.
void PrFat::Intake(const DrawArgs& args, DocTable& header, DocTable& rows, DocTable& vat) {
  args_ = args;
  header_ = &header;
  rows_ = &rows;
  vat_ = &vat;
  const auto& L = args.layout;
  nLogoWidth = static_cast<int>(rt::Val(L[1]));
  nLogoHeight = static_cast<int>(rt::Val(L[2]));
  cNamePlace = L[3];
  nNameSize = rt::Val(L[4]) > 0 ? rt::Val(L[4]) : 12;
  nNameWidth = static_cast<int>(rt::Val(L[5]));
  cAddNote = L[6];
  cPubText = L[7];
  nPubX = rt::Val(L[8]);
  nPubY = rt::Val(L[9]);
  nPubSize = rt::Val(L[10]);
  nPubWidth = rt::Val(L[11]);
  // Any code other than H or T leaves cPubFont unchanged; HEADER uses helvetica when it is empty.
  const std::string font = rt::Upper(rt::AllTrim(L[12]));
  if (font == "H") cPubFont = "helvetica";
  if (font == "T") cPubFont = "times";
  cPubStyle = L[13];
  lLandscape = rt::Lower(rt::AllTrim(L[0])) == "l";
  nTableTop = lLandscape ? 60 : 100;
  // At 5 per row the full table ends at 100 + 36 * 5 = 280 in portrait and 60 + 25 * 5 = 185 in
  // landscape, above the footer lines at 285 and 198. Changing the row height or nTableTop means
  // changing these counts too.
  plan_.rowsPerPage = lLandscape ? 25 : 36;

  const auto& C = args.company;
  cCompanyName = C[0];
  cFooterLine = C[1];
  cTaxIdText = C[2];
  cStreet = C[3];
  cPostcode = C[4];
  cTown = C[5];
  cProvince = C[6];
  cPhone = C[7];
  cOtherLines = C[8].empty() ? std::string() : CrLf(C[8]);
  cEmail = C[9];
  cReaNumber = C[10];
  cShareCapital = C[11];

  Switches().quantityDecimals = args.quantityDecimals;
  Switches().priceTwoDecimals = args.priceTwoDecimals;
  cDocKind = args.kind;
  cDocTitle = args.title;
  accompanying_ = args.accompanying;
  int v = KindValue(cDocKind);
  const double usable = [&] { return lLandscape ? 277.0 : 190.0; }();

  addNoteLines_.clear();
  addNoteRows_ = 1;
  // The additional note belongs to kinds below 2 and to 16. It is wrapped in Times 8 because
  // AltreNot prints in that font; without a note one row stays reserved.
  if (!cAddNote.empty() && (v < 2 || v == 16)) {
    addNoteLines_ = CutStr2(cAddNote, usable, "Times", "", 8, fontFolder_);
    addNoteRows_ = static_cast<int>(std::ceil(addNoteLines_.size() * 2.0 / 3.0));
  }

  const std::string pivan = header.Text("PIVAN");
  // Any country other than IT or ES, an empty one included, gives English.
  language_ = pivan == "IT" ? 1 : (pivan == "ES" ? 3 : 2);
  const std::string cf = header.Text("CF"), piva = header.Text("PIVA");
  customerTaxId_.clear();
  if (!rt::AllTrim(cf).empty()) {
    // When tax code and VAT number are equal they share one caption: PIVAN "IT" with "01234567890"
    // in both fields prints "C.F. e P.Iva IT01234567890". The country prefix goes before the VAT
    // number only, not before a separate tax code.
    if (rt::AllTrim(cf) == rt::RTrim(piva)) {
      customerTaxId_ = "C.F. e P.Iva " + pivan + rt::AllTrim(piva);
    } else if (rt::AllTrim(piva).empty()) {
      customerTaxId_ = "C.F. " + rt::AllTrim(cf);  // a private person has no VAT number
    } else {
      customerTaxId_ = "C.F. " + rt::AllTrim(cf) + " P.Iva " + pivan + rt::AllTrim(piva);
    }
  } else if (!rt::AllTrim(piva).empty()) {
    customerTaxId_ = Label(10, language_) + pivan + rt::AllTrim(piva);
  }
  if (language_ != 1 && cDocTitle == "VENDITA") cDocTitle = "SELLING";
  // From here on an order titled "Ordine" is kind "8", so v has to be computed again before the
  // columns are chosen. As 8 is no longer below 6, the later tests for kinds below 6 name "8"
  // separately.
  if (cDocKind == "5" && cDocTitle == "Ordine") cDocKind = "8";
  v = KindValue(cDocKind);
  if (v > 20) lLandscape = false;
  aColumns = ColumnSet(cDocKind, lLandscape, language_, args.pricesOnDdt, args.discountColumn);

  // Reference changes, for the page plan. Kind "7" draws its delivery-note
  // rows whatever the switches say, so they are counted for it too.
  int ddtChanges = 0, orderChanges = 0;
  // Each change of reference may cost a heading line in RowStep. Blank and "#" references are
  // counted too although RowStep prints nothing for them, so the count may exceed the headings
  // drawn but does not fall short of them.
  if (args.ddtRows || args.orderRows || v > 7 || cDocKind == "7") {
    std::string lastDdt, lastOrder;
    bool first = true;
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      if (first || rows.Text("DDT_NUM") != lastDdt) ++ddtChanges;
      if (first || rows.Text("ORDEA") != lastOrder) ++orderChanges;
      lastDdt = rows.Text("DDT_NUM");
      lastOrder = rows.Text("ORDEA");
      first = false;
    }
  }
  const int rowCount = rows.Count();
  header.GoTop();
  costCategories_ = 0;
  // Counts the cost amounts above zero; the boxes are drawn, and their row reserved, only from two
  // upwards.
  if (v < 2 || (cDocKind == "4" && !args.noAmounts)) {
    for (const char* f : {"COSTO", "NOCOS", "SPESE"}) {
      if (header.Num(f) > 0) ++costCategories_;
    }
  }
  // An order drawn as "Ordine" gets the totals and payment boxes like the
  // kinds below 6, so it reserves their rows as they do.
  const bool totalsBox = (v < 6 || cDocKind == "8") && !args.noAmounts;
  if (v <= 3) {
    // The VAT summary needs two heading rows and one per rate, so up to three rates fit beside the
    // totals box, which is five rows high. Each further rate adds a row: five rates reserve 6 + 2
    // = 8.
    totalsRows_ = 6 + std::max(0, vat.Count() - 3);
  } else {
    totalsRows_ = totalsBox ? 6 : 0;
  }
  // The lines are counted at a width 10 less than the table, while the notes are drawn in a wider
  // cell, so the count leans to the high side. The box has at least three rows.
  notesLines_ = CutStr2(args.notes, usable - 10, "Times", "", 10, fontFolder_);
  notesRows_ = std::max<int>(3, static_cast<int>(notesLines_.size()));
  // Adds up the rows that ClosingBlocks will use, so a block changed there must be changed here as
  // well. The cost boxes take 1 and the portrait payment box 2; the transport block with the gap
  // above it takes 5 in portrait and 4 in landscape.
  int closing = notesRows_ + totalsRows_ + addNoteRows_;
  if (v <= 20) {
    if (costCategories_ >= 2) closing += 1;
    if ((v < 6 || cDocKind == "8") && !lLandscape) closing += 2;
    if (v > 5 || args.accompanying) closing += lLandscape ? 4 : 5;
  }
  plan_.closingRows = closing;
  // A portrait invoice with 12 closing rows and 20 lines needs 32 of 36 rows and stays on one
  // page; with 30 lines, 42 / 36 = 1.17 gives two. Exactly 36 is still one page, but a higher
  // exact multiple gets an extra page: 72 / 36 gives three.
  const double q = static_cast<double>(rowCount + ddtChanges + orderChanges + closing) / plan_.rowsPerPage;
  plan_.pages = q > 1 ? static_cast<int>(q) + 1 : 1;
  nPages = plan_.pages;

  // Joins postcode, town and province, as in "20100 Milano (MI)". Trimming the whole avoids a
  // leading blank without a postcode, and the brackets go away with an empty province.
  auto place = [](const std::string& cap, const std::string& town, const std::string& prov) {
    std::string line = rt::AllTrim(cap + " " + rt::AllTrim(town));
    if (!rt::AllTrim(prov).empty()) line += " (" + prov + ")";
    return line;
  };
  aCustomer = {rt::AllTrim(header.Text("RAG_SOC")), rt::AllTrim(header.Text("INDIRIZZO")),
               place(header.Text("CAP"), header.Text("CITTA"), rt::AllTrim(header.Text("PROV")))};
  // A destination text starting with "IDEM" is a marker for the customer's own address, not a name
  // to print.
  destinationIsCustomer = rt::Left(header.Text("DESTINAT"), 4) == "IDEM";
  aDestination = destinationIsCustomer
                     ? aCustomer
                     : std::vector<std::string>{rt::AllTrim(header.Text("DESTINAT")),
                                                rt::AllTrim(header.Text("D_INDIRIZZ")),
                                                place(header.Text("D_CAP"), header.Text("D_CITTA"),
                                                      rt::AllTrim(header.Text("D_PROV")))};
  if (cDocKind == "8") aDestination.clear();
  cDocNumber = rt::AllTrim(header.Text("NUMDOC"));
  cDocDate = rt::DTOC(header.Date("DATADOC"));
  cInfoC = rt::AllTrim(header.Text("INFOC"));
  // The counting loop leaves the table at its end; without this rewind RowStep would find no rows
  // to print.
  rows.GoTop();
}

// Runs the whole drawing inside Draw: Intake first, then one round per planned page, then the
// output. The number of pages is fixed beforehand; rows do not cause a page break, they only fill
// the slots the plan gives them.
bool PrFat::StPdf(const DrawArgs& args, DocTable& header, DocTable& rows, DocTable& vat) {
  return Draw([&] {
    Intake(args, header, rows, vat);
    if (plan_.pages > kMaxPages) {
      Error("Documento troppo lungo: " + std::to_string(plan_.pages) + " pagine");
      return;
    }
    // Cleared so that the first row prints its reference headings even when the previous drawing
    // ended on the same numbers.
    lastDdt_.clear();
    lastOrder_.clear();
    const int v = KindValue(cDocKind);
    Open();
    for (int p = 1; p <= nPages; ++p) {
      int rowsOfPage = plan_.rowsPerPage;
      // On the last page the closing blocks take their rows; when they take
      // the whole page, the table has no slot left there (the rows went on
      // the pages before, as the plan counts them).
      if (p == nPages) rowsOfPage = std::max(0, rowsOfPage - plan_.closingRows);
      // Set before AddPage because the heading draws the table frame with it: 36 rows give 180. On
      // the last page the frame is shorter by the closing rows.
      nTableHeight = rowsOfPage * 5;
      AddPage();
      double y = nTableTop;
      SetY(y);
      int slot = 1;
      // DiConf moves the cursor itself, and slot 7 accounts for the space it takes. y is not
      // advanced, which matters only for column lines, and these kinds have none.
      if (p == 1 && v > 20) {
        DiConf(1);
        slot = 7;
      }
      // RowStep also raises slot, once for each reference heading it prints; the increment here
      // stands for the row itself.
      for (; slot <= rowsOfPage; ++slot) RowStep(slot, y, rowsOfPage);
      if (p == nPages) {
        if (v > 20) {
          DiConf(2);
        } else {
          ClosingBlocks();
        }
      }
    }
    // Checked before Output, so a plan with too few slots ends in an error instead of a document
    // that lacks some of its lines.
    if (!rows_->Eof()) {
      Error("Righe del documento non stampate: piano delle pagine errato");
      return;
    }
    Output(args.outputFile);
  });
}

// Reads the current row by column position and formats it by the column's format code. An unknown
// code gives an empty cell.
std::string PrFat::CellText(const Column& c) const {
  switch (c.format) {
    case 0: return rt::RTrim(rows_->TextAt(c.field));
    case 1: return Plain(rows_->NumAt(c.field));
    case 2: return NStr(rows_->NumAt(c.field), 0, 9, false);
    case 3: return NStr(rows_->NumAt(c.field), 1, 9, false);
    case 4: return NStr(rows_->NumAt(c.field), 1, 2, false);
    default: return "";
  }
}

// Shrinks the font in proportion when the text is wider than the cell without its margins. With
// room for 18 and a text 24 wide at size 10, the size becomes 10 * 18 / 24 * 0.99 = 7.425. The old
// size is restored, since the next cell of the row measures with it, and a column without room is
// drawn unscaled to avoid a zero or negative size.
void PrFat::FittedCell(const Column& c, const std::string& text) {
  const double room = c.width - 2 * GetCellMargin();
  const double width = GetStringWidth(text);
  if (width <= room || room <= 0) {
    Cell(c.width, 5, text, 0, c.endsRow, c.align, 0);
    return;
  }
  const double size = GetFontSize();
  // A hair under the exact ratio, so that rounding never leaves it wider.
  SetFontSize(size * room / width * 0.99);
  Cell(c.width, 5, text, 0, c.endsRow, c.align, 0);
  SetFontSize(size);
}

// Fills one slot: first a delivery note and an order heading if the reference changed, then the
// row. Once the rows have run out it still draws the column lines, so the grid reaches the bottom
// of the frame. y follows the cursor in steps of 5 and places those lines, so each line printed
// has to advance both.
void PrFat::RowStep(int& slot, double& y, int rowsOfPage) {
  DocTable& r = *rows_;
  const int v = KindValue(cDocKind);
  const double usable = lLandscape ? 277 : 190;
  if (args_.ddtRows || cDocKind == "7") {
    const std::string num = r.Text("DDT_NUM");
    // A number starting with "#" prints no heading and is not remembered; one starting with "*"
    // prints a blank line in its place.
    if (!r.Eof() && num != lastDdt_ && rt::Left(num, 1) != "#") {
      SetX(35);
      SetFont("Helvetica", "", 10);
      const std::string text = rt::Left(num, 1) == "*"
                                   ? std::string(" ")
                                   : Label(8, language_) + rt::LTrim(num) + Label(9, language_) +
                                         rt::DTOC(r.Date("DDT_DATA"));
      Cell(25, 5, text, 0, 1, "", 0);
      SetFont("Times", "", 10);
      lastDdt_ = num;
      ++slot;
      y += 5;
    }
  }
  if (args_.orderRows && !rt::AllTrim(r.Text("ORDEA")).empty()) {
    const std::string ord = r.Text("ORDEA");
    if (ord != lastOrder_ && !r.Eof() && rt::Left(r.Text("DDT_NUM"), 1) != "#") {
      SetX(35);
      SetFont("Helvetica", "", 10);
      Cell(25, 5, rt::RTrim(ord), 0, 1, "", 0);
      SetFont("Times", "", 10);
      lastOrder_ = ord;
      ++slot;
      y += 5;
    }
  }
  // The headings used up the page's last slot. The row is not skipped, so it comes first on the
  // next page, and the remembered references keep its headings from being printed twice.
  if (slot > rowsOfPage) return;
  // Rows of type "u" carry only a description, printed across the full table width, so the column
  // lines are left out for them.
  const bool descriptionOnly = !r.Eof() && r.Text("TIPO") == "u";
  if (!descriptionOnly && v < 20) {
    double x = 10;
    // Draws the inner borders only; the right edge belongs to the frame. Writing the test as i + 1
    // < size also keeps an empty column set from wrapping around below zero.
    for (size_t i = 0; i + 1 < aColumns.size(); ++i) {
      x += aColumns[i].width;
      Line(x, y, x, y + 5);
    }
  }
  if (!r.Eof()) {
    if (descriptionOnly) {
      Cell(usable, 5, r.Text("DESCRIZ"), 0, 1, "", 0);
    } else {
      for (const Column& c : aColumns) FittedCell(c, CellText(c));
    }
    r.Skip();
  }
  y += 5;
}

// Draws what follows the table on the last page, starting at the bottom of its frame. Y moves down
// block by block in the row counts Intake reserved; a block that takes more than its share pushes
// the rest towards the footer.
void PrFat::ClosingBlocks() {
  DocTable& h = *header_;
  const int v = KindValue(cDocKind);
  const double W = lLandscape ? 277 : 190;
  double Y = nTableTop + nTableHeight;
  SetY(Y);
  // Cost boxes.
  if (costCategories_ >= 2) {
    // Two boxes fill the width exactly. With three, the middle one is 1 wider to make up the rest:
    // 63 + 64 + 63 = 190, or 92 + 93 + 92 = 277.
    const double b = costCategories_ == 2 ? (lLandscape ? 138.5 : 95) : (lLandscape ? 92 : 63);
    if (costCategories_ == 2) {
      Cell(b, 5, "", 1, 0, "", 0);
      Cell(b, 5, "", 1, 1, "", 0);
    } else {
      Cell(b, 5, "", 1, 0, "", 0);
      Cell(b + 1, 5, "", 1, 0, "", 0);
      Cell(b, 5, "", 1, 1, "", 0);
    }
    // Second pass over the same line to write into the empty boxes. n grows only for amounts that
    // are printed, so a zero category leaves no gap between the others.
    SetY(Y);
    int n = 0;
    const std::pair<const char*, int> costs[] = {{"COSTO", 11}, {"NOCOS", 12}, {"SPESE", 13}};
    for (const auto& [field, label] : costs) {
      const double amount = h.Num(field);
      if (rt::IsZero(amount, 2)) continue;
      SetX(10 + b * n);
      Cell(b, 5, Label(label, language_) + ": € " + NStr(amount, 1, 2, false), 0, 0, "C", 0);
      ++n;
    }
    Ln(5);
    Y += 5;
  }
  AltreNot(addNoteLines_);
  Y += addNoteRows_ * 5;
  // A receipt closes with its two amounts and returns here, without VAT summary, payment, notes or
  // transport blocks.
  if (cDocKind == "15") {
    Y += 5;
    const double x = lLandscape ? 227 : 140;
    SetXY(x, Y);
    Cell(60, 10, "", 1, 1, "C", 0);
    SetXY(x, Y);
    SetFont("Times", "B", 10);
    Cell(35, 5, Label(14, language_) + " € :", 0, 0, "", 0);
    Cell(25, 5, NStr(h.Num("IMPORTO"), 1, 2, true), 0, 1, "R", 0);
    SetFont("Times", "", 10);
    SetX(x);
    Cell(35, 5, "Corrispettivo non pagato € :", 0, 0, "", 0);
    Cell(25, 5, NStr(h.Num("IMPORTO_S"), 1, 2, true), 0, 1, "R", 0);
    return;
  }
  if (v < 6 || cDocKind == "8") {
    if (addNoteRows_ == 0) Y += 5;
    const double x = lLandscape ? 227 : 140;
    if (!args_.noAmounts) {
      SetXY(x, Y);
      // The frame is 25 high for the five lines of 5 written over it; another line needs a taller
      // frame and more rows in Intake.
      Cell(60, 25, "", 1, 1, "C", 0);
      SetXY(x, Y);
      Cell(35, 5, Label(14, language_) + " € :", 0, 0, "", 0);
      Cell(25, 5, NStr(h.Num("IMPORTO"), 1, 2, true), 0, 1, "R", 0);
      SetX(x);
      Cell(35, 5, Label(5, language_) + " % :", 0, 0, "", 0);
      const double discount = h.Num("SCONTO");
      Cell(25, 5, rt::IsZero(discount, 2) ? std::string() : Plain(discount), 0, 1, "R", 0);
      SetX(x);
      Cell(35, 5, Label(15, language_) + " € :", 0, 0, "", 0);
      Cell(25, 5, NStr(h.Num("IMPORTO_S"), 1, 2, true), 0, 1, "R", 0);
      SetX(x);
      Cell(35, 5, Label(16, language_) + " € :", 0, 0, "", 0);
      Cell(25, 5, NStr(h.Num("IVA_S"), 1, 2, true), 0, 1, "R", 0);
      SetX(x);
      SetFont("Times", "B", 10);
      Cell(35, 5, Label(17, language_) + " € :", 0, 0, "", 0);
      // The document total is net plus VAT, added here: 100.00 and 22.00 print 122.00.
      Cell(25, 5, NStr(h.Num("IMPORTO_S") + h.Num("IVA_S"), 1, 2, true), 0, 1, "R", 0);
      SetFont("Times", "", 10);
    }
    if (v <= 3) {
      SetFont("Times", "", 9);
      // The summary stands beside the totals box at the same height. Its columns add up to 125, so
      // it ends at 135 in portrait, before the box at 140.
      const double vx = lLandscape ? 97 : 10;
      SetXY(vx, Y);
      Cell(125, 5, Label(18, language_), 1, 1, "C", 0);
      SetX(vx);
      Cell(10, 5, Label(19, language_), 1, 0, "C", 0);
      Cell(60, 5, Label(2, language_), 1, 0, "C", 0);
      Cell(10, 5, Label(20, language_), 1, 0, "C", 0);
      Cell(25, 5, Label(21, language_), 1, 0, "C", 0);
      Cell(20, 5, Label(22, language_), 1, 1, "C", 0);
      DocTable& vat = *vat_;
      for (vat.GoTop(); !vat.Eof(); vat.Skip()) {
        SetX(vx);
        Cell(10, 5, rt::AllTrim(vat.Text("COD_IVA")), 1, 0, "C", 0);
        Cell(60, 5, rt::AllTrim(vat.Text("DESCRIZ")), 1, 0, "", 0);
        Cell(10, 5, Plain(vat.Num("ALI_IVA")), 1, 0, "C", 0);
        Cell(25, 5, NStr(vat.Num("IMPONIBILE"), 1, 2, true), 1, 0, "R", 0);
        Cell(20, 5, NStr(vat.Num("IVA"), 1, 2, true), 1, 1, "R", 0);
      }
      SetFont("Times", "", 10);
    }
    // Bank text: the part before "IBAN" and the IBAN on its own line.
    const std::string bank = h.Text("BANCA");
    std::string bankPart, ibanPart;
    double w = 0;
    size_t p = 0;
    if (!rt::AllTrim(bank).empty()) {
      // rt::At counts from 1 and gives 0 when nothing is found. In "Filiale IBAN IT00" it gives 9,
      // so the bank part is the first 8 characters and the rest starts with "IBAN".
      p = rt::At("IBAN", bank);
      if (p == 0) {
        bankPart = rt::RTrim(bank);
      } else {
        bankPart = rt::Left(bank, static_cast<long>(p) - 1);
        ibanPart = rt::SubStr(bank, static_cast<long>(p));
      }
      w = GetStringWidth(bankPart);
    }
    // A bank text that begins with its IBAN has no bank part to measure;
    // it is printed whole all the same.
    const bool anyBank = w > 0 || !rt::AllTrim(ibanPart).empty();
    // In landscape payment and bank stand to the left of the VAT summary: 10 + 82 = 92, before its
    // edge at 97. They use the height already reserved for the totals, so no further rows are
    // added.
    if (lLandscape) {
      SetY(Y);
      Cell(82, 10, "", 1, 1, "", 0);
      Cell(82, 15, "", 1, 1, "", 0);
      SetY(Y);
      SetFont("Helvetica", "", 8);
      Cell(50, 3, Label(23, language_), 0, 0, "", 0);
      SetY(Y + 2.5);
      SetFont("Times", "", 10);
      MultiCell(90, 3.5, rt::AllTrim(h.Text("PAGAMENTO")), 0, "", 0);
      SetY(Y + 10);
      SetFont("Helvetica", "", 8);
      Cell(50, 3, Label(24, language_), 0, 1, "", 0);
      SetY(Y + 12.5);
      SetFont("Times", "", 10);
      if (anyBank) {
        if (w > 170 || p == 0 || w == 0) {
          MultiCell(85, 3.5, rt::AllTrim(bankPart + ibanPart), 0, "", 0);
        } else {
          MultiCell(85, 3.5, rt::AllTrim(bankPart), 0, "", 0);
          Cell(85, 3.5, rt::AllTrim(ibanPart), 0, 0, "", 0);
        }
      }
      Y += totalsRows_ * 5;
    } else {
      // In portrait the two boxes go below the totals, so the reserved rows are passed first. The
      // 10 added afterwards are the two extra rows Intake counts for portrait.
      Y += totalsRows_ * 5;
      SetY(Y);
      Cell(50, 10, "", 1, 0, "", 0);
      Cell(140, 10, "", 1, 1, "", 0);
      SetY(Y);
      SetFont("Helvetica", "", 8);
      Cell(50, 3, Label(23, language_), 0, 0, "", 0);
      Cell(140, 3, Label(24, language_), 0, 1, "", 0);
      SetY(Y + 2.5);
      SetFont("Times", "", 10);
      MultiCell(50, 3.5, rt::AllTrim(h.Text("PAGAMENTO")), 0, "", 0);
      SetXY(60, Y + 2.5);
      if (anyBank) {
        // A bank part too wide for one line, a text without "IBAN" or one that begins with it is
        // printed as a single wrapped text; otherwise bank and IBAN get a line each.
        if (w > 140 || p == 0 || w == 0) {
          MultiCell(140, 3.5, rt::AllTrim(bankPart + ibanPart), 0, "", 0);
        } else {
          Cell(140, 3.5, rt::AllTrim(bankPart), 0, 0, "", 0);
          SetXY(60, Y + 6);
          Cell(140, 3.5, rt::AllTrim(ibanPart), 0, 0, "", 0);
        }
      }
      Y += 10;
    }
  } else {
    Y += 5;
  }
  // Notes box.
  SetY(Y);
  // The frame is sized from the wrapped line count at 5 per row, while the text runs at 4 per
  // line; the difference leaves room for the caption.
  Cell(W, notesRows_ * 5, "", 1, 1, "", 0);
  SetY(Y);
  SetFont("Helvetica", "", 8);
  Cell(W, 3, Label(25, language_), 0, 1, "", 0);
  SetFont("Times", "", 10);
  MultiCell(W + 5, 4, rt::AllTrim(args_.notes), 0, "", 0);
  // Transport block.
  if ((v > 5 && cDocKind != "8") || args_.accompanying) {
    Y += 5 + notesRows_ * 5;
    SetY(Y);
    SetFont("Times", "", 10);
    const rt::Date date = h.Date("DATA_TRA");
    // Without a transport date only the caption is printed, leaving room to write it in by hand.
    const std::string dateText = Label(27, language_) + (date.IsEmpty() ? std::string() : rt::DTOC(date));
    const std::string time = Label(28, language_) + h.Text("ORA_TRA");
    const std::string weight = Label(29, language_) + " Kg. " + rt::AllTrim(h.Text("PESO"));
    const std::string package = Label(30, language_) + rt::AllTrim(h.Text("ASPETTO"));
    const std::string packages = Label(31, language_) + rt::AllTrim(h.Text("N_COLLI"));
    if (lLandscape) {
      Cell(87, 5, Label(26, language_), 1, 1, "C", 0);
      Cell(32, 5, dateText, 1, 0, "", 0);
      Cell(27, 5, time, 1, 0, "", 0);
      Cell(28, 5, weight, 1, 1, "", 0);
      Cell(57, 5, package, 1, 0, "", 0);
      Cell(30, 5, packages, 1, 0, "", 0);
      SetXY(97, Y);
    } else {
      Cell(25, 5, Label(26, language_), 1, 0, "C", 0);
      Cell(25, 5, dateText, 1, 0, "", 0);
      Cell(20, 5, time, 1, 0, "", 0);
      Cell(60, 5, package, 1, 0, "", 0);
      Cell(35, 5, packages, 1, 0, "", 0);
      Cell(25, 5, weight, 1, 1, "", 0);
    }
    Cell(70, 15, "", 1, 0, "", 0);
    Cell(60, 15, "", 1, 0, "", 0);
    Cell(60, 15, "", 1, 1, "", 0);
    // Returns to the top of the three boxes to write their captions inside: the same height as the
    // data in landscape, one line lower in portrait.
    if (lLandscape) SetXY(97, Y); else SetY(Y + 5);
    SetFont("Helvetica", "", 8);
    Cell(70, 4, Label(32, language_), 0, 0, "", 0);
    Cell(60, 4, Label(33, language_), 0, 0, "", 0);
    Cell(60, 4, Label(34, language_), 0, 1, "", 0);
    SetFont("Times", "", 10);
    // The last caption ended its line and took the cursor back to the left margin, so in landscape
    // the carrier's text has to be moved into its box again.
    if (lLandscape) SetX(97);
    MultiCell(70, 3.5, rt::AllTrim(h.Text("VETT")), 0, "", 0);
  }
}

}  // namespace invpdf
