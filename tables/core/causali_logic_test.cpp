#include "tables/core/causali_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "tables/core/codmt_logic.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace causali_logic_test {

using Event = rt::RecordingSink::Event;
using D = TransportDoc;
using P = OtherParty;
using S = StockEffect;

TEST(CausaleCodeTest, ComposeSplitAndCheck) {
  struct Case {
    ReasonChoice choice;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {{}, "SA_", ""},
      {{D::kNessuno, P::kCommessa, S::kScarico}, "_IS", ""},
      {{D::kNessuno, P::kCommessa, S::kCarico}, "_IC", ""},
      {{D::kNessuno, P::kInterno, S::kCarico}, "_IC", "Un movimento interno non può generare variazioni di giacenza !"},
      {{D::kEmesso, P::kNessuna, S::kCarico}, "S_C", "Non è possibile emettere un doc. di trasporto per ricevere merce !"},
      {{D::kRicevuto, P::kNessuna, S::kInvariata}, "R__",
       "I Documenti di Trasporto devono avere \runa Provenienza o Desinazione !"},
      {{D::kNessuno, P::kNessuna, S::kInvariata}, "___", "Il Documento così configurato non produce alcun effetto !"},
      {{D::kRicevuto, P::kCliente, S::kScarico}, "RVS", "Non è possibile ricevere un doc. di trasporto per inviare merce !"},
      {{D::kRicevuto, P::kFornitore, S::kCarico}, "RAC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ComposeCausale(c.choice), c.code);
    EXPECT_EQ(CheckCombination(c.choice), c.message);
  }
  EXPECT_EQ(SplitCausale("_IS"), (ReasonChoice{D::kNessuno, P::kCommessa, S::kScarico}));
  EXPECT_EQ(SplitCausale("_IC"), (ReasonChoice{D::kNessuno, P::kCommessa, S::kCarico}));
  EXPECT_EQ(SplitCausale("_I_"), (ReasonChoice{D::kNessuno, P::kInterno, S::kInvariata}));
  EXPECT_EQ(SplitCausale("RC_"), (ReasonChoice{D::kRicevuto, P::kCommessa, S::kInvariata}));
  EXPECT_EQ(SplitCausale("XYZ"), (ReasonChoice{D::kNone, P::kNone, S::kNone}));
}

class CausaliLogicTest : public testsupport::CodeTablesTest {};

TEST_F(CausaliLogicTest, NewReasonsAndDuplicates) {
  CAUSALTR cau;
  EXPECT_EQ(SaveReason(cau, 0, "RESO A FORNITORE", {}), ReasonSave::kWritten);
  EXPECT_EQ(SaveReason(cau, 0, "RESO", {}), ReasonSave::kRefused);  // the beginning of a stored one
  // Movements name their reason by its description: an empty one is refused.
  EXPECT_EQ(SaveReason(cau, 0, "  ", {D::kNessuno, P::kCommessa, S::kScarico}), ReasonSave::kRefused);
  EXPECT_EQ(CheckReasonDescription(cau, 0, ""),
            (data::Refusal{"CDESCRIZ", "Il campo \"Descrizione\" non può essere vuoto !"}));
  EXPECT_EQ(CheckReasonDescription(cau, 1, ""), std::nullopt);  // an existing reason keeps its own
  EXPECT_EQ(SaveReason(cau, 0, "SCARICO COMMESSA", {D::kNessuno, P::kCommessa, S::kScarico}), ReasonSave::kWritten);
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Causale già inserita!",
                                                                 "Il campo \"Descrizione\" non può essere vuoto !"}));
  cau.GoTop();
  EXPECT_EQ(cau.CAUSALE(), "SA_");
  cau.Skip(1);
  EXPECT_EQ(cau.CAUSALE(), "_IS");
  EXPECT_EQ(cau.CountLive(), 2u);
}

