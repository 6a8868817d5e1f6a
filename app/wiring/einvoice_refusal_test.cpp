// The e-invoice of an invoice written by keys from its form, over the
// program's own wiring: "Gestione documento", the preview, the transmission
// number confirmed; a refusal of the writer is read in a real box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/program_wiring.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/action_dialog.h"
#include "documents/print/progpa.h"
#include "documents/store/movidoc.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/testing/wait_for.h"
#include "records/allegati.h"
#include "shell/startup.h"
#include "ui/button_keys.h"

namespace {

namespace fs = std::filesystem;
using documents::form::MOVIFORM;
using documents::form::testsupport::N;
using documents::form::testsupport::T;
using zubo::testwait::WaitFor;

// The program's boxes shown for real; the recording keeps what they said
// and stands in for the viewer a preview opens.
class RealBoxes final : public rt::ForwardingSink {
 public:
  explicit RealBoxes(rt::RecordingSink& record) : ForwardingSink(record) {}
  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    Next().Show(kind, title, text);
    real_.Show(kind, title, text);
  }

 private:
  gui::QtMessageSink real_;
};

// A clerk at the keyboard in front of each modal window the program brings
// up: the management dialog of a document is answered by the preview's key,
// the transmission number by Return (its proposal confirmed), a box by
// Return once it has been read (its text kept).
class Clerk {
 public:
  Clerk() : state_(std::make_shared<State>()) { Poll(state_); }
  ~Clerk() { state_->stopped = true; }
  const std::vector<std::string>& Boxes() const { return state_->boxes; }
  int Dialogs() const { return state_->dialogs; }

 private:
  struct State {
    bool stopped = false;
    QPointer<QWidget> answered;  // the modal window last given its key
    std::vector<std::string> boxes;
    int dialogs = 0;
  };
  static void Poll(const std::shared_ptr<State>& state) {
    if (state->stopped) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != state->answered && modal->isVisible()) {
      if (QApplication::activeWindow() != modal) {
        modal->activateWindow();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (gui::QtMessageSink::TakesKeysNow()) {
          state->answered = box;
          state->boxes.push_back(box->text().toStdString());
          QTest::keyClick(box, Qt::Key_Return);
        }
      } else if (auto* action = qobject_cast<documents::lists::ActionDialog*>(modal)) {
        state->answered = action;
        ++state->dialogs;
        auto* preview = action->findChild<QPushButton*>("PREV");
        const int key = preview == nullptr ? 0 : ui::NamedKey(preview->toolTip());
        EXPECT_GT(key, 0) << "the preview names no key";
        QTest::keyClick(action->focusWidget() != nullptr ? action->focusWidget() : action,
                        static_cast<Qt::Key>(Qt::Key_F1 + (key > 0 ? key : 7) - 1));
      } else if (auto* number = qobject_cast<documents::PROGPA*>(modal)) {
        // Read first, as a box: a Return right behind the key that brought
        // it up is typed ahead.
        if (gui::QtMessageSink::TakesKeysNow()) {
          state->answered = number;
          ++state->dialogs;
          QTest::keyClick(number->NumberEdit(), Qt::Key_Return);
        }
      }
    }
    QTimer::singleShot(20, [state] { Poll(state); });
  }
  std::shared_ptr<State> state_;
};

class EInvoiceRefusalTest : public documents::form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"SPED", "ANACON", "BANKT", "CODMERC", "TODO_C", "TOACT", "OPER"});
    wiring::InstallSubsystems();
    // The document library and its font tables lie beside the executable.
    shell::Glob().installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    EInvoiceCompany();
    Add("ANAGRAFI", {{"NOME", T("CLIENTE PA")},     {"RAGSOC", T("CLIENTE PA")},  {"T1", T("X")},
                     {"COD_IVA", T("22")},          {"INDIRIZZO", T("Via Po 1")}, {"CAP", T("10100")},
                     {"CITTA", T("Torino")},        {"PROV", T("TO")},            {"PIVA_N", T("IT")},
                     {"PIVA", T("09876543217")},    {"FATEL", N(3)},              {"CODPA", T("ABC1234")},
                     {"CODPAG", T("R30")}});
  }
  void TearDown() override {
    shell::ClearRegisteredSteps();
    FormTest::TearDown();
  }

  // The XML files in `folder`.
  static std::vector<std::string> XmlFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (e.path().extension() == ".xml") out.push_back(e.path().filename().string());
    }
    return out;
  }
};

// The firm's fiscal code left empty: F10 on the invoice, the preview's key
// and Return on the transmission number bring up a box that names the
// element the exchange system would refuse and where the clerk mends it;
// no XML file is written or attached.
TEST_F(EInvoiceRefusalTest, AnEmptyFirmFiscalCodeIsToldWithWhereToMendIt) {
  shell::Glob().settings.cfu = "";
  AddItem("1", 50, 500);
  AddDocument("BVD", "CLIENTE PA", {{"1", 3, 40}});
  const std::vector<uint32_t> made = InvoiceOpenDdts();
  ASSERT_EQ(made.size(), 1u);
  documents::MOVIDOC header({}, true, true);
  ASSERT_TRUE(header.GoTo(made[0]));
  ASSERT_EQ(header.FATEL(), 3);
  const std::string reference = "P" + header.NUMPROT();

  RealBoxes boxes(sink_);
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form = documents::form::EDITFORM(nullptr, Params("V", "F", made[0]));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  const int manage = ui::NamedKey(form->Button("GESTIONE")->toolTip());
  ASSERT_GT(manage, 0) << form->Button("GESTIONE")->toolTip().toStdString();
  std::vector<std::string> said;
  {
    const Clerk clerk;
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_F1 + manage - 1));
    ASSERT_TRUE(WaitFor(
        [&] { return clerk.Dialogs() == 2 && QApplication::activeModalWidget() == nullptr && !clerk.Boxes().empty(); },
        "the management, the transmission number and the refusal"));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    said = clerk.Boxes();
  }
  std::string refusal;
  for (const std::string& text : said) {
    if (text.find("Fattura elettronica non generata") != std::string::npos) refusal = text;
  }
  ASSERT_FALSE(refusal.empty()) << (said.empty() ? std::string("no box") : said.front());
  EXPECT_NE(refusal.find("DatiTrasmissione/IdTrasmittente/IdCodice: manca il valore"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("si corregge in Servizi > Preferenze, pagina \"Azienda\", campo \"C.F.\""), std::string::npos)
      << refusal;
  EXPECT_EQ(XmlFiles(folders_.program), std::vector<std::string>{});
  EXPECT_EQ(XmlFiles(documents::AttachmentFolder()), std::vector<std::string>{});
  for (const std::string& attached : documents::FILEALLE(reference)) {
    EXPECT_NE(fs::path(attached).extension(), ".xml") << attached;
  }
  sink_.AnswerNext(true);
  if (form) form->close();
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice closed"));
}

}  // namespace
