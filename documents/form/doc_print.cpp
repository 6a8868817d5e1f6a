#include "documents/form/doc_print.h"

#include <filesystem>

#include "base/demoday.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/moviform_logic.h"
#include "documents/print/newalle.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/kinds.h"
#include "exchange/wux_send.h"
#include "exchange/wux_writer.h"
#include "pdf/output_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents::form {
namespace {

namespace fs = std::filesystem;

constexpr int kExchangeChannel = 99;
constexpr int kNoLabels = 9;

class DocPrint {
 public:
  DocPrint(MoviformLogic& form, const ActionChoice& choice, const DocPrintEnv& env)
      : form_(form), st_(form.State()), h_(form.Header()), c_(choice), env_(env), recno_(form.HeaderRecNo()) {}

  void Run() {
    const Saving saved = Saved();
    // Nothing leaves the firm of a document its final save would refuse.
    if (saved == Saving::kRefusedAtTheEnd) return;
    if (saved == Saving::kSaved) Print();
    Export();
    if (!st_.AALLEGATI.empty()) st_.ctl.CBALLE = st_.AALLEGATI.front();
  }

 private:
  long Seconds() const { return env_.seconds ? env_.seconds() : rt::SecondsNow(); }

  enum class Saving { kSaved, kRefused, kRefusedAtTheEnd };

  // The save that keeps the form open, unless the document is closed and
  // was never issued (any closed one for the administrator). A refusal has
  // been shown by the save. A conversion's document is printed only when
  // its final save would take it too: printed, it is never given back, so
  // a refusal met after the print would leave it neither stored whole nor
  // correctable (an issued form takes no change).
  Saving Saved() {
    if (!h_.GoTo(recno_)) return Saving::kRefused;
    // A form that does not hold its document writes nothing of it: the
    // print is of the document as stored.
    if (st_.LBLOCCATO) {
      if (!h_.Deleted()) return Saving::kSaved;
      shell::ERROR(kDocumentDeleted);
      return Saving::kRefused;
    }
    const bool admin = shell::Glob().rightsLetter == "Z";
    if (!PrintSavesFirst(h_.STATO(), h_.ST2(), admin, st_.LDADIVERSI())) return Saving::kSaved;
    const bool saved = form_.SaveByKey(SaveMode::kKeepOpen).empty();
    h_.GoTo(recno_);
    if (!saved) return Saving::kRefused;
    const std::string refusal = form_.ConversionRefusal();
    if (!refusal.empty()) {
      shell::ERROR(refusal + "\r\rIl documento non è stato stampato: correggerlo e salvarlo prima di stamparlo.");
      return Saving::kRefusedAtTheEnd;
    }
    // What is printed is what is stored: rows still the sources' become the
    // document's own first, as its final save makes them.
    const bool taken = form_.CompleteOnTheWay(true);
    h_.GoTo(recno_);
    return taken ? Saving::kSaved : Saving::kRefusedAtTheEnd;
  }

  void Print() {
    // The other movements have no print of their own: labels or the data exchange.
    if (ActionDialogOf(st_.CCAUS) == "GESTDIVERSI") {
      if (c_.NTLAB < kNoLabels) {
        Labels();
      } else {
        SendExchange();
      }
      return;
    }
    const PrintPlan plan = PlanPrint(st_.CCAUS, c_.NGESTIONE, c_.LSTAMPA, c_.CDCAUSALE, h_.DCAUSAL(), h_.ST2(),
                                     c_.NTLAB, c_.LFCOMP, c_.LNOTOT);
    if (plan.labels) {
      Labels();
      return;
    }
    if (plan.kindCode.empty()) {
      shell::WARNING("Per questo documento non è prevista una stampa.");
      return;
    }
    if (plan.issue && !Issue(plan)) return;
    Prdoc(plan);
  }

