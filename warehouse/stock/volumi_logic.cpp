/*
 * Checks the period, prepares an empty S_STAT1 work table with its tags, fills it from the journal
 * lines and the till's takings, and draws one of two reports from it. FillVolumes adds everything
 * up in memory first, one record per item and, as the request asks, subject and site, and writes
 * the rows at the end. PrintVolumes then chooses the tag that sorts those rows by the same fields
 * the report groups on. Its result names a refused date field and is empty in all other cases.
 */
#include "warehouse/stock/volumi_logic.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/msgbox.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "warehouse/stock/prvol.h"
#include "warehouse/stock/s_stat1.h"
#include "warehouse/stock/work_table.h"

namespace warehouse {
namespace {

constexpr char kRetail[] = "* Vendita al Dettaglio *";
constexpr char kNoStock[] = "* Fuori Magazzino *";

// One future row of S_STAT1. Records come from a sorted map and from a separate list, so the
// creation number is what restores a common order.
struct Sums {
  uint32_t order = 0;  // first seen: the records keep the order of their creation
  std::string code, descr, subject, category, type, site;
  double qtaAcq = 0, totAcq = 0, qtaVend = 0, totVend = 0;
};

// The item data of a code, looked up once per run of equal codes.
class ItemData {
 public:
  ItemData() : items_({}, true, true) {
    if (items_.IsOpen()) items_.SetOrder("CODICE");
  }
  void For(const std::string& code, std::string& descr, std::string& category, std::string& type) {
    // The journal and the takings are both read in CODICE order, so equal codes come one after
    // another and a single remembered code is enough. A code missing from ITEMS is remembered too,
    // with blank texts, and isn't looked up again.
    if (code != last_) {
      last_ = code;
      descr_.clear();
      category_.clear();
      type_.clear();
      if (items_.IsOpen() && items_.Seek(db::Value(rt::PadR(rt::RTrim(code), 20))) && !items_.Eof()) {
        descr_ = items::ITDES(items_);
        category_ = items_.COD_M();
        type_ = items_.COD_T();
      }
    }
    descr = descr_;
    category = category_;
    type = type_;
  }

