// STAMPANTE: the logic of the printer list dialog ("Selezione stampante")
// and of its detail form ("Dettaglio stampante"), without widgets.
//
// The dialog holds its own copy of the printer list (ALPR) and the program's
// default printer (CDEFPRINTER). Every operation works on a row index of the
// list, never on a name prefix, and every change is written to "lpr.ini" at
// once. System queues cannot be deleted, and of their details only the
// default flag changes. Fields holding ";" or a line break are refused: the
// file has no quoting. Nothing here changes the desktop's default printer.
#ifndef ZUBO_PDF_STAMPANTE_H_
#define ZUBO_PDF_STAMPANTE_H_

#include <optional>
#include <string>

#include "pdf/printer_list.h"

namespace pdf {

class STAMPANTE {
 public:
  // The detail form as it opens: mode "S" new printer (empty entry), "M"
  // change, "O" a system queue (name, address and port read-only).
  struct FormStart {
    char mode = 'S';
    PrinterEntry entry;
  };
  // What the user typed in the form.
  struct FormInput {
    std::string name, address, port;
    bool isDefault = false;
  };

  // Loads the list: "lpr.ini" of `programFolder` merged with `system`; the
  // default printer from the flagged entry, else `systemDefault`.
  STAMPANTE(std::string programFolder, PrinterList system, std::optional<std::string> systemDefault);

  const PrinterList& ALPR() const { return ALPR_; }
  const std::string& CDEFPRINTER() const { return CDEFPRINTER_; }
  // The current row (0-based), none when the list is empty or nothing was
  // selected. Opening selects the default printer's row.
  std::optional<size_t> CurrentRow() const { return current_; }
  void SelectRow(size_t row);

  // Nuova: a form for a new printer. Modifica: a form for the current row,
  // none without one.
  FormStart NUOVA() const;
  std::optional<FormStart> MODIFICA() const;

  // Salva of the form opened with `start`. A field holding ";" or a line
  // break is refused with a warning and nothing changes (false). Otherwise a
  // new entry is appended or the current row replaced, a default flag moves
  // to this entry alone, and the list is written to "lpr.ini".
  bool SALVA(const FormStart& start, const FormInput& input);

  // Elimina: removes the current row and writes the file. A system queue is
  // refused with a warning. False when nothing was removed.
  bool ELIMINA();

 private:
  bool IsSystemPrinter(const std::string& name) const;
  void SETLIST();

  std::string programFolder_;
  PrinterList system_;
  PrinterList ALPR_;
  std::string CDEFPRINTER_;
  std::optional<size_t> current_;
};

}  // namespace pdf

#endif  // ZUBO_PDF_STAMPANTE_H_
