#pragma once
// HTTP over Qt Network, one request at a time on a local event loop: basic
// authentication, the system's certificates, a certificate that does not
// verify refused unless its fingerprint was accepted. Requests go to one
// server only (its scheme, host and port), redirects are followed only
// there, an answer longer than the limit is cut off before it fills the
// memory, and the timeout counts silence, not the whole exchange.
#include <QNetworkAccessManager>
#include <QStringList>

#include "platform/HttpTransport.h"

class QtHttpTransport : public HttpTransport {
 public:
  // Room for the listing of a full archive's 32,767 cards with long
  // addresses and tags, or a batch of cards with their photos.
  static constexpr qint64 DefaultResponseLimit = qint64(64) * 1024 * 1024;

  QtHttpTransport(const QString& user, const QString& password, const QStringList& acceptedFingerprints);
  HttpResponse send(const HttpRequest& request) override;
  void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
  // The server every request must go to; until set, the first request's.
  void setServer(const QUrl& server) { origin_ = server; }
  void setResponseLimit(qint64 bytes) { limit_ = bytes; }

 private:
  HttpResponse once(const HttpRequest& request);

  QNetworkAccessManager manager_;
  QByteArray authorization_;
  QStringList accepted_;
  QUrl origin_;
  int timeoutMs_ = 30000;
  qint64 limit_ = DefaultResponseLimit;
};
