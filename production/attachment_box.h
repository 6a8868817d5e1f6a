// The attached files of one record, as the job order and its composition
// rows show them: the list of files (CBALLE), OPALLE to open the selected
// one and ALALLE to add, comment or remove them.
//
// Contract: without a reference (a record not stored yet) the buttons are
// disabled and the list is empty, so nothing is ever filed under a key that
// another unsaved record would share.
#ifndef ZUBO_PRODUCTION_ATTACHMENT_BOX_H_
#define ZUBO_PRODUCTION_ATTACHMENT_BOX_H_

#include <QGroupBox>
#include <string>

class QComboBox;
class QPushButton;

namespace production {

class AttachmentBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit AttachmentBox(QWidget* parent);

  // "S" + job-order number, "V" + row key; empty while not stored.
  void SetReference(std::string reference);
  QComboBox* List() const { return list_; }

  void OPALLE();
  void ALALLE();

 private:
  void Refill(const std::string& keep);

  std::string reference_;
  QComboBox* list_;
  QPushButton* open_;
  QPushButton* manage_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_ATTACHMENT_BOX_H_
