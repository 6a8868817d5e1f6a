// MOVIDETAIL: the row grid of the document form, a table model over the
// document's lines (component lines of a complex item hidden). Description,
// quantity, unit price and discount are typed in the grid; each edit goes
// to the form's logic, which writes the line and carries the change to the
// stock and the snapshot (or puts the old value back).
#ifndef ZUBO_DOCUMENTS_FORM_MOVIDETAIL_H_
#define ZUBO_DOCUMENTS_FORM_MOVIDETAIL_H_

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "documents/form/moviform_logic.h"

namespace documents::form {

class MovidetailModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kCodice, kDescriz, kUnita, kQta, kListuff, kSconto, kImponibile, kIva, kColumns };

  explicit MovidetailModel(MoviformLogic& logic, QObject* parent = nullptr);

  void Reload();
  uint32_t RecnoAt(int row) const;
  int RowOf(uint32_t recno) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void edited();
  // An edit the form refused (its message shown): the cell wants the focus back.
  void refused(const QModelIndex& index);

 private:
  MoviformLogic& logic_;
  std::vector<uint32_t> rows_;
  // A sale's form (taken at each reload: the header is drawn also while the
  // form is being destroyed, when the logic is gone).
  bool sale_ = false;
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_MOVIDETAIL_H_
