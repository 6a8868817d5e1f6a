#include "documents/form/movidetail.h"

#include <QBrush>

#include "base/globals.h"
#include "base/nstr.h"
#include "base/setdiz.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents::form {

namespace {

QString DetailText(const std::string& s) { return QString::fromStdString(s); }

// An amount the Italian way, with the comma, rounded to its decimals as the
// runtime rounds: a binary value just below a half cent shows the cent above.
QString DetailAmount(double v, int decimals) {
  return QString::fromStdString(rt::FormatItalian(v, decimals, false));
}

double ReadNumber(const QString& text) { return rt::ValItalian(text.trimmed().toStdString()); }

}  // namespace

MovidetailModel::MovidetailModel(MoviformLogic& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic) {}

void MovidetailModel::Reload() {
  if (const bool sale = logic_.State().CLATO == "V"; sale != sale_) {
    sale_ = sale;
    emit headerDataChanged(Qt::Horizontal, kListuff, kListuff);
  }
  std::vector<uint32_t> rows = logic_.VisibleRows();
  // The same rows: their cells are redrawn, and a cell being typed in keeps
  // its editor.
  if (rows == rows_) {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kColumns - 1));
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

uint32_t MovidetailModel::RecnoAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : 0;
}

int MovidetailModel::RowOf(uint32_t recno) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == recno) return static_cast<int>(i);
  return -1;
}

int MovidetailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MovidetailModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

namespace {

// Painting a cell reads its line on the form's own lines table, which the
// save and the printer walk too (the window's events run inside their
// loops): the table is put back where it stood, its listeners not told.
class KeptPosition {
 public:
  explicit KeptPosition(GIORMAG& lines) : lines_(lines), recno_(lines.RecNo()) { lines_.SuspendNotification(); }
  ~KeptPosition() {
    if (lines_.RecNo() != recno_) lines_.GoTo(recno_);
    lines_.ResetNotification();
  }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  GIORMAG& lines_;
  const uint32_t recno_;
};

}  // namespace

QVariant MovidetailModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  GIORMAG& g = logic_.Lines();
  const KeptPosition kept(g);
  if (!g.GoTo(rows_[index.row()])) return {};
  const int priceDecimals = pricing::PriceDecimals();
  const pricing::AmountDecimals rowDecimals = logic_.RowDecimals();
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    switch (index.column()) {
      case kCodice: return DetailText(rt::AllTrim(g.CODICE()));
      case kDescriz: return DetailText(rt::RTrim(g.DESCRIZ()));
      case kUnita: return DetailText(rt::RTrim(g.UNITA()));
      case kQta: return DetailAmount(g.QTA(), pricing::ShownQuantityDecimals(g.QTA()));
      case kListuff: return DetailAmount(g.LISTUFF(), priceDecimals);
      case kSconto: return DetailText(rt::AllTrim(g.SCONTO()));
      case kImponibile: return DetailAmount(MoviformLogic::CALCIMPO(g, rowDecimals), 2);
      case kIva: return DetailAmount(MoviformLogic::CALCIVA(g, rowDecimals), 2);
      default: return {};
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() >= kQta && index.column() != kSconto)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // A row without price is drawn white on red.
  if (index.column() == kListuff && g.LISTUFF() == 0) {
    if (role == Qt::BackgroundRole) return QBrush(Qt::red);
    if (role == Qt::ForegroundRole) return QBrush(Qt::white);
  }
  return {};
}

QVariant MovidetailModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const int kTerms[] = {84, 165, 88, 166, 167, 162, 168, 0};
  if (section == kIva) return QStringLiteral("Iva");
  // A sale's row holds the price the customer pays, not a cost.
  if (section == kListuff && sale_ && shell::Glob().languageNumber == 1)
    return QStringLiteral("Prezzo U.");
  const std::string& t = shell::Term(kTerms[section]);
  static const char* const kFallback[] = {"Codice", "Descrizione", "U.M.", "Q.tà", "Costo U.", "Sconto", "Imponibile"};
  return DetailText(t.empty() ? kFallback[section] : t);
}

Qt::ItemFlags MovidetailModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  const FormState& st = logic_.State();
  const int c = index.column();
  const bool editable = st.LMODIFICABILE() && !st.look.readOnlyGrid &&
                        (c == kDescriz || c == kQta || c == kListuff || c == kSconto || (c == kCodice && st.LCOLCOD));
  return editable ? f | Qt::ItemIsEditable : f;
}

bool MovidetailModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  const uint32_t recno = rows_[index.row()];
  GIORMAG& g = logic_.Lines();
  if (!g.GoTo(recno)) return false;
  const QString text = value.toString();
  switch (index.column()) {
    case kDescriz:
      if (!logic_.EditDescription(recno, text.toStdString())) {
        emit refused(index);
        return false;
      }
      break;
    case kQta: logic_.EditQuantity(recno, ReadNumber(text)); break;
    case kListuff: logic_.EditPrice(recno, ReadNumber(text), rt::AllTrim(g.SCONTO())); break;
    case kSconto: logic_.EditPrice(recno, g.LISTUFF(), text.toStdString()); break;
    default: return false;
  }
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
  emit edited();
  return true;
}

}  // namespace documents::form
