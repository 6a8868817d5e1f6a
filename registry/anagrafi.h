// ANAGRAFI: the registry of the firm's subjects ("anagrafi.tdz" of the
// working year): customers, suppliers, other subjects, own sites and
// warehouses, agents and carriers, one record each, a record possibly of
// several kinds (flags T1 customer, T2 supplier, T3 other, T4 site, T5 agent,
// T6 carrier, each "X" or blank). NOME (30 characters) is the key by which
// every other table refers to a subject; COCLIFO is a whole number
// right-aligned in 10 characters.
//
// Orders: NOME (selected on opening), CLIENTI, FORNITORI, ALTRI, SEDI, AGEN,
// VETT (flag + NOME; a kind is the scope "X" to "X"), PIVA, IBAN, PDCC, PDCF,
// TOTC and TOTF (flag + turnover, descending), CODICE, CLIRAG. Tag names
// match without regard to case.
//
// The class never locks: writers lock the record (data::LOCKR) and commit.
#ifndef ZUBO_REGISTRY_ANAGRAFI_H_
#define ZUBO_REGISTRY_ANAGRAFI_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace registry {

// Width of NOME, the cross-table key of a subject.
inline constexpr size_t kNomeWidth = 30;

// `name` as NOME stores it: cut or padded with blanks to 30 characters, so
// that a seek finds that exact name and never a longer one beginning with it.
std::string NomeKey(std::string_view name);

class ANAGRAFI : public data::DataTable {
 public:
  explicit ANAGRAFI(std::string_view file = {}, bool shared = true, bool readOnly = false);

  // Selects order NOME and seeks the exact name (padded to its width); false
  // and the table at its end when no subject has it.
  bool FindNome(std::string_view name);
  // Selects a kind's order (CLIENTI, FORNITORI, ...) limited to the subjects
  // flagged "X"; an empty tag selects NOME with no scope (all subjects).
  // The table is left at the view's first subject; false when the order is
  // missing.
  bool SelectKind(std::string_view tag);

