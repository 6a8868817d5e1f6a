#include "ui/platform_ext.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/rt/number.h"

namespace ui {
namespace platform_ext_internal {

// Zero as the grids show it: a number that rounds to 0.
bool IsZeroNumber(const db::Value& value) {
  const auto* n = std::get_if<double>(&value);
  return n != nullptr && rt::IsZero(*n, 8);
}

}  // namespace platform_ext_internal

QColor PlatformColor(int number) {
  switch (number) {
    case 0:
      return Qt::black;
    case 1:
      return Qt::blue;
    case 2:
      return Qt::green;
    case 4:
      return Qt::red;
    case 6:
      return Qt::yellow;
    case 7:
      return Qt::white;
    default:
      return {};
  }
}

gui::CellColors COLORACELLA(const db::Value& value) {
  const auto* s = std::get_if<std::string>(&value);
  if (s == nullptr) return {};
  int colour = -1;
  if (*s == "R") colour = 4;
  if (*s == "V") colour = 2;
  if (*s == "G") colour = 6;
  if (*s == "Z") colour = 0;
  if (colour < 0) return {};
  return {PlatformColor(colour), PlatformColor(colour)};
}

gui::CellColors PREZ_0(const db::Value& value) {
  if (!platform_ext_internal::IsZeroNumber(value)) return {};
  return {PlatformColor(7), PlatformColor(4)};
}

gui::CellColors COLORACELLAN(const db::Value& value) {
  if (!platform_ext_internal::IsZeroNumber(value)) return {};
  return {PlatformColor(7), std::nullopt};
}

gui::CellColors COSTOM_0(const db::Value& value) {
  if (!platform_ext_internal::IsZeroNumber(value)) return {};
  return {PlatformColor(4), std::nullopt};
}

gui::CellColors COSTOU_0(const db::Value& value) { return COSTOM_0(value); }
gui::CellColors GIAC_0(const db::Value& value) { return COSTOM_0(value); }

gui::DataColumn& EnableCellDraw(gui::DataColumn& column, CellRule rule) {
  return column.SetColorHook([rule](const db::Value& value, const db::DbServer&) { return rule(value); });
}

bool SETTABCAPTION(QTabWidget& tabs, const std::vector<std::pair<int, std::string>>& captions) {
  bool result = false;
  for (const auto& [index, caption] : captions) {
    if (index == -1) continue;
    result = index >= 0 && index < tabs.count();
    if (result) tabs.setTabText(index, QString::fromStdString(caption));
  }
  return result;
}

std::vector<std::string> BOX_MACCUTE(std::string_view) { return {}; }
std::vector<std::string> BOX_OPER() { return {}; }
std::vector<std::string> BOX_PNUM(std::string_view) { return {}; }

int NITEMPOS(const QListWidgetItem& item) {
  const QListWidget* list = item.listWidget();
  return list == nullptr ? 0 : list->row(&item) + 1;
}

int NITEMPOS(const QTreeWidgetItem& item) {
  // Qt's lookups take non-const items but do not change them.
  auto* self = const_cast<QTreeWidgetItem*>(&item);
  if (const QTreeWidgetItem* parent = item.parent()) return parent->indexOfChild(self) + 1;
  const QTreeWidget* tree = item.treeWidget();
  return tree == nullptr ? 0 : tree->indexOfTopLevelItem(self) + 1;
}

}  // namespace ui
