#include "production/commmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/demoday.h"
#include "base/globals.h"
#include "data/lockr.h"
#include "pdf/run_printers.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "plant/upcomm.h"
#include "platform/db/storage_test_util.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "production/commdett_parts.h"
#include "production/core/job_summary_out.h"
#include "production/core/node_id.h"
#include "records/documents_test_support.h"
#include "ui/alt_keys.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

class CommdettTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"COMMESSE", "COMMVO", "COMMPA", "COMMPA_V", "EXTCOM", "NPRO", "LOCK", "MOVIDOC", "STATIN", "DOC",
              "ANAGRAFI", "IVA"});
    MakeCounters(10);
    shell::Glob().workingYear = std::to_string(shell::DEMODAY().Year());
    register_ = std::make_unique<COMMMAIN>();
  }
  plant::COMMESSE& Table() { return register_->Table(); }

  // A stored job order with `rows` composition rows; the register stands on it.
  uint32_t Job(const std::string& descr, int rows) {
    JobHeader h;
    h.descriz = descr;
    h.nome = kInternalCustomer;
    uint32_t recno = 0;
    std::string nprot;
    EXPECT_EQ(SaveJobHeader(Table(), recno, nprot, h, shell::Glob().workingYear), JobSave::kWritten);
    plant::COMMVO t;
    for (int i = 1; i <= rows; ++i) {
      uint32_t row = 0;
      CompositionRow r;
      r.comp = std::to_string(i);
      r.voce = descr + " VOCE " + std::to_string(i);
      r.un = "PZ";
      r.qta = i;
      EXPECT_TRUE(SaveCompositionRow(t, nprot, row, r));
    }
    Table().GoTo(recno);
    return recno;
  }

  // What python3-dbfread reads of the job-order tables.
  std::string Read() {
    const auto r = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for name in sys.argv[1:]:
    for rec in dbfread.DBF(name, encoding='cp1252', ignore_missing_memofile=True):
        print(name[-12:], sorted(rec.items()))
)PY", folders_.year + "commesse.tdz " + folders_.year + "commvo.tdz");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }

  // A record of the register's table as text.
  std::string Record(uint32_t recno) {
    Table().GoTo(recno);
    std::string s;
    for (int f = 1; f <= Table().FieldCount(); ++f) {
      const db::Value v = Table().FieldGet(f);
      if (const auto* t = std::get_if<std::string>(&v)) s += "|" + *t;
      if (const auto* d = std::get_if<double>(&v)) s += "|" + std::to_string(*d);
      if (const auto* dt = std::get_if<rt::Date>(&v)) s += "|" + rt::DTOS(*dt);
    }
    return s;
  }

  // Shows `window` active (once) and retypes its line edit `field` by keys.
  static void Retype(QWidget& window, const char* field, const QString& text) {
    if (!window.isActiveWindow()) {
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    auto* edit = window.findChild<QLineEdit*>(field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }

  // The one warning of a save refused over another desk's change names `what`.
  void ExpectToldChangedElsewhere(const std::string& what) {
    const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("modificata da un altro operatore"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(what), std::string::npos) << warnings[0];
  }

  std::unique_ptr<COMMMAIN> register_;
};

// A new job order opened while the register stands on A, every tab visited,
// then abandoned: nothing of A (nor anything else) is written.
TEST_F(CommdettTest, ANewJobOrderNeverWritesOntoAnother) {
  const uint32_t a = Job("LOTTO A", 2);
  const std::string before = Read();
  ASSERT_FALSE(before.empty());
  // A new row's delivered quantity is stored as 0, not left blank for
  // other readers to take as no value.
  EXPECT_EQ(before.find("('QTAOK', None)"), std::string::npos) << before;
  EXPECT_NE(before.find("('QTAOK', 0.0)"), std::string::npos) << before;
  {
    COMMDETT detail(register_.get(), Table(), 0);
    for (int i = 0; i < detail.Tabs()->count(); ++i) detail.Tabs()->setCurrentIndex(i);
    // Nothing typed: the first save is refused and the first tab stays.
    EXPECT_EQ(detail.Tabs()->currentIndex(), 0);
    EXPECT_FALSE(sink_.Texts(Event::Error).empty());
    detail.ABBANDONA();
    EXPECT_EQ(detail.Record(), 0u);
  }
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(Table().RecNo(), a);
  EXPECT_EQ(Table().LastRec(), 1u);
  // Switching the tabs of a stored job order without a change writes nothing.
  {
    COMMDETT detail(register_.get(), Table(), a);
    for (int i : {1, 0, 1}) detail.Tabs()->setCurrentIndex(i);
    detail.ABBANDONA();
  }
  EXPECT_EQ(Read(), before);
}

// Alt and a letter no mnemonic of the window takes does nothing: the
// description selected is not typed over.
TEST_F(CommdettTest, AltAndALetterNeverTypesIntoABox) {
  ui::InstallAltLetterKeys();
  const uint32_t a = Job("LOTTO A", 1);
  COMMDETT detail(register_.get(), Table(), a);
  detail.show();
  detail.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&detail));
  auto* descr = detail.findChild<QLineEdit*>("CDESCRIZ");
  descr->setFocus(Qt::TabFocusReason);
  descr->selectAll();
  for (const Qt::Key letter : {Qt::Key_M, Qt::Key_Q, Qt::Key_1}) QTest::keyClick(descr, letter, Qt::AltModifier);
  EXPECT_EQ(descr->text().toStdString(), "LOTTO A");
  QTest::keyClick(descr, Qt::Key_Escape);
}

