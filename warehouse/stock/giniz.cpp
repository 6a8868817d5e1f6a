/*
 * Builds a year's opening stock document from the items of the year before. GIACINI finds the
 * previous year, locks its items and then the current headers and lines, asks before replacing an
 * existing document, deletes the old lines and hands the three tables to GINIZ. GINIZ writes a
 * line for each item with stock and then the header's totals, or deletes the header if no item had
 * any. Once a previous year is found, GIACINI goes on to copy its per-site stock files whatever
 * became of the document.
 */
#include "warehouse/stock/giniz.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/progwin.h"
#include "documents/lines/giormag.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace warehouse {
namespace {

constexpr int kProtocolWidth = 12;

// The four digits naming the folder a table lies in ("…/2024/"); 0 when the
// folder is not named by a year.
int FolderYear(const std::string& folder) {
  std::string f = folder;
  while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  if (f.size() < 4) return 0;
  const std::string year = f.substr(f.size() - 4);
  // Only the last four characters count, so a folder named "ditta2024" gives 2024 too. The digit
  // test also keeps std::stoi from throwing.
  if (!std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  return std::stoi(year);
}

// Returns false instead of throwing when the source is missing or the copy fails; an existing
// target is overwritten.
bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace

std::string OpeningProtocol() { return rt::PadL("0", kProtocolWidth); }

bool GINIZ(items::ITEMS& it, documents::MOVIDOC& headers, documents::GIORMAG& lines, bool newHeader,
           data::PROGWIN* progress) {
  const std::string protocol = OpeningProtocol();
  const int folderYear = FolderYear(headers.Folder());
  bool ok = true;
  if (newHeader) {
    // Dated in the year the document belongs to, so that the recomputation
    // of that year counts it whatever today's date.
    const int year = folderYear > 0 ? folderYear : rt::Date::Today().Year();
    ok = headers.Append() && headers.NUMPROT(protocol) && headers.DATAPROT(rt::Date::FromYmd(year, 1, 1)) &&
         headers.A("X") && headers.CAUSALE(documents::kOpeningStockCausale) &&
         headers.DCAUSAL(documents::kOpeningStockText) && headers.Commit();
  }
  // Kept for the totals written after the loop: it is the record just appended, or the one the
  // caller left headers on.
  const uint32_t header = headers.RecNo();
  data::PROGWIN own;
  data::PROGWIN& bar = progress != nullptr ? *progress : own;
  bar.Show();
  bar.SetCaption("Verifica giacenza iniziale " + (folderYear > 0 ? std::to_string(folderYear) : std::string()));
  bar.SetMessage("");
  it.SetOrder("CODICE");
  const int count = static_cast<int>(it.CountLive());
  data::PROGSET(bar, 1, count);
  // A hundredth of the items: with 250 the bar moves by 2 at every second item. Below 100 items
  // the step is 0 and the loop leaves the bar alone.
  const int step = count / 100;
  int read = 0;
  int last = 0;
  int written = 0;
  double value = 0;
  double vat = 0;
  for (it.GoTop(); !it.Eof() && ok; it.Skip()) {
    ++read;
    if (step > 0 && read >= last + step) {
      data::PROGMOV(bar, step);
      last = read;
    }
    const double stock = it.GIACENZA();
    // This also guards the division below. Negative stock passes: -4 pieces worth -10 give an
    // average of 2.5.
    if (rt::IsZero(stock, 3)) continue;
    bar.ProcessEvents();
    bar.SetMessage("[" + rt::AllTrim(it.CODICE()) + "] " + rt::RTrim(it.DESCRIZ()));
    const double average = it.VALORE() / stock;
    ok = lines.Append() && lines.APROT(protocol) && lines.CODICE(it.CODICE()) && lines.DESCRIZ(items::ITDES(it)) &&
         lines.UNITA(it.UNITA()) && lines.TIPO(it.TIPO()) && lines.QTA(stock) && lines.COSTO_C(average) &&
         lines.LISTUFF(average) && lines.COD_IVA(it.COD_IVA()) && lines.ALI_IVA(it.ALI_IVA()) && lines.M("X") &&
         lines.Commit();
    ++written;
    value += it.VALORE();
    vat += it.VALORE() * it.ALI_IVA() / 100;
  }
  // The call stands before ok, so that the lock is released even after a failed write; the
  // header's unlock below does the same.
  ok = lines.Unlock() && ok;
  if (headers.GoTo(header) && !headers.Eof()) {
    if (written == 0) {
      ok = headers.Delete() && headers.Commit() && ok;
    } else {
      ok = headers.IMPORTO(value) && headers.IVA(vat) && headers.Commit() && ok;
    }
  }
  ok = headers.Unlock() && ok;
  bar.Destroy();
  return ok;
}

GiaciniOutcome GIACINI() {
  GiaciniOutcome out;
  const shell::Globals& g = shell::Glob();
  const std::string previous = std::to_string(static_cast<int>(rt::Val(g.workingYear)) - 1);
  if (std::find(g.yearList.begin(), g.yearList.end(), previous) == g.yearList.end()) {
    shell::WARNING("Non esiste un anno precedente!\rCompilare manualmente l' inventario.");
    return out;
  }
  out.previousYear = true;
  const std::string previousFolder = shell::InFolder(g.dataFolder, previous) + "/";
  std::string refused;
  {
    items::ITEMS old(previousFolder, true, true);
    // Each lock is tried only when the ones before it were granted, so refused names the first
    // table denied.
    if (old.IsOpen() && !old.FLock()) refused = "articoli dell'anno " + previous;
    if (old.IsOpen() && refused.empty()) {
      documents::MOVIDOC headers;
      documents::GIORMAG lines;
      if (headers.IsOpen() && !headers.FLock()) refused = "documenti";
      if (headers.IsOpen() && refused.empty() && lines.IsOpen() && !lines.FLock()) refused = "righe dei documenti";
      if (headers.IsOpen() && lines.IsOpen() && refused.empty()) {
        headers.SetOrder("PROTOCOLLO");
        // The seek also leaves headers on the existing record, where GINIZ needs it when no new
        // header is to be appended.
        const bool exists = headers.Seek(db::Value(OpeningProtocol())) && !headers.Eof();
        // The question is asked only when there is a document to lose. A "no" leaves it untouched
        // and goes on to the copy of the sites' stock.
        if (!exists || shell::CONFERMA("Vuoi sovrascrivere l' attuale Giacenza Iniziale ?")) {
          bool ok = true;
          if (exists) {
            lines.SetOrder("APROT");
            lines.OrderScope(db::DbServer::kTop, db::Value(OpeningProtocol()));
            lines.OrderScope(db::DbServer::kBottom, db::Value(OpeningProtocol()));
            // The record numbers are gathered first, so that deleting cannot disturb the walk
            // through the index. This vector hides the items table of the same name only inside
            // this block; the GINIZ call below gets the table.
            std::vector<uint32_t> old;
            for (lines.GoTop(); !lines.Eof(); lines.Skip()) old.push_back(lines.RecNo());
            lines.ClearScope();
            for (uint32_t recno : old) ok = lines.GoTo(recno) && lines.Delete() && lines.Commit() && ok;
          }
          ok = GINIZ(old, headers, lines, !exists) && ok;
          out.rebuilt = true;
          if (!ok) shell::WARNING("La giacenza iniziale non è stata scritta per intero: ripetere la verifica.");
        }
      }
      // GINIZ has already released these two, but a declined question or a refused lock arrives
      // here without it.
      lines.Unlock();
      headers.Unlock();
    }
    old.Unlock();
  }
  // Told after the block, when the locks are released, so that a message left open does not hold
  // up other users.
  if (!refused.empty()) {
    shell::WARNING("La giacenza iniziale non è stata ricostruita:\rl'archivio " + refused +
                   " è utilizzato da un altro operatore.\rRiprovare più tardi.");
  }
  // The sites' opening stock is refreshed in any case, as the maintenance
  // has always done.
  const std::string yearFolder = g.yearFolder;
  const bool data = CopyFile(shell::InFolder(previousFolder, "qtasede.tdz"), shell::InFolder(yearFolder, "qsedeap.tdz"));
  // The index is copied only once its data file has been, and the outcome counts as copied only
  // when both were.
  const bool index =
      data && CopyFile(shell::InFolder(previousFolder, "qtasede.cdx"), shell::InFolder(yearFolder, "qsedeap.cdx"));
  out.copied = data && index;
  if (!out.copied) {
    shell::WARNING("Le giacenze per sede dell'anno " + previous +
                   " non sono state copiate:\rmanca l'archivio delle sedi di quell'anno o non è stato possibile "
                   "scriverlo.");
  }
  return out;
}

}  // namespace warehouse
