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

  QByteArray header(const QByteArray& lowerName) const {
    for (const auto& h : headers)
      if (h.first == lowerName) return h.second;
    return QByteArray();
  }
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};
