#pragma once
// A real CardDAV server for the tests: the system's radicale on 127.0.0.1
// and a free port, a throwaway storage folder, one user from a plain
// htpasswd file and one empty address book "/user/rubrica/".
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/QtHttpTransport.h"

class RadicaleServer {
 public:
  static constexpr const char* User = "user";
  static constexpr const char* Password = "segreta";

  RadicaleServer();
  // With `tls`, https with a certificate of its own that no authority signed.
  bool start(bool tls = false);
  void stop();
  ~RadicaleServer() { stop(); }

  QString url() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? "https" : "http").arg(port_); }
  QString fingerprint() const { return fingerprint_; }  // SHA-256 of the certificate, with tls
  int port() const { return port_; }
  QString collectionFolder() const { return dir_.path() + "/store/collection-root/user/rubrica"; }
  // Another client's request, with the right password.
  HttpResponse send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {});
  // The stored cards as an independent parser reads them.
  QJsonArray cards() const;
  // The file name of the stored card whose FN is `name`, empty when none.
  QString fileOf(const QString& name) const;
  QString log() const { return log_; }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  int port_ = 0;
  bool tls_ = false;
  QString fingerprint_;
  QString log_;
};
