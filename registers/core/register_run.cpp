#include "registers/core/register_run.h"

#include <algorithm>
#include <filesystem>

#include "base/demoday.h"
#include "base/expfile.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "journal/core/journal_list_logic.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/held_boxes.h"
#include "platform/rt/text.h"
#include "registers/core/held_entries.h"
#include "registers/core/prriva.h"
#include "registers/core/waiting_documents.h"
#include "settings/book_hold.h"
#include "settings/parac.h"

namespace registers {
namespace {

// The folder as the messages show it: with one trailing "\" as typed.
std::string ShownFolder(std::string folder) {
  folder = rt::RTrim(folder);
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += "\\";
  return folder;
}

// The folder as this system reaches it.
std::string LocalFolder(const std::string& folder) {
  std::string f = rt::StrTran(rt::RTrim(folder), "\\", "/");
  if (!f.empty() && f.back() != '/') f += "/";
  return f;
}

// Copies a work table into the export folder; a file already there is
// replaced only when the user says so.
bool ExportCopy(const std::string& folder, const std::string& source, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(LocalFolder(folder) + name, ec) &&
      !shell::CONFERMA("Il file " + name + " esiste già nella cartella di destinazione.\rVuoi sostituirlo ?")) {
    return false;
  }
  return shell::EXPFILE(true, rt::RTrim(folder), source, name);
}

// The counter a book's numbers are drawn from, as the clerk knows it.
std::string CounterName(Register reg) {
  if (reg == Register::kJournal) return "Il contatore dei movimenti di Prima Nota";
  return "Il contatore del registro I.v.a. " + std::string(Info(reg).title);
}

// How far each book was printed definitively, by its own prints.
PrintedBooks PrintedBooksNow() {
  PrintedBooks books;
  for (const Register reg : {Register::kJournal, Register::kPurchases, Register::kEuPurchases, Register::kSales,
                             Register::kPaSales}) {
    if (const std::optional<settings::RegisterProgress> p = settings::ReadRegisterProgress(Info(reg).progress)) {
      books[static_cast<size_t>(reg)] = {p->date, NumberOf(p->protocol)};
    }
  }
  return books;
}

// The first day some book has not printed yet: the day after the earliest
// book's last print (empty while one has printed nothing).
rt::Date EarliestUnprinted(const PrintedBooks& books) {
  rt::Date earliest;
  for (const PrintedBook& b : books) {
    if (b.date.IsEmpty()) return {};
    if (earliest.IsEmpty() || b.date < earliest) earliest = b.date;
  }
  return earliest + 1;
}

}  // namespace

RunEnv RunEnv::FromRun() {
  RunEnv env;
  env.report = ReportEnv::FromRun();
  env.today = rt::Date::Today();
  env.quarterly = shell::Glob().settings.ivaTrim;
  env.output = [](const std::string& file, bool preview) {
    return pdf::PROPFILE({file}, "", 1, !preview, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  };
  env.printerInstalled = !pdf::Printers().GALPR.empty();
  return env;
}

std::string ExportName(std::string_view prefix, const rt::Date& today) {
  auto two = [](int n) { return rt::PadL(std::to_string(n % 100), 2, "0"); };
  return std::string(prefix) + two(today.Day()) + "-" + two(today.Month()) + "-" + two(today.Year()) + ".DBF";
}

namespace {

// The entries whose numbers a run changed, in words: the book, the number
// each bore and the one it has now, the entry by its date, reason,
// document and subject. One entry renumbered twice (by the reordering,
// then by the print) is named once, with its first number and its last.
std::vector<std::string> ChangedNumbers(const std::vector<NumberChange>& changes) {
  std::vector<NumberChange> merged;
  for (const NumberChange& c : changes) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](const NumberChange& m) { return m.book == c.book && m.recno == c.recno; });
    if (same == merged.end()) {
      merged.push_back(c);
    } else {
      same->now = c.now;
    }
  }
  std::vector<std::string> out;
  auto entries = data::OpenTable("MOVIDOC", {}, true, true);
  for (const NumberChange& c : merged) {
    if (c.was == std::to_string(c.now)) continue;
    std::string entry;
    if (entries && entries->IsOpen() && entries->GoTo(c.recno) && !entries->Eof()) {
      const std::string number = rt::AllTrim(entries->Text("NUMDOC"));
      const std::string name = rt::AllTrim(entries->Text("NOME"));
      entry = " (" + rt::DTOC(DateField(*entries, "DATAPROT")) + " " + rt::RTrim(entries->Text("DCAUSAL")) +
              (number.empty() ? std::string() : " n° " + number) + (name.empty() ? std::string() : " " + name) + ")";
    }
    out.push_back(std::string(Info(c.book).title) + ": il n° " + c.was + " ora è il n° " + std::to_string(c.now) +
                  entry);
  }
  return out;
}

