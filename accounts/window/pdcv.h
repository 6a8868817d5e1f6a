// PDCV: the chart of accounts window. On the left a tree of the two sides
// with their masters and sub-masters, on the right the accounts of the node
// selected, with a code and a description search under them.
//
// Two uses, both modal:
// - the chart's maintenance ("Piano dei Conti"): a new account under the
//   selected node (PDCNEW), the current account deleted after its checks;
// - the account picker ("Selezione Conto") of other forms: "Seleziona" in
//   the list's pop-up, Return or a double click on the list (or Return in
//   the search boxes) choose an account; "&Seleziona" in the tree's pop-up
//   or Return on the tree a master or sub-master (on a side Return moves to
//   the list); the SELEZIONA button chooses from the tree or the list,
//   whichever had the focus last. The choice is read from CSELCODICE and
//   CSELDESCRI after the window has closed (empty code: nothing chosen).
//   With a start node the picker opens on it ("&Seleziona" on a side
//   chooses nothing). The picker can always be left without a choice
//   (Abbandona, Esc, its close box); on a chart without accounts it says so.
//
// The chart's window has no close box; in both uses Esc is Abbandona.
#ifndef ZUBO_ACCOUNTS_WINDOW_PDCV_H_
#define ZUBO_ACCOUNTS_WINDOW_PDCV_H_

#include <QDialog>
#include <map>
#include <string>

#include "accounts/pdc.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gui {
class DataBrowser;
}

namespace accounts {

class PDCV : public QDialog {
  Q_OBJECT

 public:
  // `selection`: picker mode; `startNode`: "P", "E" or "" (picker only);
  // `folder`: the year folder of the chart ("" the working year's).
  PDCV(QWidget* owner, bool selection, const std::string& startNode = {}, const std::string& folder = {});

  // Exported choice of the picker.
  bool LSELECTION = false;
  std::string CSELCODICE;
  std::string CSELDESCRI;

  void INITDATA();
  void TREEVIEWSELECTIONCHANGED();
  void EXPANDALL() { EXPANDCOLLAPSEALLCHILDS(true); }
  void COLLAPSEALL() { EXPANDCOLLAPSEALLCHILDS(false); }
  void EXPANDCOLLAPSEALLCHILDS(bool expand, QTreeWidgetItem* node = nullptr);
  void SELCONTO();
  void SELMASTRO();
  void SELEZIONA();
  void NUOVO();
  void ELIMINA();
  void ABBANDONA();
  void AIUTO();

  QTreeWidget* Tree() const { return tree_; }
  gui::DataBrowser* List() const { return list_; }
  QPushButton* Button(const char* name) const;
  PDC& Table() { return table_; }
  const std::string& NodeKey() const { return nodeKey_; }
  // The tree item of a node name; null when the tree has none.
  QTreeWidgetItem* Node(const std::string& name) const;
  QMenu* TreeMenu() const { return treeMenu_; }
  QMenu* ListMenu() const { return listMenu_; }

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& name, const std::string& label, bool sorted);
  void TREEVIEWADD();
  void TREEVIEWDEL(const std::string& pe, const std::string& code, const std::string& master,
                   const std::string& sub);
  void CodeFocus();
  void DescriptionFocus();
  void CodeChanged(const QString& text);
  void DescriptionChanged(const QString& text);
  void Close();

  PDC table_;
  QTreeWidget* tree_;
  gui::DataBrowser* list_;
  QLineEdit* ccod_;
  QLineEdit* cdesc_;
  QLabel* empty_;
  QMenu* treeMenu_;
  QMenu* listMenu_ = nullptr;
  std::map<std::string, QTreeWidgetItem*> nodes_;
  std::string startNode_;
  std::string nodeName_;
  std::string nodeKey_;
  bool ready_ = false;
  QWidget* lastFocus_ = nullptr;
};

// The picker: shows PDCV modally over `owner` on the chart of the year
// folder `folder` ("" the working year's) and returns the code chosen (empty
// for none) and its description.
struct AccountChoice {
  std::string code;
  std::string description;
};
AccountChoice PickAccount(QWidget* owner, const std::string& startNode = {}, const std::string& folder = {});

// The menu command: the chart's maintenance, modal over `owner`.
void OpenPianoDeiConti(QWidget* owner);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_WINDOW_PDCV_H_
