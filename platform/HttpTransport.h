#pragma once
// One HTTP exchange at a time, answered in full; the Qt one talks to the
// network, tests may answer from a table.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>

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
  using RequestAt = std::function<HttpRequest(std::size_t index)>;
  // Called as each answer comes, in the order they come; false sends no
  // more, while the requests already out are still answered.
  using Answered = std::function<bool(std::size_t index, const HttpResponse& response)>;

  virtual ~HttpTransport() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
  // `count` requests, up to `inFlight` of them out at once where the
  // transport can; each request is made only when it is about to go.
  virtual void sendAll(std::size_t count, const RequestAt& request, const Answered& answered, int inFlight) {
    (void)inFlight;
    for (std::size_t i = 0; i < count; ++i)
      if (!answered(i, send(request(i)))) return;
  }
};
