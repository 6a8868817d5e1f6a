/*
 * Reads and writes the transport record of one document, found by its protocol. Both directions
 * start with SeekTransport: FindTransport copies the record it lands on into plain values, and
 * WriteTransport changes that record or, when there is none, appends one. Update and append share
 * Fill, so both store the same fields. Callers find the table's order and position changed
 * afterwards.
 */
#include "documents/extra/sped.h"

#include <variant>

#include "data/record_write.h"
#include "platform/rt/text.h"

namespace documents {

namespace {

constexpr int kSpedKeyWidth = 12;

// The chain stops at the first field that refuses its value and returns false. FCOMP is not put
// here, so an update leaves it as it was.
bool Fill(SPED& t, std::string_view numprot, const TransportData& d) {
  // Without the transport block the details are stored empty, so a cleared
  // check box also clears what an earlier confirmation stored.
  const bool info = d.infot;
  return t.NUMPROT(numprot) && t.DESTINAT(d.destinat) && t.INDIRIZZO(d.indirizzo) && t.CAP(d.cap) && t.CITTA(d.citta) &&
         t.PROV(d.prov) && t.INFOT(info) && t.VETTORE(info ? d.vettore : "") &&
         t.DATA_TRA(info ? d.dataTra : rt::Date()) && t.ORA_TRA(info ? d.oraTra : "") &&
         t.N_COLLI(info ? d.nColli : "") && t.ASPETTO(info ? d.aspetto : "") && t.PESO(info ? d.peso : "");
}

}  // namespace

rt::Date SPED::DATA_TRA() const {
  const db::Value v = FieldGet("DATA_TRA");
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

bool TransportData::Idem() const { return rt::AllTrim(destinat) == kDestinationIdem; }

bool SeekTransport(SPED& table, std::string_view numprot) {
  if (!table.SetOrder("PROTOCOLLO")) return false;
  // Pads on the right only: the caller must supply the leading blanks as stored, or the protocol
  // is not found.
  return table.Seek(rt::PadR(numprot, kSpedKeyWidth)) && table.Found();
}

std::optional<TransportData> FindTransport(SPED& table, std::string_view numprot) {
  if (!SeekTransport(table, numprot)) return std::nullopt;
  TransportData d;
  d.destinat = rt::RTrim(table.DESTINAT());
  d.indirizzo = rt::RTrim(table.INDIRIZZO());
  d.cap = rt::RTrim(table.CAP());
  d.citta = rt::RTrim(table.CITTA());
  d.prov = rt::RTrim(table.PROV());
  d.infot = table.INFOT();
  d.vettore = rt::RTrim(table.VETTORE());
  d.dataTra = table.DATA_TRA();
  d.oraTra = rt::RTrim(table.ORA_TRA());
  d.nColli = rt::RTrim(table.N_COLLI());
  d.aspetto = rt::RTrim(table.ASPETTO());
  d.peso = rt::RTrim(table.PESO());
  return d;
}

TransportWrite WriteTransport(SPED& table, std::string_view numprot, const TransportData& data, bool mayAppend) {
  // The cast relies on the record writers handing back the table they were given, which is this
  // SPED.
  const auto fill = [&](db::DbServer& t) { return Fill(static_cast<SPED&>(t), numprot, data); };
  data::WriteResult r;
  if (SeekTransport(table, numprot)) {
    r = data::UpdateRecord(table, fill);
  } else {
    // Asked only after the seek failed: an existing record is changed even when the caller may not
    // append.
    if (!mayAppend) return TransportWrite::kNotAllowed;
    r = data::AppendRecord(table, fill);
  }
  switch (r) {
    case data::WriteResult::kWritten:
      return TransportWrite::kWritten;
    case data::WriteResult::kLocked:
      return TransportWrite::kLocked;
    case data::WriteResult::kFailed:
    case data::WriteResult::kDeleted:
      break;
  }
  return TransportWrite::kFailed;
}

}  // namespace documents