TEST_F(CausaliLogicTest, ChangingAReasonInUseOrLockedElsewhere) {
  CAUSALTR cau;
  ASSERT_EQ(SaveReason(cau, 0, "CONTO VISIONE", {D::kEmesso, P::kCliente, S::kScarico}), ReasonSave::kWritten);
  ASSERT_EQ(SaveReason(cau, 0, "DEPOSITO", {D::kEmesso, P::kCliente, S::kScarico}), ReasonSave::kWritten);
  std::unique_ptr<data::DataTable> movidoc = data::OpenTable("MOVIDOC");
  ASSERT_EQ(data::AppendRecord(*movidoc, [](db::DbServer& t) {
              return t.FieldPut("A", db::Value(std::string("X"))) &&
                     t.FieldPut("DCAUSAL", db::Value(std::string("CONTO VISIONE")));
            }),
            data::WriteResult::kWritten);
  cau.GoTop();  // CONTO VISIONE
  EXPECT_EQ(SaveReason(cau, 1, "CONTO VISIONE", {D::kEmesso, P::kCliente, S::kInvariata}), ReasonSave::kInUse);

  cau.Skip(1);  // DEPOSITO, held by another workstation, whose lock is noted: the refusal names its operator
  CAUSALTR theirs;
  theirs.GoBottom();
  const std::string me = shell::Glob().operatorName;
  shell::Glob().operatorName = "Anna";
  ASSERT_TRUE(data::LOCKR(theirs, 1));
  shell::Glob().operatorName = me;
  EXPECT_EQ(SaveReason(cau, 1, "DEPOSITO", {D::kEmesso, P::kCliente, S::kInvariata}), ReasonSave::kLocked);
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "La causale è utilizzata dall'operatore ANNA !\rRiprovare più tardi.");
  data::UNLOCKR(theirs);
  EXPECT_EQ(SaveReason(cau, 1, "IGNORATA", {D::kEmesso, P::kCliente, S::kInvariata}), ReasonSave::kWritten);
  theirs.GoBottom();
  EXPECT_EQ(theirs.CAUSALE(), "SV_");
  EXPECT_EQ(rt::RTrim(theirs.DESCRIZ()), "DEPOSITO");  // an existing description never changes
}

// Another workstation, in its own process, changes or deletes the reason
// this dialog has open; records read back from disk. A save that changed
// nothing keeps the other's code; a code changed both ways is told, shown as
// stored and not written, and the next save goes through; a deleted reason
// is told and stays deleted.
TEST_F(CausaliLogicTest, ASaveKeepsAnotherWorkstationsChangeAndNeverWritesADeletedReason) {
  CAUSALTR cau;
  ASSERT_EQ(SaveReason(cau, 0, "DEPOSITO", {D::kEmesso, P::kCliente, S::kScarico}), ReasonSave::kWritten);
  const uint32_t recno = cau.RecNo();
  const auto elsewhere = [](const std::function<bool(CAUSALTR&)>& work) {
    return testing_support::RunTogether(1, [&](int) {
             CAUSALTR theirs;
             theirs.GoTop();
             return work(theirs) ? 0 : 1;
           }) == std::vector<int>{0};
  };
  const auto theirCode = [](ReasonChoice choice) {
    return [choice](CAUSALTR& theirs) {
      std::string loaded = rt::RTrim(theirs.CAUSALE());
      return SaveReason(theirs, 1, "DEPOSITO", choice, &loaded) == ReasonSave::kWritten;
    };
  };
  const auto disk = [recno] {
    CAUSALTR t;
    t.GoTo(recno);
    return std::pair{t.CAUSALE(), t.Deleted()};
  };
  cau.GoTo(recno);
  std::string loaded = rt::RTrim(cau.CAUSALE());
  ASSERT_TRUE(elsewhere(theirCode({D::kEmesso, P::kCliente, S::kInvariata})));
  EXPECT_EQ(SaveReason(cau, 1, "DEPOSITO", {D::kEmesso, P::kCliente, S::kScarico}, &loaded), ReasonSave::kWritten);
  EXPECT_EQ(disk(), std::pair(std::string("SV_"), false));

  ASSERT_TRUE(elsewhere(theirCode({D::kNessuno, P::kCliente, S::kScarico})));
  EXPECT_EQ(SaveReason(cau, 1, "DEPOSITO", {D::kRicevuto, P::kFornitore, S::kCarico}, &loaded),
            ReasonSave::kChangedElsewhere);
  EXPECT_EQ(loaded, "_VS");
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La causale è stata modificata da un altro operatore mentre era aperta qui.\rIl "
                                     "campo Causale ora mostra il dato salvato: controllare e salvare di nuovo."});
  EXPECT_EQ(disk(), std::pair(std::string("_VS"), false));
  EXPECT_EQ(SaveReason(cau, 1, "DEPOSITO", {D::kRicevuto, P::kFornitore, S::kCarico}, &loaded), ReasonSave::kWritten);
  EXPECT_EQ(disk(), std::pair(std::string("RAC"), false));

  ASSERT_TRUE(elsewhere([](CAUSALTR& theirs) { return data::DeleteRecord(theirs) == data::WriteResult::kWritten; }));
  sink_.Clear();
  EXPECT_EQ(SaveReason(cau, 1, "DEPOSITO", {D::kEmesso, P::kFornitore, S::kInvariata}, &loaded), ReasonSave::kFailed);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La causale è stata cancellata da un altro operatore:\rnon è stata salvata."});
  EXPECT_EQ(disk(), std::pair(std::string("RAC"), true));
}

