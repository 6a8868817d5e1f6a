#include "pricing/anaeco_logic.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "items/core/lookups.h"
#include "platform/rt/text.h"
#include "pricing/gruppi_logic.h"
#include "pricing/sconto.h"
#include "tables/core/iban.h"
#include "tables/core/lookups.h"
#include "tables/core/picklists.h"
#include "tables/core/scadpag.h"

namespace pricing {
namespace {

// One condition of the dialog: the name the clerk knows it by, the
// record's fields it is stored in, and how it is taken from other values.
struct ConditionEntry {
  const char* caption;
  std::array<const char*, 2> fields;
  void (*take)(Conditions& to, const Conditions& from);
};
const ConditionEntry kEntries[] = {
    {"Regime IVA", {"COD_IVA"}, [](Conditions& t, const Conditions& f) { t.vatDescription = f.vatDescription; }},
    {"Pagamento concordato", {"CODPAG"}, [](Conditions& t, const Conditions& f) { t.payment = f.payment; }},
    {"Listino", {"LISTINO"}, [](Conditions& t, const Conditions& f) { t.listino = f.listino; }},
    {"Sconto", {"SCONTO"}, [](Conditions& t, const Conditions& f) { t.sconto = f.sconto; }},
    {"Gruppo di sconto", {"GRUPPO"}, [](Conditions& t, const Conditions& f) { t.group = f.group; }},
    {"Fattura compatta", {"FCOMP"}, [](Conditions& t, const Conditions& f) { t.compactInvoice = f.compactInvoice; }},
    {"Fattura Elettronica", {"FATEL"}, [](Conditions& t, const Conditions& f) { t.einvoice.fatel = f.einvoice.fatel; }},
    {"Cod. Invio", {"CODPA"}, [](Conditions& t, const Conditions& f) { t.einvoice.codpa = f.einvoice.codpa; }},
    {"Split payment", {"SPAY"}, [](Conditions& t, const Conditions& f) { t.einvoice.spay = f.einvoice.spay; }},
    {"P.E.C.", {"PEC"}, [](Conditions& t, const Conditions& f) { t.einvoice.pec = f.einvoice.pec; }},
    {"IBAN", {"IBAN"}, [](Conditions& t, const Conditions& f) { t.iban = f.iban; }},
    {"BIC", {"BIC"}, [](Conditions& t, const Conditions& f) { t.bic = f.bic; }},
    {"ABI", {"BANKABI"}, [](Conditions& t, const Conditions& f) { t.abi = f.abi; }},
    {"Banca", {"BANCA"}, [](Conditions& t, const Conditions& f) { t.bank = f.bank; }},
    {"CAB", {"BANKCAB"}, [](Conditions& t, const Conditions& f) { t.cab = f.cab; }},
    {"Agenzia", {"BANKAGE"}, [](Conditions& t, const Conditions& f) { t.agency = f.agency; }},
    {"Trasportatore", {"VETTORE"}, [](Conditions& t, const Conditions& f) { t.carrier = f.carrier; }},
    {"Spese", {"CODSPE", "SPESE"}, [](Conditions& t, const Conditions& f) { t.charge = f.charge; }},
};

std::string CaptionOf(std::string_view field) {
  for (const ConditionEntry& entry : kEntries) {
    for (const char* f : entry.fields) {
      if (f != nullptr && field == f) return entry.caption;
    }
  }
  return std::string(field);
}

// The record's fields as the conditions `c` store them, in the order they
// are written.
std::vector<std::pair<std::string, db::Value>> Written(const Conditions& c, std::string_view rights) {
  std::string chargeCode, chargeText;
  if (!Blank(c.charge) && c.charge != tables::kNessuna) {
    const items::FoundItem item = items::FINDITEM("P" + c.charge);
    if (!item.code.empty()) {
      chargeCode = item.code;
      chargeText = item.description;
    }
  }
  std::string listino = rt::AllTrim(c.listino);
  if (listino.empty()) listino = shell::Glob().settings.listino;
  const std::string group = c.group == kNoGroup || Blank(c.group) ? "" : rt::RTrim(c.group).substr(0, kGruppoWidth);
  const std::string carrier = c.carrier == kNoCarrier ? "" : c.carrier;

  std::vector<std::pair<std::string, db::Value>> w;
  w.emplace_back("COD_IVA", db::Value(Blank(c.vatDescription) ? "" : tables::IVA2CODEALI(c.vatDescription).cod_iva));
  w.emplace_back("CODPAG", db::Value(Blank(c.payment) ? "" : tables::PAGADES2COD(c.payment)));
  if (rights != "A") {
    w.emplace_back("LISTINO", db::Value(listino.substr(0, 1)));
    w.emplace_back("SCONTO", db::Value(c.sconto));
    w.emplace_back("GRUPPO", db::Value(group));
  }
  w.emplace_back("FCOMP", db::Value(c.compactInvoice));
  w.emplace_back("FATEL", db::Value(static_cast<double>(c.einvoice.fatel)));
  w.emplace_back("CODPA", db::Value(c.einvoice.codpa.substr(0, 15)));
  w.emplace_back("SPAY", db::Value(c.einvoice.spay));
  w.emplace_back("PEC", db::Value(c.einvoice.pec.substr(0, 40)));
  w.emplace_back("IBAN", db::Value(c.iban));
  w.emplace_back("BIC", db::Value(c.bic));
  w.emplace_back("BANKABI", db::Value(c.abi));
  w.emplace_back("BANCA", db::Value(c.bank));
  w.emplace_back("BANKCAB", db::Value(c.cab));
  w.emplace_back("BANKAGE", db::Value(c.agency));
  w.emplace_back("VETTORE", db::Value(carrier));
  w.emplace_back("CODSPE", db::Value(chargeCode));
  w.emplace_back("SPESE", db::Value(chargeText));
  return w;
}

std::map<std::string, db::Value> ToMap(const std::vector<std::pair<std::string, db::Value>>& values) {
  return {values.begin(), values.end()};
}

}  // namespace

const std::vector<std::string>& FatelChannels() {
  static const std::vector<std::string> channels = {"Nessuna", "P.A.", "B2B", "B2C", "Filconad"};
  return channels;
}

int FatelPosition(std::string_view entry) {
  const auto& channels = FatelChannels();
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i] == entry) return static_cast<int>(i) + 1;
  }
  return 0;
}

