#include "duedates/logic/memo_actions.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/status_text.h"
#include "duedates/core/at_bank.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "duedates/core/toact.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

constexpr char kEntryInUse[] = "La scadenza è utilizzata da un altro operatore.\rRiprovare la cancellazione più tardi.";
constexpr char kEntryInUseReopening[] = "La scadenza è utilizzata da un altro operatore:\rnon è stata riaperta.";
constexpr char kDocumentInUseReopening[] =
    "Il documento della scadenza è utilizzato da un altro operatore:\rla scadenza non è stata riaperta.";
constexpr char kItemsInUse[] =
    "Le voci da fatturare della scadenza sono utilizzate da un altro operatore.\rRiprovare la cancellazione più "
    "tardi.";

// True when an entry other than `recno` carries `rifact`.
bool SharedReference(const TODO& todo, const std::string& rifact, uint32_t recno) {
  TODO others(todo.Folder(), true, true);
  if (!others.IsOpen()) return true;  // unknown: keep the items
  others.SetOrder("RIFACT");
  others.OrderScope(db::DbServer::kTop, rifact);
  others.OrderScope(db::DbServer::kBottom, rifact);
  for (others.GoTop(); !others.Eof(); others.Skip(1)) {
    if (others.RecNo() != recno) return true;
  }
  return false;
}

// The first answer `of` gives that is not "" for the due date `recno` of
// the working year's agenda (`todo` on it) or one of its copies in the
// other years; "" when none gives one.
std::string OfInstalment(const TODO& todo, uint32_t recno, const std::function<std::string(const TODO&)>& of) {
  if (std::string found = of(todo); !found.empty()) return found;
  for (const DueRecord& c : CopiesOf(shell::Glob().workingYear, recno)) {
    const std::unique_ptr<TODO> copy = OpenAgenda(c.year, true);
    if (!copy->IsOpen() || !copy->GoTo(c.recno) || copy->RecNo() != c.recno) continue;
    if (std::string found = of(*copy); !found.empty()) return found;
  }
  return {};
}

// The live flow that holds the due date `recno` ("" when none).
std::string LiveFlowOfInstalment(const TODO& todo, uint32_t recno) {
  return OfInstalment(todo, recno, [](const TODO& t) { return LiveFlowOf(t); });
}

// Why a receipt the bank collected, or one keeping money it collected twice,
// is not reopened or deleted (`action`: "riaperta" or "eliminata"), and
// what the clerk can do instead; "" for any other due date. Its outcome
// counted the bank's money for the document once, and keeps what went
// beyond it: reopened, a flow would present it again for money the bank
// already has; deleted, that money would be recorded nowhere.
std::string BankMoneyWords(const TODO& t, std::string_view action) {
  const double twice = rt::Round(std::fabs(t.IMPINC()), 2);
  const bool collected = CollectedByTheBank(t);
  if (!collected && twice <= 0) return {};
  const auto euro = [](double v) { return "€ " + rt::FormatItalian(v, 2, true); };
  const bool bankPayment = !rt::AllTrim(t.IDINC()).empty();
  const bool reopen = action == "riaperta";
  std::string words = "La scadenza del " + rt::DTOC(t.DATA(), true) + " (" + euro(AskedAmount(t)) + ")" +
                      (collected ? " è stata incassata dalla banca" : " tiene denaro incassato dalla banca") +
                      " (flusso " + rt::AllTrim(t.NFLUP()) + ", ricevuta n. " + rt::AllTrim(t.PROTRI()) +
                      "): non può essere " + std::string(action) + ".";
  // An outcome whose recording stopped keeps the bank's money on the
  // receipt until it writes its payment: that money is owed a payment, not
  // given back.
  if (t.BankPaymentToRecord()) {
    return words + "\rIl pagamento della banca (" + euro(AskedAmount(t)) +
           ") è ancora da registrare: lo registrerà l'esito del flusso " + rt::AllTrim(t.NFLUE()) +
           " alla prossima apertura dei flussi Ri.Ba.";
  }
  if (twice > 0) {
    words += "\r" + euro(twice) + " incassati due volte restano registrati sulla ricevuta: vanno restituiti al "
             "cliente.";
  }
  if (bankPayment || twice <= 0) {
    words += std::string(reopen ? "\rPer riaprirla va eliminato" : "\rPer eliminarla va prima eliminato") +
             " il pagamento registrato per l'incasso della banca: la cancellazione lo chiede.";
  }
  return words;
}

