/*
 * Writes the single rows of the print work table and supplies the address texts for carrier and
 * destination. A document line is cut to the column width and becomes one or more records, with
 * its figures split between the first and the last; a label line becomes exactly one. Figures that
 * the table refuses are reported back to the caller, which stops the document.
 */
#include "documents/print/compila_rows.h"

#include "base/globals.h"
#include "base/nstr.h"
#include "documents/print/work_tables.h"
#include "items/core/items.h"
#include "pdf/cutstr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "registry/anacon.h"
#include "registry/anagrafi.h"
#include "tables/core/lookups.h"

namespace documents {

namespace {

// Both kinds are written as "I", so goods form a single kind in the work table.
bool IsGoods(const std::string& kind) { return kind == "C" || kind == "B"; }

std::string DiscountText(const std::string& discount) { return rt::AllTrim(discount); }

}  // namespace

// Pads the value to the full field width so the whole code is compared: "AB" in a field of 5
// becomes "AB   " and cannot match "ABC". The search uses the table's current order, which the
// caller must have set to this field.
bool SeekPadded(db::DbServer& table, std::string_view field, std::string_view value) {
  const int pos = table.FieldPos(field);
  const int width = pos > 0 ? table.Fields()[static_cast<size_t>(pos) - 1].len : 0;
  return table.Seek(db::Value(rt::PadR(rt::RTrim(value), width)));
}

namespace {

}  // namespace

// The first record of a line carries the e-invoice values and the last one the printed figures; a
// line that fits one record has both. The returned amount is the one stored in COSTO_S, so the
// caller's totals match the rows.
RowsWritten COMPILA_FC(S_FATT_C& rows, const LineRecord& line, EXTRIG& ext, const RowContext& c) {
  const int kindValue = static_cast<int>(rt::Val(c.kind));
  // Code text.
  std::string code = rt::AllTrim(line.code);
  // A line without a code shows "-", except kind "u", the list of merged delivery notes, which
  // shows nothing.
  if (code.empty()) {
    code = line.kind == "u" ? "" : "-";
  } else if (c.items != nullptr && kindValue <= 20) {
    // COD_FOR replaces the code only when the item is found, the side is not "V" and COD_FOR is
    // filled; otherwise the line's own code stays.
    if (c.items->SetOrder("CODICE") && SeekPadded(*c.items, "CODICE", line.code) && c.side != "V" &&
        !rt::AllTrim(c.items->COD_FOR()).empty()) {
      code = rt::AllTrim(c.items->COD_FOR());
    }
  }
  const std::string font = shell::Glob().installFolder;
  auto cut = pdf::CUTSTR(rt::RTrim(line.description), c.width, "times", "", 10, code, font);
  const double discountNumber = pricing::SCONTO2N(line.discount);
  // Extended text.
  std::string einvoiceText;
  if (kindValue <= 20) {
    einvoiceText = rt::RTrim(line.description);
    // The e-invoice text takes the extended text whether or not extDesc is set; that option only
    // decides about the additional printed rows.
    if (!rt::AllTrim(line.key).empty() && SeekExtension(ext, line.key)) {
      const std::string dext = rt::AllTrim(ext.DEXT());
      if (c.extDesc) {
        // The row cutter breaks at carriage returns; a line feed after one
        // would start the next row.
        const std::string breaks = rt::StrTran(rt::StrTran(dext, "\r\n", "\r"), "\n", "\r");
        for (auto& row : pdf::CUTSTR(breaks, c.width, "Times", "", 10, "", font)) {
          // Continuation rows of the extended text have an empty code, so the code is not
          // repeated.
          cut.emplace_back(row.first, std::string());
        }
      }
      // The pair "\r\n" is replaced first; the other way round a "\r" would be left in front of
      // each blank.
      einvoiceText += " " + rt::RTrim(rt::StrTran(rt::StrTran(dext, "\r\n", " "), "\n", " "));
    }
  }
  // A line without any text still takes one row for its figures.
  if (cut.empty()) cut.emplace_back(std::string(), code);
  const std::string tipo = IsGoods(line.kind) ? "I" : line.kind;
  RowsWritten result;
  // A value the work table refuses stops the document: a row that read
  // back 0 would drop out of the totals without a word.
  auto put = [&](bool ok, const char* field) {
    // Keeps the first refusal only, with the table's status at that moment; later failures do not
    // overwrite it.
    if (!ok && result.refused.empty()) result.refused = std::string(field) + ": " + rows.Status().ToString();
  };
  const double amount = pricing::LineAmount(line.price, line.quantity, line.discount, c.decimals);
  // The quantity the amount was made of.
  const double quantity = rt::Round(line.quantity, c.decimals.quantity);
  // The loop ends at the first refusal, so no further rows of the line are written.
  for (size_t i = 0; i < cut.size() && result.refused.empty(); ++i) {
    if (!rows.Append()) {
      put(false, "");
      break;
    }
    rows.N_REC(rows.RecNo());
    rows.NUMPROT(c.numprot);
    rows.CODICE(cut[i].second);
    rows.DESCRIZ(cut[i].first);
    rows.TIPO(tipo);
    rows.DDT_NUM(c.ddtNum);
    rows.DDT_DATA(c.ddtDate);
    rows.ORDEA(c.reference);
    // Written once per line, since repeating these on continuation rows would count the line
    // several times.
    if (i == 0) {
      rows.DESCRC(einvoiceText);
      put(rows.PREZZPA(pricing::NetPrice(line.price, discountNumber, c.decimals.price)), "PREZZPA");
      put(rows.QTAPA(quantity), "QTAPA");
      put(rows.IVAPA(line.vatRate), "IVAPA");
      // A zero rate needs the reason for it, so the code, nature and description are added only
      // then.
      if (rt::IsZero(line.vatRate, 2)) {
        const tables::IvaDetail d = tables::IVAC2ALIDET(line.vatCode);
        rows.CIVAPA(line.vatCode);
        rows.IVANAT(d.nat);
        rows.IVADES(rt::AllTrim(d.descriz));
      }
    }
    put(rows.NRI(c.lineNumber), "NRI");
    rows.NPROT2(c.orderProt);
    rows.NDOC2(c.orderNumber);
    rows.DATA2(c.orderDate);
    // Quantity, price and amount stand beside the last row of the text, so a description cut into
    // three rows has them on the third.
    if (i + 1 == cut.size()) {
      rows.UNITA(line.unit);
      put(rows.QTA(quantity), "QTA");
      put(rows.PREZZO(line.price), "PREZZO");
      rows.SCONTOR(DiscountText(line.discount));
      put(rows.NSCONTO(discountNumber), "NSCONTO");
      rows.COD_IVA(line.vatCode);
      put(rows.ALI_IVA(line.vatRate), "ALI_IVA");
      put(rows.COSTO_S(amount), "COSTO_S");
    }
    if (!result.refused.empty()) {
      // Removes the half-filled record; rows of this line already committed stay.
      rows.Delete();
      rows.Commit();
      break;
    }
    put(rows.Commit(), "");
    ++result.rows;
  }
  result.vatCode = line.vatCode;
  result.vatRate = line.vatRate;
  result.amount = amount;
  return result;
}

// Code and description are written uncut in one record. The caller passes the category note as
// `reference`, so for labels ORDEA holds that note.
void COMPILA_2(S_FATT_C& rows, const LineRecord& line, EXTRIG& ext, std::string_view ddtNum,
               const rt::Date& ddtDate, std::string_view reference, std::string_view numprot) {
  if (!rows.Append()) return;
  rows.N_REC(rows.RecNo());
  rows.NUMPROT(numprot);
  rows.CODICE(line.code);
  rows.DESCRIZ(line.description);
  rows.TIPO(IsGoods(line.kind) ? "I" : line.kind);
  rows.DDT_NUM(ddtNum);
  rows.DDT_DATA(ddtDate);
  rows.QTA(line.quantity);
  rows.ORDEA(reference);
  if (!rt::AllTrim(line.key).empty() && SeekExtension(ext, line.key)) {
    // A positive VALO3 of the extension takes the place of the line's quantity.
    if (ext.VALO3() > 0) rows.QTA(ext.VALO3());
    // One positive measure is enough for the text to be written, and it then shows both.
    if (ext.VALO1() > 0 || ext.VALO2() > 0) {
      rows.PAG("Dimensioni: " + shell::NSTR(ext.VALO1(), 0, 1) + " x " + shell::NSTR(ext.VALO2(), 0, 1) + " cm.");
    }
  }
  rows.Commit();
}

// Gives name, street and town separated by "\r", using the second address whenever its street is
// filled. A carrier that is found leaves `reg` on its record, so the caller must have read the
// customer before.
std::string INDIVETT(registry::ANAGRAFI& reg, std::string_view carrier) {
  if (!rt::AllTrim(carrier).empty() && reg.FindNome(carrier)) {
    std::string name = rt::AllTrim(reg.RAGSOC());
    if (name.empty()) name = rt::AllTrim(carrier);
    if (rt::AllTrim(reg.INDIRIZZO2()).empty()) {
      return name + "\r" + rt::AllTrim(reg.INDIRIZZO()) + "\r" + reg.CAP() + " " + rt::AllTrim(reg.CITTA()) + " (" +
             rt::AllTrim(reg.PROV()) + ")";
    }
    return name + "\r" + rt::AllTrim(reg.INDIRIZZO2()) + "\r" + reg.CAP2() + " " + rt::AllTrim(reg.CITTA2()) + " (" +
           rt::AllTrim(reg.PROV2()) + ")";
  }
  const std::string trimmed = rt::RTrim(carrier);
  // The three leading blanks are part of the stored value, so only the right side is trimmed
  // before comparing.
  if (trimmed == "   DESTINATARIO") return "TRASPORTO A CURA DEL DESTINATARIO";
  if (trimmed == "   MITTENTE") return "TRASPORTO A CURA DEL MITTENTE";
  return "";
}

// Returns the first contact of the customer that has a street, in the order description, street,
// postcode, town, province, which the caller reads by index. The result is empty when the table
// cannot be opened or scoped, or no contact has a street.
std::optional<std::array<std::string, 5>> DESTPREF(std::string_view nome) {
  registry::ANACON contacts({}, true, true);
  if (!contacts.IsOpen() || !contacts.ScopeTo(nome)) return std::nullopt;
  for (; !contacts.Eof(); contacts.Skip()) {
    if (!rt::AllTrim(contacts.INDIRIZZO()).empty()) {
      return std::array<std::string, 5>{contacts.DESCRIZ(), contacts.INDIRIZZO(), contacts.CAP(), contacts.CITTA(),
                                        contacts.PROV()};
    }
  }
  return std::nullopt;
}

}  // namespace documents
