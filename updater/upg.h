// UPG: the update program's only window. It starts the update procedure by
// itself once shown and shows each file's transfer as a bar and as the
// kilobytes received of the file's size; its "OK" button (hidden while the procedure runs) ends
// the program.
#ifndef ZUBO_UPDATER_UPG_H_
#define ZUBO_UPDATER_UPG_H_

#include <QDialog>
#include <string>

#include "updater/handover.h"
#include "updater/upstart.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace updater {

class UPG : public QDialog, public UpdateView {
  Q_OBJECT

 public:
  UPG(const Handover& h, std::string installFolder, QWidget* parent = nullptr);

  QLabel* FT1() const { return ft1_; }
  QPushButton* ABBANDONA() const { return abbandona_; }
  QPushButton* UPSTARTButton() const { return upstart_; }
  QProgressBar* FTPPROGRESS() const { return progress_; }
  QLabel* FTPPROGRESSBYTES() const { return bytes_; }
  bool Finished() const { return finished_; }
  const UpdateOutcome& Outcome() const { return outcome_; }

  void Show(const std::string& text) override;
  void Breathe() override;
  void Received(std::int64_t bytes, std::int64_t size) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void UPSTART();

  Handover handover_;
  std::string installFolder_;
  QLabel* ft1_;
  QPushButton* upstart_;
  QPushButton* abbandona_;
  QProgressBar* progress_;
  QLabel* bytes_;
  bool started_ = false;
  bool finished_ = false;
  UpdateOutcome outcome_;
};

}  // namespace updater

#endif  // ZUBO_UPDATER_UPG_H_
