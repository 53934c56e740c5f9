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

}  // namespace

QtHttpTransport::QtHttpTransport(const QString& user, const QString& password, const QStringList& acceptedFingerprints)
    : accepted_(acceptedFingerprints) {
  authorization_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
  // Redirects are followed here, so each target is checked and the method kept.
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpResponse QtHttpTransport::send(const HttpRequest& request) {
  HttpRequest r = request;
  for (int i = 0;; ++i) {
    HttpResponse answer = once(r);
    const bool redirect = answer.status == 301 || answer.status == 302 || answer.status == 303 ||
                          answer.status == 307 || answer.status == 308;
    if (!redirect || i == kRedirects) return answer;
    const QUrl target = r.url.resolved(QUrl::fromEncoded(answer.header("location")));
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
  req.setRawHeader("Authorization", authorization_);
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
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs_);
  if (!reply->isFinished()) loop.exec();
  timer.stop();
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->isOpen()) answer.body = reply->readAll();
  for (const auto& h : reply->rawHeaderPairs())
    answer.headers.append(QPair<QByteArray, QByteArray>(h.first.toLower(), h.second));
  if (timedOut) {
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
