#include "platform/QtHttpTransport.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>

#include "model/SyncSettings.h"

namespace {

constexpr int kRedirects = 5;

QString failureText(QNetworkReply::NetworkError e, const QString& detail) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("Il server non risponde: connessione rifiutata");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("Server non trovato: controllare l'indirizzo");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("Il server ha chiuso la connessione");
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("Connessione sicura non riuscita: ") + detail;
    default:
      return QStringLiteral("Errore di rete: ") + detail;
  }
}

QString shown(const QUrl& u) { return u.toString(QUrl::RemoveUserInfo); }

HttpResponse refusal(const QString& text) {
  HttpResponse answer;
  answer.error = text;
  return answer;
}

// The body as it comes, one piece at a time (the reply keeps no second copy),
// and cut off as soon as it would pass the limit; every byte restarts the
// timer, so only silence counts.
struct Receiver {
  QNetworkReply* reply;
  QTimer& timer;
  int timeoutMs;
  qint64 limit;
  HttpResponse& answer;

  void headersCame() {
    timer.start(timeoutMs);
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > limit) cutOff();
  }
  void bytesCame() {
    timer.start(timeoutMs);
    if (answer.tooLarge) return;
    if (answer.body.size() + reply->bytesAvailable() > limit) return cutOff();
    answer.body += reply->readAll();
  }
  void cutOff() {
    answer.tooLarge = true;
    answer.body.clear();
    reply->abort();
  }
};

}  // namespace

QtHttpTransport::QtHttpTransport(const QString& user, const QString& password, const QStringList& acceptedFingerprints)
    : accepted_(acceptedFingerprints) {
  authorization_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
  // Redirects are followed here, so each target is checked and the method kept.
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpResponse QtHttpTransport::send(const HttpRequest& request) {
  if (origin_.isEmpty()) origin_ = request.url;
  // The password belongs to the one server: nothing goes anywhere else.
  if (!sameOrigin(request.url, origin_))
    return refusal(QStringLiteral("Richiesta verso un altro indirizzo, non inviata: ") + shown(request.url));
  HttpRequest r = request;
  for (int i = 0;; ++i) {
    HttpResponse answer = once(r);
    const bool redirect = answer.status == 301 || answer.status == 302 || answer.status == 303 ||
                          answer.status == 307 || answer.status == 308;
    if (!redirect || i == kRedirects) return answer;
    const QUrl target = r.url.resolved(QUrl::fromEncoded(answer.header("location")));
    if (!sameOrigin(target, origin_) || !target.userInfo().isEmpty()) {
      answer.status = 0;
      answer.error = QStringLiteral("Il server rimanda a un altro indirizzo, non seguito: ") + shown(target);
      return answer;
    }
    if (auto problem = syncsettings::addressProblem(target.toString().toStdString())) {
      answer.status = 0;
      answer.error =
          QStringLiteral("Il server rimanda a un indirizzo non ammesso: ") + QString::fromStdString(*problem);
      return answer;
    }
    r.url = target;
  }
}

HttpResponse QtHttpTransport::once(const HttpRequest& request) {
  QNetworkRequest req(request.url);
  if (sameOrigin(request.url, origin_)) req.setRawHeader("Authorization", authorization_);
  req.setRawHeader("User-Agent", "rubrica");
  for (const auto& h : request.headers) req.setRawHeader(h.first, h.second);
  QNetworkReply* reply = manager_.sendCustomRequest(req, request.method, request.body);
  HttpResponse answer;
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&, reply](const QList<QSslError>&) {
    const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
    const QString print = QString::fromLatin1(cert.digest(QCryptographicHash::Sha256).toHex());
    if (!print.isEmpty() && accepted_.contains(print, Qt::CaseInsensitive))
      reply->ignoreSslErrors();
    else
      answer.untrustedFingerprint = print;
  });
  QEventLoop loop;
  QTimer timer;
  bool timedOut = false;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
    timedOut = true;
    reply->abort();
  });
  Receiver in{reply, timer, timeoutMs_, limit_, answer};
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&in]() { in.headersCame(); });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&in]() { in.bytesCame(); });
  QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&]() { timer.start(timeoutMs_); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs_);
  if (!reply->isFinished()) loop.exec();
  if (reply->isOpen()) in.bytesCame();
  timer.stop();
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  for (const auto& h : reply->rawHeaderPairs())
    answer.headers.append(QPair<QByteArray, QByteArray>(h.first.toLower(), h.second));
  if (answer.tooLarge) {
    answer.status = 0;
    answer.error = QStringLiteral("Risposta del server troppo grande (oltre %1 MB): non letta").arg(limit_ >> 20);
  } else if (timedOut) {
    answer.status = 0;
    answer.error = QStringLiteral("Il server non ha risposto entro %1 secondi").arg(timeoutMs_ / 1000);
  } else if (answer.status == 0) {
    answer.error = !answer.untrustedFingerprint.isEmpty()
                       ? QStringLiteral("Il certificato del server non è verificabile (impronta SHA-256 %1)")
                             .arg(answer.untrustedFingerprint)
                       : failureText(reply->error(), reply->errorString());
  }
  delete reply;
  return answer;
}
