/*
 * Reads one subject's document headers for a year and, for each that moves goods, its journal
 * lines, and builds from them the document list, item rows, totals and monthly chart. MATRICI does
 * all of this in one pass, keeping its results in the members that the accessors return. A rebuild
 * refills lists and totals, while the chart is computed anew on each call. A caller can therefore
 * rebuild once, then change the selected item and call again without a rebuild to redraw the chart
 * alone.
 */
#include "registry/anamovi_logic.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "base/folders.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace registry {
namespace {

// Lines with a blank code share this one key, so they add up in a single item row.
const std::string kNoCode = rt::PadL("-", 12);

rt::Date DateOf(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* d = std::get_if<rt::Date>(&v)) return *d;
  // A field that holds no date gives a default-constructed one.
  return {};
}

std::string KindWord(std::string_view kind, std::string_view stato) {
  // State "Z" matters for orders alone; a letter not listed here is shown as it is.
  if (kind == "O") return stato == "Z" ? "Annullato" : "Ordine";
  if (kind == "D") return "DDT";
  if (kind == "F") return "Fattura";
  if (kind == "N") return "Nota di Credito";
  return std::string(kind);
}

bool IsSelectedLine(const std::string& selected, const std::string& codice) {
  // "-" stands for the lines without a code. Other codes are compared whole apart from trailing
  // blanks, so "10" does not pick "100".
  if (rt::AllTrim(selected) == "-") return rt::AllTrim(codice).empty();
  return rt::RTrim(codice) == rt::RTrim(selected);
}

}  // namespace

ActivityYear::ActivityYear(std::string nome, std::string side, std::string dataFolder, rt::Date today)
    : nome_(std::move(nome)), side_(std::move(side)), dataFolder_(std::move(dataFolder)), today_(today) {}

std::string ActivityYear::ChartTitle() const {
  return std::string(side_ == "V" ? "Vendite" : "Acquisti") + " mensili";
}

void ActivityYear::MATRICI(const std::string& year, bool rebuild, bool quantityMode) {
  const int y = static_cast<int>(rt::Val(year));
  // With today at 15 May 2024 the year 2024 gets 5 entries and 2023 gets 12. The size also serves
  // below as the limit for what is charted.
  months_.assign(y == today_.Year() ? static_cast<size_t>(today_.Month()) : 12, 0.0);
  if (rebuild) {
    documents_.clear();
    items_.clear();
    netTotal_ = expensesTotal_ = grandTotal_ = 0;
  }
  const std::string folder = shell::YearFolderOf(dataFolder_, year);
  auto headers = data::OpenTable("MOVIDOC", folder, true, true);
  auto lines = data::OpenTable("GIORMAG", folder, true, true);
  // Leaving here keeps the chart at zeros, and after a rebuild the lists and totals stay empty.
  if (!headers || !lines || !headers->IsOpen() || !lines->IsOpen() || !headers->SetOrder("NOME")) return;
  const std::string key = NomeKey(nome_);
  headers->OrderScope(db::DbServer::kTop, key);
  headers->OrderScope(db::DbServer::kBottom, key);
  // Side "V" gives the prefix "BV". An empty side gives "B", which lets both "BVF" and "BAF"
  // through.
  const std::string causalePrefix = "B" + side_;

  for (headers->GoTop(); !headers->Eof(); headers->Skip(1)) {
    const std::string causale = headers->Text("CAUSALE");
    if (causale.compare(0, causalePrefix.size(), causalePrefix) != 0) continue;
    // The third character is the document kind: "BVF" gives "F".
    const std::string kind = rt::SubStr(causale, 3, 1);
    const std::string stato = headers->Text("STATO");
    // State "V" drops orders and transport documents but not invoices or credit notes, which count
    // whatever their state.
    if (kind != "F" && kind != "N" && stato == "V") continue;
    const double sign = kind == "N" ? -1 : 1;
    const rt::Date dataprot = DateOf(*headers, "DATAPROT");
    const size_t month = static_cast<size_t>(dataprot.Month());
    // In a chart of 5 months a July document fails this test; without it the index below would run
    // past the vector.
    const bool charted = month >= 1 && month <= months_.size();
    const double importo = headers->Num("IMPORTO");
    const double spese = headers->Num("SPESE");
    const double sconto = headers->Num("SCONTO");
    const double net = importo - spese;
    const bool moves = kind == "D" || kind == "F" || kind == "N";
    if (rebuild) {
      ActivityDocument doc;
      doc.dataprot = dataprot;
      doc.description = KindWord(kind, stato) + " n° " + rt::AllTrim(headers->Text("NUMDOC")) + " del " +
                        rt::DTOC(DateOf(*headers, "DATADOC"));
      doc.net = net;
      doc.expenses = spese;
      doc.discount = sconto;
      // The discount applies to amount and tax together: 30 with no tax and 10 percent off gives
      // 27. It does not reduce `net`.
      doc.total = (importo + headers->Num("IVA")) * (100 - sconto) / 100;
      if (moves) {
        netTotal_ += sign * doc.net;
        expensesTotal_ += sign * doc.expenses;
        grandTotal_ += sign * doc.total;
      }
      documents_.push_back(std::move(doc));
    }
    if (!moves) continue;

    // Each kind has its own order on the lines, such as FPROT for "F", so the protocol number is
    // looked up among the lines of that kind.
    if (!lines->SetOrder(kind + "PROT")) continue;
    const std::string numprot = headers->Text("NUMPROT");
    lines->OrderScope(db::DbServer::kTop, numprot);
    lines->OrderScope(db::DbServer::kBottom, numprot);
    if (rebuild) {
      for (lines->GoTop(); !lines->Eof(); lines->Skip(1)) {
        // Lines of type "S" and lines with NO_V filled stay out of the item rows. The quantity
        // chart below skips just the first sort.
        if (lines->Text("TIPO") == "S" || !rt::AllTrim(lines->Text("NO_V")).empty()) continue;
        const std::string codice = lines->Text("CODICE");
        const std::string code = rt::AllTrim(codice).empty() ? kNoCode : codice;
        const double qta = lines->Num("QTA");
        // A linear search keeps the rows in order of first appearance, which decides the default
        // item below.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const ActivityItem& i) { return i.code == code; });
        if (it != items_.end()) {
          it->quantity += qta;
        } else {
          items_.push_back({code, code == kNoCode ? "FUORI MAGAZZINO" : lines->Text("DESCRIZ"), qta});
        }
      }
    }
    if (quantityMode) {
      // The default is stored, so it remains selected in later calls until SelectItem changes it.
      if (selected_.empty() && !items_.empty()) selected_ = items_.front().code;
      for (lines->GoTop(); !lines->Eof(); lines->Skip(1)) {
        if (lines->Text("TIPO") == "S" || !IsSelectedLine(selected_, lines->Text("CODICE"))) continue;
        if (charted) months_[month - 1] += sign * lines->Num("QTA");
      }
    } else if (net != 0 && charted) {
      months_[month - 1] += sign * net;
    }
  }
  if (rebuild) {
    // Stable, so documents of the same day keep the order in which the headers were read.
    std::stable_sort(documents_.begin(), documents_.end(), [](const ActivityDocument& a, const ActivityDocument& b) {
      return a.dataprot.JulianDay() < b.dataprot.JulianDay();
    });
  }
}

}  // namespace registry
