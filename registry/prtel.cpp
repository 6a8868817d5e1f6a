/*
 * Prints a phone list with one row per contact, walking the registry from its current record until
 * Eof and scoping a contact table to each subject's name. STPDF sets the title suffix before
 * drawing because HEADER prints it.
 */
#include "registry/prtel.h"

#include <utility>

#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "registry/anacon.h"

namespace registry {

PRTEL::PRTEL(ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRTEL::Footer() { RegistryFooter(*this, env_); }

void PRTEL::HEADER(bool) {
  SetFont("Arial", "BI", 16);
  Cell(0, 10, "Elenco Telefonico" + CTITOLO, 0, 1, "C");
  Ln(3);
  SetFont("Times", "", 10);
  Cell(100, 4, "Denominazione", 1, 0, "C");
  Cell(25, 4, "Telefono", 1, 0, "C");
  Cell(25, 4, "Fax", 1, 0, "C");
  Cell(40, 4, "E-Mail", 1, 1, "C");
}

bool PRTEL::STPDF(const std::string& file, ANAGRAFI& registry, const std::string& titleSuffix) {
  CTITOLO = titleSuffix;
  ANACON contacts({}, true, true);
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    for (; !registry.Eof(); registry.Skip(1)) {
      Cell(70, 4, registry.NOME());
      contacts.ScopeTo(registry.NOME());
      // The name cell leaves the cursor on its line; with no contact to end that line, the break
      // must come from here.
      if (contacts.Eof()) Ln(4);
      for (int counter = 1; !contacts.Eof(); contacts.Skip(1), ++counter) {
        // From the second contact on, an empty cell as wide as the name keeps the columns aligned.
        if (counter > 1) Cell(70, 4, "");
        Cell(30, 4, rt::AllTrim(contacts.DESCRIZ()).empty() ? contacts.TIPO() : contacts.DESCRIZ());
        Cell(25, 4, contacts.TEL());
        Cell(25, 4, contacts.FAX());
        Cell(40, 4, contacts.EMAIL(), 0, 1);
        SetDrawColor(180);
        Cell(190, 0, "", 1, 1);
        SetDrawColor(0);
      }
      Cell(190, 0, "", 1, 1);
    }
    Output(file);
  });
}

}  // namespace registry
