/*
 * Takes a statement run from the user's choices to a PDF or an exported table. RunStatements
 * checks the period and the export folder before it empties the work tables, fills them through
 * CompileStatements and stops when no account has movements. An export then releases the tables
 * and copies one of them, while a print hands them, still open, to the report of its mode.
 */
#include "registers/core/statement_run.h"

#include <filesystem>

#include "base/demoday.h"
#include "base/expfile.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "registers/core/prext.h"
#include "registers/core/statement_compile.h"
#include "settings/parac.h"

namespace registers {

// Each part keeps two digits: mode "S" on 5 March 2024 gives "saldi_05-03-24.dbf". Exports of one
// mode on the same day share a name, hence the question before replacing.
std::string StatementExportName(std::string_view mode, const rt::Date& today) {
  auto two = [](int n) { return rt::PadL(std::to_string(n % 100), 2, "0"); };
  return std::string(mode == "S" ? "saldi_" : "estratti_") + two(today.Day()) + "-" + two(today.Month()) + "-" +
         two(today.Year()) + ".dbf";
}

// Words a refusal that TestDateRange has already made; it does not judge the period itself. A
// period that passes the first two tests is taken to end after today, so a valid one would get
// that message too.
std::string StatementPeriodRefusal(const rt::Date& from, const rt::Date& to, std::string_view workingYear,
                                   const rt::Date& today) {
  const std::string year(workingYear);
  // An empty date counts as outside the year.
  const auto inYear = [&](const rt::Date& d) { return !d.IsEmpty() && std::to_string(d.Year()) == year; };
  std::string why;
  if (!inYear(from) || !inYear(to)) {
    // Each year keeps its own journal: a statement reads one year only.
    why = "il periodo deve cadere nell'anno di lavoro " + year + " (dal 01/01/" + year + " al 31/12/" + year +
          "); per un altro anno si apre quell'anno.";
  } else if (to < from) {
    why = "la data finale precede quella iniziale.";
  } else {
    why = "il periodo non può andare oltre la data di oggi (" + rt::DTOC(today, true) + ").";
  }
  return "Data non corretta: " + why;
}

namespace {

// Takes the value from record 6 of PARAC, or "" when the table does not open or has no such
// record.
std::string CashPrefix() {
  settings::PARAC parac(true, true);
  if (!parac.IsOpen() || !parac.GoTo(6) || parac.Eof()) return {};
  return rt::AllTrim(parac.SVAL());
}

}  // namespace

StatementOutcome RunStatements(const StatementChoice& c, bool preview, const RunEnv& env) {
  const int check = shell::TestDateRange(c.from, c.to, env.report.workingYear, env.today);
  if (check != 0) {
    shell::ERROR(StatementPeriodRefusal(c.from, c.to, env.report.workingYear, env.today));
    return check == 1 ? StatementOutcome::kBadStart : StatementOutcome::kBadEnd;
  }
  // This first call only checks the folder, before the long compilation; the copy is the second
  // EXPFILE call.
  if (c.exportData && !shell::EXPFILE(false, rt::RTrim(c.exportFolder), {}, {})) return StatementOutcome::kBadFolder;
  auto lines = PrepareWorkTable<S_EXTRA>();
  auto accounts = PrepareWorkTable<S_EXTRA2>();
  if (!lines || !accounts) return StatementOutcome::kFailed;
  const std::string cash = CashPrefix();
  data::PROGWIN own;
  data::PROGWIN* progress = env.progress ? env.progress : &own;
  progress->SetCaption("Preparazione della stampa in corso....");
  progress->SetMessage("");
  progress->Show();
  const bool compiled = CompileStatements(c.mode, c.account, c.from, c.to, *lines, *accounts, {}, progress);
  // Done before the result is looked at, so the window also closes on failure.
  progress->Destroy();
  if (!compiled) {
    shell::ERROR("Impossibile preparare la stampa degli estratti conto.");
    return StatementOutcome::kFailed;
  }
  accounts->GoTop();
  if (accounts->Eof()) {
    shell::WARNING("Non esistono movimenti corrispondenti\ralle condizioni impostate !");
    return StatementOutcome::kNothing;
  }
  const bool balances = c.mode == "S";
  if (c.exportData) {
    // The tables are held exclusively and must be released before the file is copied; neither
    // pointer may be used from here on.
    lines.reset();
    accounts.reset();
    const std::string name = StatementExportName(c.mode, env.today);
    std::string folder = rt::RTrim(c.exportFolder);
    if (folder.back() != '\\' && folder.back() != '/') folder += "\\";
    std::error_code ec;
    if (std::filesystem::exists(rt::StrTran(folder, "\\", "/") + name, ec) &&
        !shell::CONFERMA("Il file " + name + " esiste già nella cartella di destinazione.\rVuoi sostituirlo ?")) {
      return StatementOutcome::kFailed;
    }
    if (!shell::EXPFILE(true, folder, WorkTablePath(balances ? "S_EXTRA2" : "S_EXTRA"), name)) {
      return StatementOutcome::kFailed;
    }
    shell::IMSG(std::string(balances ? "I saldi dei conti" : "Gli estratti conto") +
                " sono STATI esportati correttamente\rnel file: " + folder + name);
    return StatementOutcome::kExported;
  }
  std::string file;
  bool written = false;
  const std::string toText = rt::DTOC(c.to);
  if (balances) {
    file = env.report.programFolder + "PrSald.pdf";
    PRSALD report(env.report);
    written = report.STPDF(file, *accounts, toText);
  } else {
    // PrepareWorkTable leaves S_EXTRA without an index, so the account order for the report is
    // built here, once the rows are in.
    db::OrderSpec order;
    order.tag = "CodCo";
    order.key = "CONTO";
    if (!lines->CreateOrder(order) || !lines->SetOrder("CodCo")) return StatementOutcome::kFailed;
    file = env.report.programFolder + "PrExt.pdf";
    PREXT report(env.report);
    written = report.STPDF(file, *accounts, *lines, rt::DTOC(c.from), toText, cash);
  }
  if (!written || !env.output || !env.output(file, preview)) return StatementOutcome::kFailed;
  return StatementOutcome::kPrinted;
}

}  // namespace registers