// A definitive print of `c` starts from the progress recorded now
// (`recorded`), not from the one `shown` follows: another workstation may
// have printed pages of the bound book since. The start moves after the
// day recorded and the page offset to the last page, the clerk told. False
// when the run stops there, told: the progress cannot be read, the span is
// printed already, or documents of the span wait for their entry.
bool FollowRecorded(RunChoice& c, const RunChoice& shown, std::optional<settings::RegisterProgress>* recorded,
                    RunResult* result) {
  std::string refusal;
  *recorded = settings::ReadRegisterProgressLocked(Info(c.reg).progress, &refusal);
  if (!*recorded) {
    shell::ERROR("La stampa definitiva non è stata eseguita: non è stato possibile leggerne l'avanzamento." +
                 (refusal.empty() ? std::string() : "\r" + refusal));
    return false;
  }
  const settings::RegisterProgress& p = **recorded;
  if (!p.date.IsEmpty() && c.from <= p.date) {
    if (p.date >= c.to) {
      shell::ERROR("Il registro è già stato stampato in definitivo fino al " + rt::DTOC(p.date) + " (pagina " +
                   std::to_string(static_cast<int>(p.page)) + "):\rnel periodo scelto non c'è nulla da stampare.");
      result->outcome = RunOutcome::kStopped;
      return false;
    }
    c.from = p.date + 1;
  }
  if (p.page > c.pageOffset) c.pageOffset = static_cast<int>(p.page);
  if (c.from != shown.from || c.pageOffset != shown.pageOffset) {
    shell::WARNING("Il registro risulta stampato in definitivo fino al " + rt::DTOC(p.date) + " (pagina " +
                   std::to_string(static_cast<int>(p.page)) + "):\rla stampa prosegue dal " + rt::DTOC(c.from) +
                   " con la pagina " + std::to_string(c.pageOffset + 1) + ".");
  }
  if (const std::string refused = WaitingDocumentsRefusal(c.reg, c.from, c.to); !refused.empty()) {
    shell::ERROR(refused);
    result->outcome = RunOutcome::kStopped;
    return false;
  }
  return true;
}

RunResult RunSteps(const RunChoice& choice, bool preview, const RunEnv& env, std::vector<NumberChange>* changes);

}  // namespace

// The numbers shown before (at a save, in the entry form) that the run
// changed are told once it has ended, whatever its end: they are changed
// on disk.
RunResult RunRegister(const RunChoice& choice, bool preview, const RunEnv& env) {
  std::vector<NumberChange> changes;
  RunResult result = RunSteps(choice, preview, env, &changes);
  result.numbersChanged = ChangedNumbers(changes);
  if (!result.numbersChanged.empty()) {
    shell::WARNING("La numerazione ha cambiato il numero, già mostrato come provvisorio, di questi movimenti:" +
                   shell::DocumentLines(result.numbersChanged, 20, "movimenti") +
                   "\rI numeri validi sono quelli stampati: correggere quelli annotati sui documenti.");
  }
  return result;
}