 private:
  items::ITEMS items_;
  std::string last_;
  std::string descr_, category_, type_;
};

// Both ends belong to the period. A blank date is never inside it, whatever the limits.
bool InPeriod(const rt::Date& d, const VolumeRequest& r) { return !d.IsEmpty() && !(d < r.from) && !(r.to < d); }

}  // namespace

// With working year 2024, a print on 20/03/2024 proposes 01/01/2024 to 20/03/2024; one made in
// 2025 proposes the whole of 2024, up to 31/12.
std::pair<rt::Date, rt::Date> DefaultPeriod(int workingYear, const rt::Date& today) {
  return {rt::Date::FromYmd(workingYear, 1, 1),
          today.Year() == workingYear ? today : rt::Date::FromYmd(workingYear, 12, 31)};
}

// The first date is judged first, so when both are wrong the answer is CFROMDATA. An end before
// the start is blamed on CTODATA. Both dates must fall in the working year and not after today, so
// a period never spans two years.
std::optional<std::string> CheckPeriod(const VolumeRequest& r, int workingYear, const rt::Date& today) {
  if (r.from.IsEmpty() || r.from.Year() != workingYear || today < r.from) return "CFROMDATA";
  if (r.to.IsEmpty() || r.to.Year() != workingYear || today < r.to || r.to < r.from) return "CTODATA";
  return std::nullopt;
}

void FillVolumes(S_STAT1& table, const VolumeRequest& r) {
  const bool total = r.breakdown == Breakdown::kTotal;
  const bool bySubject = r.breakdown == Breakdown::kPurchases || r.breakdown == Breakdown::kCustomers;
  std::map<std::tuple<std::string, std::string, std::string>, Sums> records;
  std::vector<Sums> loose;  // takings lines without a code: a record each
  uint32_t order = 0;
  ItemData item;
  // Finds or opens the record of a code. Subject and site enter the key only when the report
  // splits by them; otherwise those parts are blank and all lines of an item meet in one record,
  // which keeps the subject of the first. The returned reference stays valid while others are
  // added, because map nodes don't move.
  const auto record = [&](const std::string& code, const std::string& subject, const std::string& site) -> Sums& {
    auto [it, added] = records.try_emplace({code, bySubject ? subject : "", r.bySite ? site : ""});
    Sums& s = it->second;
    if (added) {
      s.order = ++order;
      s.code = code;
      s.subject = subject;
      s.site = site;
      if (rt::AllTrim(code).empty()) {
        s.descr = " FUORI MAGAZZINO";
        s.category = kNoStock;
      } else {
        item.For(code, s.descr, s.category, s.type);
      }
    }
    return s;
  };
  {
    documents::MOVIDOC headers({}, true, true);
    documents::GIORMAG lines({}, true, true);
    if (headers.IsOpen() && lines.IsOpen() && headers.SetOrder("PROTOCOLLO") && lines.SetOrder("CODICE")) {
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (!rt::AllTrim(lines.NO_V()).empty()) continue;
        // Only a line whose latest document is an invoice or a DDT counts.
        if (!rt::AllTrim(lines.NPROT()).empty()) continue;
        // The invoice goes before the DDT, so goods delivered and later invoiced count once, under
        // the invoice's header and date.
        std::string protocol = lines.FPROT();
        if (rt::AllTrim(protocol).empty()) protocol = lines.DPROT();
        if (rt::AllTrim(protocol).empty()) continue;
        if (!headers.Seek(db::Value(protocol)) || headers.Eof()) continue;
        if (!InPeriod(headers.DATAPROT(), r)) continue;
        const std::string causale = headers.CAUSALE();
        // The second letter of the causale gives the direction, A for purchases and V for sales. A
        // causale shorter than two letters yields a blank, which matches neither.
        const char side = causale.size() > 1 ? causale[1] : ' ';
        if ((r.breakdown == Breakdown::kPurchases && side != 'A') ||
            ((r.breakdown == Breakdown::kCustomers || r.breakdown == Breakdown::kCategories) && side != 'V')) {
          continue;
        }
        // The main site, named or blank on the documents, under one name.
        const std::string site = r.bySite ? SiteShown(SiteKey(headers.TONOME())) : "";
        // The requested site goes through the same two conversions as the document's, so the main
        // site matches whether it was left blank or written by name.
        if (!r.site.empty() && SiteShown(SiteKey(r.site)) != site) continue;
        // All lines without a code share one key of 20 blanks. Other codes are trimmed on the
        // right, as the takings' are below, so that both sources reach the same record.
        const std::string code = rt::AllTrim(lines.CODICE()).empty() ? std::string(20, ' ') : rt::RTrim(lines.CODICE());
        Sums& s = record(code, headers.NOME(), site);
        const double qta = lines.QTA();
        if (side == 'A') {
          s.qtaAcq += qta;
          s.totAcq += lines.COSTO_C() * qta;
        } else if (side == 'V') {
          s.qtaVend += qta;
          // The total report values sales at COSTO_S; the sales reports use the list amount less
          // discount: LISTUFF 10, a discount that comes to 20 and quantity 3 add 10 * 80 / 100 * 3
          // = 24.
          s.totVend += total ? lines.COSTO_S() * qta
                             : lines.LISTUFF() * (100 - pricing::SCONTO2N(lines.SCONTO())) / 100 * qta;
        }
      }
    }
  }
  // The till sells at the main site: its takings count when all sites do,
  // or the main site by the name the preferences give it.
  if (r.breakdown != Breakdown::kPurchases && SiteKey(r.site).empty()) {
    data::DataTable takings(*data::FindTable("VCORRISP"), {}, true, true);
    if (takings.IsOpen() && takings.SetOrder("CODICE")) {
      for (takings.GoTop(); !takings.Eof(); takings.Skip()) {
        const db::Value d = takings.FieldGet("DATA");
        const auto* date = std::get_if<rt::Date>(&d);
        // The field may hold no date at all, so the pointer is tested before it is used. Takings
        // of TIPO C or with N_COMP filled in are left out.
        if (date == nullptr || !InPeriod(*date, r) || rt::AllTrim(takings.Text("TIPO")) == "C" ||
            !rt::AllTrim(takings.Text("N_COMP")).empty()) {
          continue;
        }
        const double qta = takings.Num("QTA");
        // The archive's VALORE is the value of the whole line (unit cost
        // times quantity, or the line's net amount), so it is added as it
        // stands: times the quantity once more, 13 pieces counted 169 times.
        const double value = total ? takings.Num("VALORE") : takings.Num("T_PREZZO");
        const std::string code = rt::RTrim(takings.Text("CODICE"));
        if (code.empty()) {
          // Without a code there is no key to add up under, so each line keeps its own
          // description. It draws its number from the same counter as the keyed records and so
          // keeps its place among them.
          Sums s;
          s.order = ++order;
          s.descr = takings.Text("DESCRIZ");
          s.category = kNoStock;
          s.subject = kRetail;
          s.qtaVend = qta;
          s.totVend = value;
          loose.push_back(std::move(s));
          continue;
        }
        // By customer, the retail name makes the till a subject of its own; in the total and
        // category reports the subject isn't in the key, and the taking adds to the item's journal
        // sales.
        Sums& s = record(code, kRetail, r.bySite ? SiteShown("") : "");
        s.qtaVend += qta;
        s.totVend += value;
      }
    }
  }
  // The pointers are taken only now that both containers are complete: another push_back on the
  // loose list could move its elements.
  std::vector<const Sums*> all;
  for (const auto& [key, s] : records) all.push_back(&s);
  for (const Sums& s : loose) all.push_back(&s);
  std::sort(all.begin(), all.end(), [](const Sums* a, const Sums* b) { return a->order < b->order; });
  for (const Sums* s : all) {
    table.Append();
    table.CODICE(s->code);
    table.DESCRIZ(rt::Left(s->descr, 60));
    table.FORN_CLI(s->subject);
    table.COD_M(s->category);
    table.COD_T(s->type);
    table.QTA_ACQ(s->qtaAcq);
    table.TOT_ACQ(s->totAcq);
    table.QTA_VEND(s->qtaVend);
    table.TOT_VEND(s->totVend);
    table.SEDE(s->site);
    table.Commit();
  }
}

