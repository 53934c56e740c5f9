// The HTTP transport and a whole sync against scripted servers on loopback
// addresses: requests and redirects stay on the configured server (a second
// server on another address must receive nothing), the timeout counts only
// silence, an answer too long is refused before it is kept.
#include <QtTest>

#include "ScriptedHttpServer.h"
#include "TestSupport.h"
#include "model/SyncSettings.h"
#include "model/SyncState.h"
#include "platform/QtHttpTransport.h"
#include "platform/SyncService.h"

namespace {

const QHostAddress kOtherLoopback(QStringLiteral("127.0.0.2"));

// The last two members of the request stay empty, so an authorization header seen by a server was
// added by the transport and not by the test.
HttpResponse get(QtHttpTransport& http, const QString& url) { return http.send(HttpRequest{"GET", QUrl(url), {}, {}}); }

// Both prefixes are declared on the root, so the pasted fragments may use d: and card: freely. The
// argument may also carry elements beside the responses, such as a sync-token.
QByteArray multistatus(const QByteArray& responses) {
  return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" +
         responses + "</d:multistatus>";
}

// The href and the properties are pasted in unescaped: callers must pass well-formed XML, and may
// pass an absolute or climbing address as href.
QByteArray entry(const QByteArray& href, const QByteArray& props) {
  return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
         "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

}  // namespace

class TestHttpTransport : public QObject {
  Q_OBJECT
 private slots:
  // The ports are known only once the servers listen, so the rows hold markers that the test fills
  // in.
  void redirectsStayOnTheServer_data() {
    // %1: this server's port, %2: the other server's, %3: a third one's on this address
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another path here") << "/elsewhere/" << true;
    // Scheme, host and port all agree with the configured server, so an absolute address is as
    // good as a bare path.
    QTest::newRow("the same server spelled out") << "http://127.0.0.1:%1/elsewhere/" << true;
    QTest::newRow("another loopback address") << "http://127.0.0.2:%2/dav/" << false;
    // A reference beginning with "//" keeps the scheme but replaces host and port: it looks like a
    // path and yet names another server.
    QTest::newRow("a network-path reference") << "//127.0.0.2:%2/dav/" << false;
    QTest::newRow("another port") << "http://127.0.0.1:%3/dav/" << false;
    QTest::newRow("another scheme") << "https://127.0.0.1:%1/dav/" << false;
    QTest::newRow("a name for this computer") << "http://localhost:%1/dav/" << false;
    // Server and path are those of an accepted row; the user and password in front are enough for
    // a refusal.
    QTest::newRow("credentials in the address") << "http://u:p@127.0.0.1:%1/elsewhere/" << false;
  }
  void redirectsStayOnTheServer() {
    QFETCH(QString, location);
    QFETCH(bool, followed);
    ScriptedHttpServer here, other(kOtherLoopback), otherPort;
    QVERIFY(here.listening() && other.listening() && otherPort.listening());
    const QString target = QString(location)
                               .replace(QStringLiteral("%1"), QString::number(here.port()))
                               .replace(QStringLiteral("%2"), QString::number(other.port()))
                               .replace(QStringLiteral("%3"), QString::number(otherPort.port()));
    // Only /dav/ redirects. Every other path answers 200, so a followed redirect ends after one
    // hop.
    here.handler = [&](const ScriptedRequest& r) {
      if (r.path == "/dav/") return ScriptedReply{302, {}, {{"Location", target.toUtf8()}}};
      return ScriptedReply{200, "arrivato"};
    };
    // If reached, this server would answer with success, so a stray request would not show itself
    // as a network failure.
    other.handler = [](const ScriptedRequest&) { return ScriptedReply{200, "altrove"}; };
    QtHttpTransport http(QStringLiteral("mario"), QStringLiteral("segreta"), {});
    http.setServer(QUrl(here.url()));
    const HttpResponse a = get(http, here.url(QStringLiteral("/dav/")));
    // Connections are counted rather than requests: merely opening a socket to the wrong server
    // fails the test.
    QCOMPARE(other.connections, 0);
    QCOMPARE(otherPort.connections, 0);
    if (followed) {
      QCOMPARE(a.status, 200);
      QCOMPARE(a.body, QByteArray("arrivato"));
      // One request for /dav/ and one for /elsewhere/.
      QCOMPARE(here.received.size(), std::size_t(2));
      // The second request goes to the same server and must carry the credentials again, or a
      // server asking for them would refuse it.
      QVERIFY(!here.received.at(1).header("authorization").isEmpty());
    } else {
      // A refused redirect is reported as status 0 with an error text; the 302 itself is not
      // handed to the caller.
      QCOMPARE(a.status, 0);
      QVERIFY2(a.error.startsWith(QStringLiteral("Il server rimanda a un altro indirizzo")), qPrintable(a.error));
      QVERIFY2(a.error.contains(QUrl(target).host()) || a.error.contains(QStringLiteral("127.0.0.2")),
               qPrintable(a.error));
      // This matters for the row with credentials: the message may show the address, but without
      // its user and password.
      QVERIFY(!a.error.contains(QStringLiteral("u:p@")));
      QCOMPARE(here.received.size(), std::size_t(1));
    }
  }

