/*
 * Accepts connections on a port the system picks and turns the incoming bytes into requests for
 * the test's handler. Bytes gather in a buffer per socket until a whole request is there; it is
 * then recorded, passed to the handler and answered on the same socket. Everything runs on Qt
 * signals and timers, so the thread that owns the server must keep its event loop running.
 * Connections stay open between requests unless a reply without a length closes them.
 */
#pragma once
// A small HTTP/1.1 server on a loopback address, answering each request as
// the test says and keeping what it received; an answer may trickle out a
// byte at a time, or stop after its headers.
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

struct ScriptedRequest {
  QByteArray method, path, body;
  QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case

  QByteArray header(const QByteArray& lowerName) const {
    for (const auto& h : headers)
      if (h.first == lowerName) return h.second;
    return QByteArray();
  }
};

struct ScriptedReply {
  int status = 200;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers = {};
  int trickleMs = 0;             // > 0: one byte of the body every so many milliseconds
  bool silentAfterHead = false;  // the headers, then nothing
  bool noLength = false;         // no Content-Length: the body ends when the connection closes
};

class ScriptedHttpServer : public QObject {
 public:
  using Handler = std::function<ScriptedReply(const ScriptedRequest&)>;

  explicit ScriptedHttpServer(const QHostAddress& address = QHostAddress::LocalHost) {
    listening_ = server_.listen(address, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this]() {
      // One signal may stand for several waiting connections, so the queue is drained.
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++connections;
        connect(s, &QTcpSocket::readyRead, this, [this, s]() { readFrom(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  bool listening() const { return listening_; }
  QString url(const QString& path = QStringLiteral("/")) const {
    return QStringLiteral("http://%1:%2%3").arg(server_.serverAddress().toString()).arg(server_.serverPort()).arg(path);
  }
  quint16 port() const { return server_.serverPort(); }

  Handler handler = [](const ScriptedRequest&) { return ScriptedReply{404, {}}; };
  std::vector<ScriptedRequest> received;
  int connections = 0;

 private:
  void readFrom(QTcpSocket* s) {
    QByteArray& buffer = buffers_[s];
    buffer += s->readAll();
    // One read may bring several requests or only part of one: complete ones are answered in turn,
    // and the rest stays in the buffer for the next read.
    for (;;) {
      const int end = buffer.indexOf("\r\n\r\n");
      if (end < 0) return;
      ScriptedRequest r;
      // Splitting at the line feed leaves a carriage return at the line ends, which the trimming
      // below removes.
      const QList<QByteArray> lines = buffer.left(end).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      r.method = first.value(0);
      r.path = first.value(1);
      qsizetype length = 0;
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        r.headers.append({name, lines[i].mid(colon + 1).trimmed()});
        if (name == "content-length") length = lines[i].mid(colon + 1).trimmed().toLongLong();
      }
      // The 4 is the blank line's length. With the head ending at 50 and a Content-Length of 20,
      // the buffer must hold 74 bytes; until then nothing is removed, and the head is parsed again
      // on the next read.
      if (buffer.size() < end + 4 + length) return;
      r.body = buffer.mid(end + 4, length);
      buffer.remove(0, end + 4 + length);
      // Recorded before the handler runs, so the handler already finds the current request last in
      // the list.
      received.push_back(r);
      answer(s, handler(r));
    }
  }

  void answer(QTcpSocket* s, const ScriptedReply& a) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
    for (const auto& h : a.headers) head += h.first + ": " + h.second + "\r\n";
    // Without a length, the client can recognise the end of the body only by the connection
    // closing, so such a reply disconnects after its last byte.
    if (a.noLength)
      head += "Connection: close\r\n";
    else
      head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    s->write(head + "\r\n");
    if (a.silentAfterHead) return;
    if (a.trickleMs <= 0) {
      s->write(a.body);
      if (a.noLength) s->disconnectFromHost();
      return;
    }
    trickle(QPointer<QTcpSocket>(s), a, 0);
  }

  // Sends one byte and schedules the next. A 3-byte body at 100 ms goes out at about 0, 100 and
  // 200 ms, and the step at 300 ms finds the end. The QPointer turns null if the socket is deleted
  // meanwhile, which ends the chain.
  void trickle(QPointer<QTcpSocket> s, const ScriptedReply& a, qsizetype from) {
    if (!s) return;
    if (from >= a.body.size()) {
      if (a.noLength) s->disconnectFromHost();
      return;
    }
    s->write(a.body.mid(from, 1));
    // The reply is captured by value because the reference would no longer be valid when the timer
    // fires; passing this as context drops the call if the server is destroyed first.
    QTimer::singleShot(a.trickleMs, this, [this, s, a, from]() { trickle(s, a, from + 1); });
  }

  QTcpServer server_;
  bool listening_ = false;
  std::map<QTcpSocket*, QByteArray> buffers_;
};