// In B's window the composition tab moved to its third row, the summary tab
// selected, then saved: B holds what was typed, A is unchanged, the register
// stands on B.
TEST_F(CommdettTest, TabsKeepTheirPositionsAndTheSaveWritesItsOwnJobOrder) {
  const uint32_t a = Job("LOTTO A", 3);
  const uint32_t b = Job("LOTTO B", 3);
  const std::string aBefore = Record(a);
  Table().GoTo(a);  // the register moved elsewhere meanwhile
  COMMDETT detail(register_.get(), Table(), b);
  auto* descr = detail.findChild<QLineEdit*>("CDESCRIZ");
  ASSERT_NE(descr, nullptr);
  descr->setText("LOTTO B BIS");
  detail.Rows()->setFocus();
  detail.Rows()->selectRow(2);
  detail.Tabs()->setCurrentWidget(detail.Summary());
  detail.Tabs()->setCurrentIndex(0);
  detail.SALVA();
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(Table().RecNo(), b);  // the register stands on B
  EXPECT_EQ(detail.Rows()->currentIndex().row(), 2);
  Table().GoTo(b);
  EXPECT_EQ(rt::RTrim(Table().DESCRIZ()), "LOTTO B BIS");
  EXPECT_EQ(Record(a), aBefore);
  EXPECT_EQ(detail.Record(), b);
}

// The detail window leaves the register usable: two job orders are open at
// once, none modal, and a job order already open comes forward instead of
// opening twice. The parts tab's print button is offered on that tab.
TEST_F(CommdettTest, SeveralJobOrdersAreOpenAtOnceWithoutBlockingTheRegister) {
  const uint32_t a = Job("LOTTO A", 1);
  const uint32_t b = Job("LOTTO B", 1);
  Table().GoTo(a);
  register_->EDITFORM(2);
  Table().GoTo(b);
  register_->EDITFORM(2);
  Table().GoTo(a);
  register_->EDITFORM(2);
  const QList<COMMDETT*> open = register_->findChildren<COMMDETT*>();
  ASSERT_EQ(open.size(), 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  std::vector<uint32_t> records;
  for (COMMDETT* d : open) {
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    records.push_back(d->Record());
  }
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<uint32_t>{a, b}));
  COMMDETT* first = open.front();
  first->Tabs()->setCurrentWidget(first->Parts());
  EXPECT_TRUE(first->findChild<QPushButton*>("STAMPA")->isEnabled());
  for (COMMDETT* d : open) d->close();
  EXPECT_TRUE(QTest::qWaitFor([this] { return register_->findChildren<COMMDETT*>().isEmpty(); }, 20000));
}