  void nothingGoesToAnotherServer() {
    ScriptedHttpServer here, other(kOtherLoopback);
    here.handler = [](const ScriptedRequest&) { return ScriptedReply{200, "ok"}; };
    QtHttpTransport http(QStringLiteral("mario"), QStringLiteral("segreta"), {});
    QCOMPARE(get(http, here.url()).status, 200);  // the first request names the server
    // No redirect is involved here: the address asked for directly is checked too, before a
    // connection is opened.
    const HttpResponse a = get(http, other.url());
    QCOMPARE(a.status, 0);
    QVERIFY2(a.error.contains(other.url()), qPrintable(a.error));
    QCOMPARE(other.connections, 0);
  }

  // A listing naming cards on another server or outside the address book:
  // those are refused and reported, the rest syncs, the other server hears nothing.
  void aHostileListingSendsNothingElsewhere() {
    ScriptedHttpServer here, other(kOtherLoopback);
    // Used as it is, this is a network-path reference; with "http:" in front it becomes an
    // absolute address. The listing below uses both forms.
    const QByteArray elsewhere = "//127.0.0.2:" + QByteArray::number(other.port());
    here.handler = [&](const ScriptedRequest& r) {
      // The listing names four cards. Only the first lies in /ab/: two are on the other server,
      // and "../../other/book/y.vcf" climbs out of the address book on this one.
      if (r.method == "REPORT" && r.body.contains("sync-collection"))
        return ScriptedReply{207, multistatus(entry("/ab/good.vcf", "<d:getetag>\"1\"</d:getetag>") +
                                              entry(elsewhere + "/ab/x.vcf", "<d:getetag>\"2\"</d:getetag>") +
                                              entry("../../other/book/y.vcf", "<d:getetag>\"3\"</d:getetag>") +
                                              entry("http:" + elsewhere + "/ab/z.vcf", "<d:getetag>\"4\"</d:getetag>") +
                                              "<d:sync-token>t1</d:sync-token>")};
      // Any other REPORT is answered with the contents of the one good card, under the same ETag
      // as in the listing.
      if (r.method == "REPORT")
        return ScriptedReply{207, multistatus(entry("/ab/good.vcf",
                                                    "<d:getetag>\"1\"</d:getetag><card:address-data>BEGIN:VCARD\r\n"
                                                    "VERSION:3.0\r\nUID:g\r\nFN:NERI PAOLA\r\nEND:VCARD\r\n"
                                                    "</card:address-data>"))};
      // What is left is the writing of the local record, accepted with an ETag of its own.
      return ScriptedReply{201, {}, {{"ETag", "\"9\""}}};
    };
    TestFolder dir;
    OsFileSystem fs;
    // The server does not list this record and the archive lacks the server's card, so the run has
    // exactly one to send and one to receive.
    writeBytes(dir.file("Rubrica.dat"), recordsBytes({makeRecord("ROSSI MARIO", "", "06123")}));
    syncservice::Request r;
    r.account = SyncAccount{here.url().toStdString(), "mario", true, "/ab/", {}, {}};
    r.password = QStringLiteral("segreta");
    r.archivePath = dir.file("Rubrica.dat");
    r.timeoutMs = 5000;
    const auto result = syncservice::run(fs, r);
    // The error is optional, so its description is read only when there is one.
    QVERIFY2(!result.report.error, result.report.error ? result.report.error->description.c_str() : "");
    QCOMPARE(result.report.received, 1);
    QCOMPARE(result.report.sent, 1);
    QCOMPARE(result.report.refused.size(), std::size_t(3));
    QVERIFY(syncrun::resultLine(result.report).find("3 indirizzi fuori dalla rubrica rifiutati") != std::string::npos);
    QCOMPARE(other.connections, 0);
    // The card with the climbing path would arrive at this very server, where counting the other
    // server's connections could not reveal it; the paths received do.
    for (const ScriptedRequest& seen : here.received) QVERIFY2(seen.path.startsWith("/ab/"), seen.path.constData());
    // The state kept beside the archive must not hold the refused addresses either, or a later run
    // could start from them.
    const std::string state = readBytes(dir.file("Rubrica.sync"));
    QVERIFY(state.find("127.0.0.2") == std::string::npos);
    QVERIFY(state.find("other") == std::string::npos);
  }

