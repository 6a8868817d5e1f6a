#include "app/wiring/program_wiring.h"

#include "app/wiring/bom_wiring.h"
#include "app/wiring/document_form_wiring.h"
#include "app/wiring/quick_item_wiring.h"

#include <QApplication>
#include <QMdiArea>
#include <optional>

#include "accounts/subaccounts.h"
#include "accounts/testpcon.h"
#include "accounts/window/cecos.h"
#include "accounts/window/contcau.h"
#include "accounts/window/pdcnew.h"
#include "accounts/window/pdcv.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/updatedb.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_print.h"
#include "documents/form/doc_texts.h"
#include "documents/form/docman.h"
#include "documents/form/form_commands.h"
#include "documents/form/moviform.h"
#include "documents/lists/gestaccredito.h"
#include "documents/lists/gestddtfatta.h"
#include "documents/lists/gestddtfattv.h"
#include "documents/lists/gestdiversi.h"
#include "documents/lists/gestordini.h"
#include "documents/lists/itemfuorim.h"
#include "documents/lists/itemfuorim.h"
#include "documents/lists/movialtri.h"
#include "documents/lists/movimenti.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/movipaga.h"
#include "documents/print/viewfat.h"
#include "documents/print/work_tables.h"
#include "documents/rows/pagfat.h"
#include "documents/lines/payment_note.h"
#include "documents/store/movidoc.h"
#include "documents/store/proposed_entry_note.h"
#include "duedates/agenda.h"
#include "duedates/agenda_hooks.h"
#include "duedates/core/due_copies.h"
#include "duedates/reports/saldiage.h"
#include "duedates/reports/stampage.h"
#include "duedates/scadvoci.h"
#include "einvoice/fattxml.h"
#include "exchange/fattfilco.h"
#include "exchange/wux_send.h"
#include "items/core/lookups.h"
#include "itemhistory/itemmovi.h"
#include "itemhistory/itlabel.h"
#include "itemhistory/stampeitems.h"
#include "items/item_commands.h"
#include "items/item_list.h"
#include "items/logic/item_startup.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "online/importwux.h"
#include "online/upgd.h"
#include "online/uplwux.h"
#include "pdf/output_file.h"
#include "pdf/printer_list.h"
#include "pdf/run_printers.h"
#include "pdf/width_tables.h"
#include "pdf/window/stampante_dialog.h"
#include "pdf/window/table_print.h"
#include "plant/tcode.h"
#include "platform/print/cups_printers.h"
#include "platform/rt/date.h"
#include "pricing/rule_items.h"
#include "pricing/window/anaeco.h"
#include "production/addizionali.h"
#include "production/commmain.h"
#include "production/maop.h"
#include "production/maut.h"
#include "production/trackfind.h"
#include "pricing/window/calclistini.h"
#include "pricing/window/creasconti.h"
#include "pricing/window/gruppis.h"
#include "pricing/window/stampalistini.h"
#include "registers/bilanci_dialogs.h"
#include "registers/contasta.h"
#include "registers/extrasta.h"
#include "registry/boxanagrafica.h"
#include "registry/registry_env.h"
#include "registry/window/anagrafica.h"
#include "registry/window/registry_window_env.h"
#include "riba/riflux.h"
#include "settings/book_hold.h"
#include "settings/preferenze.h"
#include "shell/commands.h"
#include "shell/guses.h"
#include "shell/help.h"
#include "shell/startup.h"
#include "shell/startup_sequence.h"
#include "shell/window/mainwindow.h"
#include "shell/window/sback_dialog.h"
#include "shell/window/selanno_dialog.h"
#include "shell/window/table_services.h"
#include "tables/aliiva.h"
#include "tables/banc.h"
#include "tables/causali.h"
#include "tables/codmt.h"
#include "tables/core/aliiva_logic.h"
#include "tables/core/pagamenti_logic.h"
#include "tables/pagamenti.h"
#include "tables/tables_env.h"
#include "till/banco.h"
#include "till/banco_logic.h"
#include "till/totalcorr.h"
#include "ui/alt_keys.h"
#include "ui/combo_popup_keys.h"
#include "ui/help_display.h"
#include "ui/radio_keys.h"
#include "ui/table_print.h"
#include "ui/wait_window.h"
#include "warehouse/stock/costesotto.h"
#include "warehouse/stock/giacenza.h"
#include "warehouse/stock/magaver.h"
#include "warehouse/stock/main_site.h"
#include "warehouse/stock/prevmag.h"
#include "warehouse/stock/volumi.h"
#include "years/manusys_dialog.h"
#include "years/years_install.h"

