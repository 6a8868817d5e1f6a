/*
 * Answers questions about one registry subject by its name, lists banks and their branches, and
 * records a first-invoice date. The subject readers go through Found, whose table closes when the
 * helper goes out of scope. PRIFAT is the one function here that writes, so it opens a table of
 * its own instead of using Found.
 */
#include "registry/lookups.h"

#include "data/record_write.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "tables/core/bankt.h"

namespace registry {
namespace {

// Opens the registry read-only on the subject (or at its end).
struct Found {
  // The seek is skipped when the table did not open, and the callers go on to read the fields
  // either way.
  explicit Found(std::string_view name) : table({}, true, true) {
    if (table.IsOpen()) table.FindNome(name);
  }
  ANAGRAFI table;
};

}  // namespace

Conditions COND4SOGG(std::string_view name) {
  Conditions c;
  {
    Found f(name);
    const ANAGRAFI& t = f.table;
    c.codpa = rt::AllTrim(t.CODPA());
    // A blank recipient code depends on the VAT country: "IT" gives seven zeros, while another
    // country or a blank one gives "XXXXXXX".
    if (c.codpa.empty()) c.codpa = t.PIVA_N() == "IT" ? "0000000" : "XXXXXXX";
    c.codpag = t.CODPAG();
    c.sconto = t.SCONTO();
    c.note = rt::RTrim(t.NOTE());
    c.cod_iva = t.COD_IVA();
    c.agente = t.AGENTE();
    c.vettore = t.VETTORE();
    c.codspe = t.CODSPE();
    // The T4 mark wins over the stored channel: a subject with T4 "X" and FATEL 2 yields 99.
    c.fatel = t.T4() == "X" ? 99 : static_cast<int>(t.FATEL());
    c.pec = t.PEC();
    c.spay = t.SPAY();
    c.fcomp = t.FCOMP();
  }
  return c;
}

std::string CF2CONTO(std::string_view name, std::string_view side) {
  Found f(name);
  return side == "V" ? f.table.PDCCLI() : f.table.PDCFOR();
}

std::string NOME2CF(std::string_view name) { return Found(name).table.CF(); }

std::string CLIFOR(std::string_view name) {
  Found f(name);
  if (f.table.Eof()) return "";
  const bool customer = f.table.T1() == "X";
  const bool supplier = f.table.T2() == "X";
  if (customer && supplier) return "";
  if (customer) return "C";
  if (supplier) return "F";
  return "";
}

std::string ANANOTE(std::string_view name) { return Found(name).table.BNOTES(); }

std::vector<std::string> FILLBANK(std::string_view bank) {
  std::vector<std::string> out;
  tables::BANKT table({}, true, true);
  if (!table.IsOpen() || !table.SetOrder("DES")) return out;
  if (!bank.empty()) {
    table.OrderScope(db::DbServer::kTop, std::string(bank));
    table.OrderScope(db::DbServer::kBottom, std::string(bank));
  }
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    const std::string value = bank.empty() ? table.DES() : table.AGENZIA();
    // Only the previous value is compared, so the result relies on the DES order bringing equal
    // names together.
    if (out.empty() || out.back() != value) out.push_back(value);
  }
  return out;
}

bool PRIFAT(std::string_view name, const rt::Date& date) {
  if (date.IsEmpty()) return false;
  ANAGRAFI table;
  if (!table.IsOpen() || !table.SetOrder("CLIENTI")) return false;
  // The key starts with the customer mark, so a subject that is only a supplier is not found.
  if (table.Seek("X" + NomeKey(name)) && table.PRIFAT().IsEmpty()) {
    // Another workstation may have stored a date since the seek: look again
    // under the lock.
    data::UpdateRecord(table, [&table, &date](db::DbServer&) {
      // A date found under the lock counts as success and is left as it is.
      return !table.PRIFAT().IsEmpty() || table.PRIFAT(date);
    });
  }
  return true;
}

}  // namespace registry
