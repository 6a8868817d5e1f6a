// SingleInstance: one running program per user. The first run holds a lock
// file in the user's runtime folder and listens on a local socket beside
// it; a later run finds the lock held, asks the first run to bring its
// window forward, and ends. A lock left by a run that died is taken over.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace shell {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR, else the
  // temporary folder). `name` names the lock and the socket.
  explicit SingleInstance(QString folder = {}, QString name = QStringLiteral("zubo+"), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this is the first run: it now holds the lock and listens.
  // False when another run holds it; that run has been asked to come
  // forward (when it still answers).
  bool Claim();

 Q_SIGNALS:
  // A later run asked this one to bring its window forward.
  void activationRequested();

 private:
  void OnConnection();

  QString lockPath_;
  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace shell