// BankMoneyWords of the due date `recno` or of one of its copies.
std::string BankMoneyOfInstalment(const TODO& todo, uint32_t recno, std::string_view action) {
  return OfInstalment(todo, recno, [action](const TODO& t) { return BankMoneyWords(t, action); });
}

void Release(TODO& todo, TOACT* items, db::DbServer* ext) {
  if (ext != nullptr) data::UNLOCKR(*ext);
  if (items != nullptr) data::UNLOCKR(*items);
  data::UNLOCKR(todo);
}

}  // namespace

DeleteResult MEMOELIMINA(TODO& todo, uint32_t recno) {
  shell::RefreshYearList();
  if (!todo.GoTo(recno) || todo.Eof()) return DeleteResult::kFailed;
  if (!data::LOCKR(todo, 2)) {
    shell::WARNING(data::InUseMessage(kEntryInUse, todo));
    return DeleteResult::kLocked;
  }
  // A receipt the bank holds keeps its due date: the flow's return file
  // finds its outcome there.
  if (const std::string flow = LiveFlowOfInstalment(todo, recno); !flow.empty()) {
    data::UNLOCKR(todo);
    shell::WARNING("La scadenza è nel flusso Ri.Ba. " + flow +
                   ", presentato alla banca: non può essere eliminata.\rPer eliminarla richiamare prima il flusso "
                   "dal registro dei flussi Ri.Ba.");
    return DeleteResult::kRefused;
  }
  // Nor one holding what the bank collected: its money would go with it.
  if (const std::string refused = BankMoneyOfInstalment(todo, recno, "eliminata"); !refused.empty()) {
    data::UNLOCKR(todo);
    shell::WARNING(refused);
    return DeleteResult::kRefused;
  }
  if (!shell::CONFERMA("La scadenza sarà totalmente rimossa\rdall' agenda, confermi?")) {
    data::UNLOCKR(todo);
    return DeleteResult::kCancelled;
  }
  // Its copies in the other years' agendas go with it: held, with the other
  // due dates of its document, before anything is deleted, so that no year
  // keeps asking an instalment the others no longer hold.
  SettlementHold dues;
  if (const std::string kept = dues.HoldDueDate(todo, shell::Glob().workingYear); !kept.empty()) {
    data::UNLOCKR(todo);
    shell::WARNING(kept + ":\rla scadenza non è stata eliminata.");
    return DeleteResult::kLocked;
  }
  todo.GoTo(recno);
  const std::string rifact = todo.RIFACT();
  std::unique_ptr<TOACT> items;
  std::unique_ptr<data::DataTable> ext;
  std::vector<uint32_t> itemRecs;
  std::vector<uint32_t> extRecs;
  if (!rt::AllTrim(rifact).empty() && !SharedReference(todo, rifact, recno)) {
    items = std::make_unique<TOACT>(todo.Folder());
    ext = data::OpenTable("EXTRIG", todo.Folder());
    if (!items->IsOpen() || !ext || !ext->IsOpen()) {
      Release(todo, items.get(), ext.get());
      return DeleteResult::kFailed;
    }
    items->SetOrder("rifact");
    items->OrderScope(db::DbServer::kTop, rifact);
    items->OrderScope(db::DbServer::kBottom, rifact);
    bool locked = data::LOCKMR(*items, 1);
    ext->SetOrder("NRIGA");
    for (items->GoTop(); locked && !items->Eof(); items->Skip(1)) {
      itemRecs.push_back(items->RecNo());
      // Each row's own 17-character key finds its extension.
      if (ext->Seek(items->RIFACT()) && ext->Found()) {
        extRecs.push_back(ext->RecNo());
        locked = data::LOCKRR(*ext, 3, ext->RecNo());
      }
    }
    if (!locked) {
      Release(todo, items.get(), ext.get());
      shell::WARNING(kItemsInUse);
      return DeleteResult::kLocked;
    }
  }
  bool ok = true;
  for (const uint32_t r : extRecs) ok = ext->GoTo(r) && ext->Delete() && ok;
  if (ext) ext->Commit();
  for (const uint32_t r : itemRecs) ok = items->GoTo(r) && items->Delete() && ok;
  if (items) items->Commit();
  ok = todo.GoTo(recno) && todo.Delete() && todo.Commit() && ok;
  Release(todo, items.get(), ext.get());
  // The instalment goes from every year's agenda that holds a copy of it.
  if (ok && todo.GoTo(recno)) {
    if (const std::string why = KeepCopiesAlike(todo, shell::Glob().workingYear, DueChange::kDeleted); !why.empty()) {
      shell::WARNING(why);
    }
  }
  return ok ? DeleteResult::kDeleted : DeleteResult::kFailed;
}

