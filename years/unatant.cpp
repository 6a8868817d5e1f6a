/*
 * Runs at most one data conversion per call, chosen by a marker in the shared configuration.
 * UNATANT reads the marker, has ConversionOf map it, empties it, and only then hands over to the
 * import callback, NEWCODANA or CAUNEW. The two table walks rewrite records in place and report
 * their outcome by return value. A conversion that finds its documents table busy puts the marker
 * back.
 */
#include "years/unatant.h"

#include <memory>

#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "years/impoldzubo.h"

namespace years {
namespace {

// Gives the current record its new code under its lock; false when refused.
bool GiveCode(data::DataTable& t) {
  // Without the lock nothing is written. A failed write or commit also gives false, but only after
  // the lock is released. Record 42 gets eight spaces followed by "42".
  if (!data::LOCKR(t, 1)) return false;
  const bool ok = t.PutText("COCLIFO", rt::PadL(std::to_string(t.RecNo()), 10)) && t.Commit();
  data::UNLOCKR(t);
  return ok;
}

}  // namespace

Conversion ConversionOf(const std::string& marker) {
  const std::string value = rt::AllTrim(marker);
  if (value == "xx00") return Conversion::kImport;
  if (value == "xx01") return Conversion::kRenumber;
  if (value == "xx02") return Conversion::kCausali;
  return Conversion::kNone;
}

NewcodanaReport NEWCODANA(const std::string& folder) {
  NewcodanaReport report;
  std::unique_ptr<data::DataTable> t = data::OpenTable("ANAGRAFI", folder);
  if (!t || !t->IsOpen()) return report;
  report.opened = true;
  t->SetOrder("NOME");
  std::vector<uint32_t> refused;
  for (t->GoTop(); !t->Eof(); t->Skip()) {
    if (GiveCode(*t)) {
      ++report.renumbered;
    } else {
      refused.push_back(t->RecNo());
    }
  }
  // The refused list was filled in NOME order, so the names in the warning come out in that order
  // too.
  for (uint32_t recno : refused) {
    if (t->GoTo(recno) && GiveCode(*t)) {
      ++report.renumbered;
    } else {
      report.unchanged.push_back(rt::RTrim(t->Text("NOME")));
    }
  }
  if (!report.unchanged.empty()) {
    std::string text = "Codici clienti/fornitori non rinumerati (anagrafica in uso da un altro operatore):";
    for (const std::string& name : report.unchanged) text += "\r" + name;
    text += "\rIl loro codice può coincidere con quello nuovo di un'altra anagrafica: correggerlo a mano.";
    shell::WARNING(text);
  }
  return report;
}

int CAUNEW(const std::string& folder) {
  std::unique_ptr<data::DataTable> t = data::OpenTable("MOVIDOC", folder, false);
  if (!t || !t->IsOpen()) return -1;
  int converted = 0;
  t->SetOrder(0);
  for (t->GoTop(); !t->Eof(); t->Skip()) {
    const std::string causale = t->Text("CAUSALE");
    const std::string now = ConvertCausale(causale);
    // Rows the rule leaves as they are get no write, so 0 means the table opened but nothing was
    // converted, unlike the -1 above.
    if (now != causale && t->PutText("CAUSALE", now) && t->Commit()) ++converted;
  }
  return converted;
}

Conversion UNATANT(const std::function<void()>& import) {
  const std::string marker = shell::RWVALINI(false, true, {{"Srv", "Ut", ""}}).at(0);
  if (marker.empty()) return Conversion::kNone;
  const Conversion asked = ConversionOf(marker);
  // A conversion this program cannot run stays asked for.
  if (asked == Conversion::kImport && !import) return Conversion::kNone;
  bool emptied = false;
  shell::RWVALINI(true, true, {{"Srv", "Ut", ""}}, &emptied);
  const Conversion conversion = asked;
  // An unrecognised marker such as "xx09" has been cleared by now too, and ends here without a
  // message.
  if (conversion == Conversion::kNone) return conversion;
  if (!emptied) {
    shell::ERROR("Impossibile aggiornare il file di configurazione condiviso: conversione dei dati non eseguita.");
    return Conversion::kNone;
  }
  if (conversion == Conversion::kImport) {
    import();
  } else if (conversion == Conversion::kRenumber) {
    // Called without a folder, so it works on the working year only.
    NEWCODANA();
  } else if (CAUNEW() < 0) {
    shell::RWVALINI(true, true, {{"Srv", "Ut", rt::AllTrim(marker)}});
    shell::WARNING("Archivio documenti in uso da un altro operatore: conversione delle causali rimandata al "
                   "prossimo avvio.");
  }
  return conversion;
}

}  // namespace years
