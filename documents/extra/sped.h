// SPED: the transport data of the documents of the working year
// ("sped.tdz"), one record per document protocol (order PROTOCOLLO):
// destination, whether the transport block is printed (INFOT) and the
// transport details. DESTINAT "IDEM" stands for the document's own subject.
//
// Contract of the helpers:
// - A protocol is matched whole (12 characters as MOVIDOC stores it).
// - WriteTransport stores a document's data as every writer must: the
//   destination and INFOT always; the carrier, date, time, parcels,
//   appearance and weight only with INFOT, else empty. An existing record is
//   changed under its lock (5 s) and not at all without it; a record is
//   appended only when the document has none and the caller's rule allows
//   it. The record is whole when others first see it.
#ifndef ZUBO_DOCUMENTS_EXTRA_SPED_H_
#define ZUBO_DOCUMENTS_EXTRA_SPED_H_

#include <optional>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace documents {

class SPED : public data::DataTable {
 public:
  explicit SPED(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("SPED"), file, shared, readOnly) {}

  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string DESTINAT() const { return Text("DESTINAT"); }
  bool DESTINAT(std::string_view v) { return PutText("DESTINAT", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CAP() const { return Text("CAP"); }
  bool CAP(std::string_view v) { return PutText("CAP", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  bool INFOT() const { return Flag("INFOT"); }
  bool INFOT(bool v) { return PutFlag("INFOT", v); }
  std::string VETTORE() const { return Text("VETTORE"); }
  bool VETTORE(std::string_view v) { return PutText("VETTORE", v); }
  rt::Date DATA_TRA() const;
  bool DATA_TRA(const rt::Date& v) { return FieldPut("DATA_TRA", v); }
  std::string ORA_TRA() const { return Text("ORA_TRA"); }
  bool ORA_TRA(std::string_view v) { return PutText("ORA_TRA", v); }
  std::string N_COLLI() const { return Text("N_COLLI"); }
  bool N_COLLI(std::string_view v) { return PutText("N_COLLI", v); }
  std::string ASPETTO() const { return Text("ASPETTO"); }
  bool ASPETTO(std::string_view v) { return PutText("ASPETTO", v); }
  std::string PESO() const { return Text("PESO"); }
  bool PESO(std::string_view v) { return PutText("PESO", v); }
  bool FCOMP() const { return Flag("FCOMP"); }
  bool FCOMP(bool v) { return PutFlag("FCOMP", v); }
};

// The destination that stands for the document's own customer or supplier.
inline constexpr std::string_view kDestinationIdem = "IDEM";

// The transport data of one document, trailing blanks removed.
struct TransportData {
  std::string destinat;
  std::string indirizzo;
  std::string cap;
  std::string citta;
  std::string prov;
  bool infot = false;
  std::string vettore;
  rt::Date dataTra;
  std::string oraTra;
  std::string nColli;
  std::string aspetto;
  std::string peso;

  // DESTINAT "IDEM": the subject's own name and address apply.
  bool Idem() const;
};

// Positions the table (order PROTOCOLLO) on the record of `numprot`.
bool SeekTransport(SPED& table, std::string_view numprot);

// The record of `numprot`; nullopt when the document has none.
std::optional<TransportData> FindTransport(SPED& table, std::string_view numprot);

enum class TransportWrite { kWritten, kNotAllowed, kLocked, kFailed };

// Stores `data` for `numprot` (see the contract): kNotAllowed when the
// document has no record and `mayAppend` is false.
TransportWrite WriteTransport(SPED& table, std::string_view numprot, const TransportData& data, bool mayAppend);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_EXTRA_SPED_H_
