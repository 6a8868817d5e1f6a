/*
 * Draws the fixed parts of each sales document page: sender block, customer and destination boxes,
 * title row, table frame and footer, plus the two text parts of a conformity declaration. The
 * texts come from tables indexed by row and language, and the document kind decides which titles,
 * columns and boxes appear. HEADER and Footer take no document data as arguments; they read
 * members that Intake fills, so Intake has to run before the first AddPage. Coordinates are
 * absolute and hang on nTableTop, nTableHeight and lLandscape, which the row and closing code also
 * uses.
 */
#include "invpdf/prfat.h"

#include <sys/stat.h>

#include "invpdf/text_helpers.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace invpdf {

namespace {

using Row3 = std::array<const char*, 3>;

// The heading titles, {Italian, English, Spanish}.
const Row3 kTitles[13] = {
    {"Spett.le", "To", "Cliente"},
    {"Destinazione", "Destination", "Dirección de envío"},
    {"Fattura n° ", "Invoice No. ", "Factura n° "},
    {"Fattura ", "Invoice No. ", "Factura n° "},
    {"Nota di Credito n° ", "Credit note No. ", "Nota de crédito n°"},
    {"Preventivo n° ", "Estimate No. ", "PResupuesto n°"},
    {"Fattura Proforma n° ", "Proforma Invoice No. ", "Factura Proforma n° "},
    {"Ordine n° ", "Order No. ", "Orden de compra n°"},
    {"D.D.T. n° ", "Delivery note No. ", "Documento de transporte n° "},
    {"Causale del trasporto: ", "Transport cause: ", "Porque el transporte: "},
    {"data: ", "date: ", "fecha: "},
    {"Pag. ", "Page ", "Hoja "},
    {"Documento di Trasporto ", "Delivery note ", "Documento de transporte "},
};

// Callers name these rows by literal 1-based numbers through Label, so a row inserted in the
// middle shifts every later text. Rows 1 to 7 are column headings, 8 to 10 reference and VAT
// prefixes, 11 to 13 cost boxes, 14 to 17 totals, 18 to 22 the VAT summary, 23 to 25 payment, bank
// and notes, and 26 to 34 the transport block.
const Row3 kLabels[34] = {
    {"Codice", "Item code", "Codigo"},
    {"Descrizione", "Description", "Descripción"},
    {"Q.tà", "Q.ty", "Cant."},
    {"Prezzo U.", "Unit price", "Precio U."},
    {"Sconto", "Discount", "Desquento"},
    {"Importo", "Net amount", "Total"},
    {"Iva", "Vat C.", "Iva"},
    {"D.D.T. n° ", "Delivery note No. ", "Documento de transporte n° "},
    {" del ", " date ", "fecha "},
    {"P.Iva ", "Vat ", "NIF "},
    {"Totale materiale", "Total goods", "Total productos"},
    {"Totale prestazioni", "Total services", "Total servicios"},
    {"Totale Spese", "Total charges", "Total gastos"},
    {"Totale", "Total Amount", "Total"},
    {"Imponibile", "Total Net Amount", "SubTotal"},
    {"Iva", "Total VAT Amount", "Iva"},
    {"Totale Documento", "Invoice Total", "Total"},
    {"Riepilogo I.v.a.", "VAT Summary", "Resumen Iva"},
    {"Cod.", "vat c.", "Cod."},
    {"Aliq.", "vat %", "%"},
    {"Imponibile", "Net Amount", "Base"},
    {"Imposta", "Vat Amount", "Impuesto"},
    {"Pagamento", "Payment terms", "Pago"},
    {"Banca", "Bank details", "Banco"},
    {"Note", "Notes", "Notas"},
    {"TRASPORTO", "DELIVERY", "TRANSPORTE"},
    {"Data: ", "Date: ", "Fecha: "},
    {"Ora: ", "Time: ", "Hora: "},
    {"Peso: ", "Weight: ", "Peso: "},
    {"Aspetto: ", "Package: ", "Apariencia: "},
    {"Colli: ", "Nr. packages: ", "N. paquetes: "},
    {"Vettore", "Forwarder", "Trasportador"},
    {"Firma Trasportatore", "Driver Signature", "Firma Trasportador"},
    {"Firma Destinatario", "Consignee Signature", "Firma Destinatario"},
};

// Turns language 1..3 into array index 0..2; any other number falls back to 0, Italian, so the
// tables are not read out of bounds.
int Lang(int language) { return language >= 1 && language <= 3 ? language - 1 : 0; }

// A directory of that name, or a path that stat cannot reach, counts as absent, and the callers
// then leave the image out.
bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Only "l" or "L" gives a landscape page. The layout flag lLandscape is set separately, by Intake
// from layout[0], so the caller has to pass the same orientation in both places or the coordinates
// will not fit the page.
PrFat::PrFat(const std::string& orientation, const std::string& fontFolder)
    : MDPDF(rt::Lower(orientation) == "l" ? std::string("L") : std::string("P"), std::nullopt, fontFolder),
      fontFolder_(fontFolder) {}

// Range tests on the kind use this number, while tests for a single kind compare the string
// itself.
int PrFat::KindValue(const std::string& kind) { return static_cast<int>(rt::Val(kind)); }

std::string PrFat::Label(int row, int language) {
  if (row < 1 || row > 34) return "";
  return kLabels[row - 1][Lang(language)];
}

// Plain concatenation: the picture folder must already end with its separator.
std::string PrFat::Picture(const std::string& name) const { return args_.pictureFolder + name; }

// Picks the heading text by kind. The exact kinds are tested first because the last test, v > 5,
// would otherwise give "8" and "15" the delivery note title. Kinds from 20 up have no title.
std::string PrFat::Title() const {
  const int v = KindValue(cDocKind);
  if (v >= 20) return "";
  auto t = [&](int row) { return std::string(kTitles[row - 1][Lang(language_)]); };
  if (cDocKind == "0") return t(3);
  if (cDocKind == "1") {
    if (language_ == 1) return accompanying_ ? "Fattura Accompagnatoria n°" : "Fattura  n° ";
    return t(4);
  }
  if (cDocKind == "2") return t(7);
  if (cDocKind == "3") return t(5);
  if (cDocKind == "4") return t(6);
  if (cDocKind == "5" || cDocKind == "8") return t(8);
  if (cDocKind == "15") return "Ricevuta n° ";
  if (v > 5) return t(9);
  return "";
}

// Builds the line table's columns from left to right. The description column absorbs what the
// others leave, so below kind 20 the widths add up to the frame: 190 in portrait, 277 in
// landscape. Only the last column has endsRow set, which moves the cursor to the next line; a
// column added at the end must take that flag over.
std::vector<Column> PrFat::ColumnSet(const std::string& kind, bool landscape, int language, bool pricesOnDdt,
                                     bool discount) {
  const int v = KindValue(kind);
  auto L = [&](int row) { return Label(row, language); };
  if (v > 20) return {{4, 25, L(1), "R", 0, 0}, {5, 150, L(2), "", 0, 1}};
  if (kind == "15") {
    const double d = (landscape ? 177 : 90) + 10;
    return {{4, 25, L(1), "R", 0, 0}, {5, d, L(2), "", 0, 0},       {8, 10, "U.M.", "C", 0, 0},
            {9, 15, L(3), "R", 2, 0}, {12, 20, L(4), "R", 3, 0},    {11, 20, L(6), "R", 4, 1}};
  }
  if (v > 5 && v < 15 && kind != "8") {
    double d = landscape ? 227 : 140;
    if (!pricesOnDdt) {
      return {{4, 25, L(1), "R", 0, 0}, {5, d, L(2), "", 0, 0}, {8, 10, "U.M.", "C", 0, 0}, {9, 15, L(3), "R", 2, 1}};
    }
    // Price takes 20 from the description and discount another 20. In portrait with both: 25 + 100
    // + 10 + 15 + 20 + 20 = 190.
    d -= discount ? 40 : 20;
    std::vector<Column> set{{4, 25, L(1), "R", 0, 0}, {5, d, L(2), "", 0, 0}, {8, 10, "U.M.", "C", 0, 0},
                            {9, 15, L(3), "R", 2, 0}, {12, 20, L(4), "R", 3, discount ? 0 : 1}};
    if (discount) set.push_back({13, 20, L(5), "", 0, 1});
    return set;
  }
  // With the discount column in portrait the description shrinks from 90 to 70, and 25 + 70 + 10 +
  // 15 + 20 + 20 + 20 + 10 is again 190.
  const double d = (landscape ? 177 : 90) - (discount ? 20 : 0);
  std::vector<Column> set{{4, 25, L(1), "R", 0, 0}, {5, d, L(2), "", 0, 0}, {8, 10, "U.M.", "C", 0, 0},
                          {9, 15, L(3), "R", 2, 0}, {12, 20, L(4), "R", 3, 0}};
  if (discount) set.push_back({13, 20, L(5), "", 0, 0});
  set.push_back({11, 20, L(6), "R", 4, 0});
  set.push_back({15, 10, L(7), "C", 0, 1});
  return set;
}

// FormStr chooses the size and the line breaks for a box of w by h, and the text is then drawn at
// that size. The font stays at the fitted size afterwards, so a caller that needs another size has
// to set it again.
void PrFat::Fitted(const std::vector<std::string>& lines, double w, double h, const std::string& family,
                   const std::string& style, double size, double lineHeight) {
  const invpdf::Fitted f = FormStr(lines, w, h, family, style, size, lineHeight, fontFolder_);
  SetFont(family, style, f.size);
  std::string text;
  for (const auto& l : f.lines) text += l + "\r";
  MultiCell(90, f.lineHeight, text, 0, "", 0);
}

void PrFat::HEADER(bool) {
  const int v = KindValue(cDocKind);
  // 1. Company block, or the party of an order shown as sent by it.
  if (cDocKind != "8") {
    if (FileExists(Picture("tlogo.jpg"))) Image(Picture("tlogo.jpg"), 10, 10, nLogoWidth, nLogoHeight, "");
    if (FileExists(Picture("tfili.jpg"))) Image(Picture("tfili.jpg"), 120, 130, 90, 160, "");
    // The logo starts at 10, so nLogoHeight + 13 puts the name 3 below it: a height of 20 gives y
    // = 33. With "R" the name goes 3 to the right of the logo instead.
    double x = 10, y = nLogoHeight + 13;
    if (cNamePlace == "R") {
      x = nLogoWidth + 13;
      y = 15;
    }
    const double w = nNameWidth == 0 ? 100 : nNameWidth;
    SetXY(x, y);
    SetFont("Helvetica", "B", nNameSize);
    MultiCell(w, nNameSize / 2.5, cCompanyName, 0, "", 0);
    SetFont("Helvetica", "", 8);
    SetX(x);
    Cell(w, 4, cTaxIdText, 0, 1, "", 0);
    // The number only decides whether the capital is shown; the text is printed as it was handed
    // over.
    const double capital = rt::Val(cShareCapital);
    if (!rt::AllTrim(cReaNumber).empty() || capital > 0) {
      std::string text;
      if (!rt::AllTrim(cReaNumber).empty()) {
        // The first two characters are split from the rest: "MI123456" prints as "Iscrizione
        // R.E.A. MI n. 123456".
        text = "Iscrizione R.E.A. " + rt::Left(cReaNumber, 2) + " n. " + rt::SubStr(cReaNumber, 3);
      }
      if (capital > 0) text += "  Capitale Sociale € " + cShareCapital;
      SetX(x);
      Cell(w, 4, text, 0, 1, "", 0);
    }
    // If the name block ended above the lower edge of the logo, the address stays in the name's
    // column so as not to run over the picture; otherwise it returns to the left margin.
    const double x2 = GetY() < nLogoHeight + 13 ? x : 10;
    Ln(3);
    SetFont("Helvetica", "", 10);
    SetX(x2);
    MultiCell(w, 4, cStreet, 0, "", 0);
    SetX(x2);
    MultiCell(w, 4, cPostcode + " " + cTown + (rt::AllTrim(cProvince).empty() ? "" : " (" + cProvince + ")"), 0,
              "", 0);
    if (!cPhone.empty()) {
      SetX(x2);
      Cell(w, 4, "tel. " + cPhone, 0, 1, "", 0);
    }
    if (!cOtherLines.empty()) {
      SetX(x2);
      MultiCell(w, 4, cOtherLines, 0, "", 0);
    }
    if (!cEmail.empty()) {
      Ln(3);
      SetX(x2);
      Cell(w, 3, "E-mail: " + cEmail, 0, 1, "", 0);
    }
    // This text has its own absolute position, independent of the address lines above it. Size 10
    // replaces a missing size both for the font and for the line height.
    if (!cPubText.empty()) {
      SetXY(nPubX, nPubY);
      SetFont(cPubFont.empty() ? "helvetica" : cPubFont, cPubStyle, nPubSize > 0 ? nPubSize : 10);
      MultiCell(nPubWidth, (nPubSize > 0 ? nPubSize : 10) / 2.5, cPubText, 0, "", 0);
    }
  } else {
    // Kind "8" swaps the parties: the customer stands here as sender, and the customer box further
    // down shows the company.
    SetXY(10, 15);
    std::vector<std::string> party = aCustomer;
    party.push_back(customerTaxId_);
    Fitted(party, 80, 50, "Helvetica", "B", 12, 5);
  }
  // Kinds from 20 up get no customer box, title row or table frame. Times 10 is set before leaving
  // because the text that follows on the page relies on it.
  if (v >= 20) {
    SetFont("Times", "", 10);
    return;
  }
  // 2. Receipt boxes.
  double d = 0;
  if (cDocKind == "15") {
    Rect(120.8, 30.8, 3, 3, "");
    Rect(160.8, 30.8, 3, 3, "");
    SetXY(120, 30);
    SetFont("Times", "B", 10);
    Cell(4, 5, "X", 0, 0, "", 0);
    Cell(36, 5, "Ricevuta Fiscale", 0, 0, "", 0);
    Cell(4, 5, "", 0, 0, "", 0);
    Cell(55, 5, "Fattura Fiscale", 0, 1, "", 0);
    SetFont("Times", "", 10);
    // Moves the customer box down by 30 to clear the receipt boxes: in portrait its caption goes
    // from y 15 to 45.
    d = 30;
  }
  // 3. Customer box.
  SetXY(120, (lLandscape ? 10 : 15) + d);
  SetFont("Helvetica", "", 8);
  Cell(30, 4, kTitles[0][Lang(language_)], 0, 1, "", 0);
  SetXY(120, (lLandscape ? 14 : 19) + d);
  if (cDocKind == "8") {
    Fitted({cCompanyName, cStreet, cTown, cTaxIdText}, 75, 20, "Times", "", 10, 5);
  } else {
    Fitted(aCustomer, 75, 20, "Times", "", 10, 5);
    SetX(lLandscape ? 200 : 120);
    Cell(75, 5, customerTaxId_, 0, 1, "", 0);
  }
  // 4. Destination box.
  if (cDocKind != "15" && cDocKind != "8") {
    if (lLandscape) SetXY(200, 10); else SetXY(120, 55);
    SetFont("Helvetica", "", 8);
    Cell(30, 4, kTitles[1][Lang(language_)], 0, 1, "", 0);
    if (lLandscape) SetXY(200, 14); else SetXY(120, 59);
    Fitted(destinationIsCustomer ? aCustomer : aDestination, 75, 20, "Times", "", 10, 5);
  }
  // Fitted may have left a smaller size behind, so the font is set again before the title row.
  SetFont("Times", "", 10);
  // 6. Title row.
  const std::string title = Title();
  SetY(nTableTop - (lLandscape ? 15 : 20));
  if (v > 5 && cDocKind != "8" && cDocKind != "15") {
    // In landscape this cell shares the line with the bordered ones: 87 + 100 + 40 + 30 + 20 =
    // 277. In portrait it takes a line of its own, and the remaining four fill 190.
    Cell(87, 5, std::string(kTitles[12][Lang(language_)]) + "(D.P.R. n° 472/96)", 0, lLandscape ? 0 : 1, "", 0);
    Cell(100, 5, kTitles[9][Lang(language_)] + rt::RTrim(cDocTitle), 1, 0, "C", 0);
    Cell(40, 5, title + cDocNumber, 1, 0, "C", 0);
  } else {
    if (cInfoC.empty()) {
      // Keeps the title row at the same height whether or not there is an information line above
      // it.
      Ln(5);
    } else {
      SetX(lLandscape ? 177 : 90);
      Cell(110, 5, cInfoC, 1, 1, "", 0);
    }
    SetX(lLandscape ? 177 : 90);
    Cell(60, 5, title + cDocNumber, 1, 0, "C", 0);
  }
  Cell(30, 5, kTitles[10][Lang(language_)] + cDocDate, 1, 0, "C", 0);
  // The total can be printed on the first page already because the page plan is worked out before
  // drawing starts.
  Cell(20, 5, kTitles[11][Lang(language_)] + std::to_string(PageNo()) + "/" + std::to_string(nPages), 1, 1, "C", 0);
  const double width = lLandscape ? 277 : 190;
  SetY(nTableTop - 5);
  Cell(width, 5, "", 1, 1, "", 0);
  SetY(nTableTop - 5);
  // The last heading ends the line, which brings the cursor to nTableTop, where the body frame
  // begins. nTableHeight must therefore be set for this page before AddPage.
  for (const Column& c : aColumns) Cell(c.width, 5, c.heading, 0, c.endsRow, "C", 0);
  Cell(width, nTableHeight, "", 1, 1, "", 0);
}

void PrFat::Footer() {
  const bool landscape = lLandscape && KindValue(cDocKind) <= 20;
  const double y = landscape ? 198 : 285;
  const double width = landscape ? 290 : 205;
  Line(10, y, landscape ? 290 : 200, y);
  SetY(y);
  SetFont("Arial", "I", 8);
  const double tw = GetStringWidth(cFooterLine);
  // Logo and text form one block 5 + tw wide. In portrait its middle falls at 105, the middle of
  // the line from 10 to 200, whatever the text width.
  const double x = (width - tw) / 2;
  // The small footer logo: the installation's own in the picture folder,
  // else the one shipped beside the library; without it the footer line is
  // still drawn.
  std::string logo = Picture("kvx.jdz");
  if (!FileExists(logo)) logo = fontFolder_ + "kvx.jdz";
  if (FileExists(logo)) Image(logo, x, y + 0.3, 4, 3.7, "");
  SetX(x + 5);
  Cell(tw, 5, cFooterLine, 0, 0, "", 0);
}

// Prints one centred line per entry without wrapping, so the entries must already be cut to the
// width; Intake does that with the same Times 8. Times 10 is restored for the blocks that follow.
void PrFat::AltreNot(const std::vector<std::string>& lines) {
  SetFont("Times", "", 8);
  for (const auto& line : lines) Cell(lLandscape ? 277 : 190, 5, line, 0, 1, "C", 0);
  SetFont("Times", "", 10);
}

// Part 1 is the opening text above the rows on the first page; any other value prints the closing
// place, date and signer below the rows on the last page.
void PrFat::DiConf(int part) {
  if (part == 1) {
    SetFont("Times", "B", 12);
    Cell(0, 5, "Dichiarazione di conformità", 0, 1, "C", 0);
    Ln(5);
    SetFont("Times", "", 10);
    Cell(0, 5, args_.declaration[0], 0, 1, "", 0);
    Cell(0, 5, args_.declaration[1], 0, 1, "", 0);
    SetFont("Times", "B", 10);
    Cell(0, 5, "DICHIARA", 0, 1, "C", 0);
    SetFont("Times", "", 10);
    // The sentence breaks off after "al" so that both endings join correctly: kind "21" gives "al
    // DDT", any other kind "alla fattura".
    Cell(0, 5,
         "che i vetri relativi al" + std::string(cDocKind == "21" ? " DDT" : "la fattura") + " n° " + cDocNumber +
             " del " + cDocDate + " sono stati assemblati con le seguenti caratteristiche:",
         0, 1, "", 0);
    Ln(5);
  } else {
    Ln(5);
    SetFont("Times", "", 10);
    // The date beside the place is the day of printing, not the document's date.
    Cell(50, 5, args_.declaration[2] + ", " + rt::DTOC(rt::Date::Today()), 0, 1, "C", 0);
    Ln(5);
    SetX(120);
    Cell(50, 5, args_.declaration[3], 0, 1, "C", 0);
  }
}

}  // namespace invpdf
