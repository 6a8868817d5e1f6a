#include "shell/commands.h"

#include <set>

#include "base/totlo.h"

namespace shell {

namespace commands_detail {

MenuItem Cmd(std::string text, std::string command) { return {std::move(text), std::move(command), {}}; }
MenuItem Popup(std::string text, std::vector<MenuItem> children) { return {std::move(text), {}, std::move(children)}; }
MenuItem Sep() { return {"-", {}, {}}; }

MenuItem HelpMenu() {
  return Popup("&?", {Cmd("&Guida", "HelpIndex"), Cmd("&Informazioni su...", "HelpAbout")});
}

std::vector<MenuItem> Menu1() {
  return {
      Popup("Servi&zi", {Cmd("&Anno attivo", "SELANNO"), Cmd("&Manutenzione", "_MANUTENZIONE"),
                         Cmd("&Backup dati", "SBACK"), Cmd("&Preferenze", "_PREFERENZE"),
                         Cmd("&Dati azienda", "DATIAZIENDA"),
                         Cmd("&Stampante", "_STAMPANTI"), Cmd("&Rintraccia Oggetto", "_TRACKFIND"),
                         Cmd("&Importazione Dati", "_IMPORWUX"), Sep(), Cmd("&Operatori", "OPERATORI"),
                         Cmd("Rilascia &uso esclusivo", "RILASCIATOTLO")}),
      Popup("&Magazzino",
            {Cmd("Movimenti &diversi", "_MOVIALTRI"),
             Popup("&Listini e sconti", {Cmd("&Ricalcolo listini", "_CALCLISTINI"),
                                         Cmd("&Stampa listini", "_STAMPALISTINI"), Sep(),
                                         Cmd("S&conti", "_CREASCONTI"), Cmd("&Gruppi", "_GRUPPIS")}),
             Popup("&Inventari e Statistiche",
                   {Cmd("&Giacenza", "_GIACENZA"), Cmd("&Sottoscorta", "_SOTTOSCORTA"), Cmd("&Volumi", "_VOLUMI"),
                    Cmd("&Previsione", "_PREVMAG"), Cmd("&Costi", "_COSTI"), Cmd("V&erifica", "_MAGAVER")}),
             Cmd("Vendite al &Dettaglio", "TOTCORR"), Cmd("C&orrispettivi", "_BANCO")}),
      Popup("&Tabelle", {Cmd("Aliquote &IVA", "_ALIIVA"), Cmd("&Pagamenti", "_PAGAMENTI"),
                         Cmd("&Banche", "_BANCHE"), Cmd("&Categorie Oggetti", "_CODMERCEOL"),
                         Cmd("&Tipo Oggetti", "_CODTIPO"), Cmd("Causali &Movimento", "_CAUSALI"),
                         Cmd("Ca&usali Contabili", "_CONTCAU"), Cmd("Piano dei C&onti", "_PIANODEICONTI"),
                         Cmd("Ce&ntri di Costo", "_CECOS")}),
      Popup("&Archivi", {Cmd("&Anagrafica", "_ANAGRAFICA"), Cmd("Art&icoli", "_ITEM")}),
      Cmd("A&nagrafica", "_ANAGRAFICA"),
      Popup("&Documenti", {Cmd("&Vendite", "_VENDITE"), Cmd("&Acquisti", "_ACQUISTI"), Sep(),
                           Cmd("Visualizza &fattura elettronica ricevuta", "VIEWFAT")}),
      Popup("&Contabilità",
            {Cmd("Prima &Nota", "_PRNOTA"), Cmd("&Estratti", "ESTRATTI"), Cmd("S&aldi", "SALDICON"),
             Popup("&Stampe", {Cmd("&Registri", "_CONTASTA")}),
             Popup("&Chiusure e bilanci", {Cmd("Bilancio &apertura", "BILANCIO_A"),
                                           Cmd("Bilancio &periodico", "BILANCIO_P"),
                                           Cmd("Chiusura di &Esercizio", "BILANCIO_C"),
                                           Cmd("Centri di C&osto", "BILANCIO_E")})}),
      Cmd("&Scadenze", "AGENDA_START"),
      HelpMenu(),
  };
}

std::vector<MenuItem> IMenu() {
  return {
      Popup("Servizi", {Cmd("&Anno Attivo", "SELANNO"), Cmd("&Manutenzione", "_MANUTENZIONE"),
                        Cmd("&Backup Dati", "SBACK"), Cmd("&Preferenze", "PREFERENZE"),
                        Cmd("&Dati azienda", "DATIAZIENDA"),
                        Cmd("&Stampante", "_STAMPANTI"), Cmd("&Rintraccia Oggetto", "_TRACKFIND"),
                        Cmd("&Importazione dati", "IMPOWUX"), Sep(),
                        Cmd("&Operatori", "OPERATORI"), Cmd("Rilascia &uso esclusivo", "RILASCIATOTLO")}),
      Popup("Amministrazione",
            {Cmd("Aliquote Iva", "_ALIIVA"), Cmd("Pagamenti", "_PAGAMENTI"), Cmd("Banche", "_BANCHE"),
             Cmd("Anagrafica", "_ANAGRAFICA"), Cmd("Prima Nota", "_PRNOTA"), Cmd("&Estratti", "ESTRATTI"),
             Cmd("&Saldi", "SALDICON"), Cmd("&Registri", "CONTASTA"),
             Popup("Chiusure e Bilanci", {Cmd("Bilancio Periodico", "BILANCIO_P"),
                                          Cmd("Bilancio Apertura", "BILANCIO_A"),
                                          Cmd("Bilancio Finale", "BILANCIO_C")}),
             Cmd("Causali Contabili", "_CONTCAU"), Cmd("Piano dei Conti", "_PIANODEICONTI"),
             Cmd("Centri di Costo", "_CECOS")}),
      Popup("Magazzino",
            {Cmd("Categorie", "_CODMERCEOL"), Cmd("Tipo", "_CODTIPO"), Cmd("Causali movimento", "_CAUSALI"),
             Cmd("Clienti e Fornitori", "_ANAGRAFICA"), Cmd("Oggetti", "_ITEM"),
             Cmd("Movimenti Diversi", "_MOVIALTRI"),
             Popup("Inventari", {Cmd("Giacenze", "_GIACENZA"), Cmd("Sottoscorta", "_SOTTOSCORTA"),
                                 Cmd("Volumi", "_VOLUMI"), Cmd("Previsione", "_PREVMAG"), Cmd("&Costi", "_COSTI"),
                                 Cmd("V&erifica", "MAGAVER")}),
             Cmd("Vendite al Dettaglio", "TOTCORR"), Cmd("Corrispettivi", "_BANCO")}),
      Popup("Vendite", {Cmd("&Anagrafica", "CLIENTI"), Cmd("&Prodotti", "PRODOTTI"), Cmd("&Movimenti", "_VENDITE"),
                        Popup("Listini e Sconti", {Cmd("Ricalcolo Listini", "_CALCLISTINI"),
                                                   Cmd("Stampa Listini", "_STAMPALISTINI"), Sep(),
                                                   Cmd("Sconti", "_CREASCONTI"), Cmd("Gruppi", "_GRUPPIS")})}),
      Popup("Acquisti", {Cmd("&Anagrafica", "FORNITORI"), Cmd("Materie &Prime", "MATPRI"),
                         Cmd("&Movimenti", "_ACQUISTI"), Sep(),
                         Cmd("Visualizza &fattura elettronica ricevuta", "VIEWFAT")}),
      Popup("Produzione", {Cmd("Prodotti", "PRODOTTI"), Cmd("Lotti/Commesse", "_COMMMAIN"),
                           Cmd("Operatori", "_MAOP"), Cmd("Macchine e Utensili", "_MAUT")}),
      Popup("Personale", {Cmd("&Addetti", "MAOP"), Sep(), Cmd("Addizionali", "ADDIZIONALI")}),
      Cmd("&Scadenze", "AGENDA_START"),
      HelpMenu(),
  };
}

void Collect(const std::vector<MenuItem>& items, std::vector<std::string>* out, std::set<std::string>* seen) {
  for (const MenuItem& item : items) {
    if (!item.command.empty() && seen->insert(item.command).second) out->push_back(item.command);
    Collect(item.children, out, seen);
  }
}

}  // namespace commands_detail

const std::vector<MenuItem>& MenuBar(bool manufacturing) {
  static const std::vector<MenuItem> menu1 = commands_detail::Menu1();
  static const std::vector<MenuItem> iMenu = commands_detail::IMenu();
  return manufacturing ? iMenu : menu1;
}

std::vector<std::string> CommandsOf(const std::vector<MenuItem>& bar) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  commands_detail::Collect(bar, &out, &seen);
  return out;
}

