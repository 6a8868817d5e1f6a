#include "documents/autodoc/autodoc.h"

#include <QApplication>
#include <QCursor>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "documents/store/boxnomefatt.h"
#include "pdf/printer_list.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/print/cups_printers.h"

namespace documents {

namespace {

std::optional<FatturazioneChoice> ShowFatturazione(QWidget* owner, const FatturazioneArgs& args) {
  FATTURAZIONE dialog(owner, args);
  dialog.exec();
  if (!dialog.LDIALOGOK()) return std::nullopt;
  return dialog.Choice();
}

// The busy pointer while the run works.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

AutoDocOptions OptionsFromChoice(const FatturazioneChoice& choice, char sourceKind, char side) {
  AutoDocOptions o;
  o.sourceKind = sourceKind;
  o.side = side;
  o.subject = choice.subject;
  o.from = choice.from;
  o.to = choice.to;
  o.newCausale = std::string("B") + side + (choice.ddt ? 'D' : 'F');
  o.documentDate = choice.documentDate;
  o.grouping = choice.grouping;
  o.printMode = choice.view ? 2 : choice.printKind;
  o.printer = choice.printer;
  o.copies = choice.copies;
  o.extendedDescriptions = choice.extendedDescriptions;
  return o;
}

AutoDocOptions OptionsFromMovements(const MovementsChoice& choice) {
  AutoDocOptions o;
  o.sourceKind = 'A';
  o.side = ' ';
  o.fromOtherMovements = true;
  o.subject = choice.subject;
  o.from = choice.from;
  o.to = choice.to;
  o.newCausale = choice.causale;
  o.causeDescription = choice.description;
  o.printMode = 0;
  o.copies = "1";
  o.extendedDescriptions = false;
  return o;
}

std::optional<AutoDocOutcome> AUTODOC(QWidget* listWindow, MOVIDOC& headers, char sourceKind, char side,
                                      const AutoDocHandOff& handOff, const AskFatturazione& ask,
                                      const AskMovements& askMovements) {
  const gui::BoxOwner owner(listWindow);
  const bool movements = sourceKind == 'A';
  const std::vector<std::string> subjects = BOXNOMEFATT(headers, movements ? 2 : 1);
  if (subjects.empty()) {
    shell::WARNING("Non esistono movimenti che permettano la loro chiusura !");
    return std::nullopt;
  }
  if (movements && !askMovements) {
    shell::WARNING("La chiusura multipla dei movimenti non è ancora disponibile.");
    return std::nullopt;
  }
  if (movements) {
    const std::optional<MovementsChoice> chosen = askMovements(listWindow, subjects);
    if (!chosen) return std::nullopt;
    const AutoDocOptions options = OptionsFromMovements(*chosen);
    AutoDocOutcome outcome;
    {
      const BusyPointer busy;
      data::PROGWIN progress;
      progress.Show();
      outcome = RunAutoDoc(headers, options, &progress);
    }
    if ((outcome.status == AutoDocOutcome::Status::kCreated || !outcome.created.empty()) && handOff.print) {
      handOff.print(outcome, options);
    }
    return outcome;
  }
  FatturazioneArgs args;
  args.subjects = subjects;
  const pdf::PrinterList printers = pdf::GETPRINTERLIST(shell::Glob().programFolder);
  args.printers = pdf::VIEWLPR(printers);
  args.defaultPrinter = pdf::GETDEFPRINTER(printers, print::SystemDefaultPrinter());
  args.copies = shell::Glob().settings.copie;
  args.side = side;
  args.sourceKind = sourceKind;
  args.workingDate = shell::DEMODAY();
  const std::optional<FatturazioneChoice> choice = ask ? ask(listWindow, args) : ShowFatturazione(listWindow, args);
  if (!choice) return std::nullopt;
  const AutoDocOptions options = OptionsFromChoice(*choice, sourceKind, side);
  AutoDocOutcome outcome;
  {
    const BusyPointer busy;
    data::PROGWIN progress;
    progress.Show();
    outcome = RunAutoDoc(headers, options, &progress);
  }
  if (outcome.status == AutoDocOutcome::Status::kCreated || !outcome.created.empty()) {
    if (handOff.print) handOff.print(outcome, options);
    if (outcome.printMode == 2 && handOff.show) handOff.show(outcome, options);
  }
  return outcome;
}

}  // namespace documents
