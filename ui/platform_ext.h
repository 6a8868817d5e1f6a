// Operations the program adds to platform classes so that every window can
// use them: six cell-colour rules for grid columns, a tab caption setter by
// tab index, three item sources that yield empty lists, and a list item's
// position.
#pragma once

#include <QColor>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/data_column.h"

class QListWidgetItem;
class QTabWidget;
class QTreeWidgetItem;

namespace ui {

// The platform's colour numbers: 0 black, 1 blue, 2 green, 4 red, 6 yellow,
// 7 white.
QColor PlatformColor(int number);

// Cell-colour rules: the colours of a cell from its value; an unset colour
// leaves the column's normal one.
// "R" red, "V" green, "G" yellow, "Z" black (text and background alike);
// any other value (exactly one character must match) sets nothing.
gui::CellColors COLORACELLA(const db::Value& value);
// A zero number: white text on red.
gui::CellColors PREZ_0(const db::Value& value);
// A zero number: white text (invisible on the normal white cell).
gui::CellColors COLORACELLAN(const db::Value& value);
// A zero number: red text. COSTOU_0 and GIAC_0 are the same rule.
gui::CellColors COSTOM_0(const db::Value& value);
gui::CellColors COSTOU_0(const db::Value& value);
gui::CellColors GIAC_0(const db::Value& value);

using CellRule = gui::CellColors (*)(const db::Value& value);
// Enables a rule on a column: it is asked for every cell of the column.
gui::DataColumn& EnableCellDraw(gui::DataColumn& column, CellRule rule);

// Sets the caption of each listed tab ({index counted from 0, caption});
// index -1 is skipped. The result of the last tab set: false when the index
// was beyond the last tab, or when nothing was set.
bool SETTABCAPTION(QTabWidget& tabs, const std::vector<std::pair<int, std::string>>& captions);

// Item sources of combo boxes that have no items yet.
std::vector<std::string> BOX_MACCUTE(std::string_view kind);
std::vector<std::string> BOX_OPER();
std::vector<std::string> BOX_PNUM(std::string_view value);

// The position of an item in its list, counted from 1; 0 when the item is
// in no list.
int NITEMPOS(const QListWidgetItem& item);
int NITEMPOS(const QTreeWidgetItem& item);

}  // namespace ui