TEST_F(CausaliLogicTest, CategoriesAddChangeDelete) {
  CODMERC cat;
  CODMERC other;
  EXPECT_TRUE(SaveCodeNote(cat, "M", "S", "FERRAMENTA", "viti e bulloni"));
  EXPECT_TRUE(SaveCodeNote(cat, "M", "S", "FERRO", ""));  // the beginning of another code is a code of its own
  EXPECT_EQ(CheckCodeNote(cat, "M", "S", "FERRAMENTA"),
            (data::Refusal{"CCOD_MT", "Categoria Merceologica già inserita !"}));
  EXPECT_EQ(CheckCodeNote(cat, "T", "S", "   "), (data::Refusal{"CCOD_MT", "Il campo \"Codice\" non può essere vuoto !"}));
  EXPECT_EQ(CheckCodeNote(cat, "M", "M", "FERRAMENTA"), std::nullopt);  // a change keeps its code
  EXPECT_FALSE(SaveCodeNote(cat, "M", "S", "FERRAMENTA", "doppione"));
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Categoria Merceologica già inserita !");
  ASSERT_TRUE(cat.SetOrder("CODMT"));
  cat.GoTop();
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  EXPECT_FALSE(SaveCodeNote(cat, "M", "M", "IGNORED", "nuova nota"));
  EXPECT_EQ(sink_.Texts(Event::Warning).back(),
            "Il Codice Merceologico è utilizzata da un altro utente,\rnon è possibile effettuare alcuna modifica !");
  sink_.AnswerNext(true);
  EXPECT_FALSE(DeleteCodeNote(cat, "M"));
  other.Unlock();
  EXPECT_TRUE(SaveCodeNote(cat, "M", "M", "IGNORED", "nuova nota"));
  other.GoTop();
  EXPECT_EQ(rt::RTrim(other.COD_MT()), "FERRAMENTA");
  EXPECT_EQ(rt::RTrim(other.NOTE()), "nuova nota");
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeleteCodeNote(cat, "M"));
  EXPECT_EQ(cat.CountLive(), 1u);
  EXPECT_EQ(CodMtTextsOf("T").caption, "Tabella Tipologia Articoli");
  EXPECT_EQ(sink_.Texts(Event::Question).front(), "Questa Categoria Merceologica sarà eliminata,\rconfermi?");
}

}  // namespace causali_logic_test
}  // namespace tables
