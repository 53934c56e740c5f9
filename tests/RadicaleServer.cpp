/*
 * Runs a real radicale process out of a temporary folder and talks to it over HTTP or HTTPS.
 * start() writes the users and configuration files, launches the server, waits until its port
 * accepts connections and then creates the address book through send(). Later requests take the
 * same path, while cards() bypasses the server and reads the stored files directly. stop() ends
 * the process and collects its output, so the log is filled only after that.
 */
#include "RadicaleServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QThread>

namespace {

// Listening on port 0 lets the system pick an unused port; the probe releases it when it goes out
// of scope, so that radicale can bind it.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The server flushes every card to disk; in memory that costs nothing.
QString scratchTemplate() {
  const QFileInfo shm(QStringLiteral("/dev/shm"));
  if (shm.isDir() && shm.isWritable()) return QStringLiteral("/dev/shm/rubrica-radicale-XXXXXX");
  return QDir::tempPath() + QStringLiteral("/rubrica-radicale-XXXXXX");
}

}  // namespace

RadicaleServer::RadicaleServer() : dir_(scratchTemplate()) {}

// Returns false when radicale is not installed, the temporary folder could not be made, the
// certificate failed or the server did not come up, so a caller can tell that there is nothing to
// test against.
bool RadicaleServer::start(bool tls) {
  const QString radicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
  if (radicale.isEmpty() || !dir_.isValid()) return false;
  port_ = freePort();
  tls_ = tls;
  QString ssl;
  if (tls) {
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-keyout",
                   dir_.filePath("key.pem"), "-out", dir_.filePath("cert.pem")});
    // A timeout or a crash becomes -1, so that one comparison with 0 covers each way openssl can
    // fail.
    const int made =
        openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit ? openssl.exitCode() : -1;
    const auto certs = QSslCertificate::fromPath(dir_.filePath("cert.pem"));
    if (made != 0 || certs.isEmpty()) return false;
    // send() hands this digest to the transport, since no authority vouches for the self-signed
    // certificate.
    fingerprint_ = QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex());
    ssl = QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
              .arg(dir_.filePath("cert.pem"), dir_.filePath("key.pem"));
  }
  writeFile(dir_.filePath("users"), QByteArray(User) + ":" + Password + "\n");
  // The port fills %1 first, then the three strings fill %2 to %4 in a single pass, so a percent
  // sign in a path is not taken for a placeholder. The ssl lines belong to [server] and so have to
  // come before the next section header.
  const QString config = QStringLiteral(
                             "[server]\n%4hosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                             "htpasswd_encryption = plain\n[storage]\nfilesystem_folder = %3\n"
                             "[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n")
                             .arg(port_)
                             .arg(dir_.filePath("users"), dir_.filePath("store"), ssl);
  writeFile(dir_.filePath("config"), config.toUtf8());
  // Merging the channels lets the single readAll() in stop() pick up both standard output and
  // error output.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(radicale, {QStringLiteral("--config"), dir_.filePath("config")});
  if (!process_.waitForStarted(5000)) return false;
  // A started process is not yet a listening one, so the port is polled for up to 15 seconds. A
  // server that has exited ends the wait at once.
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired()) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
    if (s.waitForConnected(200)) break;
    if (process_.state() != QProcess::Running) return false;
    QThread::msleep(100);
  }
  const QByteArray mkcol =
      "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop>"
      "<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype><D:displayname>Rubrica</D:displayname>"
      "</D:prop></D:set></D:mkcol>";
  // 201 is the HTTP status for a created resource; any other answer makes the start fail.
  return send("MKCOL", QStringLiteral("/user/rubrica/"), mkcol).status == 201;
}

// Asks the process to end and kills it only if it is still there after 5 seconds. The destructor
// calls this too, and a process no longer running makes it return at once.
void RadicaleServer::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
  log_ += QString::fromUtf8(process_.readAll());
}

HttpResponse RadicaleServer::send(const QByteArray& method, const QString& path, const QByteArray& body,
                                  const QList<QPair<QByteArray, QByteArray>>& headers) {
  QtHttpTransport http(QString::fromLatin1(User), QString::fromLatin1(Password), {fingerprint_});
  HttpRequest r{method, QUrl(url()).resolved(QUrl(path)), headers, body};
  if (!body.isEmpty() && method == "PUT") r.setHeader("Content-Type", "text/vcard; charset=utf-8");
  return http.send(r);
}

// Anything but a JSON array on the script's output, including none at all, gives an empty array.
QJsonArray RadicaleServer::cards() const {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SYNC_SCRIPTS "/read_cards.py"), collectionFolder()});
  p.waitForFinished(30000);
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Runs the script anew on each call, so the result reflects the folder at that moment; the first
// card with the name wins.
QString RadicaleServer::fileOf(const QString& name) const {
  for (const auto& v : cards())
    if (v.toObject().value("fn").toString() == name) return v.toObject().value("file").toString();
  return QString();
}
