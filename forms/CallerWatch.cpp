/*
 * Holds a serial port open to the modem and turns what arrives there into calls for the onCall_
 * handler. tryOpen opens the port and sends the enabling command, then poll_ drives readLine,
 * which feeds the parser and passes a finished report to deliver. A failure goes through lose,
 * which closes the port and leaves retry_ to call tryOpen again. enabled_ and released_ both gate
 * the opening: it needs the watch switched on and no release outstanding.
 */
#include "forms/CallerWatch.h"

#include "forms/ContactActions.h"
#include "model/Modem.h"
#include "model/ProgramState.h"
#include "platform/os/SerialPort.h"

namespace {

constexpr int kPollMs = 50;      // what the modem sends is read this often
constexpr int kQuietMs = 700;    // a report the modem did not end is complete after this silence
constexpr int kRetryMs = 60000;  // a missing or busy port is tried again every minute

}  // namespace

CallerWatch::CallerWatch(QObject* parent, ProgramState& state, Platform& platform, CallHandler onCall, Note note)
    : QObject(parent),
      state_(state),
      platform_(platform),
      onCall_(std::move(onCall)),
      note_(std::move(note)),
      line_(std::make_unique<SerialLine>()) {
  setObjectName(QStringLiteral("CallerWatch"));
  poll_.setInterval(kPollMs);
  retry_.setInterval(kRetryMs);
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  connect(&poll_, &QTimer::timeout, this, &CallerWatch::readLine);
  connect(&retry_, &QTimer::timeout, this, &CallerWatch::tryOpen);
  connect(&quiet_, &QTimer::timeout, this, [this] {
    if (auto c = parser_.flush()) deliver(*c);
  });
}

CallerWatch::~CallerWatch() = default;

bool CallerWatch::portOpen() const { return line_->isOpen(); }

void CallerWatch::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Switching the watch on or off lets a trouble that was already said be said once more.
  saidOnce_ = false;
  if (on) {
    tryOpen();
    return;
  }
  poll_.stop();
  retry_.stop();
  line_->close();
}

void CallerWatch::release() {
  // Releases nest: the first closes the port, later ones just count. After two releases, one
  // takeBack leaves released_ at 1 and the port shut; the second brings it to 0 and reopens.
  if (released_++ > 0) return;
  poll_.stop();
  retry_.stop();
  quiet_.stop();
  line_->close();
}

void CallerWatch::takeBack() {
  if (released_ == 0 || --released_ > 0) return;
  if (enabled_) tryOpen();
}

void CallerWatch::tryOpen() {
  if (!enabled_ || released_ > 0 || line_->isOpen()) return;
  // The settings are read at each try: a modem configured meanwhile is found.
  port_ = configuredPort();
  // With no modem configured this keeps retrying quietly. A configuration that exists but yields
  // an empty port goes on instead, and is reported by lose as a bad file name.
  if (port_.empty() && (state_.ConfigModem() == "0" || state_.ConfigModem().empty())) {
    if (!saidOnce_) note_(QStringLiteral("Mostra chi chiama: il modem non è configurato"));
    saidOnce_ = true;
    retry_.start();
    return;
  }
  std::optional<Error> e = port_.empty() ? std::optional<Error>(makeError(errs::BadFileName)) : line_->open(port_);
  // Written only when the open succeeded; from here e holds the error of whichever step failed.
  if (!e) e = line_->write(callerid::enableCommand(readOptions(platform_, state_).callerIdCommand));
  if (e) {
    line_->close();
    lose(QString::fromStdString(errorText(*e)));
    return;
  }
  saidOnce_ = false;
  retry_.stop();
  // Half a report from before the port was closed must not be joined to new data.
  parser_ = callerid::Parser();
  poll_.start();
}

void CallerWatch::lose(const QString& why) {
  poll_.stop();
  line_->close();
  if (!saidOnce_)
    note_(QStringLiteral("Mostra chi chiama: porta ") + QString::fromStdString(port_) +
          QStringLiteral(" non disponibile (") + why + QStringLiteral("); nuovo tentativo ogni minuto"));
  saidOnce_ = true;
  retry_.start();
}

std::string CallerWatch::configuredPort() const {
  if (state_.ConfigModem() == "0" || state_.ConfigModem().empty()) return std::string();
  modem::Settings s;
  // The port in use is the starting value, so a read that leaves Porta alone does not look like a
  // change to readLine.
  s.Porta = port_;
  modem::readConfig(state_.ConfigModem(), s);
  return s.Porta;
}

void CallerWatch::readLine() {
  // The settings changed meanwhile (another port, the modem switched off):
  // the port held is let go, and the one now configured taken.
  if (configuredPort() != port_) {
    poll_.stop();
    line_->close();
    saidOnce_ = false;
    tryOpen();
    return;
  }
  const Result<std::string> got = line_->readAvailable();
  if (!got) {
    lose(QString::fromStdString(errorText(got.error())));
    return;
  }
  // An empty read must not restart quiet_: polled every 50 ms, its 700 ms would never run out.
  if (got->empty()) return;
  // Started before the parser is fed, because deliver stops it when this piece completes a report.
  quiet_.start();
  if (auto c = parser_.feed(*got)) deliver(*c);
}

void CallerWatch::deliver(const callerid::Call& c) {
  quiet_.stop();
  onCall_(c);
}

CallerPortReleased::CallerPortReleased(QObject* window)
    : watch_(window ? window->findChild<CallerWatch*>(QStringLiteral("CallerWatch")) : nullptr) {
  if (watch_) watch_->release();
}

CallerPortReleased::~CallerPortReleased() {
  if (watch_) watch_->takeBack();
}