namespace wiring {
namespace {

using OpenInArea = void (*)(QMdiArea*);

// A command that opens a window in the main window's MDI area.
shell::Commands::Handler InArea(OpenInArea open) {
  return [open](QWidget* owner) {
    if (auto* main = qobject_cast<shell::MAINWINDOW*>(owner)) open(main->MdiArea());
  };
}

void ShowHelpTopic(std::string_view topic) { shell::ShowHelp(topic); }

void OpenPreferencesFrom(QWidget* owner) { settings::OpenPreferences(ProgramPreferencesEnv(owner), owner); }

void ChooseYear(QWidget* owner) {
  auto* main = qobject_cast<shell::MAINWINDOW*>(owner);
  const data::YearHooks hooks = data::ShellYearHooks(
      [main] {
        if (main) main->SETCA(shell::CaptionText());
        // The year opened is worked on only once the conversions its stopped
        // programs left are undone.
        documents::form::RepairConversionsOnOpening();
      },
      [main] {
        if (main) main->CloseAllChildren();
      });
  data::RunSelanno(hooks, false, rt::Date::Today().Year(), owner);
}

void Backup(QWidget* owner) {
  data::SbackDialog dialog(owner);
  dialog.exec();
}

// The registry window, opened on the tab of `start`.
template <registry::Kind start>
void Registry(QWidget* owner) {
  if (auto* main = qobject_cast<shell::MAINWINDOW*>(owner)) registry::OpenAnagraficaWindow(main->MdiArea(), start);
}

// The record of the agenda's selected row; 0 when none is selected.
uint32_t SelectedDueDate(const duedates::AGENDA& agenda) {
  const int row = agenda.SelectedRow();
  return row >= 0 ? agenda.Rows()[row].recno : 0;
}

// The agenda's prints, export and balances.
duedates::AgendaHooks AgendaReports() {
  duedates::AgendaHooks hooks;
  hooks.stampa = [](duedates::AGENDA& a) { duedates::reports::STAMPA(&a, a.Table(), SelectedDueDate(a), false); };
  hooks.expage = [](duedates::AGENDA& a) { duedates::reports::STAMPA(&a, a.Table(), SelectedDueDate(a), true); };
  hooks.saldi = [](duedates::AGENDA& a) {
    if (const uint32_t recno = SelectedDueDate(a); recno != 0) a.Table().GoTo(recno);
    duedates::reports::OpenSaldiage(&a, a.Table());
  };
  return hooks;
}

struct Command {
  const char* symbol;
  shell::Commands::Handler handler;
};

std::vector<Command> ProgramCommands() {
  return {
      // The two menu bars name the exchange-file import differently.
      {"_IMPORWUX", online::OpenImporwux},
      {"IMPOWUX", online::OpenImporwux},
      {"_ALIIVA", InArea(tables::OpenIvaWindow)},
      {"_PAGAMENTI", InArea(tables::OpenPagamentiWindow)},
      {"_BANCHE", InArea(tables::OpenBancheWindow)},
      {"_CODMERCEOL", InArea(tables::OpenCodMerceolWindow)},
      {"_CODTIPO", InArea(tables::OpenCodTipoWindow)},
      {"_CAUSALI", InArea(tables::OpenCausaliWindow)},
      {"_COMMMAIN", InArea(production::OpenCommmainWindow)},
      {"ADDIZIONALI", InArea(production::OpenAddizionaliWindow)},
      {"_PRNOTA", InArea(journal::OpenPrNotaWindow)},
      {"_ITEM", InArea([](QMdiArea* area) { items::OpenItemWindow(area, ""); })},
      {"MATPRI", InArea([](QMdiArea* area) { items::OpenItemWindow(area, "I"); })},
      {"PRODOTTI", InArea([](QMdiArea* area) { items::OpenItemWindow(area, "B"); })},
      {"CLIENTI", Registry<registry::Kind::kCustomers>},
      {"FORNITORI", Registry<registry::Kind::kSuppliers>},
      {"_ANAGRAFICA", Registry<registry::Kind::kAll>},
      {"_GRUPPIS", InArea(pricing::OpenGruppiWindow)},
      {"_CREASCONTI", InArea(pricing::OpenScontiWindow)},
      {"_CALCLISTINI", InArea(pricing::OpenCalcListini)},
      {"_STAMPALISTINI", InArea(pricing::OpenStampaListini)},
      // The two menu bars name the preferences command differently.
      {"_PREFERENZE", OpenPreferencesFrom},
      {"PREFERENZE", OpenPreferencesFrom},
      {"SELANNO", ChooseYear},
      {"SBACK", Backup},
      {"_MANUTENZIONE",
       [](QWidget* owner) {
         auto* main = qobject_cast<shell::MAINWINDOW*>(owner);
         years::MANUTENZIONE(owner, [main] {
           if (main) main->CloseAllChildren();
         });
       }},
      {"_STAMPANTI", pdf::OpenStampante},
      {"AGENDA_START", InArea(duedates::OpenAgenda)},
      {"_PIANODEICONTI", accounts::OpenPianoDeiConti},
      {"_CONTCAU", InArea(accounts::OpenContcauWindow)},
      {"_CECOS", InArea(accounts::OpenCecosWindow)},
      // Both menu bars' entries pass the session and exclusive-operation checks.
      {"_MAGAVER", InArea(warehouse::OpenMagaverWindow)},
      {"MAGAVER", InArea(warehouse::OpenMagaverWindow)},
      {"_GIACENZA", InArea(warehouse::OpenGiacenza)},
      {"_VOLUMI", InArea(warehouse::OpenVolumi)},
      {"_COSTI", InArea(warehouse::OpenCosti)},
      {"_SOTTOSCORTA", InArea(warehouse::OpenSottoscorta)},
      {"_PREVMAG", InArea(warehouse::OpenPrevmag)},
      {"_ACQUISTI", InArea([](QMdiArea* area) { documents::lists::OpenMovimenti(area, "A"); })},
      {"VIEWFAT", [](QWidget*) { documents::ViewReceivedInvoice(); }},
      {"_VENDITE", InArea([](QMdiArea* area) { documents::lists::OpenMovimenti(area, "V"); })},
      {"_MOVIALTRI", InArea(documents::lists::OpenMovialtri)},
      // The two menu bars name the register dialog differently.
      {"_CONTASTA", registers::OpenCONTASTA},
      {"CONTASTA", registers::OpenCONTASTA},
      {"ESTRATTI", [](QWidget* owner) { registers::OpenEXTRASTA(owner, "E"); }},
      {"SALDICON", [](QWidget* owner) { registers::OpenEXTRASTA(owner, "S"); }},
      {"BILANCIO_P", [](QWidget* owner) { registers::RunBalanceCommand(owner, 'P'); }},
      {"BILANCIO_A", [](QWidget* owner) { registers::RunBalanceCommand(owner, 'A'); }},
      {"BILANCIO_C", [](QWidget* owner) { registers::RunBalanceCommand(owner, 'C'); }},
      {"BILANCIO_E", [](QWidget* owner) { registers::RunBalanceCommand(owner, 'E'); }},
      {"_BANCO", InArea(till::OpenTills)},
      {"TOTCORR", till::TOTCORR},
      {"_TRACKFIND", production::OpenTrackfind},
      // The two menu bars' entries for the operators ("Operatori", "&Addetti").
      {"_MAOP", InArea(production::OpenMaopWindow)},
      {"MAOP", InArea(production::OpenMaopWindow)},
      {"_MAUT", InArea(production::OpenMautWindow)},
  };
}

// The MDI area a window lives in; null when it is a top-level window.
QMdiArea* AreaOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
  }
  return nullptr;
}

