// The window of a PROGWIN: a small modeless dialog centred on the screen,
// with the job's caption, a line naming the current step and a bar. It has
// no close box and ignores Escape: only the job that shows it ends it (by
// destroying the object). It repaints when the job lets pending events
// through (PROGWIN::ProcessEvents).
#ifndef ZUBO_SHELL_WINDOW_PROGRESS_DIALOG_H_
#define ZUBO_SHELL_WINDOW_PROGRESS_DIALOG_H_

#include <QDialog>

#include "data/progwin.h"

class QLabel;
class QProgressBar;

namespace data {

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Attaches itself to `progress`, which must outlive it, and shows itself.
  explicit ProgressDialog(PROGWIN& progress, QWidget* owner = nullptr);
  ~ProgressDialog() override;

  QLabel* MessageLine() const { return message_; }
  QProgressBar* Bar() const { return bar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(const PROGWIN& progress);

  PROGWIN& progress_;
  QLabel* message_;
  QProgressBar* bar_;
};

}  // namespace data

#endif  // ZUBO_SHELL_WINDOW_PROGRESS_DIALOG_H_
