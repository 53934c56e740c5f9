// The CardDAV client's side of the conversation, with a scripted transport:
// discovery, the listings and their fallbacks, multiget, conditional writes,
// and answers spelled the way other servers spell them.
#include <QtTest>
#include <deque>
#include <functional>

#include "platform/CardDavClient.h"

namespace {

// One expected request and the answer to give it. Only the end of the address is compared, so a
// step alone doesn't prove which server was asked.
struct Step {
  QByteArray method;
  QString urlEnds;  // the request's address must end so
  int status;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers = {};
};

// Stands in for the network. A test either queues steps, to be used strictly in order, or sets
// `answer` to work out each reply from the request. Both ways fill `seen`.
class ScriptedTransport : public HttpTransport {
 public:
  std::deque<Step> steps;
  std::vector<HttpRequest> seen;
  std::function<HttpResponse(const HttpRequest&)> answer;  // instead of the steps, when set
  HttpResponse send(const HttpRequest& r) override {
    // Recorded before anything else, so even an unexpected request shows up in `seen`, and an
    // empty `seen` proves that nothing was sent.
    seen.push_back(r);
    if (answer) return answer(r);
    HttpResponse a;
    // A request beyond the script gets a transport error and no status, which the client has to
    // report as a failure.
    if (steps.empty()) {
      a.error = QStringLiteral("unexpected request");
      return a;
    }
    // A copy, because pop_front() destroys the element and a reference to it would dangle.
    const Step s = steps.front();
    steps.pop_front();
    // The step is used up even when the request doesn't match; the error text then says what was
    // expected and what came.
    if (r.method != s.method || !r.url.toString().endsWith(s.urlEnds)) {
      a.error = QStringLiteral("expected %1 %2, got %3 %4")
                    .arg(QString::fromLatin1(s.method), s.urlEnds, QString::fromLatin1(r.method), r.url.toString());
      return a;
    }
    a.status = s.status;
    a.body = s.body;
    a.headers = s.headers;
    return a;
  }
  // `i` is the place of the request in `seen`; at() throws if that request was never made. Names
  // are compared without regard to case, as HTTP has it. A missing header reads the same as an
  // empty one.
  QByteArray header(std::size_t i, const QByteArray& name) const {
    for (const auto& h : seen.at(i).headers)
      if (h.first.toLower() == name.toLower()) return h.second;
    return QByteArray();
  }
};

// The prefixes here are d: and card:, while the client's own requests write D:. Its parser must
// therefore go by namespace and not by prefix.
QByteArray multistatus(const QByteArray& responses) {
  return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" +
         responses + "</d:multistatus>";
}

// The texts go in unescaped, so they must already be valid XML. The status sits inside propstat
// and concerns the properties; a card removed from the book has its status directly under response
// and is written out by hand where needed.
QByteArray response(const QByteArray& href, const QByteArray& props, const QByteArray& status = "HTTP/1.1 200 OK") {
  return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props + "</d:prop><d:status>" + status +
         "</d:status></d:propstat></d:response>";
}

// The closing slash matters: relative hrefs resolve inside this path, so b.vcf becomes
// /dav/u/contacts/b.vcf.
const QUrl kBook(QStringLiteral("https://dav.example.com/dav/u/contacts/"));

}  // namespace

class TestCardDavClient : public QObject {
  Q_OBJECT
 private slots:
  void discoveryFollowsPrincipalAndHome() {
    ScriptedTransport http;
    // Three requests, each address taken from the answer before: the well-known one names the
    // principal, the principal names the home, the home lists its collections. The home is given
    // as a full address and the principal as a path, and both must work.
    http.steps = {
        {"PROPFIND", "/.well-known/carddav", 207,
         multistatus(response("/dav/",
                              "<d:current-user-principal><d:href>/dav/principals/u/</d:href>"
                              "</d:current-user-principal>"))},
        {"PROPFIND", "/dav/principals/u/", 207,
         multistatus(response("/dav/principals/u/",
                              "<card:addressbook-home-set><d:href>https://dav.example.com/dav/u/</d:href>"
                              "</card:addressbook-home-set>"))},
        {"PROPFIND", "/dav/u/", 207,
         multistatus(
             response("/dav/u/", "<d:resourcetype><d:collection/></d:resourcetype>") +
             response("/dav/u/contacts/",
                      "<d:resourcetype><d:collection/><card:addressbook/></d:resourcetype>"
                      "<d:displayname>Contatti</d:displayname>") +
             response("/dav/u/calendar/", "<d:resourcetype><d:collection/></d:resourcetype>") +
             response("/dav/u/office/", "<d:resourcetype><d:collection/><card:addressbook/></d:resourcetype>"))},
    };
    const auto books = CardDavClient::discover(http, QUrl("https://dav.example.com/"));
    // The condition guards the message: error() may be read only when there is no value.
    QVERIFY2(books, books ? "" : books.error().description.c_str());
    // Four collections are listed, but just contacts and office carry the addressbook type. The
    // home itself and the calendar are left out.
    QCOMPARE(books->size(), std::size_t(2));
    QCOMPARE(books->at(0).href, QStringLiteral("/dav/u/contacts/"));
    QCOMPARE(books->at(0).name, QStringLiteral("Contatti"));
    QCOMPARE(http.header(0, "Depth"), QByteArray("0"));
  }

