// MYDATACOLUMN: the columns of the editable grids. When a cell starts
// editing in place, the column's name decides the editor: a plain line edit
// for CONTO, DESCRIZ, DA, COD_IVA and SCONTO (exact names only), the
// duration edit TIMESLE for ORA, the masked edit VANTISSLE for every other
// column (codes, quantities, prices, amounts; a computed column too, without
// a field spec). The editor sits flat in the cell, in the browser's font,
// types over (masked edit), and starts with the cell's text without its
// trailing blanks (leading blanks stay).
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/data_browser.h"
#include "platform/gui/data_column.h"

class QWidget;

namespace ui {

enum class CellEditorKind { kPlain, kDuration, kMasked };

// The editor of a column by its name.
CellEditorKind CellEditorFor(std::string_view columnName);

// `column` with its in-place editor chosen by name; the browser is the one
// the column is added to (its table gives the field spec, its font the
// editor's font) and must outlive it.
gui::DataColumn MYDATACOLUMN(gui::DataColumn column, const gui::DataBrowser& browser);

// GETEDITOBJECT: a new editor for a cell of the column named `columnName`,
// a child of `parent`; a masked edit takes the column's `picture` (empty:
// the field's own). A duration editor hands the browser its "HH:MM" form.
QWidget* GETEDITOBJECT(const gui::DataBrowser& browser, const std::string& columnName, QWidget* parent,
                       const std::string& picture = {});

}  // namespace ui
