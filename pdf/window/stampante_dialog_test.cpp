// The printer list dialog and its detail form driven as a user would:
// rows selected with the mouse, buttons clicked, text typed.
#include "pdf/window/stampante_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/globals.h"
#include "pdf/window/lprform.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"

namespace {

using pdf::LPRFORM;
using pdf::StampanteDialog;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using Event = rt::RecordingSink::Event;

constexpr const char* kLprIni =
    "Ufficio 2;10.0.0.2;9100;;\r\n"
    "Ufficio;10.0.0.1;9100;;X\r\n"
    "Laser;10.0.0.3;9100;;\r\n";

pdf::PrinterEntry Queue(const std::string& name) { return {name, "usb://" + name, "", "", ""}; }

QString CellText(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  return item == nullptr ? QString() : item->text();
}

QStringList Row(const QTableWidget* list, int row) {
  QStringList out;
  for (int c = 0; c < list->columnCount(); ++c) out << CellText(list, row, c);
  return out;
}

void ClickRow(QTableWidget* list, int row) {
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clicks `button` of the dialog and runs `drive` on the detail form it opens;
// a form `drive` leaves open is abandoned, so a failing test cannot hang.
bool WithForm(StampanteDialog& dialog, const char* button, const std::function<void(LPRFORM&)>& drive) {
  bool opened = false;
  QTimer::singleShot(0, &dialog, [&] {
    auto* form = dialog.findChild<LPRFORM*>();
    if (form == nullptr) return;
    opened = true;
    drive(*form);
    if (form->isVisible()) form->ANNULLA();
  });
  QTest::mouseClick(dialog.Button(button), Qt::LeftButton);
  return opened;
}

void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Points HOME elsewhere for its lifetime.
class HomeGuard {
 public:
  explicit HomeGuard(const std::string& home) {
    const char* old = std::getenv("HOME");
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeGuard() {
    if (saved_) {
      setenv("HOME", saved_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  HomeGuard(const HomeGuard&) = delete;
  HomeGuard& operator=(const HomeGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

class StampanteDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteFileBytes(dir_.file("lpr.ini"), kLprIni)); }

  std::string Ini() const { return ReadFileBytes(dir_.file("lpr.ini")); }

  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;
};

TEST_F(StampanteDialogTest, OpensOnTheDefaultPrinterRow) {
  StampanteDialog dialog(dir_.path(), {Queue("Laser Color")}, "Laser Color", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Selezione stampante");
  QTableWidget* list = dialog.LVLPR();
  QStringList headers;
  for (int c = 0; c < 4; ++c) headers << list->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{"         STAMPANTE", "          PORTA", "  INDIRIZZO IP", ""}));
  for (int c = 0; c < 3; ++c) {  // no caption cut ("INDIRIZZ")
    EXPECT_GT(list->columnWidth(c), list->horizontalHeader()->fontMetrics().horizontalAdvance(headers[c])) << c;
  }
  ASSERT_EQ(list->rowCount(), 4);
  EXPECT_EQ(Row(list, 0), (QStringList{"Laser", "9100", "10.0.0.3", ""}));
  EXPECT_EQ(Row(list, 1), (QStringList{"Laser Color", "", "usb://Laser Color", ""}));
  EXPECT_EQ(Row(list, 2), (QStringList{"Ufficio", "9100", "10.0.0.1", "X"}));
  EXPECT_EQ(Row(list, 3), (QStringList{"Ufficio 2", "9100", "10.0.0.2", ""}));
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(2, {}));
  EXPECT_EQ(dialog.CDEFPRINTER(), "Ufficio");

  const struct {
    const char* name;
    const char* tip;
  } buttons[] = {{"AIUTO", "Aiuto"},
                 {"NUOVA", "Nuova stampante"},
                 {"MODIFICA", "Modifica stampante"},
                 {"ELIMINA", "Elimina stampante"},
                 {"ABBANDONA", "Abbandona"}};
  QWidget* previous = nullptr;
  for (const auto& b : buttons) {
    QPushButton* button = dialog.Button(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->toolTip(), b.tip);
    if (previous != nullptr) {
      EXPECT_EQ(previous->nextInFocusChain(), button) << b.name;
    }
    previous = button;
  }
}

TEST_F(StampanteDialogTest, EditsTheSelectedRowAndWritesTheFile) {
  StampanteDialog dialog(dir_.path(), {Queue("Laser Color")}, std::nullopt, nullptr);
  dialog.show();
  ClickRow(dialog.LVLPR(), 0);  // Laser, although a queue "Laser Color" exists
  const bool opened = WithForm(dialog, "MODIFICA", [](LPRFORM& form) {
    EXPECT_EQ(form.windowTitle(), "Dettaglio stampante");
    EXPECT_TRUE(form.NameEdit()->isEnabled());
    EXPECT_EQ(form.NameEdit()->text(), "Laser");
    EXPECT_EQ(form.AddressEdit()->text(), "10.0.0.3");
    EXPECT_EQ(form.PortEdit()->text(), "9100");
    EXPECT_FALSE(form.DefaultBox()->isChecked());
    EXPECT_EQ(form.Button("SALVA")->toolTip(), "Conferma l' operazione");
    EXPECT_EQ(form.Button("ANNULLA")->toolTip(), "Abbandona");
    Retype(form.AddressEdit(), "192.168.1.30  ");
    Retype(form.PortEdit(), "9101");
    form.DefaultBox()->setChecked(true);
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.LOK());
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(Ini(),
            "Laser;192.168.1.30;9101;;X\r\n"
            "Laser Color;usb://Laser Color;;;\r\n"
            "Ufficio;10.0.0.1;9100;;\r\n"
            "Ufficio 2;10.0.0.2;9100;;\r\n");
  EXPECT_EQ(Row(dialog.LVLPR(), 0), (QStringList{"Laser", "9101", "192.168.1.30", "X"}));
  EXPECT_EQ(CellText(dialog.LVLPR(), 2, 3), "");
  EXPECT_EQ(dialog.CDEFPRINTER(), "Laser");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(StampanteDialogTest, SemicolonIsRefusedAndTheFormStaysOpen) {
  StampanteDialog dialog(dir_.path(), {}, std::nullopt, nullptr);
  dialog.show();
  const bool opened = WithForm(dialog, "NUOVA", [this](LPRFORM& form) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.NameEdit()->text().isEmpty());
    EXPECT_FALSE(form.DefaultBox()->isChecked());
    QTest::keyClicks(form.NameEdit(), "Magazzino;1");
    Retype(form.AddressEdit(), "10.0.0.9");
    Retype(form.PortEdit(), "9100");
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LOK());
    EXPECT_EQ(form.NameEdit()->text(), "Magazzino;1");
    EXPECT_EQ(sink_.Texts(Event::Warning),
              (std::vector<std::string>{"Il carattere \";\" e gli a capo non sono ammessi nel campo \"Stampante\"."}));
    EXPECT_TRUE(form.NameEdit()->hasFocus());
    QTest::mouseClick(form.Button("ANNULLA"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(Ini(), kLprIni);
  EXPECT_EQ(dialog.LVLPR()->rowCount(), 3);
}

// A printer's name is its key, its address an IPv4 address or a host name,
// its port 1-65535: each wrong field is named, gets the focus, and nothing
// is written until all are right.
TEST_F(StampanteDialogTest, WrongFieldsAreNamedWithTheFocusOnThem) {
  StampanteDialog dialog(dir_.path(), {}, std::nullopt, nullptr);
  dialog.show();
  ASSERT_TRUE(WithForm(dialog, "NUOVA", [this](LPRFORM& form) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
      const char* name;
      const char* address;
      const char* port;
      QLineEdit* focus;
      const char* message;
    } cases[] = {
        {"Magazzino", "999.999.1.1", "9100", form.AddressEdit(),
         "Il campo \"Indirizzo IP\" deve contenere un indirizzo IPv4 (per esempio 192.168.1.20) o un nome host."},
        {"Magazzino", "192.168.1", "9100", form.AddressEdit(), nullptr},
        {"Magazzino", "stampante_1", "9100", form.AddressEdit(), nullptr},
        {"Magazzino", "10.0.0.9", "abc", form.PortEdit(), "Il campo \"Porta\" deve contenere un numero da 1 a 65535."},
        {"Magazzino", "10.0.0.9", "0", form.PortEdit(), nullptr},
        {"Magazzino", "10.0.0.9", "65536", form.PortEdit(), nullptr},
        {"Ufficio", "10.0.0.9", "9100", form.NameEdit(),
         "Esiste già una stampante di nome \"Ufficio\": cambiare il campo \"Stampante\"."},
        {"   ", "10.0.0.9", "9100", form.NameEdit(), "Indicare il nome della stampante nel campo \"Stampante\"."},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + c.address + " " + c.port);
      sink_.Clear();
      Retype(form.NameEdit(), c.name);
      Retype(form.AddressEdit(), c.address);
      Retype(form.PortEdit(), c.port);
      QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
      EXPECT_TRUE(form.isVisible());
      EXPECT_FALSE(form.LOK());
      ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
      if (c.message != nullptr) {
        EXPECT_EQ(sink_.Texts(Event::Warning)[0], c.message);
      }
      EXPECT_TRUE(c.focus->hasFocus());
      EXPECT_EQ(Ini(), kLprIni);
    }
    Retype(form.NameEdit(), "Magazzino");
    Retype(form.AddressEdit(), "stampante-magazzino.local");
    Retype(form.PortEdit(), "65535");
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
    EXPECT_TRUE(form.LOK());
  }));
  EXPECT_EQ(Ini(), std::string("Laser;10.0.0.3;9100;;\r\nUfficio;10.0.0.1;9100;;X\r\nUfficio 2;10.0.0.2;9100;;\r\n") +
                       "Magazzino;stampante-magazzino.local;65535;;\r\n");
}

TEST_F(StampanteDialogTest, NewPrinterIsAppendedAsTheLastRow) {
  StampanteDialog dialog(dir_.path(), {}, std::nullopt, nullptr);
  dialog.show();
  ASSERT_TRUE(WithForm(dialog, "NUOVA", [](LPRFORM& form) {
    QTest::keyClicks(form.NameEdit(), "Aaa");
    Retype(form.AddressEdit(), "10.0.0.7");
    Retype(form.PortEdit(), "9100");
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
  }));
  ASSERT_EQ(dialog.LVLPR()->rowCount(), 4);
  EXPECT_EQ(CellText(dialog.LVLPR(), 3, 0), "Aaa");
  EXPECT_EQ(Ini(), std::string("Laser;10.0.0.3;9100;;\r\nUfficio;10.0.0.1;9100;;X\r\nUfficio 2;10.0.0.2;9100;;\r\n") +
                       "Aaa;10.0.0.7;9100;;\r\n");
}

// The form answers the keys of every detail form: Enter in a field and F5
// save, F4 and Esc abandon.
TEST_F(StampanteDialogTest, KeysSaveOrAbandonTheForm) {
  const struct {
    const char* name;
    Qt::Key key;
    bool saved;
  } cases[] = {{"Enter", Qt::Key_Return, true}, {"F5", Qt::Key_F5, true}, {"F4", Qt::Key_F4, false},
               {"Esc", Qt::Key_Escape, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir_.file("lpr.ini"), kLprIni));
    StampanteDialog dialog(dir_.path(), {}, std::nullopt, nullptr);
    dialog.show();
    bool closed = false;
    ASSERT_TRUE(WithForm(dialog, "NUOVA", [&](LPRFORM& form) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
      QTest::keyClicks(form.NameEdit(), "Aaa");
      Retype(form.AddressEdit(), "10.0.0.7");
      Retype(form.PortEdit(), "9100");
      QTest::keyClick(form.PortEdit(), c.key);
      EXPECT_TRUE(zubo::testwait::WaitFor([&] { return !form.isVisible(); }, "the form closed by its key"));
      closed = !form.isVisible();
    })) << c.name;
    EXPECT_TRUE(closed) << c.name;
    EXPECT_EQ(Ini().find("Aaa;10.0.0.7;9100;;") != std::string::npos, c.saved) << c.name;
    EXPECT_EQ(dialog.LVLPR()->rowCount(), c.saved ? 4 : 3) << c.name;
  }
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(StampanteDialogTest, DeletesExactlyTheSelectedRow) {
  StampanteDialog dialog(dir_.path(), {Queue("Laser Color")}, std::nullopt, nullptr);
  dialog.show();
  ClickRow(dialog.LVLPR(), 2);  // Ufficio, after Laser and Laser Color
  ASSERT_EQ(CellText(dialog.LVLPR(), 2, 0), "Ufficio");
  QTest::mouseClick(dialog.Button("ELIMINA"), Qt::LeftButton);
  EXPECT_EQ(Ini(),
            "Laser;10.0.0.3;9100;;\r\n"
            "Laser Color;usb://Laser Color;;;\r\n"
            "Ufficio 2;10.0.0.2;9100;;\r\n");
  EXPECT_EQ(dialog.LVLPR()->rowCount(), 3);

  // An "Ufficio" added now comes after "Ufficio 2"; deleting it leaves
  // "Ufficio 2" alone.
  ASSERT_TRUE(WithForm(dialog, "NUOVA", [](LPRFORM& form) {
    QTest::keyClicks(form.NameEdit(), "Ufficio");
    Retype(form.AddressEdit(), "10.0.0.1");
    Retype(form.PortEdit(), "9100");
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
  }));
  ASSERT_EQ(Row(dialog.LVLPR(), 3), (QStringList{"Ufficio", "9100", "10.0.0.1", ""}));
  ClickRow(dialog.LVLPR(), 3);
  QTest::mouseClick(dialog.Button("ELIMINA"), Qt::LeftButton);
  EXPECT_EQ(dialog.LVLPR()->rowCount(), 3);

  // A system queue stays.
  ClickRow(dialog.LVLPR(), 1);
  QTest::mouseClick(dialog.Button("ELIMINA"), Qt::LeftButton);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"Non è possibile eliminare stampanti installate dal sistema operativo!"}));
  EXPECT_EQ(dialog.LVLPR()->rowCount(), 3);
  EXPECT_EQ(Ini(),
            "Laser;10.0.0.3;9100;;\r\n"
            "Laser Color;usb://Laser Color;;;\r\n"
            "Ufficio 2;10.0.0.2;9100;;\r\n");
}