  void aWrongPasswordStopsDiscovery() {
    ScriptedTransport http;
    http.steps = {{"PROPFIND", "/.well-known/carddav", 401, {}}};
    const auto books = CardDavClient::discover(http, QUrl("https://dav.example.com"));
    QVERIFY(!books);
    QCOMPARE(books.error().number, 401);
    // The one step was used, so the 401 came from the server's answer and not from the transport.
    QVERIFY(http.steps.empty());
  }

  void withoutSyncCollectionTheEtagsAreListed() {
    ScriptedTransport http;
    // The 501 to REPORT makes the client fall back to PROPFIND. The listing then spells its hrefs
    // in two ways, a full address and a bare name, and includes the book itself, which is not a
    // card although it has an etag.
    http.steps = {
        {"REPORT", "/contacts/", 501, {}},
        {"PROPFIND", "/contacts/", 207,
         multistatus(response("https://dav.example.com/dav/u/contacts/",
                              "<d:resourcetype><d:collection/></d:resourcetype><d:getetag>\"c\"</d:getetag>") +
                     response("https://dav.example.com/dav/u/contacts/a.vcf", "<d:getetag>\"1\"</d:getetag>") +
                     response("b.vcf", "<d:getetag>W/\"2\"</d:getetag>"))},
    };
    CardDavClient client(http, kBook);
    const auto l = client.list("");
    QVERIFY(l);
    // `complete` tells a whole list from a list of changes; without it a card not mentioned could
    // not be taken as gone.
    QVERIFY(l->complete);
    QCOMPARE(l->cards.size(), std::size_t(2));
    QCOMPARE(l->cards.at("/dav/u/contacts/a.vcf"), std::string("\"1\""));
    // Etags keep their quotes and the W/ mark, since they are opaque text to be sent back as
    // received.
    QCOMPARE(l->cards.at("/dav/u/contacts/b.vcf"), std::string("W/\"2\""));
  }

  void aForgottenTokenStartsAgainFromTheWholeList() {
    ScriptedTransport http;
    // The error element says that the server no longer accepts tok-1. The client must ask once
    // more without a token and not report the 403.
    http.steps = {
        {"REPORT", "/contacts/", 403,
         "<?xml version=\"1.0\"?><d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>"},
        {"REPORT", "/contacts/", 207,
         multistatus(response("/dav/u/contacts/a.vcf", "<d:getetag>\"1\"</d:getetag>") +
                     "<d:sync-token>tok-2</d:sync-token>")},
    };
    CardDavClient client(http, kBook);
    const auto l = client.list("tok-1");
    QVERIFY(l);
    // A token was passed in, yet the result is a whole list, because the second request started
    // from nothing.
    QVERIFY(l->complete);
    QCOMPARE(l->token, std::string("tok-2"));
    // Request 1 is the retry: its token element is present but empty, which asks for everything.
    QVERIFY(QString::fromUtf8(http.seen.at(1).body).contains("<D:sync-token></D:sync-token>"));
  }

  void aDeltaListsChangesAndRemovals() {
    ScriptedTransport http;
    // The 404 under response marks a card that was removed, not a failed request; the listing as a
    // whole is still a 207.
    http.steps = {{"REPORT", "/contacts/", 207,
                   multistatus(response("/dav/u/contacts/a.vcf", "<d:getetag>\"5\"</d:getetag>") +
                               "<d:response><d:href>/dav/u/contacts/gone.vcf</d:href>"
                               "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>"
                               "<d:sync-token>tok-3</d:sync-token>")}};
    CardDavClient client(http, kBook);
    const auto l = client.list("tok-2");
    QVERIFY(l);
    // The token was accepted, so these are only the changes since tok-2 and unlisted cards stay as
    // they were.
    QVERIFY(!l->complete);
    QCOMPARE(l->cards.at("/dav/u/contacts/a.vcf"), std::string("\"5\""));
    QCOMPARE(l->removed, std::vector<std::string>{"/dav/u/contacts/gone.vcf"});
  }

