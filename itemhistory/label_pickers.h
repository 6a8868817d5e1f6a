// SELAB65 and SELAB32: "Prima etichetta in stampa": the picture of a sheet
// of labels (65 as 5 x 13, or 32 as 4 x 8) on which the user picks the first
// free label; the labels before it are shown blank and will stay blank.
#ifndef ZUBO_ITEMHISTORY_LABEL_PICKERS_H_
#define ZUBO_ITEMHISTORY_LABEL_PICKERS_H_

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;

namespace itemhistory {

class LabelSheetPicker : public QDialog {
  Q_OBJECT

 public:
  int Selected() const { return selected_; }
  void Select(int label);
  QPushButton* Label(int n) const { return buttons_.at(static_cast<size_t>(n - 1)); }
  QLabel* FTETISEL() const { return choice_; }
  // True when label `n` is shown as one to print.
  bool Printed(int n) const;

 protected:
  LabelSheetPicker(QWidget* owner, int labels, int columns);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SETLAB();

  int columns_;
  int selected_ = 1;
  std::vector<QPushButton*> buttons_;
  QLabel* choice_;
};

class SELAB65 : public LabelSheetPicker {
  Q_OBJECT

 public:
  explicit SELAB65(QWidget* owner) : LabelSheetPicker(owner, 65, 5) { setObjectName("SELAB65"); }
};

class SELAB32 : public LabelSheetPicker {
  Q_OBJECT

 public:
  explicit SELAB32(QWidget* owner) : LabelSheetPicker(owner, 32, 4) { setObjectName("SELAB32"); }
};

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_LABEL_PICKERS_H_