TEST_F(StampanteDialogTest, DefaultQueueIsTheProgramsOwnSetting) {
  // Were the desktop's default changed, CUPS would write lpoptions in the
  // user's or the system's configuration.
  const TempDir home;
  const HomeGuard homeGuard(home.path());
  const std::string systemOptions = ReadFileBytes("/etc/cups/lpoptions");

  StampanteDialog dialog(dir_.path(), {Queue("Laser Color")}, "Laser Color", nullptr);
  dialog.show();
  ClickRow(dialog.LVLPR(), 1);
  ASSERT_TRUE(WithForm(dialog, "MODIFICA", [](LPRFORM& form) {
    EXPECT_FALSE(form.NameEdit()->isEnabled());
    EXPECT_FALSE(form.AddressEdit()->isEnabled());
    EXPECT_FALSE(form.PortEdit()->isEnabled());
    EXPECT_EQ(form.AddressEdit()->text(), "usb://Laser Color");
    form.DefaultBox()->setChecked(true);
    QTest::mouseClick(form.Button("SALVA"), Qt::LeftButton);
  }));
  EXPECT_EQ(dialog.CDEFPRINTER(), "Laser Color");
  EXPECT_EQ(Ini(),
            "Laser;10.0.0.3;9100;;\r\n"
            "Laser Color;usb://Laser Color;;;X\r\n"
            "Ufficio;10.0.0.1;9100;;\r\n"
            "Ufficio 2;10.0.0.2;9100;;\r\n");
  EXPECT_FALSE(std::filesystem::exists(home.path() + ".cups"));
  EXPECT_EQ(ReadFileBytes("/etc/cups/lpoptions"), systemOptions);
}

