// Small helpers shared by the preference pages: text conversions between
// the settings (UTF-8, CR LF line breaks) and Qt widgets, locale-free number
// texts, and the VAT codes that fill the pages' VAT combo boxes.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace settings {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A multi-line text as a text edit shows it (line breaks "\n") and back
// (line breaks CR LF, as the settings hold them).
QString ToEditText(std::string_view text);
std::string FromEditText(const QString& text);

// A number as an edit shows it: "," decimals, no grouping, no trailing zeros.
QString DecimalText(double value);

// One VAT code of the VAT table.
struct VatEntry {
  std::string code;
  std::string description;
};
// Every record of the working year's VAT table (opened shared read-only and
// closed at once); empty when it does not open.
std::vector<VatEntry> VatEntries();
// Fills a drop-down list with the descriptions, sorted, each carrying its
// code; nothing is selected.
void FillVatCombo(QComboBox& combo, const std::vector<VatEntry>& entries);
// Selects the entry of a code; none when the code is empty or unknown.
void SelectVatCode(QComboBox& combo, std::string_view code);
// The code of the selected entry; "" when none.
std::string SelectedVatCode(const QComboBox& combo);

// Adds a label with its buddy on a row of a grid.
QLabel* AddLabelled(QGridLayout& grid, int row, int column, const QString& text, const char* labelName,
                    QWidget* field, int span = 1);

}  // namespace settings
