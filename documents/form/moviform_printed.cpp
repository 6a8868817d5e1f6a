// A conversion's new document printed before its final save: the print is
// noted with the conversion, and a program stopped before that save leaves
// the next start to end the conversion headless, as the save would have.
#include "documents/form/conversion_note.h"
#include "documents/form/moviform_logic.h"
#include "documents/store/kinds.h"

namespace documents::form {

void MoviformLogic::MarkPrinted() {
  // A file of it has left the firm: the next start completes it, whatever
  // stops this program before its final save.
  if (IssueConversion()) NoteConversionPrinted(st_.sourceRecno, HeaderRecNo());
}

bool MoviformLogic::IssueConversion() {
  if (!ConversionDocument()) return false;
  // Rows still its sources' (a file written after a refused save) become its own first.
  if (st_.Converting() && !CompleteOnTheWay(true)) return false;
  // One completed on the way before a next conversion stays completed.
  const bool completed = st_.stage == FormStage::kStored || st_.stage == FormStage::kIssuedCompleted;
  st_.stage = completed ? FormStage::kIssuedCompleted : FormStage::kIssuedConversion;
  return true;
}

std::string MoviformLogic::EndPrintedConversion(const ConversionNote& note) {
  MOVIDOC& h = *header_;
  if (!h.GoTo(note.source) || h.Deleted()) return "il documento di origine non c'è più";
  const std::string sourceCausale = h.CAUSALE();
  const std::string sourceProtocol = h.NUMPROT();
  FormParams p;
  p.side = std::string(1, CausaleSide(note.causale));
  p.kind = std::string(1, CausaleKind(note.causale));
  p.mode = kModeEdit;
  p.opener = kOpenerDocuments;
  p.recno = note.printed;
  PREINIT(p);
  POSTINIT(p);
  if (closed_ || HeaderRecNo() != note.printed) return "il documento stampato non può essere aperto";
  if (st_.LBLOCCATO) return st_.readOnlyWhy.empty() ? "il documento è aperto da un altro utente" : st_.readOnlyWhy;
  // The conversion as its form held it when the print came: the print
  // fulfilled its sources first, the rows it printed are the document's
  // own, so its final save has nothing left to fulfil.
  st_.sourceRecno = note.source;
  st_.sourceGroup = note.identiprot;
  if (CausaleKind(sourceCausale) == 'O') st_.CORDPROT = sourceProtocol;
  // A DDT's invoice had nothing to fulfil at its print: its rows changed
  // since the conversion count at this save as they count at F5.
  if (sourceCausale == "BVD" || sourceCausale == "BAD") RowsAsConversionFound(note, lines_->Path(), st_.ARIGHE);
  st_.stage = FormStage::kIssuedConversion;
  const std::string refused = SaveKey();
  if (!refused.empty()) return refused;
  return ConversionNoted(note.source) ? "la sua nota non può essere rimossa" : "";
}

}  // namespace documents::form
