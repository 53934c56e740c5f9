#pragma once
// HTTP over Qt Network on a local event loop, one request at a time or a few at once: basic
// authentication, the system's certificates, a certificate that does not
// verify refused unless its fingerprint was accepted. Requests go to one
// server only (its scheme, host and port), redirects are followed only
// there, an answer longer than the limit is cut off before it fills the
// memory, and the timeout counts silence, not the whole exchange.
#include <QNetworkAccessManager>
#include <QStringList>
#include <functional>

class QEventLoop;
class QNetworkReply;

#include "platform/HttpTransport.h"

class QtHttpTransport : public HttpTransport {
 public:
  // Room for the listing of a full archive's 32,767 cards with long
  // addresses and tags, or a batch of cards with their photos.
  static constexpr qint64 DefaultResponseLimit = qint64(64) * 1024 * 1024;

  QtHttpTransport(const QString& user, const QString& password, const QStringList& acceptedFingerprints);
  HttpResponse send(const HttpRequest& request) override;
  // Up to `inFlight` at once on the manager's kept-alive connections, all on one local event loop.
  void sendAll(std::size_t count, const RequestAt& request, const Answered& answered, int inFlight) override;
  void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
  // The server every request must go to; until set, the first request's.
  void setServer(const QUrl& server) { origin_ = server; }
  void setResponseLimit(qint64 bytes) { limit_ = bytes; }

 private:
  struct Exchange;
  HttpResponse once(const HttpRequest& request);
  bool follows(HttpRequest& r, HttpResponse& answer) const;
  QNetworkReply* start(const HttpRequest& request, HttpResponse& answer);
  void finish(QNetworkReply* reply, HttpResponse& answer, bool timedOut) const;
  void launch(Exchange& x, QEventLoop& loop, const std::function<void(Exchange&)>& ended);

  QNetworkAccessManager manager_;
  QByteArray authorization_;
  QStringList accepted_;
  QUrl origin_;
  int timeoutMs_ = 30000;
  qint64 limit_ = DefaultResponseLimit;
};
