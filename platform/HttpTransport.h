#pragma once
// One HTTP exchange at a time, answered in full; the Qt one talks to the
// network, tests may answer from a table.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

struct HttpRequest {
  QByteArray method;
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  void setHeader(const QByteArray& name, const QByteArray& value) {
    headers.append(QPair<QByteArray, QByteArray>(name, value));
  }
};

struct HttpResponse {
  int status = 0;                                // 0: no answer (see error)
  QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
  QByteArray body;
  QString error;                 // why there was no answer, in Italian
  QString untrustedFingerprint;  // SHA-256 of a certificate that did not verify
  bool tooLarge = false;         // refused: longer than the transport takes

  QByteArray header(const QByteArray& lowerName) const {
    for (const auto& h : headers)
      if (h.first == lowerName) return h.second;
    return QByteArray();
  }
};

// The same scheme, host and port (a missing port is the scheme's own).
inline bool sameOrigin(const QUrl& a, const QUrl& b) {
  if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
  const QString scheme = a.scheme().toLower();
  const int port = scheme == QLatin1String("https") ? 443 : 80;
  return scheme == b.scheme().toLower() && a.host() == b.host() && a.port(port) == b.port(port);
}

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};