std::string_view CommandRights(std::string_view symbol) {
  static const std::map<std::string, std::string, std::less<>> rights = {{"OPERATORI", "Z"}, {"RILASCIATOTLO", "Z"}, {"DATIAZIENDA", "Z"}};
  const auto it = rights.find(symbol);
  return it == rights.end() ? std::string_view() : std::string_view(it->second);
}

bool CommandAllowed(std::string_view symbol, std::string_view rightsLetter) {
  const std::string_view allowed = CommandRights(symbol);
  if (allowed.empty() || rightsLetter == "Z") return true;
  return rightsLetter.size() == 1 && allowed.find(rightsLetter) != std::string_view::npos;
}

Commands& Commands::Program() {
  static Commands commands;
  return commands;
}

void Commands::Install(std::string symbol, Handler handler) { handlers_[std::move(symbol)] = std::move(handler); }

void Commands::Remove(std::string_view symbol) {
  const auto it = handlers_.find(symbol);
  if (it != handlers_.end()) handlers_.erase(it);
}

bool Commands::Available(std::string_view symbol) const { return handlers_.contains(symbol); }

bool Commands::Dispatch(std::string_view symbol, QWidget* owner, const std::function<bool()>& sessionAlive) const {
  const auto it = handlers_.find(symbol);
  if (it == handlers_.end()) return false;
  if (sessionAlive && !sessionAlive()) return false;
  if (!TOTLO("1")) return false;
  it->second(owner);
  return true;
}

}  // namespace shell
