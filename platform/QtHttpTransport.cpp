/*
 * Sends HTTP requests to one server through Qt Network and turns each outcome into an
 * HttpResponse, with status 0 and an Italian text when the exchange fails. start, a Receiver and
 * finish handle one exchange: once runs them under a blocking event loop for send, while launch
 * wires them to handlers for sendAll, which keeps several going on one loop. follows decides for
 * both paths whether a redirect is taken. origin_, set beforehand or by the first request, limits
 * where requests go.
 */
#include "platform/QtHttpTransport.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>
#include <algorithm>
#include <list>
#include <memory>

#include "model/SyncSettings.h"

namespace {

// Five redirects make at most six exchanges for a request; the sixth answer is returned as it is,
// even if it redirects again.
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
    // Without the header this is 0 and passes; bytesCame then counts what really arrives.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > limit) cutOff();
  }
  void bytesCame() {
    timer.start(timeoutMs);
    if (answer.tooLarge) return;
    // Counted before reading, so the body never grows past the limit; exactly the limit still
    // passes.
    if (answer.body.size() + reply->bytesAvailable() > limit) return cutOff();
    answer.body += reply->readAll();
  }
  // The flag is set before abort() so that finish can tell this end from other failures. abort()
  // comes last because it can emit finished at once, and in sendAll that handler may destroy this
  // receiver.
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
    if (i == kRedirects || !follows(r, answer)) return answer;
  }
}

// True when `answer` sends `r` on to another address here (now in `r`); a
// redirect elsewhere becomes a failure.
bool QtHttpTransport::follows(HttpRequest& r, HttpResponse& answer) const {
  const bool redirect = answer.status == 301 || answer.status == 302 || answer.status == 303 || answer.status == 307 ||
                        answer.status == 308;
  if (!redirect) return false;
  const QUrl target = r.url.resolved(QUrl::fromEncoded(answer.header("location")));
  if (!sameOrigin(target, origin_) || !target.userInfo().isEmpty()) {
    answer.status = 0;
    answer.error = QStringLiteral("Il server rimanda a un altro indirizzo, non seguito: ") + shown(target);
    return false;
  }
  if (auto problem = syncsettings::addressProblem(target.toString().toStdString())) {
    answer.status = 0;
    answer.error = QStringLiteral("Il server rimanda a un indirizzo non ammesso: ") + QString::fromStdString(*problem);
    return false;
  }
  r.url = target;
  return true;
}

QNetworkReply* QtHttpTransport::start(const HttpRequest& request, HttpResponse& answer) {
  QNetworkRequest req(request.url);
  if (sameOrigin(request.url, origin_)) req.setRawHeader("Authorization", authorization_);
  req.setRawHeader("User-Agent", "rubrica");
  // Set after the two above, so a header of the same name in the request replaces theirs.
  for (const auto& h : request.headers) req.setRawHeader(h.first, h.second);
  QNetworkReply* reply = manager_.sendCustomRequest(req, request.method, request.body);
  // The handler keeps a reference to the answer, which must therefore outlive the reply.
  // ignoreSslErrors() has to be called while this signal is being handled; without it the
  // handshake fails and finish reports the fingerprint noted here.
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, &answer, reply](const QList<QSslError>&) {
    const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
    const QString print = QString::fromLatin1(cert.digest(QCryptographicHash::Sha256).toHex());
    if (!print.isEmpty() && accepted_.contains(print, Qt::CaseInsensitive))
      reply->ignoreSslErrors();
    else
      answer.untrustedFingerprint = print;
  });
  return reply;
}

// The order of the cases matters: an exchange cut off or timed out may already have a status such
// as 200 from its headers, so it is set back to 0. A 404 keeps its status and gets no error text.
// With the default settings the messages say 64 MB (67108864 >> 20) and 30 seconds.
void QtHttpTransport::finish(QNetworkReply* reply, HttpResponse& answer, bool timedOut) const {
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
}