  // ST2 "P" (and FATCOMP) under the header's lock; then the form is read-only.
  bool Issue(const PrintPlan& plan) {
    h_.GoTo(recno_);
    if (!data::LOCKRR(h_, 1, recno_)) {
      shell::WARNING(data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile stamparlo.", h_));
      return false;
    }
    h_.ST2(kPrintedMark);
    if (plan.setFatcomp) h_.FATCOMP(plan.compact);
    if (!h_.Commit()) {
      shell::ERROR("Impossibile registrare la stampa del documento: " + h_.Status().ToString());
      return false;
    }
    // The form keeps holding its header until it closes: no unlock here.
    form_.MarkIssued();
    return true;
  }

  void Prdoc(const PrintPlan& plan) {
    h_.GoTo(recno_);
    std::vector<PrintDoc> docs(1);
    docs[0].recno = recno_;
    docs[0].fatel = static_cast<int>(h_.FATEL());
    PrintOptions o;
    o.kind = plan.kindCode;
    o.noTotals = plan.noTotals;
    o.extDesc = c_.LDESEXT;
    o.attachXml = c_.LSTAMPA;
    o.orderTitle = c_.CDCAUSALE;
    o.prefix = plan.fileBase;
    o.fromForm = true;
    o.mode = c_.LSTAMPA ? 1 : 2;
    o.printer = c_.CPRINTER;
    o.copies = CopiesText(c_.CNCOPIE);
    const auto print = env_.prdoc ? env_.prdoc : PRDOC;
    const std::vector<std::string> attachedBefore = st_.AALLEGATI;
    st_.AALLEGATI = print(docs, h_, o, st_.AALLEGATI);
    if (!docs[0].pdfFile.empty() || st_.AALLEGATI != attachedBefore) form_.MarkPrinted();
    h_.GoTo(recno_);
    // The printer takes and gives up the header's lock for its own writes:
    // the form holds its document again.
    if (!st_.LBLOCCATO) data::LOCKRR(h_, 1, recno_);
  }

  void Labels() {
    if (!env_.labels) {
      shell::WARNING("La stampa delle etichette non è ancora disponibile.");
      return;
    }
    GIORMAG& lines = form_.Lines();
    const db::DbState rows = lines.SaveState();
    const std::vector<LabelRecord> entries = STAMPA_LAB(lines, c_.NSTARTLAB, c_.NTLAB);
    lines.RestoreState(rows);
    if (static_cast<int>(entries.size()) + c_.NSTARTLAB <= 0) return;
    const std::string job = "Labels" + std::to_string(Seconds());
    for (int start : LabelJobStarts(static_cast<int>(entries.size()), c_.NTLAB)) {
      env_.labels(job, c_.CPRINTER, entries, c_.NTLAB, start);
    }
  }

  // The movement's WUX file written into the export folder and sent to the
  // data-exchange system; the sending tells its outcome.
  void SendExchange() {
    if (!h_.GoTo(recno_)) return;
    const std::string path = exchange::WriteWuxDocument(h_.NUMPROT());
    h_.GoTo(recno_);
    if (!path.empty()) exchange::SendExchangeFile(path);
  }

  // The document's WUX file in the export folder, attached to the document.
  void Export() {
    if (!h_.GoTo(recno_) || static_cast<int>(h_.FATEL()) != kExchangeChannel) return;
    const std::string folder = shell::ExportFolderFrom(shell::Glob().settings.expDat);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
      shell::ERROR("Impossibile creare il file di esportazione !");
      return;
    }
    const std::string name = ExchangeFileName(h_.TONOME(), shell::DEMODAY(), Seconds());
    const std::string path = folder + name;
    const std::string bytes = exchange::WuxDocumentBytes(exchange::SenderFromSettings(), h_);
    h_.GoTo(recno_);
    // Whole or not at all: a failed write never leaves a cut file under the export's name.
    if (bytes.empty() || pdf::WriteFileAtomically(path, {bytes}) != pdf::WriteResult::kOk) {
      shell::ERROR("Impossibile creare il file di esportazione !");
      return;
    }
    const std::string numprot = h_.NUMPROT();
    if (!rt::AllTrim(numprot).empty()) {
      if (CopyToAttachments(path)) {
        st_.AALLEGATI = NEWALLE("P" + numprot, name, "Fattura in formato WUX", st_.AALLEGATI);
      } else {
        shell::ERROR("Impossibile copiare il file " + path + "\rnella cartella degli allegati.");
      }
    }
    form_.MarkPrinted();
    shell::IMSG("Il documento è stato esportato correttamente\rnel file: " + path);
  }

  MoviformLogic& form_;
  FormState& st_;
  MOVIDOC& h_;
  const ActionChoice& c_;
  const DocPrintEnv& env_;
  const uint32_t recno_;
};

}  // namespace

std::string CopiesText(const std::string& copies) {
  return rt::Val(copies) < 1 ? std::string("1") : rt::AllTrim(copies);
}

void PrintDocument(MoviformLogic& form, const ActionChoice& choice, const DocPrintEnv& env) {
  DocPrint(form, choice, env).Run();
}

}  // namespace documents::form