FatelBoxes GFATEL(int position) {
  FatelBoxes b;
  if (position == 2) {
    b.label = "Cod. Ufficio";
    b.codeEnabled = true;
  } else if (position > 2) {
    b.label = position == 5 ? "Cod. cliente" : "Cod. Azienda";
    if (position == 4) {
      b.code = "0000000";
    } else {
      b.codeEnabled = true;
      b.pecEnabled = true;
    }
  }
  return b;
}

EInvoice NormaliseEInvoice(bool customer, int position, std::string_view pivaN, std::string_view code,
                           std::string_view pec, bool splitPayment) {
  EInvoice e;
  if (!customer) position = 0;
  e.fatel = position;
  e.pec = std::string(pec);
  e.codpa = rt::AllTrim(code);
  if (position == 4) e.codpa = "0000000";
  if (position == 3 || position == 5) {
    if (rt::AllTrim(pivaN) != "IT") e.codpa = "XXXXXXX";
    if ((e.codpa.empty() || e.codpa == "0000000") && Blank(e.pec)) {
      e.warning = "In mancanza di 'Codice Identificativo' e PEC";
    }
  }
  if (position == 2 && Blank(code)) e.warning = "In mancanza di 'Codice Ufficio'";
  if (position <= 1) {
    e.pec.clear();
    e.codpa.clear();
  }
  e.spay = position == 2 || (customer && splitPayment) ? "S" : "I";
  return e;
}

