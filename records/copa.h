// COPA: the public-administration references of the documents of the
// working year ("copa.tdz"): purchase-order number, contract or agreement
// number (OCCONV "C" / "V"), CUP and CIG, keyed by the document's protocol
// and the kind letter (order PROT, "numprot+occonv"). The field order is part
// of the exchange-file format.
//
// Contract of the helpers:
// - A protocol is matched whole (12 characters as MOVIDOC stores it).
// - WriteReferences keeps one record per document: it changes the record
//   found under its lock (5 s), nothing without it; it appends only when at
//   least one of order number, contract number, CUP and CIG is filled. The
//   texts are stored without leading and trailing blanks.
// - DeleteReferences locks every record of the document before it deletes
//   any: a record held elsewhere leaves all of them in place (kLocked).
#ifndef ZUBO_RECORDS_COPA_H_
#define ZUBO_RECORDS_COPA_H_

#include <optional>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace documents {

class COPA : public data::DataTable {
 public:
  explicit COPA(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("COPA"), file, shared, readOnly) {}

  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string OCCONV() const { return Text("OCCONV"); }
  bool OCCONV(std::string_view v) { return PutText("OCCONV", v); }
  std::string CODUFF() const { return Text("CODUFF"); }
  bool CODUFF(std::string_view v) { return PutText("CODUFF", v); }
  std::string NORD() const { return Text("NORD"); }
  bool NORD(std::string_view v) { return PutText("NORD", v); }
  std::string COCOCONV() const { return Text("COCOCONV"); }
  bool COCOCONV(std::string_view v) { return PutText("COCOCONV", v); }
  std::string COCU() const { return Text("COCU"); }
  bool COCU(std::string_view v) { return PutText("COCU", v); }
  std::string COCI() const { return Text("COCI"); }
  bool COCI(std::string_view v) { return PutText("COCI", v); }
};

// The references of one record, trailing blanks removed.
struct PaReferences {
  std::string occonv;  // "", "C" contract, "V" agreement
  std::string coduff;
  std::string nord;
  std::string cococonv;
  std::string cocu;
  std::string coci;

  // The line joins the purchase-order block.
  bool InOrderBlock() const { return !nord.empty() || !cocu.empty() || !coci.empty(); }
  // The line joins the contract block.
  bool InContractBlock() const { return occonv == "C" && !cococonv.empty(); }
  // The line joins the agreement block.
  bool InAgreementBlock() const { return occonv == "V" && !cococonv.empty(); }
  // Something worth a record.
  bool Any() const { return !nord.empty() || !cococonv.empty() || !cocu.empty() || !coci.empty(); }
};

// The first record of `numprot` (kind order: blank, "C", "V"), or with a
// kind letter the record of that kind; nullopt when there is none.
std::optional<PaReferences> FindReferences(COPA& table, std::string_view numprot, std::string_view kind = {});

enum class CopaResult { kDone, kNone, kLocked, kFailed };

// Stores the references of `numprot` (see the contract): kNone when the
// document had no record and nothing was filled.
CopaResult WriteReferences(COPA& table, std::string_view numprot, const PaReferences& refs);

// Deletes every record of `numprot` (kNone when it has none).
CopaResult DeleteReferences(COPA& table, std::string_view numprot);

}  // namespace documents

#endif  // ZUBO_RECORDS_COPA_H_
