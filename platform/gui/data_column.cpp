#include "platform/gui/data_column.h"

#include <utility>

#include "platform/rt/text.h"

namespace gui {

DataColumn::DataColumn(Source source, std::string name, std::string caption, int width)
    : source_(source), name_(std::move(name)), caption_(std::move(caption)), width_(width) {}

DataColumn DataColumn::Field(std::string field, std::string caption, int width) {
  std::string name = rt::Upper(field);
  if (caption.empty()) caption = name;
  return DataColumn(Source::kField, std::move(name), std::move(caption), width);
}

DataColumn DataColumn::Expression(std::string name, std::string expression, std::string caption,
                                  int width) {
  DataColumn c(Source::kExpression, rt::Upper(name), std::move(caption), width);
  c.expression_ = std::move(expression);
  return c;
}

DataColumn DataColumn::Computed(std::string name, Getter getter, std::string caption, int width) {
  DataColumn c(Source::kGetter, rt::Upper(name), std::move(caption), width);
  c.getter_ = std::move(getter);
  return c;
}

DataColumn& DataColumn::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  return *this;
}

DataColumn& DataColumn::SetWidth(int characters) {
  width_ = characters;
  return *this;
}

DataColumn& DataColumn::SetPicture(std::string picture) {
  picture_ = std::move(picture);
  return *this;
}

DataColumn& DataColumn::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  return *this;
}

DataColumn& DataColumn::SetColorHook(ColorHook hook) {
  colorHook_ = std::move(hook);
  return *this;
}

DataColumn& DataColumn::SetEditable(bool editable) {
  editable_ = editable;
  return *this;
}

DataColumn& DataColumn::SetEditorFactory(EditorFactory factory) {
  editorFactory_ = std::move(factory);
  return *this;
}

}  // namespace gui
