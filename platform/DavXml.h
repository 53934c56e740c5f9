#pragma once
// The WebDAV multi-status answer, as far as CardDAV needs it.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

struct DavResponse {
  QString href;
  int status = 0;                // of the response itself, 0 when it has propstats
  QMap<QString, QString> props;  // by local name, from propstats that answered 2xx
  QStringList resourceTypes;     // local names
  bool offersSyncCollection = false;
};

struct MultiStatus {
  bool valid = false;
  std::vector<DavResponse> responses;
  QString syncToken;
};

namespace davxml {

MultiStatus parse(const QByteArray& xml);
// "HTTP/1.1 404 Not Found" -> 404
int statusOf(const QString& line);
QString escape(const QString& text);

}  // namespace davxml
