// GIORMAG: the document lines and warehouse journal of the working year
// ("giormag.tdz"). One record per line of every order, DDT, invoice, credit
// note, other movement and opening stock. A line carries the protocol of each
// document of its chain in its own field (APROT, OPROT, DPROT, FPROT, NPROT),
// so one record can belong to an order, its DDT and its invoice at once; its
// key NEXTRIG (creating protocol + 5-character row counter) ties it to its
// row extension. The table takes no automatic locks: every writer locks the
// record it changes. Order "CODICE" is selected on opening.
#ifndef ZUBO_DOCUMENTS_LINES_GIORMAG_H_
#define ZUBO_DOCUMENTS_LINES_GIORMAG_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace documents {

class GIORMAG : public data::DataTable {
 public:
  explicit GIORMAG(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("GIORMAG"), file, shared, readOnly) {}

  std::string RIFORD() const { return Text("RIFORD"); }
  bool RIFORD(std::string_view v) { return PutText("RIFORD", v); }
  std::string APROT() const { return Text("APROT"); }
  bool APROT(std::string_view v) { return PutText("APROT", v); }
  std::string OPROT() const { return Text("OPROT"); }
  bool OPROT(std::string_view v) { return PutText("OPROT", v); }
  std::string DPROT() const { return Text("DPROT"); }
  bool DPROT(std::string_view v) { return PutText("DPROT", v); }
  std::string FPROT() const { return Text("FPROT"); }
  bool FPROT(std::string_view v) { return PutText("FPROT", v); }
  std::string NPROT() const { return Text("NPROT"); }
  bool NPROT(std::string_view v) { return PutText("NPROT", v); }
  std::string COMPROT() const { return Text("COMPROT"); }
  bool COMPROT(std::string_view v) { return PutText("COMPROT", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  std::string U2() const { return Text("U2"); }
  bool U2(std::string_view v) { return PutText("U2", v); }
  double UC() const { return Num("UC"); }
  bool UC(double v) { return PutNum("UC", v); }
  bool LU2() const { return Flag("LU2"); }
  bool LU2(bool v) { return PutFlag("LU2", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double LISTUFF() const { return Num("LISTUFF"); }
  bool LISTUFF(double v) { return PutNum("LISTUFF", v); }
  std::string SCONTO() const { return Text("SCONTO"); }
  bool SCONTO(std::string_view v) { return PutText("SCONTO", v); }
  double COSTO_C() const { return Num("COSTO_C"); }
  bool COSTO_C(double v) { return PutNum("COSTO_C", v); }
  double COSTO_S() const { return Num("COSTO_S"); }
  bool COSTO_S(double v) { return PutNum("COSTO_S", v); }
  double COSTO_V() const { return Num("COSTO_V"); }
  bool COSTO_V(double v) { return PutNum("COSTO_V", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  double PROVP() const { return Num("PROVP"); }
  bool PROVP(double v) { return PutNum("PROVP", v); }
  double PROVE() const { return Num("PROVE"); }
  bool PROVE(double v) { return PutNum("PROVE", v); }
  std::string M() const { return Text("M"); }
  bool M(std::string_view v) { return PutText("M", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string N_COMP() const { return Text("N_COMP"); }
  bool N_COMP(std::string_view v) { return PutText("N_COMP", v); }
  std::string NEXTRIG() const { return Text("NEXTRIG"); }
  bool NEXTRIG(std::string_view v) { return PutText("NEXTRIG", v); }
  std::string NO_V() const { return Text("NO_V"); }
  bool NO_V(std::string_view v) { return PutText("NO_V", v); }
  std::string O() const { return Text("O"); }
  bool O(std::string_view v) { return PutText("O", v); }
  // What a load of a job order's product counts as produced; nullopt when
  // the line carries no count (written before it was kept, or a year whose
  // table has no such field: there the count is not written either).
  std::optional<double> QTAPROD() const;
  bool QTAPROD(double v) { return FieldPos("QTAPROD") == 0 || PutNum("QTAPROD", v); }
  // Whether the table keeps the count: a line of one that does not is booked
  // as the lines stored before the count were, by what its part holds.
  bool KeepsMade() const { return FieldPos("QTAPROD") != 0; }

  // The chain field and order a document with `causale` writes and reads its
  // lines through: "APROT" when letter 1 is not "B", else letter 3 + "PROT".
  // nullopt for a causale of class "B" whose kind letter names no field.
  static std::optional<std::string> ChainField(std::string_view causale);
  // The protocol of the document the current line stands for: the first
  // non-empty of NPROT, FPROT, DPROT, APROT, OPROT (blank when none), and
  // the name of that field.
  std::string CurrentProtocol(std::string* field = nullptr) const;
  // The current line's quantity in the item's stock unit: QTA / UC when the
  // line is in the second unit and UC is not 0, else QTA.
  double StockQuantity() const;
  // Restricts the order of the document's chain field to the 12-character
  // protocol and goes to its first line. False when the causale names no
  // chain field or the order cannot be selected.
  bool SelectDocument(std::string_view causale, std::string_view protocol);
};

// Width of the row counter that follows the protocol in NEXTRIG.
inline constexpr int kRowCounterWidth = 5;

// NEXTRIG of row `row` of the document `protocol` (12 characters): the
// protocol followed by the row number right-aligned with blanks.
std::string RowKey(std::string_view protocol, int row);

// Line kind and sort class of a line of an item of kind `itemKind` described
// `description`: goods keep their kind with an empty class; a service is an
// expense ("S"/"S") when its description begins with "SPESE ", an allowance
// ("U"/"T") with "ABBUONO ", otherwise "P"/"T".
struct LineKind {
  std::string tipo;
  std::string o;
};
LineKind LineKindOf(std::string_view itemKind, std::string_view description);

// Stock mark M of a line saved in a document of `causale` in state `stato`
// charged to job order `comprot`: "O" for an order not in state "G", empty
// for a quote or a document of kind "_", "C" for a "B" document charged to a
// job order, "X" otherwise.
std::string StockMarkOf(std::string_view causale, std::string_view stato, std::string_view comprot);

// What a window bound to a line field shows and checks: the caption (words of
// the name capitalised), the help key ("giormag_" + name; empty for CODICE,
// QTA and LISTUFF) and type, width and decimals. Four differ from the stored
// structure: COMPROT 12, CODICE as wide as the item-code length, QTA by the
// quantity-decimals setting (N 10.2 or N 7.0), LISTUFF by the two-decimal
// price setting (N 10.2 or N 13.5). An unknown field gives an empty name.
struct GiormagFieldSpec {
  std::string name;
  std::string caption;
  std::string helpKey;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};
GiormagFieldSpec GIORMAG_FieldSpec(std::string_view field);
// The field specs in file order.
std::vector<GiormagFieldSpec> GIORMAG_FIELDDESC();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_GIORMAG_H_