HttpResponse QtHttpTransport::once(const HttpRequest& request) {
  HttpResponse answer;
  QNetworkReply* reply = start(request, answer);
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
  // A long upload brings no bytes back, so its progress restarts the timer too.
  QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&]() { timer.start(timeoutMs_); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs_);
  // If the reply has already finished, its signal is past and nothing would quit the loop.
  if (!reply->isFinished()) loop.exec();
  if (reply->isOpen()) in.bytesCame();
  timer.stop();
  finish(reply, answer, timedOut);
  delete reply;
  return answer;
}

// One request of sendAll while it is out: each has its own timer, so the
// timeout still counts only its own silence.
struct QtHttpTransport::Exchange {
  std::size_t index = 0;
  HttpRequest request;
  HttpResponse answer;
  QNetworkReply* reply = nullptr;
  QTimer timer;
  std::unique_ptr<Receiver> in;
  int redirects = 0;
  bool timedOut = false;
};

void QtHttpTransport::launch(Exchange& x, QEventLoop& loop, const std::function<void(Exchange&)>& ended) {
  // A redirect launches the same exchange again: the body is appended to, so the old answer must
  // go first.
  x.answer = HttpResponse();
  x.timedOut = false;
  x.reply = start(x.request, x.answer);
  x.in = std::make_unique<Receiver>(Receiver{x.reply, x.timer, timeoutMs_, limit_, x.answer});
  QNetworkReply* reply = x.reply;
  Receiver* in = x.in.get();
  x.timer.setSingleShot(true);
  // The previous reply may still be awaiting deletion with its timeout handler connected, so that
  // handler is removed here.
  QObject::disconnect(&x.timer, nullptr, nullptr, nullptr);
  QObject::connect(&x.timer, &QTimer::timeout, reply, [&x, reply]() {
    x.timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [in]() { in->headersCame(); });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [in]() { in->bytesCame(); });
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this, &x]() { x.timer.start(timeoutMs_); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, [this, &x, reply, in, ended]() {
    if (reply->isOpen()) in->bytesCame();
    x.timer.stop();
    finish(reply, x.answer, x.timedOut);
    // This runs inside the reply's own signal, so the reply is cut off from its handlers and
    // deleted later. ended comes last because it may remove x from the list.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();
    ended(x);
  });
  x.timer.start(timeoutMs_);
}

void QtHttpTransport::sendAll(std::size_t count, const RequestAt& request, const Answered& answered, int inFlight) {
  std::list<Exchange> out;  // stable addresses for the replies' handlers
  std::size_t next = 0;
  bool more = true;
  QEventLoop loop;
  std::function<void()> fill;
  // Delivered at once, nothing sent: a request for another server.
  const auto refused = [&](std::size_t i, const HttpRequest& r) {
    more = answered(i, refusal(QStringLiteral("Richiesta verso un altro indirizzo, non inviata: ") + shown(r.url))) &&
           more;
  };
  const std::function<void(Exchange&)> ended = [&](Exchange& x) {
    // A redirect keeps its index and its place among the requests in flight.
    if (x.redirects < kRedirects && follows(x.request, x.answer)) {
      ++x.redirects;
      return launch(x, loop, ended);
    }
    // answered stands left of && so that it is called even after an earlier false; once false,
    // more stays false.
    more = answered(x.index, x.answer) && more;
    out.remove_if([&x](const Exchange& e) { return &e == &x; });
    fill();
  };
  fill = [&]() {
    // At least one request may be out, even for an inFlight of 0. With count 10 and inFlight 4,
    // requests 0 to 3 go first; when 2 ends, its handler calls fill and 4 goes.
    while (more && next < count && out.size() < static_cast<std::size_t>(std::max(1, inFlight))) {
      HttpRequest r = request(next);
      if (origin_.isEmpty()) origin_ = r.url;
      if (!sameOrigin(r.url, origin_)) {
        refused(next++, r);
        continue;
      }
      out.emplace_back();
      Exchange& x = out.back();
      x.index = next++;
      x.request = std::move(r);
      launch(x, loop, ended);
    }
    if (out.empty()) loop.quit();
  };
  fill();
  // With no requests, or all refused, fill has called quit() on a loop not yet running, which has
  // no effect: exec() would then not return.
  if (!out.empty()) loop.exec();
}
