// MOVIDOC: the headers of the working year ("movidoc.tdz"): documents,
// other warehouse movements, payments, journal entries and the opening
// stock, one record each, keyed by the protocol number NUMPROT that every
// other table links by. The lines lie in GIORMAG.
//
// Contract:
// - Opens as the dictionary describes it: the year folder, shared and
//   writable unless told otherwise, no automatic record locks (every writer
//   locks the record it changes with LOCKR), the open checked on tag "CDATA".
//   The natural record order is current after opening; tags are selected by
//   name in any letter case.
// - Protocol fields (NUMPROT, ORDPROT, IDENTIPROT) hold the number
//   right-aligned in 12 characters, as the counters give it (ProtocolKey);
//   NUMDOC is right-aligned in 15.
#ifndef ZUBO_DOCUMENTS_STORE_MOVIDOC_H_
#define ZUBO_DOCUMENTS_STORE_MOVIDOC_H_

#include <string>
#include <string_view>
#include <variant>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace documents {

class MOVIDOC : public data::DataTable {
 public:
  explicit MOVIDOC(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("MOVIDOC"), file, shared, readOnly) {
    // The open check leaves its tag selected; readers that walk the file
    // without choosing a tag expect the natural record order.
    if (IsOpen()) {
      SetOrder(0);
      GoTop();
    }
  }