// What the till opens in the other subsystems.
till::TillServices TillServices() {
  till::TillServices services;
  services.pickItem = [](QWidget* owner, items::ItemReceiver& receiver) {
    items::ItemListOpening opening;
    opening.receiver = &receiver;
    opening.side = "V";
    opening.marker = "aa";
    auto* list = new items::ITEM(opening);
    // The list hands its items to the till: it goes when the till goes.
    if (auto* tillWindow = dynamic_cast<QObject*>(&receiver)) {
      QObject::connect(tillWindow, &QObject::destroyed, list, &QWidget::close);
    }
    if (QMdiArea* area = AreaOf(owner)) {
      list->ShowInArea(area);
    } else {
      list->show();
    }
  };
  // The till is the receiver of the item it asked for: it sells it once saved.
  services.newItem = [](QWidget* owner, const std::string& code, double qty) {
    OpenQuickItem(owner, "V", "aa", code, qty, dynamic_cast<items::ItemReceiver*>(owner));
  };
  services.outOfWarehouse = [](QWidget* owner, const std::string& vat) -> std::optional<till::OutOfWarehouseLine> {
    documents::lists::ITEMFUORIM dialog(owner, "aa", vat);
    dialog.exec();
    if (!dialog.LOK()) return std::nullopt;
    const documents::lists::FuoriLine& l = *dialog.Line();
    return till::OutOfWarehouseLine{l.SDESCRIZ, l.SUM, l.NQTA, l.NPREZZO, l.SSCONTO, l.SCODIVA, l.NALIVA, l.STIPO};
  };
  return services;
}

