// A 100-row sales order turned into a DDT that delivers its first row in
// part (a residual order follows) and saved, as a clerk does it:
// once with the conversion's note, every write announced and told made,
// once with the note removed as soon as the conversion began (its first
// few writes noted, the rows and the final save not), side by side in
// each run. Prints both times of
// every run, the medians and their ratio (goal: at most 1.2, since a
// conversion appends its writes to one unsynced note).
//
// Usage: conversion_bench [runs] [rows]   (defaults 7 and 100). Runs in a
// temporary folder that it removes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "data/creamydb.h"
#include "data/datatable.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "documents/form/conversion_note.h"
#include "documents/form/docman.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/giormag.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/movidoc.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "records/npro.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<const char*, db::Value>>;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "conversion_bench: %s\n", what.c_str());
  std::exit(1);
}

db::Value T(const std::string& s) { return db::Value(s); }
db::Value N(double d) { return db::Value(d); }
std::string Code(int i) { return rt::PadL(std::to_string(i), 12); }

data::TableFolders FoldersIn(const fs::path& root) {
  return {(root / "data").string() + "/", (root / "prog").string() + "/", (root / "2024").string() + "/"};
}

uint32_t Add(const char* symbol, const Fields& fields) {
  const auto t = data::OpenTable(symbol);
  if (!t || !t->IsOpen() || !t->Append()) Die(std::string("cannot append to ") + symbol);
  for (const auto& [field, value] : fields) {
    if (!t->FieldPut(field, value)) Die(std::string("cannot write ") + symbol + "." + field);
  }
  t->Commit();
  t->Unlock();
  return t->RecNo();
}

// The tables the form works on, every tag made, in `root`; the order of
// `rows` rows (one item each); its header's record.
uint32_t MakeFolders(const fs::path& root, int rows) {
  for (const char* sub : {"data", "prog", "2024"}) fs::create_directories(root / sub);
  const data::TableFolders folders = FoldersIn(root);
  data::SetTableFolders(folders);
  for (const char* symbol : {"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "DOC", "EXTRIG", "COPA",
                             "ANAGRAFI", "IVA", "PAGAMEN", "CAUSALTR", "TODO", "TSTAG", "TCODE", "TSCONTI"}) {
    const data::TableDef* def = data::FindTable(symbol);
    const std::string folder = def->folder == data::Folder::kData      ? folders.data
                               : def->folder == data::Folder::kProgram ? folders.program
                                                                       : folders.year;
    const data::TableDef* entries[] = {def};
    if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
    db::DbServer t;
    if (!t.OpenIn(folder, def->file, false)) Die(std::string("cannot open ") + symbol);
    std::vector<db::OrderSpec> specs;
    for (const data::TagDef& tag : def->tags) {
      specs.push_back({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending, "",
                       {}, 1000});
    }
    if (t.CreateOrders(specs) != static_cast<int>(specs.size())) Die(std::string("cannot index ") + symbol);
  }
  {
    documents::NPRO counters;
    for (int r = 1; r <= 22; ++r) {
      const int width = r == 7 ? 12 : 15;
      if (!counters.Append() || !counters.LEN(width) || !counters.N(std::string(width - 1, ' ') + "0") ||
          !counters.Commit())
        Die("cannot write the counters");
      counters.Unlock();
    }
  }
  Add("IVA", {{"COD_IVA", T("22")}, {"ALIQUOTA", N(22)}, {"DESCRIZ", T("IVA 22 %")}});
  Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("RD")}, {"PAGAMENTO", T("RIMESSA DIRETTA")}, {"S01", T("0")}});
  Add("ANAGRAFI", {{"NOME", T("ROSSI SPA")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"CODPAG", T("RD")}});
  for (int i = 1; i <= rows; ++i) {
    Add("ITEMS", {{"CODICE", T(Code(i))}, {"DESCRIZ", T("ARTICOLO " + std::to_string(i))}, {"TIPO", T("I")},
                  {"UNITA", T("PZ")}, {"GIACENZA", N(1000)}, {"VALORE", N(2000)}, {"VALOR_M", N(2)},
                  {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}, {"QTA_PRE", N(3)}});
  }
  const std::string protocol = documents::ProtocolKey("101");
  const rt::Date day = rt::Date::FromYmd(shell::DEMODAY().Year(), 3, 1);
  const uint32_t order = Add("MOVIDOC", {{"NUMPROT", T(protocol)}, {"CAUSALE", T("BVO")}, {"NOME", T("ROSSI SPA")},
                                         {"STATO", T("R")}, {"NUMDOC", T(rt::PadL("1", 15))}, {"CODIVA", T("22")},
                                         {"DATAPROT", db::Value(day)}, {"DATADOC", db::Value(day)}});
  for (int i = 1; i <= rows; ++i) {
    Add("GIORMAG", {{"OPROT", T(protocol)}, {"CODICE", T(Code(i))}, {"DESCRIZ", T("ARTICOLO " + std::to_string(i))},
                    {"QTA", N(3)}, {"LISTUFF", N(5)}, {"ALI_IVA", N(22)}, {"COD_IVA", T("22")}, {"TIPO", T("I")},
                    {"M", T("O")}, {"NEXTRIG", T(documents::RowKey(protocol, i))}});
  }
  return order;
}