std::string EInvoiceQuestion(std::string_view warning) {
  return std::string(warning) +
         ", le fatture elettroniche saranno scartate dal Sistema di Interscambio dell'Agenzia delle Entrate !\r\r"
         "Confermi il salvataggio dei dati ?";
}

std::array<std::string, 9> SplitIban(std::string_view iban) {
  const std::string text = rt::RTrim(iban);
  std::array<std::string, 9> boxes;
  const bool italian = text.rfind("IT", 0) == 0;
  for (size_t i = 0; i < 9; ++i) {
    if (italian && i >= 7) break;
    const size_t from = i * 4;
    if (from >= text.size()) break;
    boxes[i] = text.substr(from, italian && i == 6 ? 3 : 4);
  }
  return boxes;
}

std::array<std::string, 9> IbanBoxesForCountry(std::array<std::string, 9> boxes) {
  if (boxes[0].rfind("IT", 0) == 0) {
    boxes[7].clear();
    boxes[8].clear();
  }
  return boxes;
}

Conditions LoadConditions(const registry::ANAGRAFI& s) {
  Conditions c;
  c.vatDescription = Blank(s.COD_IVA()) ? "" : rt::RTrim(tables::IVACOD2DES(s.COD_IVA()));
  c.payment = Blank(s.CODPAG()) ? "" : rt::RTrim(tables::COD2PAGBA(s.CODPAG()).pagamento);
  c.carrier = Blank(s.Text("VETTORE")) ? std::string(kNoCarrier) : rt::RTrim(s.Text("VETTORE"));
  c.charge = Blank(s.SPESE()) ? std::string(tables::kNessuna) : rt::RTrim(s.SPESE());
  c.listino = rt::AllTrim(s.LISTINO());
  c.sconto = s.Num("SCONTO");
  c.group = rt::RTrim(s.GRUPPO());
  c.compactInvoice = s.Flag("FCOMP");
  c.einvoice.fatel = static_cast<int>(s.Num("FATEL"));
  c.einvoice.codpa = rt::RTrim(s.Text("CODPA"));
  c.einvoice.pec = rt::RTrim(s.Text("PEC"));
  c.einvoice.spay = rt::AllTrim(s.Text("SPAY"));
  c.iban = rt::RTrim(s.IBAN());
  c.bic = rt::RTrim(s.Text("BIC"));
  c.abi = rt::RTrim(s.Text("BANKABI"));
  c.bank = rt::RTrim(s.Text("BANCA"));
  c.cab = rt::RTrim(s.Text("BANKCAB"));
  c.agency = rt::RTrim(s.Text("BANKAGE"));
  return c;
}

std::optional<data::Refusal> CheckConditions(const Conditions& c) {
  if (!Blank(c.payment) && Blank(tables::PAGADES2COD(c.payment))) {
    return data::Refusal{"CCBPAGAMENTO", "Il pagamento \"" + rt::AllTrim(c.payment) +
                                             "\" non è una condizione di pagamento delle fatture:\r"
                                             "scegliere un pagamento dell'elenco."};
  }
  return std::nullopt;
}

std::optional<data::Refusal> AgreeBankWithIban(Conditions& c) {
  const tables::IbanParts parts = tables::TESTIBAN(SplitIban(c.iban));
  if (!parts.ok || parts.iban.empty() || rt::Left(parts.iban, 2) != "IT") return std::nullopt;
  const std::string abi = rt::AllTrim(c.abi), cab = rt::AllTrim(c.cab);
  if (abi.empty() && cab.empty()) {
    c.abi = parts.abi;
    c.cab = parts.cab;
    const auto branch = tables::FindBranch(parts.abi, parts.cab);
    c.bank = branch ? rt::RTrim(branch->des) : std::string();
    c.agency = branch ? rt::RTrim(branch->agenzia) : std::string();
    return std::nullopt;
  }
  if (abi == parts.abi && cab == parts.cab) return std::nullopt;
  return data::Refusal{"CIBAN1", "Il codice IBAN non corrisponde alla Banca selezionata (ABI " + abi + ", CAB " +
                                     cab + ") !\rCorreggere l'IBAN o scegliere la banca dell'IBAN (ABI " +
                                     parts.abi + ", CAB " + parts.cab + ")."};
}