// The run's printer list and default printer, once the main window exists.
shell::Startup::Outcome LoadPrinters() {
  pdf::LoadRunPrinters(shell::Glob().programFolder, pdf::GETWINPRINTERS(), print::SystemDefaultPrinter());
  return shell::Startup::Outcome::kGoOn;
}

// Without the width tables no report can be drawn: say so at start, not at
// the first print.
shell::Startup::Outcome CheckWidthTables() {
  const std::vector<std::string> missing = pdf::MissingWidthTables(shell::Glob().installFolder);
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    shell::ERROR("Mancano le tabelle delle larghezze dei caratteri per la stampa PDF:\r" + names +
                 "\rI documenti non potranno essere stampati: reinstallare il programma.");
  }
  return shell::Startup::Outcome::kGoOn;
}

// The chart of accounts as the preferences' account picker: the whole chart.
class ChartPicker final : public settings::AccountPicker {
 public:
  std::string PickAccount(QWidget* owner) override { return accounts::PickAccount(owner).code; }
};

// While the settings check is on, the accounts the settings name that the
// chart does not hold as they should are shown at start.
shell::Startup::Outcome CheckAccountSettings() {
  std::string text;
  const std::vector<std::string> findings =
      shell::Glob().parameterTest ? accounts::TESTPCON(shell::Glob().accounts) : std::vector<std::string>{};
  if (!findings.empty()) {
    text = accounts::kSettingsCheckHeading;
    for (const std::string& line : findings) text += "\r" + line;
    // A new firm is told once, here, what comes before what.
    if (const std::string order = accounts::SetupOrder(shell::Glob().settings.produzione); !order.empty()) text += "\r\r" + order;
  }
  // A firm without any due date yet is told how its invoices get them.
  if (!shell::Glob().settings.scadenze && documents::form::MoviformLogic::AgendaEmpty()) {
    text += (text.empty() ? "" : "\r\r") + std::string(documents::form::kDueDatesByKey);
  }
  if (!text.empty()) shell::WARNING(text);
  return shell::Startup::Outcome::kGoOn;
}

// The registry's save gives each customer, supplier and agent its account;
// the new-account dialog opens over the window the user works in.
void GiveSubAccounts(registry::ANAGRAFI& table) {
  accounts::SubAccountEnv env;
  env.todayYear = rt::Date::Today().Year();
  env.dialog = [](const accounts::PdcNewOpening& opening, const std::string& folder) {
    return accounts::RunPdcNew(QApplication::activeWindow(), opening, folder);
  };
  accounts::TESTANAPDC(table, env);
}

// The journal entry proposed for a payment record, asked for by `asking`.
void ProposePaymentEntryFor(QWidget* asking, uint32_t recno, const rt::Date& date, double amount) {
  documents::MOVIDOC doc({}, true, true);
  if (!doc.IsOpen() || !doc.GoTo(recno) || doc.Eof()) return;
  journal::OpenDocumentEntry(asking, doc, date, amount, {});
}