// The order at `order` turned into a DDT of its rows, the first delivered in
// part, the note removed as soon as it is written when `noted` is false; the
// time from the conversion to the end of the final save.
double ConvertAndSave(uint32_t order, bool noted) {
  using namespace documents::form;
  const auto start = Clock::now();
  MoviformLogic form;
  FormParams p;
  p.side = "V";
  p.kind = "O";
  p.mode = kModeEdit;
  p.opener = kOpenerDocuments;
  p.recno = order;
  form.Open(p);
  DocManEnv env;
  env.dialogs = [](const std::string&, const ActionRequest&) -> std::optional<ActionChoice> {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = documents::kActionToDdt;
    return c;
  };
  GESTIONE(form, env);
  if (form.State().CCAUS != "BVD") Die("the order did not become a DDT");
  if (!noted && !RemoveConversionNote(order)) Die("cannot remove the note");
  if (!form.EditQuantity(form.State().ARIGHE[0].recno, 2)) Die("cannot deliver the first row in part");
  const std::string refused = form.SaveByKey();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!refused.empty() || !form.Closed()) Die("the final save was refused: " + refused);
  // The DDT and the residual order stand beside the order.
  if (documents::MOVIDOC({}, true, true).LastRec() != order + 2) Die("the conversion left no residual order");
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int rows = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100;
  rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
  const rt::ScopedMessageSink sinkGuard(sink);
  const fs::path root = fs::temp_directory_path() / ("conversion_bench_" + std::to_string(::getpid()));
  fs::remove_all(root);
  shell::Globals& g = shell::Glob();
  const fs::path pristine = root / "pristine";
  const uint32_t order = MakeFolders(pristine, rows);
  g.workingYear = std::to_string(shell::DEMODAY().Year());
  g.yearList = {g.workingYear};
  g.rightsLetter = "Z";
  g.settings.nbCod = 12;
  g.settings.giacenzaMeno = true;
  g.settings.twoDeci = true;
  shell::SETDIZ();
  std::vector<double> with, without;
  std::printf("%d-row order -> DDT, converted and saved (s)\nrun   with note   without   ratio\n", rows);
  for (int run = 1; run <= runs; ++run) {
    double times[2] = {0, 0};
    // The two kinds take turns at going first, so that neither always
    // finds the caches warmer.
    for (int k = 0; k < 2; ++k) {
      const bool noted = (k == 0) == (run % 2 == 1);
      const fs::path work = root / "work";
      fs::remove_all(work);
      fs::copy(pristine, work, fs::copy_options::recursive);
      const data::TableFolders folders = FoldersIn(work);
      data::SetTableFolders(folders);
      g.dataFolder = folders.data;
      g.programFolder = folders.program;
      g.yearFolder = folders.year;
      times[noted ? 0 : 1] = ConvertAndSave(order, noted);
    }
    with.push_back(times[0]);
    without.push_back(times[1]);
    std::printf("%3d   %9.3f   %7.3f   %5.2f\n", run, times[0], times[1], times[0] / times[1]);
  }
  const double ratio = Median(with) / Median(without);
  std::printf("median %7.3f   %7.3f   %5.2f  (goal: at most 1.20)\n", Median(with), Median(without), ratio);
  data::SetTableFolders({});
  fs::remove_all(root);
  return 0;
}