  void multigetReadsTheCards() {
    ScriptedTransport http;
    http.steps = {{"REPORT", "/contacts/", 207,
                   multistatus(response("/dav/u/contacts/a.vcf",
                                        "<d:getetag>\"1\"</d:getetag><card:address-data><![CDATA[BEGIN:VCARD\r\n"
                                        "FN:A &amp; B\r\nEND:VCARD\r\n]]></card:address-data>") +
                               response("/dav/u/contacts/b.vcf",
                                        "<d:getetag>\"2\"</d:getetag><card:address-data>BEGIN:VCARD&#13;\n"
                                        "FN:C &lt;D&gt;&#13;\nEND:VCARD&#13;\n</card:address-data>") +
                               response("/dav/u/contacts/x.vcf", "<d:getetag/>", "HTTP/1.1 404 Not Found"))}};
    CardDavClient client(http, kBook);
    // Three cards are asked for and two come back: the 404 for x.vcf drops that card without
    // failing the rest.
    const auto cards = client.fetch({"/dav/u/contacts/a.vcf", "/dav/u/contacts/b.vcf", "/dav/u/contacts/x.vcf"});
    QVERIFY(cards);
    QCOMPARE(cards->size(), std::size_t(2));
    // XML turns CR LF into LF even in CDATA; the card reader takes either.
    QCOMPARE(cards->at(0).text, std::string("BEGIN:VCARD\nFN:A &amp; B\nEND:VCARD\n"));
    // Here &#13; is a character reference, which line-end conversion leaves alone, so CR LF
    // survives and &lt;D&gt; is decoded. In the CDATA card above, &amp; is plain text and stays as
    // it is.
    QCOMPARE(cards->at(1).text, std::string("BEGIN:VCARD\r\nFN:C <D>\r\nEND:VCARD\r\n"));
    QVERIFY(http.seen.at(0).body.contains("<D:href>/dav/u/contacts/x.vcf</D:href>"));
  }

  // An answer too large for the transport: the same cards in smaller
  // batches, down to one; a single card too large is an error that says so.
  void aMultigetTooLargeIsAskedAgainInSmallerBatches() {
    ScriptedTransport http;
    // The lambda captures this by reference, so changing it later changes how the same transport
    // answers.
    int tooLargeAbove = 1;  // cards per answer
    http.answer = [&](const HttpRequest& r) {
      HttpResponse a;
      // Each card asked for is one D:href element, so the count is the size of the batch.
      const int asked = static_cast<int>(r.body.count("<D:href>"));
      if (asked > tooLargeAbove) {
        a.tooLarge = true;
        a.error = QStringLiteral("Risposta del server troppo grande (oltre 64 MB): non letta");
        return a;
      }
      QByteArray cards;
      // Builds one response per href found. The 8 is the length of the opening tag: the text
      // starts there and runs to the closing tag.
      for (int from = r.body.indexOf("<D:href>"); from >= 0; from = r.body.indexOf("<D:href>", from + 1)) {
        const int start = from + 8;
        const QByteArray href = r.body.mid(start, r.body.indexOf("</D:href>", start) - start);
        cards += response(href,
                          "<d:getetag>\"1\"</d:getetag><card:address-data>BEGIN:VCARD&#13;\nEND:VCARD&#13;\n"
                          "</card:address-data>");
      }
      a.status = 207;
      a.body = multistatus(cards);
      return a;
    };
    CardDavClient client(http, kBook);
    std::vector<std::string> hrefs;
    for (int i = 0; i < 5; ++i) hrefs.push_back("/dav/u/contacts/" + std::to_string(i) + ".vcf");
    // With a limit of one, the batch of five is refused and has to be split until each card is
    // asked for alone.
    const auto cards = client.fetch(hrefs);
    QVERIFY2(cards, cards ? "" : cards.error().description.c_str());
    QCOMPARE(cards->size(), std::size_t(5));
    // Splitting must not change the order: the cards come back in the order they were asked for.
    for (std::size_t i = 0; i < 5; ++i) QCOMPARE(cards->at(i).href, hrefs[i]);
    // Now even one card is too large and there is nothing left to split, so the fetch must end
    // with the error instead of trying for ever.
    tooLargeAbove = 0;
    const auto none = client.fetch(hrefs);
    QVERIFY(!none);
    QVERIFY(!client.fetch({hrefs[0]}));
    QVERIFY2(QString::fromStdString(none.error().description).contains("troppo grande"),
             none.error().description.c_str());
  }

