// The start-up check of the open-sale table.
#include <filesystem>

#include "base/folders.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/rt/text.h"
#include "till/banco_logic.h"

namespace till {

// One list for the whole program, built on the first call and handed out by reference; TESTCORR
// empties and refills it.
std::vector<std::string>& PendingOperators() {
  static std::vector<std::string> pending;
  return pending;
}

void TESTCORR() {
  const data::TableDef& def = *data::FindTable("S_VCORR");
  const std::string folder = data::DefaultFolder(def);
  PendingOperators().clear();
  const std::string file = shell::InFolder(folder, "s_vcorr.tdz");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    shell::LOGG("e", "Mancanza file s_vcorr", shell::Glob().dataFolder);
    shell::ERROR(
        "Rilevata la macanza dell' archivio di appoggio S_VCORR,\rnon sarà possibile effettuare vendite al "
        "dettaglio.\r\rRIVOLGERSI al SERVIZIO DI ASSISTENZA");
    return;
  }
  // The old index goes first, so the orders created below start from a new file; `ec` keeps a
  // missing index from throwing.
  std::filesystem::remove(shell::InFolder(folder, "s_vcorr.cdx"), ec);
  S_VCORR t({}, false, false);
  if (!t.IsOpen()) {
    shell::ERROR("Impossibile aprire in modo esclusivo l'archivio di appoggio S_VCORR:\r" +
                 t.Status().ToString());
    return;
  }
  t.Pack();
  const char* const tags[][2] = {{"NoV", "VENDITORE+NO_V+O"}, {"Comp", "VENDITORE+N_COMP+NO_V"}, {"Tot", "O"}};
  for (const auto& tag : tags) {
    db::OrderSpec spec;
    spec.tag = tag[0];
    spec.key = tag[1];
    t.CreateOrder(spec);
  }
  t.SetOrder("NoV");
  // The "NoV" order begins with VENDITORE, so an operator's records are adjacent and comparing
  // with the last name lists each one once.
  std::string last = "\xA7";
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const std::string name = t.VENDITORE();
    if (name == last) continue;
    // A deleted record leaves `last` alone, so the operator's next record is still examined. An
    // operator with only X/Z records is thus not pending, while one other record is enough to list
    // the name.
    if (t.NO_V() == "X" && t.O() == "Z") {
      t.Delete();
    } else {
      last = name;
      PendingOperators().push_back(name);
    }
  }
  t.Commit();
  t.Close();
  if (!PendingOperators().empty()) {
    shell::WARNING(
        "L' ultima vendita al dettaglio non è stata chiusa correttamente !\rRientrare nella procedura "
        "'Corrispettivi' per concluderla.");
  }
}

}  // namespace till