namespace {

RunResult RunSteps(const RunChoice& choice, bool preview, const RunEnv& env, std::vector<NumberChange>* changes) {
  // Shown last, once the book and the entries are let go.
  std::optional<rt::HeldBoxes> boxes;
  RunResult result;
  RunChoice c = choice;
  const int check = shell::TestDateRange(c.from, c.to, env.report.workingYear, env.today);
  if (check != 0) {
    shell::ERROR("Data non corretta");
    result.outcome = check == 1 ? RunOutcome::kBadStart : RunOutcome::kBadEnd;
    return result;
  }
  // Without a printer a print would end in nothing after the renumbering
  // and the compilation: it stops here.
  if (!preview && !c.exportData && !env.printerInstalled) {
    shell::WARNING(kNoPrinter);
    result.outcome = RunOutcome::kStopped;
    return result;
  }
  // A definitive print follows the progress recorded now, and stops before
  // its questions when its span is printed already or documents of it wait
  // for their entry.
  std::optional<settings::RegisterProgress> recorded;
  if (c.definitive && !preview && !FollowRecorded(c, choice, &recorded, &result)) return result;
  // Any other run shows the pages its definitive print would give: they
  // follow that register's last page of the working year.
  std::optional<settings::RegisterProgress> last = recorded;
  if (!(c.definitive && !preview)) {
    last = settings::ReadRegisterProgress(Info(c.reg).progress);
    if (last && last->page > c.pageOffset) c.pageOffset = static_cast<int>(last->page);
  }
  // The register's pages summarise each period once: those they closed are
  // left out unless the run prints an entry of theirs. An export carries the
  // summary of every period its span reaches.
  rt::Date closedUpTo = last && !c.exportData ? last->summarised : rt::Date();
  if (c.exportData && !shell::EXPFILE(false, rt::RTrim(c.exportFolder), {}, {})) {
    result.outcome = RunOutcome::kBadFolder;
    return result;
  }
  const int year = std::stoi("0" + env.report.workingYear);
  Journal journal = OpenJournal();
  if (!journal.IsOpen()) {
    shell::ERROR("Impossibile aprire i movimenti di Prima Nota.");
    return result;
  }
  // A definitive print keeps the entries the reordering or its numbering
  // held until the run ends, past the recording of its progress: none of
  // them changes or goes while its page is drawn, sent or recorded.
  const struct HeldToTheEnd {
    Journal& journal;
    ~HeldToTheEnd() { UnlockJournal(journal); }
  } held{journal};
  long operation = OperationBefore(journal, c.from);
  if (shell::CONFERMA("Prima della stampa, vuoi riordinare la PrimaNota ?")) {
    data::PROGWIN own;
    data::PROGWIN* progress = env.progress ? env.progress : &own;
    progress->Show();
    const PrintedBooks books = PrintedBooksNow();
    const RenumberOutcome renumbered = Renumber(journal, books, progress, changes);
    progress->Destroy();
    switch (renumbered) {
      case RenumberOutcome::kDone:
        operation = OperationBefore(journal, c.from);
        break;
      case RenumberOutcome::kEntriesInUse:
        // Named one by one with where each is open, as the definitive
        // print's refusal names them: the reordering reaches the entries
        // after the earliest book's print.
        if (!shell::CONFERMA(HeldEntriesQuestion(journal, EarliestUnprinted(books)))) {
          result.outcome = RunOutcome::kStopped;
          return result;
        }
        break;
      case RenumberOutcome::kCounterInUse:
        shell::ERROR("Il contatore dei movimenti di Prima Nota è utilizzato da un altro operatore:\r"
                     "la Prima Nota non è stata riordinata e la stampa non è stata eseguita.");
        result.outcome = RunOutcome::kStopped;
        return result;
      case RenumberOutcome::kFailed:
        UnlockJournal(journal);
        shell::ERROR("Il riordino della Prima Nota non è stato completato:\rripetere l'operazione.");
        return result;
    }
  }

  // A definitive print holds its book from after its questions to recording
  // its progress: no entry is saved into the book meanwhile, on any
  // workstation, so the span it records holds only what its pages carry,
  // while a question left open here keeps no other workstation waiting.
  // Under the hold the progress and the entries are read again, as another
  // workstation may have printed or saved meanwhile. What the run tells
  // the clerk under the hold is shown once the hold is gone, for the same
  // reason. A print that stops or is killed records nothing and lets the
  // book go.
  std::optional<settings::BookHold> book;
  if (c.definitive && !preview && !c.exportData) {
    boxes.emplace();
    book.emplace(settings::BookHold::ForPrint(Info(c.reg).progress));
    if (!book->Held()) {
      shell::ERROR("La stampa definitiva non è stata eseguita:\r" + book->Refusal());
      result.outcome = RunOutcome::kStopped;
      return result;
    }
    const RunChoice asked = c;
    if (!FollowRecorded(c, asked, &recorded, &result)) return result;
    operation = OperationBefore(journal, c.from);
    closedUpTo = recorded->summarised;
  }

  // Whatever the answer, a definitive print gives every entry it shows the
  // book's number in the order printed.
  if (c.definitive && !preview && !c.exportData) {
    // A long year's numbering takes a while: the clerk sees it run.
    data::PROGWIN own;
    data::PROGWIN* progress = env.progress ? env.progress : &own;
    progress->SetCaption("Numerazione dei movimenti da stampare in corso....");
    progress->SetMessage("");
    progress->Show();
    const PrintedBook printed{recorded->date, NumberOf(recorded->protocol)};
    const RenumberOutcome numbered = NumberForPrint(journal, c.reg, c.from, c.to, printed, progress, changes);
    progress->Destroy();
    switch (numbered) {
      case RenumberOutcome::kDone:
        break;
      case RenumberOutcome::kEntriesInUse:
        // Named one by one with where each is open: often the clerk's own
        // entry form, left open behind the lists.
        shell::ERROR(HeldEntriesRefusal(journal, EntriesToNumber(journal, c.reg, c.from, c.to, printed)));
        result.outcome = RunOutcome::kStopped;
        return result;
      case RenumberOutcome::kCounterInUse:
        shell::ERROR(CounterName(c.reg) + " è utilizzato da un altro operatore:\rla stampa definitiva non è stata "
                     "eseguita.");
        result.outcome = RunOutcome::kStopped;
        return result;
      case RenumberOutcome::kFailed:
        UnlockJournal(journal);
        shell::ERROR("La numerazione dei movimenti di Prima Nota non è stata completata:\rripetere l'operazione.");
        return result;
    }
  }

  const bool keepsEntries = c.definitive && !preview && !c.exportData;
  data::PROGWIN own;
  data::PROGWIN* progress = env.progress ? env.progress : &own;
  progress->SetCaption("Preparazione della stampa in corso....");
  progress->SetMessage("");
  progress->Show();
  const RegisterInfo& info = Info(c.reg);
  std::optional<ReportResult> printed;
  bool summarised = false;  // the report closes a period or the year
  bool ok = false;
  if (c.reg == Register::kJournal) {
    // An entry split between two years reaches neither year's book whole:
    // the clerk is told which, so that it is recorded again.
    if (const std::vector<std::string> split = journal::SplitEntries(journal.entries->Folder()); !split.empty()) {
      std::string text = "Il giornale dell'anno contiene movimenti divisi tra due anni, che il Libro Giornale non "
                         "riporta interi:";
      for (const std::string& s : split) text += "\r- " + s;
      shell::WARNING(text + "\rVerificarli in Prima Nota.");
    }
    auto book = PrepareWorkTable<S_LIBGIO>();
    ok = book && CompileJournalBook(journal, *book, c.from, c.to, &operation, year, progress);
    progress->Destroy();
    if (!keepsEntries) UnlockJournal(journal);
    if (ok && c.exportData) {
      book.reset();
      const std::string name = ExportName(info.exportPrefix, env.today);
      if (ExportCopy(c.exportFolder, WorkTablePath("S_LIBGIO"), name)) {
        shell::IMSG("Il Libro Giornale è stato esportato correttamente\rnel file: " + ShownFolder(c.exportFolder) + name);
        result.outcome = RunOutcome::kExported;
      }
      return result;
    }
    if (ok) {
      book->GoTop();
      PRLIGIO report(env.report);
      printed = report.STPDF(env.report.programFolder + "PrLiGio.pdf", *book, c.pageOffset);
    }
  } else {
    auto rows = PrepareWorkTable<S_REGIVA>();
    auto summary = PrepareWorkTable<S_RIVA>();
    ok = rows && summary && MakeSummaryOrder(*summary) &&
         CompileVatRegister(journal, c.reg, *rows, *summary, c.from, c.to, env.quarterly, year, progress,
                            closedUpTo);
    progress->Destroy();
    if (!keepsEntries) UnlockJournal(journal);
    if (ok && c.exportData) {
      rows.reset();
      summary.reset();
      const std::string first = ExportName(info.exportPrefix, env.today);
      const std::string second = ExportName("RegIvaT_", env.today);
      if (ExportCopy(c.exportFolder, WorkTablePath("S_REGIVA"), first) &&
          ExportCopy(c.exportFolder, WorkTablePath("S_RIVA"), second)) {
        const std::string folder = ShownFolder(c.exportFolder);
        shell::IMSG("Il Registro Iva è stato esportato correttamente\rnei files: " + folder + first + "\re " + folder +
                    second);
        result.outcome = RunOutcome::kExported;
      }
      return result;
    }
    if (ok) {
      summary->GoTop();
      summarised = !summary->Eof();
      rows->GoTop();
      PRRIVA report(env.report);
      printed = report.STPDF(env.report.programFolder + "PrRIva.pdf", *rows, *summary, std::string(info.title),
                             c.pageOffset);
    }
  }
  if (!ok) {
    shell::ERROR("Impossibile preparare la stampa del registro.");
    return result;
  }
  if (!printed->written) return result;
  if (c.definitive && !preview && printed->date.IsEmpty() && !summarised) {
    // A print without entries protects none: recording its empty date
    // would open the entries printed before to changes and renumbering,
    // and a page sent would carry a number the next print gives again.
    shell::IMSG("Nel periodo scelto non ci sono movimenti da stampare:\rla stampa definitiva non è stata registrata.");
    result.outcome = RunOutcome::kStopped;
    return result;
  }
  const std::string file = env.report.programFolder + (c.reg == Register::kJournal ? "PrLiGio.pdf" : "PrRIva.pdf");
  if (!env.output || !env.output(file, preview)) return result;
  result.outcome = RunOutcome::kPrinted;
  if (!c.definitive) return result;
  if (preview) {
    // What was only looked at is not a print of the register.
    shell::WARNING("La visualizzazione non registra la stampa definitiva:\rper registrarla usare il pulsante Stampa.");
    return result;
  }
  // A page that only closes a period or the year closes the whole span:
  // recorded up to its end, the register's last number as it was.
  settings::RegisterProgress p =
      printed->date.IsEmpty()
          ? settings::RegisterProgress{c.to, static_cast<double>(printed->page), recorded->protocol}
          : settings::RegisterProgress{printed->date, static_cast<double>(printed->page),
                                       rt::AllTrim(printed->number)};
  // Its pages closed every period ended by the span's end.
  if (c.reg != Register::kJournal) p.summarised = LastPeriodEnd(c.to, env.quarterly);
  std::string refusal;
  const std::optional<settings::RegisterProgress> written = settings::WriteRegisterProgress(info.progress, p, &refusal);
  if (!written) {
    shell::ERROR("La stampa è stata eseguita ma non è stato possibile registrarne l'avanzamento." +
                 (refusal.empty() ? std::string() : "\r" + refusal));
    result.outcome = RunOutcome::kFailed;
    return result;
  }
  result.progress = written;
  return result;
}

}  // namespace

}  // namespace registers