  // An address book chosen before this check, whose path begins with "//":
  // still a path on the configured server.
  void aBookPathNeverNamesAnotherServer() {
    SyncAccount a{"http://127.0.0.1:5232/", "mario", true, "//127.0.0.2:5232/ab/", {}, {}};
    QCOMPARE(QUrl(syncservice::collectionUrl(a)).host(), QStringLiteral("127.0.0.1"));
    a.addressBook = "https://127.0.0.2/ab/";
    QCOMPARE(QUrl(syncservice::collectionUrl(a)).host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(QUrl(syncservice::collectionUrl(a)).path(), QStringLiteral("/ab/"));
  }

  // The server refuses every write as changed meanwhile (412): the command
  // says what was not sent and does not exit as if all went well.
  void theCommandLineSaysWhatWasNotSent() {
    ScriptedHttpServer here;
    // The listing is empty but has a token, so the record in the archive is new to the server and
    // is sent with PUT, which fails each time.
    here.handler = [](const ScriptedRequest& r) {
      if (r.method == "REPORT") return ScriptedReply{207, multistatus("<d:sync-token>t1</d:sync-token>")};
      if (r.method == "PUT") return ScriptedReply{412, {}};
      return ScriptedReply{404, {}};
    };
    TestFolder dir;
    const QString program = QString::fromStdString(dir.file("rubrica"));
    // The program runs as a copy inside the test folder, next to the settings and the archive
    // written below.
    QVERIFY(copyProgram(QStringLiteral(RUBRICA_BINARY), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    syncsettings::Accounts a;
    // Accounts are indexed from 0, while file names and the --archive option count from 1: index 1
    // belongs to Rubrica2.dat and to "--archive 2".
    a[1] = SyncAccount{here.url().toStdString(), "mario", true, "/ab/", {}, {}};
    writeBytes(dir.file("Sincronizza.ini"), syncsettings::serialize(a));
    writeBytes(dir.file("Rubrica2.dat"), recordsBytes({makeRecord("ROSSI MARIO", "", "06123")}));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment and so does not appear among the program's
    // arguments.
    env.insert(QStringLiteral("RUBRICA_PASSWORD"), QStringLiteral("segreta"));
    // With no display set, the run also shows that --sync needs no X11 screen.
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    // The spy is connected before the start, so that even a program ending at once is noticed.
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, {QStringLiteral("--sync"), QStringLiteral("--archive"), QStringLiteral("2")});
    QVERIFY(finished.wait(60000));  // the server answers from this event loop
    QCOMPARE(p.exitCode(), 4);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti; 1 modifica non inviata per cambi "
                            "continui sul server: riprovare\n"));
    int puts = 0;
    for (const ScriptedRequest& r : here.received) puts += r.method == "PUT";
    QCOMPARE(puts, 3);  // one try per round
  }

