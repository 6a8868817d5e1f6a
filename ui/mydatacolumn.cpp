#include "ui/mydatacolumn.h"

#include <QLineEdit>

#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "ui/timesle.h"
#include "ui/vantissle.h"

namespace ui {
namespace mydatacolumn_internal {

// The browser hands the cell's text to its editor through the editor's
// user property; these editors take it without trailing blanks, each the
// way its kind reads a text.
class PlainCellEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString cellText READ text WRITE SetCellText USER true)

 public:
  using QLineEdit::QLineEdit;
  void SetCellText(const QString& text) { setText(QString::fromStdString(rt::RTrim(text.toStdString()))); }
};

class DurationCellEdit : public TIMESLE {
  Q_OBJECT
  Q_PROPERTY(QString cellText READ CellText WRITE SetCellText USER true)

 public:
  using TIMESLE::TIMESLE;
  void SetCellText(const QString& text) { SetValue(rt::RTrim(text.toStdString())); }
  // The browser stores the duration in its "HH:MM" layout, never the raw
  // text (a paste, or keys not yet normalised when the cell commits).
  QString CellText() const {
    const std::string shown = text().toStdString();
    return QString::fromStdString(shown == Value() ? Value() : DURATIONVALID(shown, 2));
  }
};

class MaskedCellEdit : public VANTISSLE {
  Q_OBJECT
  Q_PROPERTY(QVariant cellValue READ CellValue WRITE SetCellValue USER true)

 public:
  using VANTISSLE::VANTISSLE;
  void SetCellValue(const QVariant& text) { SetTextValue(rt::RTrim(text.toString().toStdString())); }
  // What the browser stores: a number as a number (so no picture or
  // separator can misread it), a date as dd/mm/yyyy, a text as it stands.
  QVariant CellValue() {
    Update();
    const rt::Value& v = Value();
    if (const auto* n = std::get_if<double>(&v)) return QVariant(*n);
    if (const auto* d = std::get_if<rt::Date>(&v)) return QString::fromStdString(rt::DTOC(*d, true));
    if (const auto* str = std::get_if<std::string>(&v)) return QString::fromStdString(*str);
    return text();
  }
};

}  // namespace mydatacolumn_internal

CellEditorKind CellEditorFor(std::string_view name) {
  for (const std::string_view plain : {"CONTO", "DESCRIZ", "DA", "COD_IVA", "SCONTO"}) {
    if (name == plain) return CellEditorKind::kPlain;
  }
  return name == "ORA" ? CellEditorKind::kDuration : CellEditorKind::kMasked;
}

QWidget* GETEDITOBJECT(const gui::DataBrowser& browser, const std::string& columnName, QWidget* parent,
                       const std::string& picture) {
  using namespace mydatacolumn_internal;
  QLineEdit* editor = nullptr;
  switch (CellEditorFor(columnName)) {
    case CellEditorKind::kPlain:
      editor = new PlainCellEdit(parent);
      break;
    case CellEditorKind::kDuration:
      editor = new DurationCellEdit(parent);
      break;
    case CellEditorKind::kMasked: {
      auto* masked = new MaskedCellEdit(parent);
      // A field column gives the edit its template; a computed one has none.
      // The column's picture, when it has one, shapes the edit as it shapes
      // the cell.
      const db::DbServer* server = browser.Server();
      const int pos = server == nullptr ? 0 : server->FieldPos(columnName);
      if (pos > 0) {
        const db::FieldSpec& f = server->Fields()[static_cast<size_t>(pos - 1)];
        masked->SetFieldSpec({f.type, f.len, f.dec, picture, false});
      } else if (!picture.empty()) {
        masked->SetPicture(picture);
      }
      masked->SetOverWrite(1);
      masked->SetInBrowserCell(true);
      editor = masked;
      break;
    }
  }
  editor->setFrame(false);
  editor->setFont(browser.font());
  return editor;
}

gui::DataColumn MYDATACOLUMN(gui::DataColumn column, const gui::DataBrowser& browser) {
  const gui::DataBrowser* owner = &browser;
  std::string name = column.name();
  std::string picture = column.picture();
  column.SetEditorFactory(
      [owner, name, picture](QWidget* parent) { return GETEDITOBJECT(*owner, name, parent, picture); });
  return column;
}

}  // namespace ui

#include "mydatacolumn.moc"
