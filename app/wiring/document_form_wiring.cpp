/*
 * Ties the document form and the document lists to the rest of the program through callbacks,
 * which InstallDocumentForm registers in one go. A list that opens a record comes in through
 * OpenForm, which turns the list's arguments into form parameters or passes payment records on to
 * the payments window. In the other direction the form asks for a dialog through FormDialogs and
 * gets back plain values, a flag or a widget. The batch issue comes back through the list hooks,
 * to show its new documents or to hold the run while an entry is open.
 */
#include "app/wiring/document_form_wiring.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <memory>

#include "app/wiring/document_print_wiring.h"
#include "app/wiring/quick_item_wiring.h"
#include "base/msgbox.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_dialogs.h"
#include "documents/form/moviform.h"
#include "documents/form/moviform_logic.h"
#include "documents/form/rcom.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/itemfuorim.h"
#include "documents/lists/movimenti.h"
#include "documents/print/importaord.h"
#include "documents/store/movidoc.h"
#include "itemhistory/label_pickers.h"
#include "journal/prnotaform.h"
#include "production/commite.h"
#include "production/commmain.h"
#include "production/trackin.h"
#include "till/serial/terminal_dialog.h"
#include "warehouse/stock/terminal_reader.h"

namespace wiring {

namespace {

// The unnamed string parameter is there for the callback's signature and is not used. Without LOK
// after the dialog closes the form gets no row; only past that check is Line() dereferenced, and
// its fields are copied while the dialog still exists.
std::optional<documents::form::OutOfStockRow> AskOutOfStockRow(QWidget* owner, const std::string&,
                                                               const std::string& kind, const std::string& vat) {
  documents::lists::ITEMFUORIM dialog(owner, kind, vat);
  dialog.exec();
  if (!dialog.LOK()) return std::nullopt;
  const documents::lists::FuoriLine& l = *dialog.Line();
  documents::form::OutOfStockRow row;
  row.description = l.SDESCRIZ;
  row.unit = l.SUM;
  row.quantity = l.NQTA;
  row.price = l.NPREZZO;
  row.discount = l.SSCONTO;
  row.vatCode = l.SCODIVA;
  row.vatRate = l.NALIVA;
  row.kind = l.STIPO;
  return row;
}

// The earlier document whose rows the form imports. The dialog's lock on
// the chosen document goes with the dialog, before the form works: the form
// takes its own lock on a movement it closes, and a record lock held by a
// second table object of this program would refuse it.
std::optional<documents::form::ImportChoice> ChooseImport(QWidget* owner, const std::string& side,
                                                          const std::string& kind, const std::string& subject) {
  // Only an owner that is itself the document form supplies its CNUMPROT; with another owner, or
  // none, the dialog receives an empty string.
  std::string current;
  if (auto* form = qobject_cast<documents::form::MOVIFORM*>(owner)) current = form->Logic().State().CNUMPROT;
  documents::IMPORTAORD dialog(side, kind, subject, current, owner);
  dialog.exec();
  if (!dialog.Chosen()) return std::nullopt;
  // Number, record and option are read out as values here, because the dialog ends with this
  // function.
  documents::form::ImportChoice choice;
  choice.protocol = dialog.ChosenProtocol();
  choice.recno = dialog.Table().RecNo();
  choice.checkBox = dialog.Option();
  return choice;
}

// Payment records leave early for their own window. For the others the list's own table goes to
// the form, together with a callback that gives the list a record number to show.
void OpenForm(documents::MOVIDOC& table, const documents::lists::FormArgs& args) {
  if (args.payment) {
    OpenPayments(table, args);
    return;
  }
  documents::form::FormParams p;
  p.side = args.side;
  p.kind = args.kind;
  p.mode = args.mode;
  p.opener = args.ownerName;
  p.comprot = args.comprot;
  p.recno = args.recno;
  // Copied, since the form stays open after this function returns and `args` is only a reference.
  // The copy may be empty, hence the test before the call.
  auto filtra = args.filtra;
  documents::form::EDITFORM(args.owner, p, &table, [filtra](uint32_t recno) {
    if (filtra) filtra(recno);
  });
}

// "Verifica documenti" of the batch issue: each new document opened in the
// form, on a header table of its own.
void ShowIssuedDocuments(const documents::AutoDocOutcome& outcome, const documents::AutoDocOptions& options) {
  for (const documents::PrintEntry& entry : outcome.created) {
    documents::form::FormParams p;
    // Side and kind are single characters in the options and strings in the form. They are the
    // run's, so the forms opened here share them, and only the record number differs.
    p.side = std::string(1, options.NewSide());
    p.kind = std::string(1, options.NewKind());
    p.mode = documents::form::kModeEdit;
    p.opener = documents::form::kOpenerDocuments;
    p.recno = entry.recno;
    documents::form::EDITFORM(QApplication::activeWindow(), p);
  }
}

// A batch's new invoice proposed its entry: the run goes on once the
// clerk saved or left it.
void ProposeIssuedEntry(QWidget* owner, const documents::MOVIDOC& header, double total,
                        const std::vector<documents::SummaryGroup>& vat) {
  std::vector<journal::VatRow> rows;
  for (const documents::SummaryGroup& g : vat) rows.push_back({g.code, g.taxable, g.vat});
  // The entry is parented to the top-level window of `owner`, or to nothing when there is no
  // owner.
  const QPointer<journal::PRNOTAFORM> form =
      journal::OpenDocumentEntry(owner != nullptr ? owner->window() : nullptr, header, {}, total, std::move(rows));
  // A form that did not come up, or is closed already, would send no further signal, and the loop
  // below would then wait forever.
  if (form.isNull() || !form->isVisible()) return;
  // The local loop holds the batch here while the program still handles events, so the clerk can
  // work in the entry. Either signal ends it: `finished` when the dialog is closed through its
  // result, `destroyed` when it is deleted without one. Both connections go with `wait` on return.
  QEventLoop wait;
  QObject::connect(form, &QDialog::finished, &wait, &QEventLoop::quit);
  QObject::connect(form, &QObject::destroyed, &wait, &QEventLoop::quit);
  wait.exec();
}

}  // namespace

// What is registered here is a plain function or a lambda without captures, so no callback depends
// on a local of this function after it returns.
void InstallDocumentForm() {
  documents::form::FormDialogs dialogs;
  dialogs.outOfStockRow = AskOutOfStockRow;
  dialogs.terminal = [](QWidget* owner, const documents::form::TerminalSettings& s) {
    return till::RunTerminalDialog(owner, s.port, s.carriageReturn, s.connect, s.read, s.end);
  };
  dialogs.importChoice = ChooseImport;
  dialogs.newItem = [](QWidget* owner, const std::string& side, const std::string& kind, const std::string& code,
                       double quantity, items::ItemReceiver* receiver) {
    // The form learns only whether a quick item window was obtained, so the pointer is reduced to
    // yes or no.
    return OpenQuickItem(owner, side, kind, code, quantity, receiver) != nullptr;
  };
  dialogs.journalEntry = [](QWidget* owner, const data::DataTable& header, double total,
                           const std::vector<documents::form::VatGroup>& vat, bool follow) {
    std::vector<journal::VatRow> rows;
    for (const documents::form::VatGroup& g : vat) rows.push_back({g.code, g.taxable, g.vat});
    // Unlike ProposeIssuedEntry this does not wait: the form gets the entry back as a plain
    // QWidget, without needing the journal's type, and passes its own `follow` along.
    return static_cast<QWidget*>(journal::OpenDocumentEntry(owner, header, {}, total, std::move(rows), follow));
  };
  dialogs.pickJobOrder = [](QWidget* owner,
                            const std::function<void(const std::string&, const std::string&)>& chosen) {
    production::PickJobOrder(owner, chosen);
  };
  dialogs.pickJobItems = [](QWidget* owner, documents::form::FormHost& form, items::ItemReceiver& receiver,
                            const std::string& nprot, const std::string& causale) {
    production::OpenCommite(owner, form, receiver, nprot, causale);
  };
  // The struct is moved away, so a further dialog has to be set above this line.
  documents::form::SetFormDialogs(std::move(dialogs));
  documents::form::SetFormCommand("TCODE", production::TrackinCommand);
  // The inventory check reads the same terminal through the same transfer.
  warehouse::SetTerminalReader([](QWidget* owner, const warehouse::ReadingBook& book) {
    // RCOM calls back with the terminal settings alone, so the inner lambda carries the owner
    // along; what is read goes by way of `book`.
    return documents::form::RCOM(
        [owner](const documents::form::TerminalSettings& s) {
          return till::RunTerminalDialog(owner, s.port, s.carriageReturn, s.connect, s.read, s.end);
        },
        book);
  });
  documents::lists::SetDocumentFormOpener(OpenForm);
  // The first lot label of a purchase DDT or invoice is picked on the
  // picture of its sheet, as the item labels' first one.
  documents::lists::SetFirstLabelPicker([](QWidget* owner, int labels) {
    std::unique_ptr<itemhistory::LabelSheetPicker> picker;
    // Only 32 selects the first sheet; another count, 65 or 24 alike, gets the 65 picker.
    if (labels == 32) {
      picker = std::make_unique<itemhistory::SELAB32>(owner);
    } else {
      picker = std::make_unique<itemhistory::SELAB65>(owner);
    }
    // The result of exec is not looked at: Selected() is the answer however the picker was closed.
    picker->exec();
    return picker->Selected();
  });
  // The hooks are gathered from two places before they are handed over once: showing and proposing
  // here, printing in AddDocumentPrints, which leaves the fields set here alone.
  documents::lists::ListHooks hooks;
  hooks.autodocHandOff.show = ShowIssuedDocuments;
  hooks.autodocHandOff.proposeEntry = ProposeIssuedEntry;
  AddDocumentPrints(hooks);
  documents::lists::SetListHooks(std::move(hooks));
}

}  // namespace wiring
