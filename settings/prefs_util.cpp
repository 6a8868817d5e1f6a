#include "settings/prefs_util.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace settings {

QString ToEditText(std::string_view text) {
  QString out = Q(text);
  out.replace("\r\n", "\n");
  out.replace('\r', '\n');
  return out;
}

std::string FromEditText(const QString& text) {
  QString out = text;
  out.replace("\r\n", "\n");
  out.replace("\n", "\r\n");
  return S(out);
}

QString DecimalText(double value) {
  std::string text = rt::FormatItalian(value, 10, false);
  if (text.find(',') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == ',') text.pop_back();
  }
  return Q(text);
}

std::vector<VatEntry> VatEntries() {
  std::vector<VatEntry> out;
  const std::unique_ptr<data::DataTable> iva = data::OpenTable("IVA", {}, true, true);
  if (iva == nullptr || !iva->IsOpen()) return out;
  iva->SetOrder(0);
  for (iva->GoTop(); !iva->Eof(); iva->Skip(1)) {
    const db::Value code = iva->FieldGet("COD_IVA");
    const db::Value text = iva->FieldGet("DESCRIZ");
    out.push_back({rt::AllTrim(std::get<std::string>(code)), rt::RTrim(std::get<std::string>(text))});
  }
  iva->Close();
  return out;
}

void FillVatCombo(QComboBox& combo, const std::vector<VatEntry>& entries) {
  std::vector<VatEntry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const VatEntry& a, const VatEntry& b) { return a.description < b.description; });
  combo.clear();
  for (const VatEntry& e : sorted) combo.addItem(Q(e.description), Q(e.code));
  combo.setCurrentIndex(-1);
}

void SelectVatCode(QComboBox& combo, std::string_view code) {
  combo.setCurrentIndex(code.empty() ? -1 : combo.findData(Q(code)));
}

std::string SelectedVatCode(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : S(combo.currentData().toString());
}

QLabel* AddLabelled(QGridLayout& grid, int row, int column, const QString& text, const char* labelName,
                    QWidget* field, int span) {
  auto* label = new QLabel(text);
  label->setObjectName(labelName);
  label->setBuddy(field);
  grid.addWidget(label, row, column);
  grid.addWidget(field, row, column + 1, 1, span);
  return label;
}

}  // namespace settings