std::string PrintVolumes(const ReportEnv& env, const VolumeRequest& r, int workingYear, bool preview) {
  if (const auto field = CheckPeriod(r, workingYear, env.today)) {
    shell::ERROR("Data non corretta");
    return *field;
  }
  // The work table is renewed before it is opened below, so rows of an earlier print can't mix
  // with this one's.
  if (!FreshWorkTable(env.programFolder, "S_STAT1")) {
    shell::ERROR("L' archivio di appoggio è occupato,\rRiprovare più tardi !");
    return "";
  }
  S_STAT1 table(env.programFolder, false);
  if (!table.IsOpen()) return "";
  bool tagged = true;
  for (const auto& [name, key] : std::initializer_list<std::pair<const char*, const char*>>{
           {"CodNoSe", "CODICE+FORN_CLI+SEDE"},
           {"Nome", "FORN_CLI+DESCRIZ"},
           {"SNome", "SEDE+FORN_CLI+DESCRIZ"},
           {"Cat", "COD_M+COD_T+DESCRIZ"},
           {"SCat", "SEDE+COD_M+COD_T+DESCRIZ"},
           {"VNome", "VENDITORE+FORN_CLI+DESCRIZ"}}) {
    // CreateOrder stands before the && so that it runs for every tag, even after one has failed;
    // the other way round the first failure would skip the rest.
    tagged = table.CreateOrder({name, key, "", false, "", {}, 1000}) && tagged;
  }
  if (!tagged) {
    shell::ERROR("L' archivio di appoggio è occupato,\rRiprovare più tardi !");
    return "";
  }
  FillVolumes(table, r);
  const auto pos = [&table](const char* f) { return table.FieldPos(f); };
  const std::vector<std::string> period = {rt::DTOC(r.from), rt::DTOC(r.to),
                                           r.breakdown == Breakdown::kPurchases ? "Valore"
                                           : r.breakdown == Breakdown::kTotal   ? ""
                                                                                : "Ricavo"};
  // These groups must be the leading fields of the tag chosen below: SEDE and FORN_CLI go with
  // SNome, COD_M and COD_T with Cat. With any other sorting the rows of one group would be
  // scattered and its total split.
  std::vector<int> groups;
  const bool byName = r.breakdown == Breakdown::kPurchases || r.breakdown == Breakdown::kCustomers;
  if (r.bySite) groups.push_back(pos("SEDE"));
  if (byName) {
    groups.push_back(pos("FORN_CLI"));
  } else {
    groups.push_back(pos("COD_M"));
    groups.push_back(pos("COD_T"));
  }
  table.SetOrder(byName ? (r.bySite ? "SNome" : "Nome") : (r.bySite ? "SCat" : "Cat"));
  table.GoTop();
  bool drawn = false;
  std::string file;
  if (r.breakdown == Breakdown::kTotal) {
    file = env.programFolder + "PrVolT.pdf";
    PRVOLT report(env);
    drawn = report.STPDF(file, "Movimenti Magazzino", table,
                         {pos("CODICE"), pos("DESCRIZ"), pos("QTA_ACQ"), pos("TOT_ACQ"), pos("QTA_VEND"),
                          pos("TOT_VEND")},
                         groups, period);
  } else {
    file = env.programFolder + "PrVol.pdf";
    PRVOL report(env);
    const bool purchases = r.breakdown == Breakdown::kPurchases;
    drawn = report.STPDF(file, purchases ? "Movimenti Acquisto" : "Movimenti Vendita", table,
                         {pos("CODICE"), pos("DESCRIZ"), pos(purchases ? "QTA_ACQ" : "QTA_VEND"),
                          pos(purchases ? "TOT_ACQ" : "TOT_VEND")},
                         groups, period);
  }
  // The table is closed before delivery, so it isn't held while the report is printed or opened.
  table.Close();
  // The outcome of the delivery isn't passed on, since the caller uses the returned text only to
  // place the focus.
  DeliverReport(env, file, drawn, preview);
  return "";
}

}  // namespace warehouse
