#pragma once
// The local endpoint of one station, "<run>/station-<n>.sock": the other station asks whether
// this one runs, tells it to toggle its half-screen layout, and the desktop hands it files to
// open. Text lines; only processes of our own user are served or asked; every question waits
// at most two seconds for its answer.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

class StationLink : public QObject {
 public:
  struct Handlers {
    std::function<void(bool vertical)> activate;    // ACTIVATE: toggle the half-screen layout
    std::function<void(const QString& path)> open;  // OPEN: a file for this station
  };
  static constexpr int kTimeoutMs = 2000;

  StationLink(int station, Handlers handlers);
  ~StationLink() override;

  // Listens on the station's endpoint. False when the station already answers there (a second
  // start of it) or the endpoint cannot be made; the program runs on without it.
  bool listen();
  bool listening() const;
  int station() const { return station_; }

  // The endpoint of a station ("<run>/station-<n>.sock"); empty without a run folder.
  static std::string socketPath(int station);
  // The questions to a station. ping: its station number when it answers.
  static std::optional<int> ping(int station, int timeoutMs = kTimeoutMs);
  static bool activate(int station, bool vertical, int timeoutMs = kTimeoutMs);
  static bool open(int station, const QString& path, int timeoutMs = kTimeoutMs);

  // One line of the protocol answered (without its line end); public for tests.
  QByteArray answer(const QByteArray& line);

 private:
  void onConnection();
  void onReadable(QLocalSocket* socket);

  int station_;
  Handlers handlers_;
  std::unique_ptr<QLocalServer> server_;
};
