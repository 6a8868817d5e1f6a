#include "shell/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace shell {

namespace {
constexpr int kAnswerMs = 2000;
const QByteArray kActivate = "activate\n";

QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject* parent) : QObject(parent) {
  const QDir dir(folder.isEmpty() ? RuntimeFolder() : folder);
  lockPath_ = dir.absoluteFilePath(name + QStringLiteral(".lock"));
  socketPath_ = dir.absoluteFilePath(name + QStringLiteral(".sock"));
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

bool SingleInstance::Claim() {
  lock_ = std::make_unique<QLockFile>(lockPath_);
  if (lock_->tryLock(0)) {
    // The socket of a run that died may still be there.
    QLocalServer::removeServer(socketPath_);
    server_.listen(socketPath_);
    return true;
  }
  lock_.reset();
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (socket.waitForConnected(kAnswerMs)) {
    socket.write(kActivate);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
  }
  return false;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains("activate")) Q_EMIT activationRequested();
    });
  }
}

}  // namespace shell
