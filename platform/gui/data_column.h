// DataColumn: one column of a data browser. It says where a cell's value
// comes from (a field of the table, an expression over the record, or a
// function of the caller), how it is shown (caption, width in characters,
// picture, alignment), how it is coloured (a hook asked for every cell), and
// whether and with what editor the cell is edited in place.
//
// A column is a value: the browser copies it when it is added. Names are
// upper case like the fields; a computed column carries a name of its own.
#ifndef ZUBO_PLATFORM_GUI_DATA_COLUMN_H_
#define ZUBO_PLATFORM_GUI_DATA_COLUMN_H_

#include <QColor>
#include <Qt>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/field.h"

class QWidget;

namespace db {
class DbServer;
}

namespace gui {

// The colours of one cell; an unset colour leaves the column's normal one.
struct CellColors {
  std::optional<QColor> text;
  std::optional<QColor> background;
};

class DataColumn {
 public:
  enum class Source { kField, kExpression, kGetter };

  // The value of a computed cell, from a cursor standing on the row's record.
  using Getter = std::function<db::Value(const db::DbServer& record)>;
  // The colours of a cell, from its value and the row's record. Called when
  // the row is read, never while painting.
  using ColorHook = std::function<CellColors(const db::Value& value, const db::DbServer& record)>;
  // The in-place editor of a cell of this column, created as a child of
  // `parent`; nullptr lets the browser use its standard editor.
  using EditorFactory = std::function<QWidget*(QWidget* parent)>;

  // A column showing a field (matched without regard to case).
  static DataColumn Field(std::string field, std::string caption = {}, int width = 0);
  // A computed column: the expression is compiled against the browser's table.
  static DataColumn Expression(std::string name, std::string expression, std::string caption = {},
                               int width = 0);
  static DataColumn Computed(std::string name, Getter getter, std::string caption = {}, int width = 0);

  DataColumn& SetCaption(std::string caption);
  DataColumn& SetWidth(int characters);
  // An rt::Transform picture; empty: the field's own template.
  DataColumn& SetPicture(std::string picture);
  DataColumn& SetAlignment(Qt::Alignment alignment);
  DataColumn& SetColorHook(ColorHook hook);
  // Field columns only: the cell can be edited and the text is stored with
  // FieldPut through the picture.
  DataColumn& SetEditable(bool editable);
  DataColumn& SetEditorFactory(EditorFactory factory);

  Source source() const { return source_; }
  const std::string& name() const { return name_; }
  const std::string& expression() const { return expression_; }
  const Getter& getter() const { return getter_; }
  const std::string& caption() const { return caption_; }
  int width() const { return width_; }
  const std::string& picture() const { return picture_; }
  std::optional<Qt::Alignment> alignment() const { return alignment_; }
  const ColorHook& colorHook() const { return colorHook_; }
  bool editable() const { return editable_ && source_ == Source::kField; }
  const EditorFactory& editorFactory() const { return editorFactory_; }

 private:
  DataColumn(Source source, std::string name, std::string caption, int width);

  Source source_;
  std::string name_;
  std::string expression_;
  Getter getter_;
  std::string caption_;
  int width_;
  std::string picture_;
  std::optional<Qt::Alignment> alignment_;
  ColorHook colorHook_;
  bool editable_ = false;
  EditorFactory editorFactory_;
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_DATA_COLUMN_H_