// A stored job order walked by keys: Ctrl+Tab brings every tab in turn, the
// pages of the loads and unloads tabs included, and comes back to the first;
// Ctrl+PgUp goes the other way. Esc then closes the job order alone: the
// register stays open.
TEST_F(CommdettTest, EveryTabComesInTurnByKeysAndEscClosesTheJobOrderAlone) {
  Job("LOTTO A", 1);
  // The register as the menu opens it, in the main window's area.
  QMdiArea area;
  area.resize(1200, 900);
  area.show();
  OpenCommmainWindow(&area);
  const QPointer<COMMMAIN> jobs = area.findChild<COMMMAIN*>();
  ASSERT_TRUE(jobs);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  jobs->Table().GoTop();
  jobs->EDITFORM(2);
  ASSERT_EQ(jobs->findChildren<COMMDETT*>().size(), 1);
  const QPointer<COMMDETT> job = jobs->findChildren<COMMDETT*>().front();
  job->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(job));
  const auto shown = [&job] {
    QTabWidget* tabs = job->Tabs();
    std::string where = tabs->tabText(tabs->currentIndex()).toStdString();
    if (auto* inner = tabs->currentWidget()->findChild<QTabWidget*>("TCCOMCS"))
      where += "/" + inner->tabText(inner->currentIndex()).toStdString();
    return where;
  };
  // The status line names the keys that act on the tab shown.
  std::map<std::string, QString> keys;
  const auto* keysLine = job->findChild<QLabel*>("FTMSG");
  ASSERT_NE(keysLine, nullptr) << "no status line of the keys";
  std::vector<std::string> walked{shown()};
  keys[walked.back()] = keysLine->text();
  for (int i = 0; i < 12 && (walked.size() == 1 || walked.back() != walked.front()); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    walked.push_back(shown());
    keys[walked.back()] = keysLine->text();
  }
  EXPECT_TRUE(keys["Composizione"].contains("F2 - Nuovo componente")) << keys["Composizione"].toStdString();
  EXPECT_TRUE(keys["Composizione"].contains("F8 - Descrizione estesa")) << keys["Composizione"].toStdString();
  EXPECT_TRUE(keys["Composizione"].contains("F4 - Abbandona")) << keys["Composizione"].toStdString();
  EXPECT_FALSE(keys["Riepilogo"].contains("F8")) << "F8 does nothing there: " << keys["Riepilogo"].toStdString();
  EXPECT_TRUE(keys["Carico/Ordini"].contains(QRegularExpression("F\\d+ - Compila ordini")))
      << keys["Carico/Ordini"].toStdString();
  EXPECT_TRUE(keys["Carico/Ordini"].contains("F2 - Nuovo documento")) << keys["Carico/Ordini"].toStdString();
  EXPECT_EQ(walked, (std::vector<std::string>{"Composizione", "Particolari", "Riepilogo", "Lavorazioni",
                                              "Carico/Ordini", "Carico/DDT", "Carico/Statini", "Carico/Fatture",
                                              "Scarico/DDT", "Scarico/Fatture", "Composizione"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(shown(), "Scarico/Fatture");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(shown(), "Scarico/DDT");

  // Esc where the keys are: on the job order it closes it; on the register
  // (a window manager may hand the keys back to it), with a job order open,
  // it brings the job order forward and says so. Never both at once.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  ASSERT_TRUE(jobs) << "Esc on the job order closed the register too";
  EXPECT_TRUE(jobs->isVisible()) << "Esc closed the register";
  if (job && job->isVisible()) {
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    ASSERT_TRUE(QTest::qWaitForWindowActive(job));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }
  EXPECT_TRUE(QTest::qWaitFor([&job] { return job.isNull() || !job->isVisible(); }, 20000));
  ASSERT_TRUE(jobs) << "Esc on the job order closed the register too";
  EXPECT_TRUE(jobs->isVisible()) << "Esc on the job order closed the register too";
  EXPECT_TRUE(QTest::qWaitFor([&jobs] { return jobs->findChildren<COMMDETT*>().isEmpty(); }, 20000));
}

TEST_F(CommdettTest, ANewJobOrderIsNumberedOnItsFirstSaveAndStaysOpen) {
  COMMDETT detail(register_.get(), Table(), 0);
  detail.findChild<QLineEdit*>("CDESCRIZ")->setText("LOTTO NUOVO");
  detail.findChild<QComboBox*>("CCBNOME")->setCurrentText(kInternalCustomer);
  detail.findChild<QLineEdit*>("CSCADENZA")->setText("31/13/26");
  detail.SALVA();
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Il campo \"Consegna\" non contiene una data valida !"});
  EXPECT_EQ(detail.Record(), 0u);
  detail.findChild<QLineEdit*>("CSCADENZA")->clear();
  detail.Tabs()->setCurrentIndex(1);  // a tab change saves a new job order first
  ASSERT_NE(detail.Record(), 0u);
  EXPECT_EQ(detail.Tabs()->currentIndex(), 1);
  EXPECT_EQ(JobNumberText(detail.CCODICE()), "1/" + shell::Glob().workingYear.substr(2));
  EXPECT_TRUE(detail.isVisible() || !detail.result());
}


