// Two journal entries without their numbers, one kept open in this desk's
// entry form (as the form is left open after a document's date was
// changed), the other held by another workstation (a process of its own on
// the same data folder): the definitive print of the journal book from the
// register dialog is refused naming each entry with where it is open. Once
// both are let go, the print numbers and prints them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "documents/lines/books_check_test_support.h"
#include "journal/prnotaform.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"

namespace registers {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::E;
using testsupport::L;

class HeldEntryPrintTest : public testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    Vat("22", 22, "S");
    invoice_ = Entry({.date = D(12, 16), .tipocau = "V", .dcausal = "FATTURE VENDITA", .causale = "BVF",
                      .numdoc = rt::PadL("1", 15), .datadoc = D(12, 16)},
                     {{.conto = "C", .dare = 122},
                      {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
    transfer_ = Entry({.date = D(12, 18), .tipocau = "G", .dcausal = "GIROCONTO"},
                      {{.conto = "C", .dare = 5}, {.conto = "R", .da = "A", .avere = 5}});
    Close();
  }

  // The header record of the entry of protocol `numprot`, from disk.
  std::unique_ptr<data::DataTable> Header(const std::string& numprot) {
    auto t = data::OpenTable("MOVIDOC", folders_.year);
    for (t->GoTop(); !t->Eof() && t->Text("NUMPROT") != numprot; t->Skip()) {
    }
    EXPECT_FALSE(t->Eof()) << numprot;
    return t;
  }

  // The journal book printed definitively to 31/12 from the register
  // dialog, the journal not reordered; what it said as errors.
  std::vector<std::string> PrintTheBook() {
    sink_.Clear();
    sink_.AnswerNext(false);
    QPointer<CONTASTA> dialog = new CONTASTA(nullptr, env_);
    dialog->show();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QRadioButton>("RBLIBGIO")->click();
    dialog->Control<QPushButton>("STAMPA")->click();
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    dialog->close();
    return sink_.Texts(Event::Error);
  }

  std::string invoice_;
  std::string transfer_;
};

TEST_F(HeldEntryPrintTest, TheRefusalNamesEachHeldEntryAndWhereItIsOpen) {
  QPointer<journal::PRNOTAFORM> form = [&] {
    auto doc = Header(invoice_);
    return journal::OpenDocumentEntry(nullptr, *doc, {}, 122, {{"22", 100}});
  }();
  ASSERT_FALSE(form.isNull());
  {
    testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
      shell::Glob().operatorName = "Bianchi";
      std::shared_ptr<data::DataTable> t = Header(transfer_);
      return data::LOCKR(*t, 1) ? t : nullptr;
    });
    ASSERT_TRUE(other.ready());
    const std::vector<std::string> refused = PrintTheBook();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "La stampa definitiva non è stata eseguita: questi movimenti di Prima Nota da numerare "
                          "sono in uso:\r- movimento del 16/12/24 (FATTURE VENDITA, documento 1/2024, protocollo " +
                              rt::AllTrim(invoice_) +
                              "): aperto su questa postazione\r- movimento del 18/12/24 (GIROCONTO, protocollo " +
                              rt::AllTrim(transfer_) +
                              "): aperto su un'altra postazione (operatore BIANCHI)\rChiudere ciascun movimento "
                              "(salvandolo con F5 o abbandonandolo) e ripetere la stampa.");
    EXPECT_TRUE(outputs_.empty());
    EXPECT_TRUE(settings::ULDATA("G").IsEmpty());
  }
  sink_.AnswerNext(true);
  form->Button("ABBANDONA")->click();
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return form.isNull(); }, "the entry form left"));

  EXPECT_THAT(PrintTheBook(), ::testing::IsEmpty());
  EXPECT_EQ(outputs_.size(), 1u);
  EXPECT_EQ(settings::ULDATA("G"), D(12, 18));
  EXPECT_EQ(Header(invoice_)->Text("ORDINE"), "      1");
  EXPECT_EQ(Header(transfer_)->Text("ORDINE"), "      2");
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

}  // namespace
}  // namespace registers