  void writesAreConditional_data() {
    QTest::addColumn<QString>("ifMatch");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("new card") << "" << 201 << "done \"9\"";
    QTest::newRow("update") << "\"1\"" << 204 << "done \"9\"";
    QTest::newRow("changed meanwhile") << "\"1\"" << 412 << "changed";
    QTest::newRow("refused") << "\"1\"" << 403 << "error 403";
    QTest::newRow("server fault") << "\"1\"" << 503 << "error 503";
  }
  // An empty etag means a new card, sent with If-None-Match: * so that it can't overwrite one
  // already there. Otherwise If-Match makes the server write only over the version last seen.
  void writesAreConditional() {
    QFETCH(QString, ifMatch);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    ScriptedTransport http;
    // The header name is in lower case, and the client must still find it. The etag comes with the
    // failures as well, so the outcome has to be decided by the status.
    http.steps = {{"PUT", "/contacts/n.vcf", status, {}, {{"etag", "\"9\""}}}};
    CardDavClient client(http, kBook);
    const auto r = client.put("/dav/u/contacts/n.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n", ifMatch.toStdString());
    QString got;
    // A 412 is an ordinary result, Changed, which the caller can act on. 403 and 503 are errors
    // that carry the status as their number.
    if (!r)
      got = QStringLiteral("error %1").arg(r.error().number);
    else if (r->outcome == contactstore::Written::Changed)
      got = QStringLiteral("changed");
    else
      got = QStringLiteral("done ") + QString::fromStdString(r->etag);
    QCOMPARE(got, outcome);
    if (ifMatch.isEmpty())
      QCOMPARE(http.header(0, "If-None-Match"), QByteArray("*"));
    else
      QCOMPARE(http.header(0, "If-Match"), ifMatch.toUtf8());
  }

  void onlyHrefsInsideTheBookAreTaken_data() {
    QTest::addColumn<QByteArray>("href");
    QTest::addColumn<QString>("taken");  // empty: refused
    QTest::newRow("a path") << QByteArray("/dav/u/contacts/a.vcf") << "/dav/u/contacts/a.vcf";
    QTest::newRow("relative") << QByteArray("a.vcf") << "/dav/u/contacts/a.vcf";
    QTest::newRow("the whole address") << QByteArray("https://dav.example.com/dav/u/contacts/a.vcf")
                                       << "/dav/u/contacts/a.vcf";
    // 443 is the default port for https, so this is the same server and the card is kept under its
    // plain path.
    QTest::newRow("the port spelled out")
        << QByteArray("https://dav.example.com:443/dav/u/contacts/a.vcf") << "/dav/u/contacts/a.vcf";
    // Two slashes at the start name a host, although the text looks like a path; only the scheme
    // is taken from the book's address.
    QTest::newRow("another server") << QByteArray("//127.0.0.2:8080/dav/u/contacts/a.vcf") << "";
    QTest::newRow("another server spelled out") << QByteArray("https://other.example/dav/u/contacts/a.vcf") << "";
    QTest::newRow("plain http") << QByteArray("http://dav.example.com/dav/u/contacts/a.vcf") << "";
    // Resolved against the book this is /dav/other/book/y.vcf, two levels up and outside it.
    QTest::newRow("climbing out") << QByteArray("../../other/book/y.vcf") << "";
    // %2e is an escaped dot, so the path must be decoded before it is compared; otherwise it would
    // seem to begin with the book's own path.
    QTest::newRow("climbing out, escaped") << QByteArray("/dav/u/contacts/%2e%2e/%2e%2e/other/y.vcf") << "";
    // Comparing without the closing slash would let this through, since /dav/u/contacts is also
    // the start of /dav/u/contacts-old.
    QTest::newRow("a neighbour of the same prefix") << QByteArray("/dav/u/contacts-old/a.vcf") << "";
    QTest::newRow("another book") << QByteArray("/dav/u/office/a.vcf") << "";
  }
  void onlyHrefsInsideTheBookAreTaken() {
    QFETCH(QByteArray, href);
    QFETCH(QString, taken);
    // Both ways of listing must apply the same rule. The PROPFIND round first needs a 501 to
    // REPORT, so that the client falls back.
    for (const QByteArray& method : {QByteArray("REPORT"), QByteArray("PROPFIND")}) {
      ScriptedTransport http;
      if (method == "PROPFIND") http.steps.push_back({"REPORT", "/contacts/", 501, {}});
      http.steps.push_back({method, "/contacts/", 207, multistatus(response(href, "<d:getetag>\"1\"</d:getetag>"))});
      CardDavClient client(http, kBook);
      const auto l = client.list("");
      QVERIFY(l);
      if (taken.isEmpty()) {
        QVERIFY(l->cards.empty());
        // The refused href is reported as the server wrote it, not resolved, and the listing still
        // succeeds.
        QCOMPARE(l->refused, std::vector<std::string>{href.toStdString()});
      } else {
        QCOMPARE(l->cards.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(l->cards.begin()->first), taken);
        QVERIFY(l->refused.empty());
      }
    }
  }