// Another workstation changes a job order while it is open here. The window's
// save writes only what its clerk typed: the other desk's note, delivery date
// and amount stay. Where both typed the same field, the save is refused naming
// it, nothing is written, the window shows what is stored and keeps the rest
// typed; its next save goes through.
TEST_F(CommdettTest, ASaveKeepsWhatAnotherDeskStoredMeanwhileAndNamesAFieldBothChanged) {
  const uint32_t a = Job("LOTTO A", 1);
  const std::string year = shell::Glob().workingYear;
  const rt::Date delivery = rt::Date::FromYmd(std::stoi(year), 6, 30);
  const auto otherDesk = [&](const std::function<bool(plant::COMMESSE&)>& change) {
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      plant::COMMESSE jobs;
      return jobs.IsOpen() && jobs.GoTo(a) && change(jobs) ? 0 : 1;
    });
    return status == std::vector<int>{0};
  };
  {
    COMMDETT detail(register_.get(), Table(), a);
    Retype(detail, "CDESCRIZ", "LOTTO A BIS");
    // The other desk's window stores a note and a delivery date, a row added
    // there stores the amount.
    ASSERT_TRUE(otherDesk([&](plant::COMMESSE& jobs) {
      const bool header = data::LOCKR(jobs, 5) && jobs.NOTE("URGENTE") && jobs.SCADENZA(delivery) && jobs.Commit();
      data::UNLOCKR(jobs);
      return header && UpdateJobAmount(jobs, a, 250);
    }));
    detail.SALVA();
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    plant::COMMESSE disk;
    ASSERT_TRUE(disk.GoTo(a));
    EXPECT_EQ(rt::RTrim(disk.DESCRIZ()), "LOTTO A BIS");
    EXPECT_EQ(rt::RTrim(disk.NOTE()), "URGENTE");
    EXPECT_EQ(disk.SCADENZA(), delivery);
    EXPECT_DOUBLE_EQ(disk.IMPORTO(), 250);
  }

  // Both change the description: refused by name, nothing written.
  COMMDETT detail(register_.get(), Table(), a);
  ASSERT_TRUE(otherDesk([](plant::COMMESSE& jobs) {
    return data::LOCKR(jobs, 5) && jobs.DESCRIZ("LOTTO A TER") && jobs.NOTE("DA SPEDIRE") && jobs.Commit();
  }));
  Retype(detail, "CDESCRIZ", "LOTTO A QUATER");
  Retype(detail, "CRIF", "ORD 7");
  sink_.Clear();
  detail.SALVA();
  ExpectToldChangedElsewhere("Il campo Descrizione");
  EXPECT_TRUE(detail.isVisible());
  EXPECT_EQ(detail.findChild<QLineEdit*>("CDESCRIZ")->text(), "LOTTO A TER");
  EXPECT_EQ(detail.findChild<QLineEdit*>("CNOTE")->text(), "DA SPEDIRE");
  EXPECT_EQ(detail.findChild<QLineEdit*>("CRIF")->text(), "ORD 7");
  {
    plant::COMMESSE disk;
    ASSERT_TRUE(disk.GoTo(a));
    EXPECT_EQ(rt::RTrim(disk.DESCRIZ()), "LOTTO A TER");
    EXPECT_EQ(rt::RTrim(disk.RIF()), "");
  }
  sink_.Clear();
  detail.SALVA();
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  plant::COMMESSE disk;
  ASSERT_TRUE(disk.GoTo(a));
  EXPECT_EQ(rt::RTrim(disk.DESCRIZ()), "LOTTO A TER");
  EXPECT_EQ(rt::RTrim(disk.RIF()), "ORD 7");
  EXPECT_EQ(rt::RTrim(disk.NOTE()), "DA SPEDIRE");
  EXPECT_EQ(disk.SCADENZA(), delivery);
  EXPECT_DOUBLE_EQ(disk.IMPORTO(), 250);
}

