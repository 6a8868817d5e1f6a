/*
 * Walks the subjects by name and, for each, scans just the documents under that name, adding
 * signed cents to a customer and a supplier sum before writing both. The subject stays locked from
 * before the scan until after the commit. Names that could not be written are gathered in the
 * report, which SkippedSubjectsText turns into a message.
 */
#include "years/verifatt.h"

#include <cmath>
#include <memory>

#include "data/datatable.h"
#include "data/lockr.h"
#include "data/progwin.h"
#include "platform/rt/text.h"

namespace years {

VerifattReport VERIFATT(const std::string& folder) {
  VerifattReport report;
  data::PROGWIN progress;
  progress.SetCaption("Verifica totale fatturato Clienti /Fornitori");
  progress.Show();
  std::unique_ptr<data::DataTable> subjects = data::OpenTable("ANAGRAFI", folder);
  std::unique_ptr<data::DataTable> documents = data::OpenTable("MOVIDOC", folder, true, true);
  if (!subjects || !subjects->IsOpen() || !documents || !documents->IsOpen()) return report;
  report.opened = true;
  subjects->SetOrder("NOME");
  // The scope set for each subject bounds this order's key, so the order must be chosen first.
  documents->SetOrder("NOME");
  data::PROGSET(progress, 1, static_cast<int>(subjects->CountLive()));
  for (subjects->GoTop(); !subjects->Eof(); subjects->Skip()) {
    const std::string name = subjects->Text("NOME");
    progress.SetMessage(rt::RTrim(name));
    data::PROGMOV(progress, 1);
    progress.ProcessEvents();
    if (!data::LOCKR(*subjects, 2)) {
      report.skipped.push_back(rt::RTrim(name));
      continue;
    }
    long long customer = 0, supplier = 0;
    documents->OrderScope(db::DbServer::kTop, db::Value(name));
    documents->OrderScope(db::DbServer::kBottom, db::Value(name));
    for (documents->GoTop(); !documents->Eof(); documents->Skip()) {
      const std::string causale = documents->Text("CAUSALE");
      // Rounding matters: 0.29 * 100 falls just below 29 in binary, and cutting it off would lose
      // a cent.
      const long long cents = std::llround(documents->Num("IMPORTO") * 100);
      if (causale == "BAF") supplier += cents;
      else if (causale == "BAN") supplier -= cents;
      else if (causale == "BVF") customer += cents;
      else if (causale == "BVN") customer -= cents;
    }
    documents->ClearScope();
    // The chain stops at the first failure, so a refused field is never followed by the commit.
    const bool written = subjects->PutNum("TFATCLI", customer / 100.0) &&
                         subjects->PutNum("TFATFOR", supplier / 100.0) && subjects->Commit();
    data::UNLOCKR(*subjects);
    if (written) {
      ++report.subjects;
    } else {
      // A failed write lands in the same list as a lock not obtained.
      report.skipped.push_back(rt::RTrim(name));
    }
  }
  progress.Destroy();
  return report;
}

std::string SkippedSubjectsText(const VerifattReport& report) {
  if (report.skipped.empty()) return {};
  std::string text = "Totale fatturato non aggiornato (anagrafica in uso o non scrivibile):";
  for (const std::string& name : report.skipped) text += "\r" + name;
  return text;
}

}  // namespace years