// The same, asked for by the window the user works in.
void ProposePaymentEntry(uint32_t recno, int, const rt::Date& date, double amount) {
  ProposePaymentEntryFor(QApplication::activeWindow(), recno, date, amount);
}

// The action dialog of a document's kind, shown over the document form.
std::optional<documents::form::ActionChoice> RunActionDialog(const std::string& name,
                                                             const documents::form::ActionRequest& q) {
  namespace dl = documents::lists;
  dl::ActionParams p = q;
  p.printer = pdf::Printers().GCDEFPRINTER;
  QWidget* owner = QApplication::activeWindow();
  std::unique_ptr<dl::ActionDialog> d;
  if (name == "GESTORDINI") {
    d = std::make_unique<dl::GESTORDINI>(owner, p);
  } else if (name == "GESTDDTFATTV") {
    d = std::make_unique<dl::GESTDDTFATTV>(owner, p, q.nome, q.numprot);
  } else if (name == "GESTDDTFATTA") {
    d = std::make_unique<dl::GESTDDTFATTA>(owner, p);
  } else if (name == "GESTACCREDITO") {
    d = std::make_unique<dl::GESTACCREDITO>(owner, p);
  } else if (name == "GESTDIVERSIDDT") {
    d = std::make_unique<dl::GESTDIVERSIDDT>(owner, p, q.dcausal, q.nome, q.numprot);
  } else if (name == "GESTDIVERSI") {
    d = std::make_unique<dl::GESTDIVERSI>(owner, p, q.dcausal);
    d->resize(294, 252);
  } else {
    return std::nullopt;
  }
  d->exec();
  return d->Result();
}

// The document form's "Gestione documento".
void InstallDocumentManagement() {
  documents::form::SetFormCommand("GESTIONE", [](documents::form::MOVIFORM& form) {
    documents::form::DocManEnv env;
    env.dialogs = RunActionDialog;
    env.journal = [&form](uint32_t recno, int, const rt::Date& date, double amount) {
      ProposePaymentEntryFor(&form, recno, date, amount);
    };
    env.print = [](documents::form::MoviformLogic& logic, const documents::form::ActionChoice& choice) {
      documents::form::PrintDocument(logic, choice, ProgramDocPrintEnv());
    };
    documents::form::GESTIONE(form.Logic(), env);
  });
}

// The discount rules once their item field holds the whole code: the rules
// stored with 12 characters get their whole code back, then an item-code
// conversion that waited for the wider field converts them.
void WidenDiscountRuleItems() {
  pricing::RestoreRuleItemCodes();
  items::FinishItemCodeConversion();
}

}  // namespace

documents::form::DocPrintEnv ProgramDocPrintEnv() {
  documents::form::DocPrintEnv env;
  env.labels = [](const std::string& job, const std::string& printer,
                  const std::vector<documents::form::LabelRecord>& entries, int type, int start) {
    itemhistory::PrintLabels(job, printer, entries, type, start, itemhistory::LabelEnv::FromRun());
  };
  return env;
}

settings::PreferencesEnv ProgramPreferencesEnv(QWidget* owner) {
  auto* main = qobject_cast<shell::MAINWINDOW*>(owner);
  settings::PreferencesEnv env;
  env.companyName = shell::Glob().companyName;
  env.companyVat = shell::Glob().companyVat;
  env.showHelp = ShowHelpTopic;
  env.siteNames = [] { return registry::BOXANAGRAFICA(registry::PickerMode::kSites); };
  env.mainSiteRenamed = [](const std::string& before, const std::string& now) {
    // The other workstations take the new name from the shared file before
    // their next booking at a site.
    return warehouse::RenameMainSiteWithHistory(before, now, [&now] {
      bool written = false;
      shell::RWVALINI(true, true, {{"MSede", "SedeP", now}}, &written);
      return written;
    });
  };
  env.discountsMenu = [main](bool) {
    if (main) main->UpdateMenu();
  };
  env.sessionCheck = [main] { return main == nullptr || main->OKGUSE(); };
  static ChartPicker picker;
  env.accountPicker = &picker;
  return env;
}

