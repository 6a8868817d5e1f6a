// TRACKIN: the lot codes of the document line current in the document form,
// a modal list of the line's codes with the code field above it. The rules
// are TrackinLogic's; this window shows them and forwards its buttons.
#ifndef ZUBO_PRODUCTION_TRACKIN_H_
#define ZUBO_PRODUCTION_TRACKIN_H_

#include <memory>
#include <string>

#include "production/core/trackin.h"
#include "ui/list_window.h"

class QLineEdit;

namespace documents::form {
class MOVIFORM;
}

namespace production {

class TRACKIN : public ui::ListWindow {
  Q_OBJECT

 public:
  TRACKIN(documents::GIORMAG& lines, std::string autoCode, bool mayEdit, QWidget* parent = nullptr);

  TrackinLogic& Logic() { return *logic_; }
  QLineEdit* CodeEdit() const { return code_; }

  void NUOVO() override;
  void ELIMINA() override;
  void NEWALL();

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;

 private:
  // NEWCAP: the caption, the buttons, the focus on the code.
  void NEWCAP();

  std::unique_ptr<TrackinLogic> logic_;
  QLineEdit* code_;
};

// The form's "Tracciabilità articolo": the codes of the form's current line,
// refused with the deferred-invoice warning for an invoice line that came
// from a transport document.
void TrackinCommand(documents::form::MOVIFORM& form);

}  // namespace production

#endif  // ZUBO_PRODUCTION_TRACKIN_H_