ConditionsSave SaveConditions(registry::ANAGRAFI& s, const Conditions& c, std::string_view rights,
                              ConditionsBase* base) {
  if (!data::LOCKR(s, 5)) return ConditionsSave::kLocked;
  const std::vector<std::pair<std::string, db::Value>> mine = Written(c, rights);
  std::map<std::string, db::Value> was;
  if (base != nullptr) was = ToMap(Written(base->shown, rights));
  std::vector<data::FieldEdit> edits;
  for (const auto& [field, value] : mine) {
    const bool changed = base == nullptr || !data::SameValue(value, was[field]);
    edits.push_back({field, CaptionOf(field), changed, base != nullptr ? base->stored[field] : db::Value(), value});
  }
  if (base != nullptr) {
    const std::vector<std::string> clashes = data::ChangedElsewhere(s, edits);
    if (!clashes.empty()) {
      shell::WARNING(data::ChangedElsewhereWarning(
          "Le condizioni del soggetto sono state modificate da un altro operatore mentre erano aperte qui.",
          clashes));
      return ConditionsSave::kChangedElsewhere;
    }
  }
  // Put back what was changed when a value is refused, so the record stays
  // as it was.
  std::vector<std::pair<std::string, db::Value>> old;
  if (!data::PutChanged(s, edits, &old)) {
    for (auto it = old.rbegin(); it != old.rend(); ++it) s.FieldPut(it->first, it->second);
    s.Commit();
    return ConditionsSave::kFailed;
  }
  if (!s.Commit()) return ConditionsSave::kFailed;
  if (base != nullptr) base->stored = StoredConditions(s);
  return ConditionsSave::kWritten;
}

std::map<std::string, db::Value> StoredConditions(const registry::ANAGRAFI& s) {
  std::map<std::string, db::Value> stored;
  for (const ConditionEntry& entry : kEntries) {
    for (const char* field : entry.fields) {
      if (field != nullptr) stored[field] = s.FieldGet(field);
    }
  }
  return stored;
}

Conditions RebasedConditions(const Conditions& typed, const ConditionsBase& base, const registry::ANAGRAFI& s,
                             std::string_view rights) {
  Conditions shown = LoadConditions(s);
  const std::map<std::string, db::Value> mine = ToMap(Written(typed, rights));
  const std::map<std::string, db::Value> was = ToMap(Written(base.shown, rights));
  for (const ConditionEntry& entry : kEntries) {
    bool here = false, there = false;
    for (const char* field : entry.fields) {
      if (field == nullptr) continue;
      const auto typedValue = mine.find(field);
      if (typedValue != mine.end() && !data::SameValue(typedValue->second, was.at(field))) here = true;
      const auto loaded = base.stored.find(field);
      if (loaded == base.stored.end() || !data::SameValue(s.FieldGet(field), loaded->second)) there = true;
    }
    if (here && !there) entry.take(shown, typed);
  }
  return shown;
}

data::WriteResult ApplyRowEdit(TSCONTI& rows, std::string_view outcome, std::string_view chain) {
  if (rows.Eof()) return data::WriteResult::kFailed;
  if (outcome == "E") return data::DeleteRecord(rows);
  if (outcome != "S") return data::WriteResult::kWritten;
  const std::string text(chain);
  return data::UpdateRecord(rows, [&](db::DbServer& t) {
    auto& r = static_cast<TSCONTI&>(t);
    return r.SCONTO(text) && r.NSCONTO(SCONTO2N(text));
  });
}

}  // namespace pricing