void InstallSubsystems() {
  ui::InstallComboPopupKeys();
  ui::InstallRadioKeys();
  ui::InstallAltLetterKeys();
  shell::RegisterStartupStep("TESTERROR", [] {
    online::TESTERROR();
    return shell::Startup::Outcome::kGoOn;
  });
  // A started update program takes over: this run ends.
  shell::RegisterStartupStep("UPGD", [] {
    return online::UPGD() ? shell::Startup::Outcome::kEnd : shell::Startup::Outcome::kGoOn;
  });
  shell::RegisterStartupStep("POSTINIT: elenco stampanti", LoadPrinters);
  shell::RegisterStartupStep("Tabelle larghezze font PDF", CheckWidthTables);
  shell::RegisterStartupStep("NBCod", [] {
    items::CheckItemCodeLength();
    return shell::Startup::Outcome::kGoOn;
  });
  data::SetLastItemCodeSource(items::LastItemCodeForCounter);
  data::InstallTableServices();
  // The exclusive-operation flag names its holder's session, so that a
  // flag a killed program left is told from one held at work.
  shell::SetTotloHolderCheck(shell::SessionIdentity, shell::SessionAlive);
  data::RegisterUpgradeConversion("movidoc", documents::ConvertSectionNumbers);
  data::RegisterUpgradeConversion("tsconti", WidenDiscountRuleItems);
  data::RegisterUpgradeConversion("tcode", plant::GiveLotRowsTheirYears);
  data::RegisterUpgradeConversion("todo", duedates::TakeFurtherPartsFromCopies);
  years::InstallYears();
  ui::SetHelpDisplay({[](std::string_view topic) { return shell::HelpPage(shell::Glob().installFolder, topic).has_value(); },
                      ShowHelpTopic});
  ui::SetTablePrinter(pdf::PrintTableList);
  // A save waiting for another workstation's definitive print shows the
  // clerk what it waits for, and lets him stop waiting.
  settings::SetBookHoldWait(ui::WaitModally);
  // So does a conversion given back waiting for a record another one holds.
  documents::form::SetGiveBackWait(ui::WaitModally);
  shell::RegisterStartupStep("TESTPCON", CheckAccountSettings);
  // Conversions that stopped programs left in the year are undone before
  // any work on its documents.
  shell::RegisterStartupStep("Conversioni interrotte", [] {
    documents::form::RepairConversionsOnOpening();
    return shell::Startup::Outcome::kGoOn;
  });
  // Documents whose entry's proposal stood when their program ended
  // (killed, or closed out by another workstation) are out of the books
  // with nothing showing it: the clerk is told which, and how to enter them.
  shell::RegisterStartupStep("Movimenti proposti non registrati", [] {
    shell::ShowRepairOutcome(documents::EntriesLeftByEndedPrograms(), {});
    return shell::Startup::Outcome::kGoOn;
  });
  // Payments whose due dates stopped programs left unreconciled are
  // reconciled before any work on the agenda or the bank's receipts.
  shell::RegisterStartupStep("Pagamenti interrotti", [] {
    documents::RepairPaymentsOnOpening();
    return shell::Startup::Outcome::kGoOn;
  });
  // The sales list warns when it opens of zero-rate VAT codes without their
  // nature, which the exchange system refuses.
  shell::RegisterStartupStep("TESTNATIVA", [] {
    documents::lists::SetMissingNature(tables::TESTNATIVA());
    documents::lists::SetGenericNatures(tables::GenericNatureCodes());
    return shell::Startup::Outcome::kGoOn;
  });
  // A file of counts from another site opens the inventory check, as its
  // menu command does from the main window.
  online::SetInventoryCheckOpener(InArea(warehouse::OpenMagaverWindow));
  // The exchange files that the movements and the inventory check send go
  // through the one-file upload, which tells the user its outcome.
  exchange::SetExchangeUpload(
      [](const std::string& folder, const std::string& file) { return online::UPLWUX(folder, file, true); });
  till::SetTillServices(TillServices());
  shell::RegisterStartupStep("TESTCORR", [] {
    till::TESTCORR();
    return shell::Startup::Outcome::kGoOn;
  });
  tables::SetChargeItemLookup([](std::string_view key) {
    const items::FoundItem item = items::FINDITEM(key);
    return tables::HeldExpense{item.code, item.description, item.listino1};
  });
  tables::SetTablesEnv({[](QWidget* owner) { return accounts::PickAccount(owner, "P").code; }});
  registry::SetRegistryEnv({GiveSubAccounts});
  journal::SetAccountPicker([](QWidget* owner, const std::string& node,
                               const std::string& folder) -> std::optional<journal::Account> {
    const accounts::AccountChoice choice = accounts::PickAccount(owner, node, folder);
    if (choice.code.empty()) return std::nullopt;
    return journal::Account{choice.code, choice.description};
  });
  registry::SetRegistryWindowEnv({pricing::OpenAnaeco});
  duedates::SetAgendaHooks(AgendaReports());
  documents::RegisterPaymentService(ProposePaymentEntry);
  InstallDocumentManagement();
  items::SetItemPrintsCommand(itemhistory::OpenItemPrints);
  items::SetItemHistoryCommand([](const items::ItemHistoryRequest& r) {
    itemhistory::OpenItemHistory(r.owner, *r.table, r.recno, r.code);
  });
  duedates::SetOutsideRowDialog([](QWidget* owner, const std::string& vat) -> std::optional<duedates::OutsideRow> {
    const std::optional<documents::lists::FuoriLine> line = documents::lists::RunItemFuoriM(owner, "P", vat);
    if (!line) return std::nullopt;
    duedates::OutsideRow row;
    row.description = line->SDESCRIZ;
    row.unit = line->SUM;
    row.quantity = line->NQTA;
    row.price = line->NPREZZO;
    row.discount = line->SSCONTO;
    row.vatCode = line->SCODIVA;
    row.vatRate = line->NALIVA;
    row.goods = line->STIPO == "I";
    return row;
  });
  // A receipt whose payment a stopped program left unreconciled is settled
  // before the selection, never offered to the bank again.
  duedates::reports::SetBankReceiptOpener(
      [](QWidget* owner, db::DbServer& todo, const duedates::reports::RibaOpening& opening) {
        documents::RepairPaymentsOnOpening();
        riba::OpenBankReceipts(owner, todo, opening);
      });
  InstallDocumentForm();
  InstallBillOfMaterials();
  // The document printer writes the e-invoice files through the e-invoice
  // subsystem's writers.
  documents::SetEInvoiceWriters(
      [](const documents::EInvoiceInfo& i, documents::S_FATT& h, documents::S_FATT_C& r, documents::S_IVA_F& v,
         const std::string&, const std::vector<tables::Instalment>& instalments) -> std::string {
        einvoice::EInvoiceData data{i.nprogpa, i.codpa, i.referenceGroups, i.notes,
                                    i.fatel,   i.pec,   i.docType,         i.stampDuty};
        for (const documents::LinkedInvoiceInfo& l : i.linkedInvoices) data.linkedInvoices.push_back({l.number, l.date});
        const std::string name = einvoice::FATTXML(data, h, r, v, instalments);
        return name.empty() ? std::string() : shell::Glob().programFolder + name;
      },
      [](const std::string& path, documents::S_FATT& h, documents::S_FATT_C& r, documents::S_IVA_F&) {
        h.GoTop();
        r.GoTop();
        const std::string bytes = exchange::FATTFILCO(h, r, "F");
        return !bytes.empty() && pdf::WriteFileAtomically(path, {bytes}) == pdf::WriteResult::kOk;
      });
  // A corrected payment offers its journal entry when entries are automatic.
  documents::SetPaymentEntryProposal(
      [](QWidget* owner, documents::MOVIDOC& docs, const rt::Date& date, double amount, bool follow) {
        journal::OpenDocumentEntry(owner, docs, date, amount, {}, follow);
      });
  for (auto& command : ProgramCommands()) shell::Commands::Program().Install(command.symbol, std::move(command.handler));
}

const std::vector<std::string>& InstalledCommands() {
  static const std::vector<std::string> symbols = [] {
    std::vector<std::string> out;
    for (const auto& command : ProgramCommands()) out.emplace_back(command.symbol);
    return out;
  }();
  return symbols;
}

}  // namespace wiring
