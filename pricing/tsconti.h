// TSCONTI: the discount rules of the working year ("tsconti.tdz"). A rule
// gives a discount chain to a customer ("C"), a supplier ("F") or a
// discount group ("G", NOME = the group name padded to 30), either for one
// item (ART, the first 12 characters of the item code, and its label in
// DESART) or for a combination of supplier, goods category and goods type,
// each blank for "any". NSCONTO is SCONTO2N(SCONTO), written with it.
// Orders: FORN (selected on opening), CAT, TIPO, ART, FART, NOME; keys are
// the plain concatenation of the blank-padded fields.
//
// GRUS: the discount groups ("grus.tdz"), one name (15 characters) each;
// order GRUPPO. Customers name their group in ANAGRAFI.GRUPPO; nothing else
// links a group to its customers and rules.
//
// Neither class locks: writers lock the record they change.
#ifndef ZUBO_PRICING_TSCONTI_H_
#define ZUBO_PRICING_TSCONTI_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/rt/text.h"

namespace pricing {

inline constexpr long kNomeWidth = 30;
inline constexpr long kFornitoreWidth = 30;
inline constexpr long kCategoriaWidth = 25;
inline constexpr long kTipoWidth = 25;
inline constexpr long kArtWidth = 20;  // the whole item code
inline constexpr long kGruppoWidth = 15;

// True for an empty or all-blank text.
inline bool Blank(std::string_view text) { return rt::AllTrim(text).empty(); }

// A value padded (or cut) to a key part's width.
inline std::string Pad(std::string_view text, long width) { return rt::PadR(text, width); }

class TSCONTI : public data::DataTable {
 public:
  explicit TSCONTI(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("TSCONTI"), file, shared, readOnly) {}

  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string FORNITORE() const { return Text("FORNITORE"); }
  bool FORNITORE(std::string_view v) { return PutText("FORNITORE", v); }
  std::string CATEGORIA() const { return Text("CATEGORIA"); }
  bool CATEGORIA(std::string_view v) { return PutText("CATEGORIA", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string SCONTO() const { return Text("SCONTO"); }
  bool SCONTO(std::string_view v) { return PutText("SCONTO", v); }
  double NSCONTO() const { return Num("NSCONTO"); }
  bool NSCONTO(double v) { return PutNum("NSCONTO", v); }
  std::string CF() const { return Text("CF"); }
  bool CF(std::string_view v) { return PutText("CF", v); }
  std::string ART() const { return Text("ART"); }
  bool ART(std::string_view v) { return PutText("ART", v.substr(0, kArtWidth)); }
  std::string DESART() const { return Text("DESART"); }
  bool DESART(std::string_view v) { return PutText("DESART", v.substr(0, 40)); }
};

class GRUS : public data::DataTable {
 public:
  explicit GRUS(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("GRUS"), file, shared, readOnly) {}

  std::string GRUPPO() const { return Text("GRUPPO"); }
  bool GRUPPO(std::string_view v) { return PutText("GRUPPO", v.substr(0, kGruppoWidth)); }
};

}  // namespace pricing

#endif  // ZUBO_PRICING_TSCONTI_H_
