// STAMPANTE: the logic of the printer list dialog ("Selezione stampante")
// and of its detail form ("Dettaglio stampante"), without widgets.
//
// The dialog holds its own copy of the printer list (ALPR) and the program's
// default printer (CDEFPRINTER). Every operation works on a row index of the
// list, never on a name prefix, and every change is written to "lpr.ini" at
// once. System queues cannot be deleted, and of their details only the
// default flag changes. Fields holding ";" or a line break are refused: the
// file has no quoting. A printer entered by hand needs a name of its own, an
// address that is a dotted IPv4 address or a host name, and a port 1-65535
// (an entry kept unchanged from the file is not checked again). Nothing here
// changes the desktop's default printer.
#ifndef ZUBO_PDF_STAMPANTE_H_
#define ZUBO_PDF_STAMPANTE_H_

#include <optional>
#include <string>
#include <utility>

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
  // The edit a refused save names.
  enum class Field { kNone, kName, kAddress, kPort };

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

  // Salva of the form opened with `start`. A field that is empty, of the
  // wrong form, or holds ";" or a line break is refused with a warning that
  // names it, `refused` tells which, and nothing changes (false). Otherwise a
  // new entry is appended or the current row replaced, a default flag moves
  // to this entry alone, and the list is written to "lpr.ini".
  bool SALVA(const FormStart& start, const FormInput& input, Field* refused = nullptr);

  // Elimina: removes the current row and writes the file. A system queue is
  // refused with a warning. False when nothing was removed.
  bool ELIMINA();

 private:
  bool IsSystemPrinter(const std::string& name) const;
  // The first wrong field of a hand-entered printer, with its message.
  std::pair<Field, std::string> CheckEntry(const FormStart& start, const PrinterEntry& entry) const;
  void SETLIST();

  std::string programFolder_;
  PrinterList system_;
  PrinterList ALPR_;
  std::string CDEFPRINTER_;
  std::optional<size_t> current_;
};

}  // namespace pdf

#endif  // ZUBO_PDF_STAMPANTE_H_
