// FormHost: what an open document form offers to the code that works on its
// document from outside the form's own logic: the row save, the fulfilment
// of source documents, the document actions. It is an interface so that
// those helpers (documents/rows) can be written and tested against any form,
// the real one (MoviformLogic) or a test's.
//
// Contract:
// - State(), Header() and Lines() stay valid as long as the host lives.
//   Header() stands on the document's header record once it is stored (after
//   the first SALVA); Lines() is scoped to the document's rows in the order
//   of its chain field.
// - SALVA() is one save pass: "" when it went through, else the reason (the
//   user has been told). A helper that needs the document stored calls it
//   while State().Stored() is false and stops on a non-empty result.
// - RICALCOLA() recomputes the totals from State().ARIGHE; a helper that
//   added, changed or removed rows calls it at the end.
// - Busy(level) is ENDISBOTTOM: 3 while a long action runs, 0 after it.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_HOST_H_
#define ZUBO_DOCUMENTS_FORM_FORM_HOST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/form/form_state.h"

namespace documents {
class MOVIDOC;
class GIORMAG;
}  // namespace documents

namespace documents::form {

// One non-stock row as SALVAFUORI writes it.
struct OutOfStockRow {
  std::string code;          // empty from the non-stock dialog and the e-invoice import
  std::string description;   // a CR splits it into the row text and an extended description
  std::string unit;
  double quantity = 0;
  double price = 0;
  std::string discount;
  std::string vatCode;
  double vatRate = 0;
  std::string kind = "P";    // "I" item, "P" service, "C" complex, "V" job-order voice ...
  std::string comprot;       // job order; empty for none
};

class FormHost {
 public:
  virtual ~FormHost() = default;

  virtual FormState& State() = 0;
  virtual MOVIDOC& Header() = 0;
  virtual GIORMAG& Lines() = 0;

  // Saving and totals.
  virtual std::string SALVA() = 0;
  // True when the refusal SALVA last returned was already shown to the clerk.
  virtual bool RefusalShown() const { return false; }
  virtual void RICALCOLA() = 0;
  virtual void ENDISBOTTOM(int level) = 0;
  virtual void SETCAPTION() = 0;
  virtual void NEWBOXANA() = 0;

  // Rows written by the form itself.
  virtual bool SALVAFUORI(const OutOfStockRow& row) = 0;
  // Asks the user to create an unknown item code; true when it was created
  // (or its row written).
  virtual bool NUOVO_ITEM(std::string_view code, double quantity) = 0;
  virtual void SOTTOCOSTO(std::string_view code, std::string_view description) = 0;
  // A typed row was written and has moved its stock.
  virtual void RowTyped(uint32_t recno) { (void)recno; }

  // Item statistics of the rows changed since the last save; the notice to
  // show ("" none). Builds State().AIVE.
  virtual std::string EXMOVI() = 0;
  // Writes CNUMPROT into every row's chain field of the current kind.
  virtual void EVAPROT() = 0;
  // Marks or unmarks an order's rows as ordered: "l" done, "n" refused.
  virtual std::string OK_ORDINE(std::string_view mark) = 0;
  // Marks the subject as customer ("V") or supplier ("A"); false when its
  // record is held elsewhere.
  virtual bool CLIFOROK(std::string_view name, std::string_view side) = 0;
  // Leaves the form, undoing what an unsaved edit changed.
  virtual void ABBANDONA() = 0;

  // The note the writes of a row change go to (conversion_note.h): the
  // pending conversion's, else the stored document's own; 0 for none.
  virtual uint32_t ChangesNote() { return State().sourceRecno; }
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_HOST_H_