  rt::Date DATAPROT() const { return DateOf("DATAPROT"); }
  bool DATAPROT(const rt::Date& v) { return FieldPut("DATAPROT", db::Value(v)); }
  std::string A() const { return Text("A"); }
  bool A(std::string_view v) { return PutText("A", v); }
  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string DCAUSAL() const { return Text("DCAUSAL"); }
  bool DCAUSAL(std::string_view v) { return PutText("DCAUSAL", v); }
  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  std::string SEZ() const { return Text("SEZ"); }
  bool SEZ(std::string_view v) { return PutText("SEZ", v); }
  std::string ORDPROT() const { return Text("ORDPROT"); }
  bool ORDPROT(std::string_view v) { return PutText("ORDPROT", v); }
  std::string IDENTIPROT() const { return Text("IDENTIPROT"); }
  bool IDENTIPROT(std::string_view v) { return PutText("IDENTIPROT", v); }
  rt::Date DATADOC() const { return DateOf("DATADOC"); }
  bool DATADOC(const rt::Date& v) { return FieldPut("DATADOC", db::Value(v)); }
  std::string PNOTA() const { return Text("PNOTA"); }
  bool PNOTA(std::string_view v) { return PutText("PNOTA", v); }
  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string TONOME() const { return Text("TONOME"); }
  bool TONOME(std::string_view v) { return PutText("TONOME", v); }
  std::string CODIVA() const { return Text("CODIVA"); }
  bool CODIVA(std::string_view v) { return PutText("CODIVA", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  double IVA() const { return Num("IVA"); }
  bool IVA(double v) { return PutNum("IVA", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  double MATER() const { return Num("MATER"); }
  bool MATER(double v) { return PutNum("MATER", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  double NOCOS() const { return Num("NOCOS"); }
  bool NOCOS(double v) { return PutNum("NOCOS", v); }
  double CONOCOS() const { return Num("CONOCOS"); }
  bool CONOCOS(double v) { return PutNum("CONOCOS", v); }
  double SPESE() const { return Num("SPESE"); }
  bool SPESE(double v) { return PutNum("SPESE", v); }
  double COSPE() const { return Num("COSPE"); }
  bool COSPE(double v) { return PutNum("COSPE", v); }
  double FMAG() const { return Num("FMAG"); }
  bool FMAG(double v) { return PutNum("FMAG", v); }
  std::string COD_PAG() const { return Text("COD_PAG"); }
  bool COD_PAG(std::string_view v) { return PutText("COD_PAG", v); }
  std::string STATO() const { return Text("STATO"); }
  bool STATO(std::string_view v) { return PutText("STATO", v); }
  std::string ST2() const { return Text("ST2"); }
  bool ST2(std::string_view v) { return PutText("ST2", v); }
  rt::Date DPAG() const { return DateOf("DPAG"); }
  bool DPAG(const rt::Date& v) { return FieldPut("DPAG", db::Value(v)); }
  std::string AGENTE() const { return Text("AGENTE"); }
  bool AGENTE(std::string_view v) { return PutText("AGENTE", v); }
  double TNETTO() const { return Num("TNETTO"); }
  bool TNETTO(double v) { return PutNum("TNETTO", v); }
  double TPROV() const { return Num("TPROV"); }
  bool TPROV(double v) { return PutNum("TPROV", v); }
  rt::Date DATAPROV() const { return DateOf("DATAPROV"); }
  bool DATAPROV(const rt::Date& v) { return FieldPut("DATAPROV", db::Value(v)); }
  std::string COMPROT() const { return Text("COMPROT"); }
  bool COMPROT(std::string_view v) { return PutText("COMPROT", v); }
  std::string COMINF() const { return Text("COMINF"); }
  bool COMINF(std::string_view v) { return PutText("COMINF", v); }
  std::string RIF() const { return Text("RIF"); }
  bool RIF(std::string_view v) { return PutText("RIF", v); }
  bool LDSCO() const { return Flag("LDSCO"); }
  bool LDSCO(bool v) { return PutFlag("LDSCO", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  bool FATCOMP() const { return Flag("FATCOMP"); }
  bool FATCOMP(bool v) { return PutFlag("FATCOMP", v); }
  double FATEL() const { return Num("FATEL"); }
  bool FATEL(double v) { return PutNum("FATEL", v); }
  std::string CODFAT() const { return Text("CODFAT"); }
  bool CODFAT(std::string_view v) { return PutText("CODFAT", v); }
  std::string NPROGPA() const { return Text("NPROGPA"); }
  bool NPROGPA(std::string_view v) { return PutText("NPROGPA", v); }
  std::string PEC() const { return Text("PEC"); }
  bool PEC(std::string_view v) { return PutText("PEC", v); }
  std::string CODPA() const { return Text("CODPA"); }
  bool CODPA(std::string_view v) { return PutText("CODPA", v); }
  std::string SPAY() const { return Text("SPAY"); }
  bool SPAY(std::string_view v) { return PutText("SPAY", v); }
  double IMPOT() const { return Num("IMPOT"); }
  bool IMPOT(double v) { return PutNum("IMPOT", v); }
  std::string ORDINE() const { return Text("ORDINE"); }
  bool ORDINE(std::string_view v) { return PutText("ORDINE", v); }
  std::string ORDIVA() const { return Text("ORDIVA"); }
  bool ORDIVA(std::string_view v) { return PutText("ORDIVA", v); }
  std::string CCAUSAL() const { return Text("CCAUSAL"); }
  bool CCAUSAL(std::string_view v) { return PutText("CCAUSAL", v); }
  std::string TIPOCAU() const { return Text("TIPOCAU"); }
  bool TIPOCAU(std::string_view v) { return PutText("TIPOCAU", v); }
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string CECOS() const { return Text("CECOS"); }
  bool CECOS(std::string_view v) { return PutText("CECOS", v); }
  std::string NOTEC() const { return Text("NOTEC"); }
  bool NOTEC(std::string_view v) { return PutText("NOTEC", v); }
  std::string DECIMALI() const { return Text("DECIMALI"); }
  bool DECIMALI(std::string_view v) { return PutText("DECIMALI", v); }

  // The caption lists give a field: its name in small letters, "_" as a
  // blank and each word's first letter in capitals ("Dataprot", "Cod Pag").
  static std::string Caption(std::string_view field);

 private:
  rt::Date DateOf(std::string_view field) const {
    const db::Value v = FieldGet(field);
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
};

// Widths of the stored numbers.
inline constexpr int kProtocolWidth = 12;
inline constexpr int kDocNumberWidth = 15;
// PNOTA of a record registered in the journal.
inline constexpr char kJournalMark[] = "         1";

// A protocol number as every protocol field stores it: right-aligned in 12
// characters ("7" -> eleven blanks and "7"). Blanks around `number` are
// dropped first; a number wider than 12 comes back unchanged (no write takes
// it: the field refuses it).
std::string ProtocolKey(std::string_view number);

// A document number of a section (the public administration's "P") is
// stored with it, "15-P", right-aligned in NUMDOC's width, by the form and
// the batch issue alike; without a section the number alone.
std::string SectionNumber(std::string_view number, std::string_view sez);

// The number as every list, print and file shows it: the stored text
// trimmed. A number stored before the section went into it (an older batch
// issue's, until the structure upgrade converts it) gets it here, so no
// reader appends it a second time.
std::string ShownDocNumber(std::string_view numdoc, std::string_view sez);

// Stores the section in the numbers an older batch issue stored without it
// (SectionNumber), each under its record's lock; a record held elsewhere,
// or a number too wide to take it, stays as it was (ShownDocNumber still
// shows it whole). Runs once the
// year's headers were brought to a new structure.
void ConvertSectionNumbers();

// The warehouse site this workstation works for: none is configured per
// workstation, so always the empty text.
std::string SEDIMP();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_MOVIDOC_H_