// A composition row changed by another workstation while its editor is open
// here: the editor's save is refused naming the field, nothing is written and
// the other desk's quantity stays; a row nobody else changed saves.
TEST_F(CommdettTest, ARowEditorsSaveOverARowAnotherDeskChangedWritesNothing) {
  Job("LOTTO A", 2);
  const std::string nprot = Table().NPROT();
  plant::COMMVO rows;
  std::vector<uint32_t> recnos;
  for (rows.GoTop(); !rows.Eof(); rows.Skip()) recnos.push_back(rows.RecNo());
  ASSERT_EQ(recnos.size(), 2u);
  COMMCOMP editor(nullptr, rows, nprot, recnos[0]);
  Retype(editor, "CVOCE", "TAVOLO");
  const uint32_t first = recnos[0];
  const std::vector<int> other = testing_support::RunTogether(1, [first](int) {
    plant::COMMVO theirs;
    return theirs.GoTo(first) && data::LOCKR(theirs, 5) && theirs.QTA(5) && theirs.Commit() ? 0 : 1;
  });
  ASSERT_EQ(other, std::vector<int>{0});
  sink_.Clear();
  editor.SALVA();
  ExpectToldChangedElsewhere("(Q.tà)");
  EXPECT_TRUE(editor.isVisible());
  {
    plant::COMMVO disk;
    ASSERT_TRUE(disk.GoTo(first));
    EXPECT_DOUBLE_EQ(disk.QTA(), 5);
    EXPECT_EQ(rt::RTrim(disk.VOCE()), "LOTTO A VOCE 1");
  }
  editor.reject();

  COMMCOMP second(nullptr, rows, nprot, recnos[1]);
  Retype(second, "CVOCE", "SEDIA");
  second.SALVA();
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  plant::COMMVO disk;
  ASSERT_TRUE(disk.GoTo(recnos[1]));
  EXPECT_EQ(rt::RTrim(disk.VOCE()), "SEDIA");
}

// The state dialog sends the job order's summary out: "Stampa su" (pressed
// at opening) prints it on the printer and copies chosen; "Esporta nella
// cartella" writes it whole into the folder, replacing an earlier export,
// and a folder left empty is refused with nothing written.
class GestcommTest : public CommdettTest {
 protected:
  void SetUp() override {
    CommdettTest::SetUp();
    shell::Glob().installFolder = pdf_test::InstallFolder();
    ASSERT_TRUE(testing_support::WriteFileBytes(folders_.program + "kvx.jdz", pdf_test::MakeJpeg(3)));
    saved_ = pdf::Printers();
    pdf::Printers().GALPR = {{"UFFICIO", "", "", "", ""}, {"MAGAZZINO", "", "", "", "X"}};
    pdf::Printers().GCDEFPRINTER = "MAGAZZINO";
    Job("LOTTO BANCHI", 0);
    plant::COMMPA t;
    ASSERT_TRUE(t.Append());
    t.CODICE(plant::JobKey(Table().NPROT(), kCodeWidth));
    t.COMPON("TAVOLA");
    t.QTA(4);
    t.COSTO_ULT(30);
    t.QTAE(3);
    t.COSTOE(90);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  void TearDown() override {
    pdf::Printers() = saved_;
    CommdettTest::TearDown();
  }
  // The dialog over the register's job order, shown and active.
  std::unique_ptr<GESTCOMM> Open() {
    auto d = std::make_unique<GESTCOMM>(register_.get(), Table(), queue_);
    d->show();
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
    return d;
  }
  static void Type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }

  // The radio button of `d` captioned `text`, pressed by its key.
  static QRadioButton* Press(QDialog& d, const QString& text) {
    for (QRadioButton* b : d.findChildren<QRadioButton*>()) {
      if (b->text().remove('&') != text) continue;
      b->setFocus();
      QTest::keyClick(b, Qt::Key_Space);
      return b;
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  }
  // The register's job order's state, read from disk.
  std::string StoredState() {
    plant::COMMESSE t({}, true, true);
    t.SetOrder("PROT");
    return t.Seek(db::Value(Table().NPROT())) ? rt::AllTrim(t.STATO()) : std::string("?");
  }

  class Queue final : public pdf::PrintQueue {
   public:
    bool PrintFile(const std::string& queue, const std::string& path, int copies) override {
      jobs.push_back(queue + "|" + std::to_string(copies) + "|" + pdf_test::PdfText(path));
      return true;
    }
    std::vector<std::string> jobs;
  } queue_;
  pdf::RunPrinters saved_;
};

TEST_F(GestcommTest, PrintsTheSummaryOnThePrinterAndCopiesChosen) {
  std::unique_ptr<GESTCOMM> d = Open();
  auto* printers = d->findChild<QComboBox*>("CBPRINTERS");
  EXPECT_TRUE(d->findChild<QRadioButton*>("RB_STAMPA")->isChecked());
  EXPECT_EQ(printers->currentText(), "MAGAZZINO");
  EXPECT_FALSE(d->findChild<QLineEdit*>("CPATH")->isEnabled());
  printers->setFocus();
  QTest::keyClick(printers, Qt::Key_Down);
  EXPECT_EQ(printers->currentText(), "UFFICIO");
  Type(d->findChild<QLineEdit*>("CCOPIE"), "123");  // two digits at most
  EXPECT_EQ(d->findChild<QLineEdit*>("CCOPIE")->text(), "12");
  QTest::keyClick(d.get(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d->isVisible(); }, "the dialog closes"));
  ASSERT_EQ(queue_.jobs.size(), 1u);
  for (const char* expected : {"UFFICIO|12|", "LOTTO BANCHI", "TAVOLA", "Riepilogo"}) {
    EXPECT_NE(queue_.jobs[0].find(expected), std::string::npos) << expected << "\n" << queue_.jobs[0];
  }
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(GestcommTest, ExportsTheSummaryIntoTheFolderChosen) {
  const std::string folder = root_.file("export");
  std::filesystem::create_directory(folder);
  const std::string target = folder + "/" + JobSummaryFileName(Table().NPROT());
  ASSERT_TRUE(testing_support::WriteFileBytes(target, "an earlier export"));

  std::unique_ptr<GESTCOMM> d = Open();
  QTest::keyClick(d.get(), Qt::Key_E, Qt::AltModifier);
  auto* path = d->findChild<QLineEdit*>("CPATH");
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return path->isEnabled(); }, "the folder takes input"));
  EXPECT_FALSE(d->findChild<QComboBox*>("CBPRINTERS")->isEnabled());
  Type(path, "");
  QTest::keyClick(path, Qt::Key_Delete);
  QTest::keyClick(d.get(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Warning).empty(); }, "the refusal"));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Indicare la destinazione del file di esportazione dati !"});
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"La cartella di destinazione non esiste !"});
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(testing_support::ReadFileBytes(target), "an earlier export");

  Type(path, QString::fromStdString(folder));
  QTest::keyClick(d.get(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d->isVisible(); }, "the dialog closes"));
  EXPECT_TRUE(queue_.jobs.empty());
  EXPECT_TRUE(pdf_test::QpdfChecks(target));
  const std::string text = pdf_test::PdfText(target);
  EXPECT_NE(text.find("LOTTO BANCHI"), std::string::npos) << text;
  EXPECT_NE(text.find("TAVOLA"), std::string::npos) << text;
  EXPECT_EQ(JobSummaryFileName("26         7"), "Commessa_7-26.pdf");
}