  void theTimeoutCountsSilenceOnly_data() {
    QTest::addColumn<bool>("trickles");
    QTest::addColumn<bool>("answered");
    // 20 bytes at 150 ms each take about 3 s, three times the timeout set below, but no single gap
    // comes near it.
    QTest::newRow("a byte every 150 ms for 3 s") << true << true;
    QTest::newRow("the headers, then silence") << false << false;
  }
  void theTimeoutCountsSilenceOnly() {
    QFETCH(bool, trickles);
    QFETCH(bool, answered);
    ScriptedHttpServer here;
    const QByteArray body(20, 'x');
    here.handler = [&](const ScriptedRequest&) {
      ScriptedReply r{200, body};
      r.trickleMs = trickles ? 150 : 0;
      // The two rows are opposites: either the body trickles, or nothing follows the headers.
      r.silentAfterHead = !trickles;
      return r;
    };
    QtHttpTransport http(QStringLiteral("mario"), QStringLiteral("segreta"), {});
    // One second lies between the 150 ms gap and the 3 s total. A timeout on the whole request
    // would fail the first row.
    http.setTimeout(1000);
    const HttpResponse a = get(http, here.url());
    if (answered) {
      QCOMPARE(a.status, 200);
      QCOMPARE(a.body, body);
    } else {
      // The headers had already arrived with status 200, yet an answer cut off by the timeout must
      // read as 0.
      QCOMPARE(a.status, 0);
      QVERIFY2(a.error.contains(QStringLiteral("non ha risposto entro")), qPrintable(a.error));
    }
  }

  void anAnswerTooLongIsRefused_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("refused");
    // The limit is inclusive: 4096 bytes pass and 4097 are refused.
    QTest::newRow("at the limit") << 4096 << true << false;
    QTest::newRow("beyond, announced") << 4097 << true << true;
    // Without an announced length the excess can show only while the body arrives, so the
    // transport has to count the bytes.
    QTest::newRow("beyond, unannounced") << 20000 << false << true;
    QTest::newRow("within, unannounced") << 3000 << false << false;
  }
  void anAnswerTooLongIsRefused() {
    QFETCH(int, length);
    QFETCH(bool, announced);
    QFETCH(bool, refused);
    ScriptedHttpServer here;
    here.handler = [&](const ScriptedRequest&) {
      ScriptedReply r{207, QByteArray(length, 'x')};
      r.noLength = !announced;
      return r;
    };
    QtHttpTransport http(QStringLiteral("mario"), QStringLiteral("segreta"), {});
    http.setResponseLimit(4096);
    const HttpResponse a = get(http, here.url());
    // The flag tells this refusal apart from other failures, which also have status 0.
    QCOMPARE(a.tooLarge, refused);
    if (refused) {
      QCOMPARE(a.status, 0);
      // The part received before the refusal is not handed over, so a caller cannot take it for a
      // whole answer.
      QVERIFY(a.body.isEmpty());
      QVERIFY2(a.error.contains(QStringLiteral("troppo grande")), qPrintable(a.error));
    } else {
      QCOMPARE(a.status, 207);
      QCOMPARE(a.body.size(), length);
    }
  }
};

// No window is shown here; the core application is enough for the network and the event loop.
QTEST_GUILESS_MAIN(TestHttpTransport)
#include "test_httptransport.moc"