  void noWriteLeavesTheBook_data() {
    QTest::addColumn<QString>("href");
    QTest::newRow("a network-path reference") << "//127.0.0.2:8080/dav/u/contacts/a.vcf";
    QTest::newRow("climbing out") << "/dav/u/contacts/../../other/book/y.vcf";
    QTest::newRow("another book") << "/other/book/y.vcf";
    // A DELETE on this address would concern the whole collection and not one card.
    QTest::newRow("the book itself") << "/dav/u/contacts/";
  }
  void noWriteLeavesTheBook() {
    QFETCH(QString, href);
    ScriptedTransport http;
    CardDavClient client(http, kBook);
    const auto put = client.put(href.toStdString(), "BEGIN:VCARD\r\nEND:VCARD\r\n", "\"1\"");
    const auto removed = client.remove(href.toStdString(), "\"1\"");
    QVERIFY(!put && !removed);
    QVERIFY2(QString::fromStdString(put.error().description).contains("fuori dalla rubrica"),
             put.error().description.c_str());
    // Both calls were turned down before anything was sent; the script is empty, but an error from
    // it would have left a request here.
    QVERIFY(http.seen.empty());
  }

  void discoveryStaysOnTheServer_data() {
    QTest::addColumn<QByteArray>("principal");
    QTest::newRow("another server") << QByteArray("https://127.0.0.2/dav/principals/u/");
    QTest::newRow("a network-path reference") << QByteArray("//127.0.0.2:8443/dav/principals/u/");
    // The host is the right one, but the scheme has changed, and a request there would travel
    // unencrypted.
    QTest::newRow("plain http") << QByteArray("http://dav.example.com/dav/principals/u/");
  }
  void discoveryStaysOnTheServer() {
    QFETCH(QByteArray, principal);
    ScriptedTransport http;
    http.steps = {{"PROPFIND", "/.well-known/carddav", 207,
                   multistatus(response("/dav/", "<d:current-user-principal><d:href>" + principal +
                                                     "</d:href></d:current-user-principal>"))}};
    const auto books = CardDavClient::discover(http, QUrl(QStringLiteral("https://dav.example.com/")));
    QVERIFY(!books);
    const QString text = QString::fromStdString(books.error().description);
    QVERIFY2(text.startsWith(QStringLiteral("Il server rimanda a un altro indirizzo")), qPrintable(text));
    // The message names the host the server pointed to, so the user can see where the redirection
    // led.
    QVERIFY2(text.contains(QUrl::fromEncoded(principal).host()), qPrintable(text));
    // The well-known request is the only one: the address in the answer is judged before it is
    // contacted.
    QCOMPARE(http.seen.size(), std::size_t(1));
  }

  void aDeleteOfACardAlreadyGoneIsDone() {
    ScriptedTransport http;
    // A 404 to a delete means the card is already gone, which is what was wanted, so it counts as
    // Done. A 412 means it was altered since the etag was read, and it is left in place.
    http.steps = {{"DELETE", "/contacts/a.vcf", 404, {}}, {"DELETE", "/contacts/b.vcf", 412, {}}};
    CardDavClient client(http, kBook);
    const auto gone = client.remove("/dav/u/contacts/a.vcf", "\"1\"");
    QVERIFY(gone && gone->outcome == contactstore::Written::Done);
    const auto changed = client.remove("/dav/u/contacts/b.vcf", "\"1\"");
    QVERIFY(changed && changed->outcome == contactstore::Written::Changed);
    QCOMPARE(http.header(1, "If-Match"), QByteArray("\"1\""));
  }
};

// No window is involved, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestCardDavClient)
#include "test_carddavclient.moc"
