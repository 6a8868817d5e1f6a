/*
 * Turns the text of a receipt export into sale documents in two separate phases. ParseReceipts
 * decodes the text and has ParseLine judge each line, collecting receipts and refusals side by
 * side; IMPOLOYV goes on to the tables only when there are no refusals. For each receipt it then
 * finds the customer, skips a number already recorded, prices the items in memory, takes a
 * protocol, and writes header, rows and totals in that order. Problems are gathered in lists
 * during the run and become one message at the end.
 */
#include "documents/lists/impoloyv.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "base/msgbox.h"
#include "data/held_record.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/rate_groups.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"
#include "tables/core/lookups.h"

namespace documents::lists {
namespace {

constexpr size_t kCompanyNameWidth = 80;
constexpr size_t kDescriptionWidth = 60;
constexpr char kVatMark[] = "p.iva:";

// Keeps empty fields, as the columns are found by position: "a,,b" gives three fields, a trailing
// separator adds an empty one, and an empty string gives one empty field.
std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> out;
  std::string field;
  for (char c : s) {
    if (c == separator) {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

std::string Bad(int line, const std::string& reason) { return "riga " + std::to_string(line) + ": " + reason; }

// One line of the file: a receipt, or the reason it is not one.
std::optional<Receipt> ParseLine(std::string text, int line, std::string& reason) {
  // The first quoted text is lifted out before the split, because its commas would shift the
  // columns after it. In `05/03/24,17,...,"2 x pane, 1 x latte",,,,ROSSI` the list becomes `---`,
  // so the customer is still fields[16].
  std::string quoted;
  bool hasQuoted = false;
  if (const size_t open = text.find('"'); open != std::string::npos) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) {
      reason = "virgolette non chiuse";
      return std::nullopt;
    }
    quoted = text.substr(open + 1, close - open - 1);
    hasQuoted = true;
    text = text.substr(0, open) + "---" + text.substr(close + 1);
  }
  const std::vector<std::string> fields = Split(text, ',');
  if (fields.size() < 17) {
    reason = "campi insufficienti (" + std::to_string(fields.size()) + " invece di 17)";
    return std::nullopt;
  }
  Receipt r;
  r.line = line;
  r.dateText = fields[0];
  // Only the first eight characters are the date: "05/03/24 10:12" is read as "05/03/24", while
  // dateText keeps the time too.
  r.date = rt::CTOD(rt::SubStr(fields[0], 1, 8));
  if (r.date.IsEmpty()) {
    reason = "data non valida \"" + rt::AllTrim(fields[0]) + "\"";
    return std::nullopt;
  }
  r.number = rt::AllTrim(fields[1]);
  if (r.number.empty()) {
    reason = "numero dello scontrino mancante";
    return std::nullopt;
  }
  // The stored number is 15 characters: a longer one would be cut and never
  // be recognised again, so the receipt would be imported twice.
  if (rt::Len(r.number) > static_cast<size_t>(kDocNumberWidth)) {
    reason = "numero dello scontrino più lungo di 15 caratteri";
    return std::nullopt;
  }
  const std::string& customer = fields[16];
  if (rt::AllTrim(customer).empty()) {
    // The made-up text is looked up like any company name, so such a receipt is normally reported
    // as a missing customer, with its number and date in the message.
    r.customer = "DDT " + r.number + " del " + fields[0] + " SENZA CLIENTE";
  } else {
    // What follows the mark is dropped: "ROSSI p.iva:0123" gives "ROSSI". Without the mark the
    // whole field is the name.
    const size_t mark = customer.find(kVatMark);
    r.customer = rt::AllTrim(mark == std::string::npos ? customer : customer.substr(0, mark));
    if (r.customer.empty()) {
      reason = "ragione sociale del cliente mancante";
      return std::nullopt;
    }
  }
  // A quoted text takes the place of field 13; without one the field can hold a single item, since
  // a comma would have split it.
  const std::string list = hasQuoted ? quoted : fields[12];
  // Accepts a sign and decimals with a point, such as "2", "-1" or "1.5"; "due", ".5" and an empty
  // quantity do not match. It is checked before rt::Val so that a text that is no number never
  // reaches it.
  static const std::regex kQuantity(R"(\s*-?[0-9]+(\.[0-9]+)?\s*)");
  for (const std::string& element : Split(list, ',')) {
    // Empty elements, as a trailing comma leaves, are passed over; a list with nothing in it gives
    // a receipt without items, which is still valid.
    if (rt::AllTrim(element).empty()) continue;
    const size_t x = element.find('x');
    if (x == std::string::npos) {
      reason = "articolo senza quantità \"" + rt::AllTrim(element) + "\"";
      return std::nullopt;
    }
    const std::string qty = element.substr(0, x);
    if (!std::regex_match(qty, kQuantity)) {
      reason = "quantità non valida \"" + rt::AllTrim(element) + "\"";
      return std::nullopt;
    }
    // Skips the "x" and the character after it: in "2 x pane" the "x" is at 2 and the text starts
    // at 4. The size test covers an "x" that ends the element, where substr would throw for a
    // start past the end. Upper case is the form the item search uses.
    const std::string description = rt::AllTrim(rt::Upper(x + 2 <= element.size() ? element.substr(x + 2) : ""));
    if (description.empty()) {
      reason = "descrizione dell'articolo mancante \"" + rt::AllTrim(element) + "\"";
      return std::nullopt;
    }
    r.items.push_back({description, rt::Val(qty)});
  }
  return r;
}

// The customer whose company name is `text`: its record number, 0 when
// none, nullopt when more than one has it.
std::optional<uint32_t> FindCustomer(registry::ANAGRAFI& customers, const std::string& text) {
  // Padding to the full width makes the search match whole names: "PANETTERIA" followed by blanks
  // does not find "PANETTERIA ROSSI".
  const std::string key = "X" + rt::PadR(text, kCompanyNameWidth);
  if (!customers.Seek(db::Value(key))) return 0u;
  const uint32_t recno = customers.RecNo();
  // Equal names are neighbours in this order, so looking at the next record is enough to find a
  // second one. This moves the table off the match, which is why the record number is returned and
  // the caller must go back to it.
  customers.Skip(1);
  if (!customers.Eof() && rt::AllTrim(customers.RAGSOC()) == text && customers.Text("T1") == "X") return std::nullopt;
  return recno;
}

// A priced row held in memory, so that all item searches and prices are done before a protocol is
// taken or a header is held.
struct Row {
  std::string codice, descriz, unita, tipo, codIva, sconto;
  double qta = 0, listuff = 0, costoV = 0, costoS = 0, aliIva = 0;
};

std::string Plural(const std::vector<std::string>& list, const std::string& one, const std::string& many) {
  return list.size() > 1 ? many : one;
}

}  // namespace

ReceiptFile ParseReceipts(std::string_view content) {
  ReceiptFile out;
  std::string text(content);
  // Text that is not valid UTF-8 is taken as Windows-1252, so accented names can still match the
  // tables.
  if (!rt::IsValidUtf8(text)) text = rt::Cp1252ToUtf8(text);
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before any line is skipped, so the heading and blank lines count and the number
    // reported is the one an editor shows.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n == 1 || rt::AllTrim(line).empty()) continue;
    std::string reason;
    if (std::optional<Receipt> r = ParseLine(line, n, reason)) {
      out.receipts.push_back(std::move(*r));
    } else {
      out.badLines.push_back(Bad(n, reason));
    }
  }
  return out;
}

