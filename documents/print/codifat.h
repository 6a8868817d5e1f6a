// CODIFAT: the e-invoice document type of a document chosen from a list
// (or, captioned "Causale Movimento", a movement reason), refusing a type
// that does not fit the kind of invoice. NCODF is the 1-based position
// chosen, 0 when none.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QTreeWidget;
class QPushButton;

namespace documents {

// The e-invoice document types the form offers, in their order.
const std::vector<std::string>& EInvoiceDocumentTypes();

// Whether the entry at `position` fits the invoice kind: 0 no check; 1 any
// but 4, 15 and 16; 4 only 4; 15 only 15; 16 only 16.
bool FitsInvoiceKind(int position, int kind);

class CODIFAT : public QDialog {
  Q_OBJECT

 public:
  CODIFAT(const QString& caption, const std::vector<std::string>& entries, int kind, int preselect, bool changeable,
          QWidget* parent = nullptr);

  int NCODF() const { return ncodf_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* SalvaButton() const { return save_; }

  void accept() override;

 private:
  QTreeWidget* list_;
  QPushButton* save_ = nullptr;
  int kind_;
  int ncodf_ = 0;
};

}  // namespace documents
