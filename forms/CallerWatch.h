#pragma once
// The modem's caller ID: while "Mostra chi chiama (modem)" is checked and a
// modem is configured, the port stays open, the caller-ID command is sent
// once each time it is opened, and each complete report brings the caller
// up. The port is let go while "Chiama" dials; a missing or busy port is
// said once and tried again every minute. The line's settings are never
// touched.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "model/CallerId.h"

class SerialLine;
class Platform;
struct ProgramState;

class CallerWatch : public QObject {
  Q_OBJECT
 public:
  using CallHandler = std::function<void(const callerid::Call&)>;
  using Note = std::function<void(const QString&)>;

  CallerWatch(QObject* parent, ProgramState& state, Platform& platform, CallHandler onCall, Note note);
  ~CallerWatch() override;

  // The menu item's state: watching, or the port closed.
  void setEnabled(bool on);
  // The port let go for a call, and taken back afterwards.
  void release();
  void takeBack();
  bool portOpen() const;
  // How long a missing port waits before the next try (a minute).
  void setRetryInterval(int ms) { retry_.setInterval(ms); }

 private:
  void tryOpen();
  // The port the settings name now; empty when no modem is configured.
  std::string configuredPort() const;
  void readLine();
  void lose(const QString& why);
  void deliver(const callerid::Call& c);

  ProgramState& state_;
  Platform& platform_;
  CallHandler onCall_;
  Note note_;
  std::unique_ptr<SerialLine> line_;
  callerid::Parser parser_;
  QTimer poll_, retry_, quiet_;
  std::string port_;
  bool enabled_ = false;
  int released_ = 0;       // calls under way
  bool saidOnce_ = false;  // the port's trouble was said; quiet until it works again
};

// While it lives, the watch under `window` (if any) has let the port go.
class CallerPortReleased {
 public:
  explicit CallerPortReleased(QObject* window);
  ~CallerPortReleased();
  CallerPortReleased(const CallerPortReleased&) = delete;
  CallerPortReleased& operator=(const CallerPortReleased&) = delete;

 private:
  CallerWatch* watch_;
};
