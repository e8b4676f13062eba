#include "app/station_link.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "audit/audit_socket.h"
#include "plat/core/folders.h"

namespace {
// A line longer than any path the program hands over is not ours: the connection is dropped.
constexpr qint64 kMaxLine = 8192;

// One question, one answer line; nullopt when nobody answers in time or the other end is not
// our own user.
std::optional<QByteArray> ask(int station, const QByteArray& line, int timeoutMs) {
  const std::string path = StationLink::socketPath(station);
  if (path.empty()) return std::nullopt;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
  if (!kv::isPeerTrusted(int(socket.socketDescriptor()))) return std::nullopt;
  socket.write(line + '\n');
  if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
  while (!socket.canReadLine()) {
    if (socket.bytesAvailable() > kMaxLine || !socket.waitForReadyRead(timeoutMs))
      return std::nullopt;
  }
  return socket.readLine(kMaxLine).trimmed();
}
}  // namespace

StationLink::StationLink(int station, Handlers handlers)
    : station_(station == 2 ? 2 : 1), handlers_(std::move(handlers)) {}

StationLink::~StationLink() {
  if (server_) server_->close();  // removes the socket file
}

std::string StationLink::socketPath(int station) {
  return kv::localSocketPathIn(plat::runFolder(), "station-" + std::to_string(station));
}

bool StationLink::listen() {
  if (listening()) return true;
  const std::string path = socketPath(station_);
  if (path.empty()) return false;
  // A running station keeps its endpoint; one left behind by a station that ended is removed.
  if (ping(station_)) return false;
  QLocalServer::removeServer(QString::fromStdString(path));
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(path))) {
    server_.reset();
    return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] { onConnection(); });
  return true;
}

bool StationLink::listening() const { return server_ && server_->isListening(); }

void StationLink::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!kv::isPeerTrusted(int(socket->socketDescriptor()))) {
      socket->abort();  // another user's process gets no answer
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, this,
                     [this, socket] { onReadable(socket); });
    if (socket->bytesAvailable() > 0) onReadable(socket);
  }
}

void StationLink::onReadable(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    QByteArray line = socket->readLine(kMaxLine);
    // No line end within the limit: the line is too long, and its tail must not be taken for
    // a line of its own.
    if (!line.endsWith('\n')) {
      socket->abort();
      return;
    }
    line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    socket->write(answer(line) + '\n');
    socket->flush();
  }
  if (socket->bytesAvailable() > kMaxLine) socket->abort();
}

QByteArray StationLink::answer(const QByteArray& line) {
  if (line == "PING") return "1 " + QByteArray::number(station_);
  if (line == "ACTIVATE 0" || line == "ACTIVATE 1") {
    if (handlers_.activate) handlers_.activate(line.endsWith('1'));
    return "1";
  }
  if (line.startsWith("OPEN ") && line.size() > 5) {
    if (handlers_.open) handlers_.open(QString::fromUtf8(line.mid(5)));
    return "1";
  }
  return "0";
}

std::optional<int> StationLink::ping(int station, int timeoutMs) {
  const auto reply = ask(station, "PING", timeoutMs);
  if (!reply || !reply->startsWith("1 ")) return std::nullopt;
  bool ok = false;
  const int n = reply->mid(2).toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

bool StationLink::activate(int station, bool vertical, int timeoutMs) {
  const auto reply = ask(station, vertical ? "ACTIVATE 1" : "ACTIVATE 0", timeoutMs);
  return reply && *reply == "1";
}

bool StationLink::open(int station, const QString& path, int timeoutMs) {
  const QByteArray utf8 = path.toUtf8();
  if (utf8.isEmpty() || utf8.contains('\n') || utf8.size() > kMaxLine - 8) return false;
  const auto reply = ask(station, "OPEN " + utf8, timeoutMs);
  return reply && *reply == "1";
}
