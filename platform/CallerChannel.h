#pragma once
// The channel a "rubrica --caller NUMBER" uses to hand the number to the
// window already running for the same user and data folder: a local socket
// (a named pipe on Windows) that only this user can reach, one line in, one
// line of answer back.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

// The channel's name for this data folder, in the user's own runtime folder.
QString callerChannelName(const std::string& dataFolder);

// Hands the number over; the window's answer (what it showed; empty when
// it closed the line without one), or nothing when no window listens.
std::optional<QString> handCallOver(const QString& channel, const QString& number, int archive, int timeoutMs = 5000);

class CallerServer : public QObject {
  Q_OBJECT
 public:
  // Called for each number received, with the archive asked for (0: any);
  // its text goes back to the sender.
  using Handler = std::function<QString(const QString& number, int archive)>;

  explicit CallerServer(Handler handler, QObject* parent = nullptr);
  ~CallerServer() override;
  // Listens on the channel; false when another window already does (or the
  // channel cannot be made).
  bool listen(const QString& channel);

 private:
  void accept();
  void readFrom(QLocalSocket* s);

  Handler handler_;
  QLocalServer* server_;
};