std::string IMPOLOYV(const std::string& path) {
  struct stat st {};
  // A failed stat is not reported here: the open below fails for a missing file and gives the read
  // error.
  if (::stat(path.c_str(), &st) == 0 && st.st_size > kMaxReceiptFile) {
    return "La memoria libera è insufficente per la importazione del file " + path + " !";
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return "Errore in lettura del file: " + path + " !";
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return "Errore in lettura del file: " + path + " !";
  const ReceiptFile parsed = ParseReceipts(bytes.str());
  if (!parsed.badLines.empty()) {
    std::string text = "Il file " + path + " non è stato importato: queste righe non sono scontrini validi:";
    for (const std::string& bad : parsed.badLines) text += "\r- " + bad;
    return text + "\rCorreggere il file e ripetere l'importazione.";
  }
  if (parsed.receipts.empty()) return {};

  // The cursor belongs to a GUI application; the cast gives null under a plain core application or
  // none. The loop below leaves by break, never by return, so that the cursor is restored.
  const bool busy = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  registry::ANAGRAFI customers;
  customers.SetOrder("CLIRAG");
  MOVIDOC headers;
  headers.SetOrder("CDOC");
  GIORMAG lines;
  items::ITEMS items({}, true, true);
  items.SetOrder("DESCRIZION");

  std::vector<std::string> missingCustomers;
  std::vector<std::string> ambiguous;
  std::vector<std::string> missingItems;
  std::string stopped;
  for (const Receipt& receipt : parsed.receipts) {
    const std::optional<uint32_t> found = FindCustomer(customers, receipt.customer);
    if (!found) {
      ambiguous.push_back(receipt.customer);
      continue;
    }
    if (*found == 0) {
      missingCustomers.push_back(receipt.customer);
      continue;
    }
    // Goes back to the record FindCustomer moved away from; the name, VAT code, payment and
    // discount below are read from it.
    customers.GoTo(*found);
    const std::string numdoc = rt::PadL(receipt.number, kDocNumberWidth);
    // Tested before the items are looked up, so a receipt imported earlier does not report its
    // unknown items again.
    if (headers.Seek(db::Value("BVD" + numdoc))) continue;

    const std::string nome = customers.NOME();
    std::vector<Row> rows;
    for (const ReceiptItem& item : receipt.items) {
      if (!items.Seek(db::Value(rt::PadR(item.description, kDescriptionWidth)))) {
        // An unknown item is listed once, however many receipts carry it, and the receipt goes on
        // with its other items.
        if (std::find(missingItems.begin(), missingItems.end(), item.description) == missingItems.end()) {
          missingItems.push_back(item.description);
        }
        continue;
      }
      // The customer's own prices and discounts: FCOSTO knows the subject
      // by NOME, not by the company name the receipt carries.
      const pricing::PriceData price = pricing::FCOSTO(items, nome, "V");
      Row row;
      row.codice = items.CODICE();
      row.descriz = items.DESCRIZ();
      row.unita = items.UNITA();
      row.tipo = items.TIPO();
      row.qta = item.quantity;
      row.listuff = price.price;
      row.sconto = price.sconto;
      // The row's amount for the whole quantity after discount, while listuff keeps the unit
      // price: 2 pieces at 8 without discount give 16.
      row.costoV = pricing::TOTSCN(price.price, item.quantity, price.nsconto);
      row.costoS = price.cost;
      row.codIva = price.codIva;
      row.aliIva = tables::IVACOD2ALI(price.codIva);
      rows.push_back(row);
    }

    // Taken only now, so that receipts skipped for their customer or number use up no protocol.
    const std::optional<std::string> taken = NPROT("1");
    const std::string protocol = taken ? rt::AllTrim(*taken) : std::string();
    if (protocol.empty() || protocol.size() > static_cast<size_t>(kProtocolWidth)) {
      stopped = receipt.number;
      break;
    }
    const std::string numprot = ProtocolKey(protocol);
    // The header stays held from its append until its totals are written:
    // another workstation taking it in between (opening the DDT, a batch
    // invoicing holding every open DDT) would leave it with no total over
    // its lines.
    if (!headers.Append()) {
      stopped = receipt.number;
      break;
    }
    const data::WriteResult header = data::WriteHeldRecord(headers, [&](db::DbServer&) {
      return headers.NUMPROT(numprot) && headers.CAUSALE("BVD") && headers.DATAPROT(receipt.date) &&
             headers.DATADOC(receipt.date) && headers.NUMDOC(numdoc) && headers.NOME(nome) && headers.STATO("R") &&
             headers.CODIVA(customers.COD_IVA()) && headers.COD_PAG(customers.CODPAG()) &&
             headers.SCONTO(customers.SCONTO());
    });
    if (header != data::WriteResult::kWritten) {
      data::UNLOCKR(headers);
      stopped = receipt.number;
      break;
    }
    // Remembered so that the totals go to this very record, wherever the table stands after the
    // rows are written.
    const uint32_t headerRecno = headers.RecNo();
    int k = 0;
    for (const Row& row : rows) {
      ++k;
      const data::WriteResult written = data::AppendRecord(lines, [&](db::DbServer&) {
        // NEXTRIG ends in the row number padded to five places, so that as text row 10 ("   10")
        // sorts after row 9 ("    9").
        return lines.DPROT(numprot) && lines.CODICE(row.codice) && lines.DESCRIZ(row.descriz) &&
               lines.UNITA(row.unita) && lines.TIPO(row.tipo) && lines.QTA(row.qta) && lines.LISTUFF(row.listuff) &&
               lines.SCONTO(row.sconto) && lines.COSTO_V(row.costoV) && lines.COSTO_S(row.costoS) && lines.COD_IVA(row.codIva) &&
               lines.ALI_IVA(row.aliIva) && lines.M("") && lines.NEXTRIG(numprot + rt::PadL(std::to_string(k), 5));
      });
      if (written != data::WriteResult::kWritten) {
        stopped = receipt.number;
        break;
      }
    }
    // The totals its lines give, stored as every document stores them,
    // those of the lines written when one could not be.
    const bool totals =
        headers.GoTo(headerRecno) && PutStoredTotals(headers, pricing::SettingsDecimals()) && headers.Commit();
    data::UNLOCKR(headers);
    if (!totals) stopped = receipt.number;
    if (!stopped.empty()) break;
  }
  if (busy) QGuiApplication::restoreOverrideCursor();

  // Each section starts with a line break only when another precedes it, so the message never
  // opens with an empty line; with nothing to report it stays empty.
  std::string text;
  if (!missingCustomers.empty()) {
    text = Plural(missingCustomers, "Il Cliente:", "I Clienti:");
    for (const std::string& c : missingCustomers) text += "\r- " + rt::AllTrim(c);
    text += "\r" + Plural(missingCustomers, "non esiste in anangrafica!", "non esistono");
  }
  if (!ambiguous.empty()) {
    if (!text.empty()) text += "\r";
    text += "Più clienti hanno la ragione sociale:";
    for (const std::string& c : ambiguous) text += "\r- " + c;
    text += "\rGli scontrini non sono stati importati.";
  }
  if (!missingItems.empty()) {
    if (!text.empty()) text += "\r";
    text += Plural(missingItems, "L'articolo:", "Gli articoli");
    for (const std::string& d : missingItems) text += "\r- " + rt::AllTrim(d);
    text += "\r" + Plural(missingItems, "non esiste in magazzino!", "non esistono");
  }
  if (!stopped.empty()) {
    if (!text.empty()) text += "\r";
    text += "L'importazione si è fermata allo scontrino " + stopped +
            ": né esso né i successivi sono stati importati.\rRipetere l'importazione più tardi.";
  }
  return text;
}

}  // namespace documents::lists