TEST_F(StampanteDialogTest, AnEmptyEditKeepsTheFocus) {
  StampanteDialog dialog(dir_.path(), {}, std::nullopt, nullptr);
  dialog.show();
  ASSERT_TRUE(WithForm(dialog, "NUOVA", [](LPRFORM& form) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.NameEdit()->nextInFocusChain(), form.AddressEdit());
    EXPECT_EQ(form.AddressEdit()->nextInFocusChain(), form.PortEdit());
    EXPECT_EQ(form.PortEdit()->nextInFocusChain(), form.DefaultBox());
    ASSERT_TRUE(form.NameEdit()->hasFocus());
    QTest::keyClick(form.NameEdit(), Qt::Key_Tab);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_TRUE(form.NameEdit()->hasFocus());
    QTest::keyClicks(form.NameEdit(), "Nuova");
    QTest::keyClick(form.NameEdit(), Qt::Key_Tab);
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return form.AddressEdit()->hasFocus(); }, "Tab to the address"));
  }));
  EXPECT_EQ(Ini(), kLprIni);
}

TEST_F(StampanteDialogTest, MenuCommandOpensOnTheProgramFolder) {
  const shell::GlobalsGuard guard;
  shell::Glob().programFolder = dir_.path();
  QStringList names;
  QTimer::singleShot(0, [&names] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<StampanteDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      for (int r = 0; r < dialog->LVLPR()->rowCount(); ++r) names << CellText(dialog->LVLPR(), r, 0);
      QTest::mouseClick(dialog->Button("ABBANDONA"), Qt::LeftButton);
    }
  });
  pdf::OpenStampante(nullptr);
  // The system's queues, if any, come in between.
  for (const char* name : {"Laser", "Ufficio", "Ufficio 2"}) {
    EXPECT_TRUE(names.contains(name)) << name << " in " << names.join("|").toStdString();
  }
  EXPECT_EQ(Ini(), kLprIni);
}

}  // namespace
