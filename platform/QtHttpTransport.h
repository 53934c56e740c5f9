#pragma once
// HTTP over Qt Network, one request at a time on a local event loop: basic
// authentication sent with every request, the system's certificates, a
// certificate that does not verify refused unless its fingerprint was
// accepted, redirects followed only where plain http stays on this machine.
#include <QNetworkAccessManager>
#include <QStringList>

#include "platform/HttpTransport.h"

class QtHttpTransport : public HttpTransport {
 public:
  QtHttpTransport(const QString& user, const QString& password, const QStringList& acceptedFingerprints);
  HttpResponse send(const HttpRequest& request) override;
  void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

 private:
  HttpResponse once(const HttpRequest& request);

  QNetworkAccessManager manager_;
  QByteArray authorization_;
  QStringList accepted_;
  int timeoutMs_ = 30000;
};
