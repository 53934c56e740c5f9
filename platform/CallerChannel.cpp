#include "platform/CallerChannel.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include "platform/os/PeerUser.h"

namespace {

constexpr qsizetype kMaxLine = 256;  // "CHIAMATA", the archive and a number of at most 32 characters
constexpr int kIdleMs = 3000;        // a sender that says nothing for this long is dropped
const char* const kVerb = "CHIAMATA";

}  // namespace

QString callerChannelName(const std::string& dataFolder) {
  // The same folder with or without its last separator is one channel.
  std::string folder = dataFolder;
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(QByteArray::fromStdString(folder), QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_WIN
  // Pipe names are shared by the whole machine: the user's name keeps two
  // users of one shared folder apart, the pipe's access list keeps out the rest.
  return QStringLiteral("rubrica-") + qEnvironmentVariable("USERNAME") + QLatin1Char('-') + hash;
#else
  // The runtime folder belongs to the user alone (mode 0700), so no one else
  // can put a socket of their own where this one is looked for.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/rubrica-") + hash;
#endif
}

std::optional<QString> handCallOver(const QString& channel, const QString& number, int archive, int timeoutMs) {
  QLocalSocket s;
  s.connectToServer(channel);
  if (!s.waitForConnected(timeoutMs)) return std::nullopt;
  s.write(QStringLiteral("%1\t%2\t%3\n").arg(QLatin1String(kVerb)).arg(archive).arg(number).toUtf8());
  if (!s.waitForBytesWritten(timeoutMs)) return std::nullopt;
  QByteArray answer;
  while (!answer.contains('\n') && s.waitForReadyRead(timeoutMs)) answer += s.readAll();
  answer += s.readAll();
  return QString::fromUtf8(answer).trimmed();
}

CallerServer::CallerServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &CallerServer::accept);
}

CallerServer::~CallerServer() = default;

bool CallerServer::listen(const QString& channel) {
  // A live window answers, and keeps the channel: the socket is made under
  // another name and moved into place, so listening would take it away.
  {
    QLocalSocket probe;
    probe.connectToServer(channel);
    if (probe.waitForConnected(500)) return false;
  }
  if (server_->listen(channel)) return true;
  if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
  // A socket left behind by a window that ended.
  QLocalServer::removeServer(channel);
  return server_->listen(channel);
}

void CallerServer::accept() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (!peerIsThisUser(static_cast<long long>(s->socketDescriptor()))) {
      s->abort();
      continue;
    }
    QTimer::singleShot(kIdleMs, s, [s] { s->abort(); });
    connect(s, &QLocalSocket::readyRead, this, [this, s] { readFrom(s); });
    if (s->bytesAvailable() > 0) readFrom(s);
  }
}

void CallerServer::readFrom(QLocalSocket* s) {
  if (!s->canReadLine()) {
    if (s->bytesAvailable() > kMaxLine) s->abort();
    return;
  }
  const QString line = QString::fromUtf8(s->readLine(kMaxLine + 1)).trimmed();
  const QStringList parts = line.split(QLatin1Char('\t'));
  bool archiveOk = false;
  const int archive = parts.size() == 3 ? parts[1].toInt(&archiveOk) : -1;
  if (parts.size() != 3 || parts[0] != QLatin1String(kVerb) || !archiveOk || archive < 0 || archive > 3) {
    s->write("ERRORE richiesta non valida\n");
  } else {
    s->write(handler_(parts[2], archive).toUtf8() + '\n');
  }
  s->flush();
  s->disconnectFromServer();
}