// A state and the way out are two choices: "Confermata" pressed with
// "Stampa su" (pressed at opening) confirms the job order and prints its
// summary; "Stampa su" pressed again is released, and the state alone is
// made.
TEST_F(GestcommTest, TheStateChosenIsMadeWithThePrintChosen) {
  const auto press = &GestcommTest::Press;
  const auto state = [this] { return StoredState(); };
  ASSERT_NE(state(), "R");
  {
    std::unique_ptr<GESTCOMM> d = Open();
    press(*d, "Confermata");
    EXPECT_TRUE(d->findChild<QRadioButton*>("RB_STAMPA")->isChecked());
    QTest::keyClick(d.get(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d->isVisible(); }, "the dialog closes"));
  }
  EXPECT_EQ(state(), "R");
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_NE(queue_.jobs[0].find("MAGAZZINO|"), std::string::npos) << queue_.jobs[0];
  {
    std::unique_ptr<GESTCOMM> d = Open();
    press(*d, "Chiusa");
    QRadioButton* print = press(*d, "Stampa su");
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isChecked());
    EXPECT_FALSE(d->findChild<QComboBox*>("CBPRINTERS")->isEnabled());
    QTest::keyClick(d.get(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d->isVisible(); }, "the dialog closes"));
  }
  EXPECT_EQ(state(), "V");
  EXPECT_EQ(queue_.jobs.size(), 1u);
}

// Another workstation cancels (or confirms) the job order while the state
// dialog stays open here on its "Preventivo": the state chosen here over it
// is refused in words naming the change, nothing is written or printed, and
// the dialog offers the states of the job order as it now is; chosen again
// over what it shows, the state is made.
TEST_F(GestcommTest, AStateChosenOverAnotherDesksChangeIsRefusedNamingIt) {
  const uint32_t job = Table().RecNo();
  const struct {
    const char* elsewhere;
    const char* chosen;
    const char* told;
    const char* nowOffered;  // a state the dialog no longer offers, then chosen
    const char* made;
  } cases[] = {
      {"Z", "Confermata", "era \"Preventivo\", ora è \"Annullata\"", "Annullata", "R"},
      {"R", "Annullata", "era \"Preventivo\", ora è \"Confermata\"", "Confermata", "Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elsewhere);
    {
      plant::COMMESSE t;
      ASSERT_TRUE(t.GoTo(job) && t.RLock() && t.STATO("G") && t.Commit());
      t.Unlock();
    }
    Table().GoTo(job);
    sink_.Clear();
    std::unique_ptr<GESTCOMM> d = Open();
    const std::vector<int> other = testing_support::RunTogether(1, [&](int) {
      plant::COMMESSE theirs;
      return theirs.GoTo(job) && data::LOCKR(theirs, 5) && theirs.STATO(c.elsewhere) && theirs.Commit() ? 0 : 1;
    });
    ASSERT_EQ(other, std::vector<int>{0});
    Press(*d, c.chosen);
    QTest::keyClick(d.get(), Qt::Key_F5);
    zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Warning).empty() || !d->isVisible(); }, "the refusal");
    const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("cambiato da un altro operatore"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.told), std::string::npos) << warnings[0];
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(StoredState(), c.elsewhere);
    EXPECT_TRUE(queue_.jobs.empty());
    for (QRadioButton* b : d->findChildren<QRadioButton*>()) {
      const QString text = b->text().remove('&');
      if (text == c.nowOffered) {
        EXPECT_FALSE(b->isEnabled()) << c.nowOffered;
      }
      if (text == "Preventivo") {
        EXPECT_TRUE(b->isEnabled());
      }
    }

    Press(*d, c.chosen);
    QTest::keyClick(d.get(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d->isVisible(); }, "the dialog closes"));
    EXPECT_EQ(StoredState(), c.made);
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    queue_.jobs.clear();
  }
}

}  // namespace
}  // namespace production