bool MEMORECUPERA(TODO& todo, uint32_t recno, const rt::Date& today) {
  shell::RefreshYearList();
  if (!todo.GoTo(recno) || todo.Eof() || todo.OK() != kSettled) return false;
  if (!data::LOCKR(todo, 5)) {
    shell::WARNING(data::InUseMessage(kEntryInUseReopening, todo, recno));
    todo.GoTo(recno);
    return false;
  }
  if (const std::string refused = BankMoneyOfInstalment(todo, recno, "riaperta"); !refused.empty()) {
    data::UNLOCKR(todo);
    shell::WARNING(refused);
    todo.GoTo(recno);
    return false;
  }
  // Its copies in the other years' agendas and the other due dates of its
  // document, which the document's payments settle again once it is open,
  // are held before anything is written, and written through these holds
  // until the reopening ends: one held elsewhere refuses it.
  SettlementHold dues;
  if (const std::string kept = dues.HoldDueDate(todo, shell::Glob().workingYear); !kept.empty()) {
    data::UNLOCKR(todo);
    shell::WARNING(kept + ":\rla scadenza non è stata riaperta.");
    todo.GoTo(recno);
    return false;
  }
  // The entry's own document, in whatever year it is: another document of
  // its protocol is left alone.
  const DueDocumentKey key = DueDocumentKeyOf(todo);
  const std::optional<DocumentRef> found = FindDueDocument(key);
  if (found) {
    std::unique_ptr<data::DataTable> doc = data::OpenTable("MOVIDOC", TablesFolderOf(found->year));
    if (doc && doc->IsOpen() && doc->GoTo(found->recno)) {
      if (!data::LOCKR(*doc, 3)) {
        const std::string held = data::InUseMessage(kDocumentInUseReopening, *doc, found->recno);
        data::UNLOCKR(todo);
        shell::WARNING(held);
        todo.GoTo(recno);
        return false;
      }
      const bool written = doc->PutText("STATO", "R") && doc->FieldPut("DPAG", db::Value(rt::Date())) &&
                           doc->Commit();
      const std::string failure = written ? std::string() : data::StatusText(doc->Status());
      data::UNLOCKR(*doc);
      if (!written) {
        data::UNLOCKR(todo);
        shell::ERROR("Impossibile aggiornare il documento della scadenza: " + failure +
                     "\rla scadenza non è stata riaperta.");
        todo.GoTo(recno);
        return false;
      }
    }
  }
  todo.GoTo(recno);
  // Open again, it no longer holds a payment of its own, nor what a bank's
  // outcome recorded on it; a receipt at the bank stays there, its letter
  // saying so again where a settlement once wrote over it.
  const bool ok = todo.OK(kOpen) && todo.DATA_OK(rt::Date()) && todo.KeepOwnPayment(0) &&
                  todo.KeepBankCollection(0, "") &&
                  (rt::AllTrim(todo.RBOK()) != "V" || !AtTheBank(todo) || todo.RBOK("G")) && todo.Commit();
  std::string why = ok ? CarryForward(todo, shell::Glob().workingYear) : "";
  todo.GoTo(recno);
  if (ok) {
    const std::string copies = KeepCopiesAlike(todo, shell::Glob().workingYear);
    why += (why.empty() || copies.empty() ? "" : "\r") + copies;
  }
  // The payments stand: the invoice is settled again by what covers it, as
  // after any change of its due dates, so that what the reopened entry no
  // longer holds pays the earliest open instalment not at the bank. Its
  // due dates are still held: the reconciliation writes through the holds.
  if (ok && found) {
    // The payment the entry held may now find no instalment but receipts
    // at the bank: the clerk hears where it waits.
    const TellingUnplacedPayments told;
    SettleDueDocument(key, today);
  }
  data::UNLOCKR(todo);
  todo.GoTo(recno);
  if (!why.empty()) {
    shell::WARNING(why);
    todo.GoTo(recno);
  }
  if (ok && found) {
    if (todo.OK() == kSettled) {
      shell::WARNING("La scadenza del " + rt::DTOC(todo.DATA(), true) +
                     " è di nuovo saldata: i pagamenti del documento, che restano, la coprono.\rPer riaprirla va "
                     "eliminato o ridotto il pagamento.");
      todo.GoTo(recno);
    }
  }
  return ok;
}

}  // namespace duedates
