/*
 * Compares the accounting settings with the chart of accounts and words what a user has to put
 * right. The checks are a table of setting, caption and required kind, run in order against one
 * chart opened read-only. The setup text depends on that chart too, and takes its menu name from
 * the same helper that callers can use.
 */
#include "accounts/testpcon.h"

#include <string_view>

#include "accounts/pdc.h"
#include "platform/rt/text.h"

namespace accounts {

std::vector<std::string> TESTPCON(const shell::AccountSettings& s) {
  struct Check {
    const std::string& code;
    std::string_view caption;
    std::string_view side;  // the kind the account must be
  };
  const Check checks[] = {
      {s.ivaV, "Sottoconto Iva Vendite", "P"},
      {s.ivaO, "Sottoconto Iva Corrispettivi", "P"},
      {s.ivaA, "Sottoconto Iva Acquisti", "P"},
      {s.mastroC, "Mastro Clienti", "P"},
      {s.mastroF, "Mastro Fornitori", "P"},
      {s.mastroCas, "Mastro Liquidità", "P"},
      {s.ivaR, "Sottoconto Riepilogo Iva", "P"},
      {s.utilP, "Sottoconto Utile/Perdita anni precedenti", "P"},
      {s.utilC, "Sottoconto Utile/Perdita di esercizio", "E"},
  };
  std::vector<std::string> lines;
  PDC pdc({}, true, true);
  for (const Check& c : checks) {
    // Only trailing blanks go: leading ones belong to the code, as in " 5. 1", and the search
    // matches from its first character.
    const std::string code = rt::RTrim(c.code);
    std::string finding;
    if (rt::AllTrim(code).empty()) {
      finding = "(non impostato)";
    } else if (!pdc.IsOpen() || !pdc.SeekCode(code, false)) {
      finding = "(inesistente nel piano dei conti)";
    } else if (pdc.PE() != c.side) {
      // The wording names the kind the setting requires, not the kind that was found.
      finding = c.side == "P" ? "(conto patrimoniale)" : "(conto economico)";
    }
    if (!finding.empty()) lines.push_back("- " + std::string(c.caption) + " " + finding);
  }
  return lines;
}

std::string AccountsMenu(bool manufacturingMenu) { return manufacturingMenu ? "Amministrazione" : "Tabelle"; }

std::string SetupOrder(bool manufacturingMenu) {
  PDC pdc({}, true, true);
  if (pdc.IsOpen()) {
    pdc.GoTop();
    // One row of either kind is enough to suppress the text.
    if (!pdc.Eof()) return {};
  }
  const std::string menu = AccountsMenu(manufacturingMenu);
  return "Il piano dei conti è ancora vuoto. Per la contabilità di una nuova azienda, in quest'ordine:\r"
         "1. '" + menu + " > Piano dei Conti': i mastri e i conti;\r"
         "2. '" + menu + " > Causali Contabili': le causali;\r"
         "3. 'Servizi > Preferenze': i conti predefiniti (Iva, mastri Clienti e Fornitori);\r"
         "4. i clienti e i fornitori, che ricevono il loro conto al salvataggio.";
}

}  // namespace accounts