  std::string COCLIFO() const { return Text("COCLIFO"); }
  bool COCLIFO(std::string_view v) { return PutText("COCLIFO", v); }
  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string PIVA_N() const { return Text("PIVA_N"); }
  bool PIVA_N(std::string_view v) { return PutText("PIVA_N", v); }
  std::string PIVA() const { return Text("PIVA"); }
  bool PIVA(std::string_view v) { return PutText("PIVA", v); }
  std::string CF() const { return Text("CF"); }
  bool CF(std::string_view v) { return PutText("CF", v); }
  std::string RAGSOC() const { return Text("RAGSOC"); }
  bool RAGSOC(std::string_view v) { return PutText("RAGSOC", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CAP() const { return Text("CAP"); }
  bool CAP(std::string_view v) { return PutText("CAP", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  std::string TEL() const { return Text("TEL"); }
  bool TEL(std::string_view v) { return PutText("TEL", v); }
  std::string FAX() const { return Text("FAX"); }
  bool FAX(std::string_view v) { return PutText("FAX", v); }
  std::string EMAIL() const { return Text("EMAIL"); }
  bool EMAIL(std::string_view v) { return PutText("EMAIL", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  std::string T1() const { return Text("T1"); }
  bool T1(std::string_view v) { return PutText("T1", v); }
  std::string T2() const { return Text("T2"); }
  bool T2(std::string_view v) { return PutText("T2", v); }
  std::string T3() const { return Text("T3"); }
  bool T3(std::string_view v) { return PutText("T3", v); }
  std::string T4() const { return Text("T4"); }
  bool T4(std::string_view v) { return PutText("T4", v); }
  std::string T5() const { return Text("T5"); }
  bool T5(std::string_view v) { return PutText("T5", v); }
  std::string T6() const { return Text("T6"); }
  bool T6(std::string_view v) { return PutText("T6", v); }
  std::string T7() const { return Text("T7"); }
  bool T7(std::string_view v) { return PutText("T7", v); }
  bool FCOMP() const { return Flag("FCOMP"); }
  bool FCOMP(bool v) { return PutFlag("FCOMP", v); }
  std::string CODPAG() const { return Text("CODPAG"); }
  bool CODPAG(std::string_view v) { return PutText("CODPAG", v); }
  std::string BANCA() const { return Text("BANCA"); }
  bool BANCA(std::string_view v) { return PutText("BANCA", v); }
  std::string BANKAGE() const { return Text("BANKAGE"); }
  bool BANKAGE(std::string_view v) { return PutText("BANKAGE", v); }
  std::string IBAN() const { return Text("IBAN"); }
  bool IBAN(std::string_view v) { return PutText("IBAN", v); }
  std::string BANKABI() const { return Text("BANKABI"); }
  bool BANKABI(std::string_view v) { return PutText("BANKABI", v); }
  std::string BANKCAB() const { return Text("BANKCAB"); }
  bool BANKCAB(std::string_view v) { return PutText("BANKCAB", v); }
  std::string BIC() const { return Text("BIC"); }
  bool BIC(std::string_view v) { return PutText("BIC", v); }
  std::string LISTINO() const { return Text("LISTINO"); }
  bool LISTINO(std::string_view v) { return PutText("LISTINO", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  std::string GRUPPO() const { return Text("GRUPPO"); }
  bool GRUPPO(std::string_view v) { return PutText("GRUPPO", v); }
  std::string AGENTE() const { return Text("AGENTE"); }
  bool AGENTE(std::string_view v) { return PutText("AGENTE", v); }
  std::string VETTORE() const { return Text("VETTORE"); }
  bool VETTORE(std::string_view v) { return PutText("VETTORE", v); }
  std::string CODSPE() const { return Text("CODSPE"); }
  bool CODSPE(std::string_view v) { return PutText("CODSPE", v); }
  std::string SPESE() const { return Text("SPESE"); }
  bool SPESE(std::string_view v) { return PutText("SPESE", v); }
  std::string PROVINC() const { return Text("PROVINC"); }
  bool PROVINC(std::string_view v) { return PutText("PROVINC", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  std::string INDIRIZZO2() const { return Text("INDIRIZZO2"); }
  bool INDIRIZZO2(std::string_view v) { return PutText("INDIRIZZO2", v); }
  std::string CAP2() const { return Text("CAP2"); }
  bool CAP2(std::string_view v) { return PutText("CAP2", v); }
  std::string CITTA2() const { return Text("CITTA2"); }
  bool CITTA2(std::string_view v) { return PutText("CITTA2", v); }
  std::string PROV2() const { return Text("PROV2"); }
  bool PROV2(std::string_view v) { return PutText("PROV2", v); }
  std::string PDCCLI() const { return Text("PDCCLI"); }
  bool PDCCLI(std::string_view v) { return PutText("PDCCLI", v); }
  std::string PDCDCLI() const { return Text("PDCDCLI"); }
  bool PDCDCLI(std::string_view v) { return PutText("PDCDCLI", v); }
  std::string PDCFOR() const { return Text("PDCFOR"); }
  bool PDCFOR(std::string_view v) { return PutText("PDCFOR", v); }
  std::string PDCDFOR() const { return Text("PDCDFOR"); }
  bool PDCDFOR(std::string_view v) { return PutText("PDCDFOR", v); }
  rt::Date PRIFAT() const { return Day("PRIFAT"); }
  bool PRIFAT(const rt::Date& v) { return PutDay("PRIFAT", v); }
  double SALDO() const { return Num("SALDO"); }
  bool SALDO(double v) { return PutNum("SALDO", v); }
  double TFATCLI() const { return Num("TFATCLI"); }
  bool TFATCLI(double v) { return PutNum("TFATCLI", v); }
  double TFATFOR() const { return Num("TFATFOR"); }
  bool TFATFOR(double v) { return PutNum("TFATFOR", v); }
  double FATEL() const { return Num("FATEL"); }
  bool FATEL(double v) { return PutNum("FATEL", v); }
  std::string CODPA() const { return Text("CODPA"); }
  bool CODPA(std::string_view v) { return PutText("CODPA", v); }
  std::string SPAY() const { return Text("SPAY"); }
  bool SPAY(std::string_view v) { return PutText("SPAY", v); }
  std::string PEC() const { return Text("PEC"); }
  bool PEC(std::string_view v) { return PutText("PEC", v); }
  std::string BNOTES() const { return Text("BNOTES"); }
  bool BNOTES(std::string_view v) { return PutText("BNOTES", v); }

 private:
  rt::Date Day(std::string_view field) const;
  bool PutDay(std::string_view field, const rt::Date& v);
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANAGRAFI_H_
