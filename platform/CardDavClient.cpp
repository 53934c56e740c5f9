/*
 * Talks to a CardDAV address book: it finds the books of an account, lists their cards with etags,
 * fetches cards in batches, and creates, changes or deletes them. Requests go out through the
 * HttpTransport given, and multi-status answers are read by davxml. Hrefs coming from the server
 * pass inside(), and hrefs to be written pass at(), so a card outside the collection is neither
 * taken in nor written. Single writes and the parallel writeAll() share writeRequest() and
 * written(), so both build requests and judge answers alike.
 */
#include "platform/CardDavClient.h"

#include <map>

#include "platform/DavXml.h"

namespace {

// The most hrefs in one multiget; fetch() goes below it when an answer turns out too large.
constexpr std::size_t kFetchBatch = 500;

HttpRequest request(const QByteArray& method, const QUrl& url, const QByteArray& depth, const QByteArray& body) {
  HttpRequest r{method, url, {}, body};
  if (!depth.isEmpty()) r.setHeader("Depth", depth);
  if (!body.isEmpty()) r.setHeader("Content-Type", "application/xml; charset=utf-8");
  return r;
}

QByteArray propfind(const char* props) {
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop>") +
         props + "</D:prop></D:propfind>";
}

bool isMultiStatus(const HttpResponse& r) { return r.status == 207; }

// Etags as the server quotes them: the same text goes back in If-Match.
std::string etagOf(const QString& s) { return s.trimmed().toStdString(); }

// The encoded form is the one spelling used for card names and for comparing with the collection's
// own path.
QString pathOf(const QUrl& u) { return u.path(QUrl::FullyEncoded); }

// Every href as its absolute path, however the server spells it, so the same
// card always has the same name.
std::string hrefOf(const QUrl& base, const QString& href) {
  return pathOf(base.resolved(QUrl::fromEncoded(href.toUtf8()))).toStdString();
}

// Expects a decoded path: an escaped dot segment would pass unseen otherwise. Whole segments are
// compared, so a card named "..a.vcf" is accepted.
bool hasDotSegment(const QString& decodedPath) {
  for (const QString& segment : decodedPath.split(QLatin1Char('/')))
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return true;
  return false;
}

// Whether `url` names something below the collection on its server: a card
// there, never the collection itself, another server or a path that climbs
// out of it (an escaped "%2e%2e" included).
bool below(const QUrl& collection, const QUrl& url) {
  if (!sameOrigin(url, collection)) return false;
  // Both paths are compared decoded, so a server that escapes a character and one that doesn't
  // give the same result.
  QString base = collection.path(QUrl::FullyDecoded);
  // The closing slash makes the prefix test stop at a folder's end: with "/book" alone,
  // "/bookshelf/a.vcf" would count as inside.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  const QString path = url.path(QUrl::FullyDecoded);
  // Strictly longer than the base, which rules out the collection itself.
  return path.size() > base.size() && path.startsWith(base) && !hasDotSegment(path);
}

}  // namespace

CardDavClient::CardDavClient(HttpTransport& http, const QUrl& collection) : http_(http), collection_(collection) {}

// The error's number is the HTTP status, or 0 when the transport got none and its own text is
// used. discover() relies on this number to recognise a 401.
Error CardDavClient::failure(const HttpResponse& r) {
  const int s = r.status;
  QString text;
  if (s == 0)
    text = r.error;
  else if (s == 401)
    text = QStringLiteral("Nome utente o password non accettati dal server (401)");
  else if (s == 403)
    text = QStringLiteral("Il server nega l'accesso (403)");
  else if (s == 404)
    text = QStringLiteral("Rubrica non trovata sul server (404)");
  else if (s >= 500)
    text = QStringLiteral("Errore del server (%1): riprovare più tardi").arg(s);
  else
    text = QStringLiteral("Risposta inattesa del server (%1)").arg(s);
  return Error{s, text.toStdString()};
}

// Resolves the href as the server meant it, relative or absolute, then gives its encoded path, or
// nothing when it lies outside the collection. That path is the key used in listings and is what
// at() later turns back into a URL.
std::optional<std::string> CardDavClient::inside(const QString& href) const {
  const QUrl url = collection_.resolved(QUrl::fromEncoded(href.toUtf8()));
  if (!below(collection_, url)) return std::nullopt;
  return pathOf(url).toStdString();
}

// The href is taken as a path on the collection's server, never resolved:
// "//host/..." would be another server.
std::optional<QUrl> CardDavClient::at(const std::string& href) const {
  QUrl url = collection_;
  // The copy keeps the collection's scheme, host and port; its query and fragment don't belong to
  // a card.
  url.setQuery(QString());
  url.setFragment(QString());
  url.setPath(QString::fromStdString(href), QUrl::TolerantMode);
  if (!below(collection_, url)) return std::nullopt;
  return url;
}

static Error outside(const std::string& href) {
  return Error{0, "Indirizzo di un contatto fuori dalla rubrica, non usato: " + href};
}

// Tries sync-collection first and falls back to PROPFIND only when the answer suggests the server
// doesn't support the report. Other failures, such as a 401, are returned as they are.
Result<contactstore::Listing> CardDavClient::list(const std::string& token) {
  bool unsupported = false;
  auto byReport = bySyncCollection(token, unsupported);
  if (!unsupported) return byReport;
  return byPropfind();
}

// An empty token asks for every card, a stored one for the changes since then. The retry after a
// forgotten token passes an empty one, and that branch needs a non-empty token, so it recurses
// once at most. `unsupported` is shared with the retry, so list() sees the outcome of the last
// request.
Result<contactstore::Listing> CardDavClient::bySyncCollection(const std::string& token, bool& unsupported) {
  const QByteArray body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
      davxml::escape(QString::fromStdString(token)).toUtf8() +
      "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop>"
      "</D:sync-collection>";
  const HttpResponse r = http_.send(request("REPORT", collection_, "0", body));
  if (!isMultiStatus(r)) {
    // A token the server has forgotten: start again from the whole list.
    if (!token.empty() && (r.status == 403 || r.status == 409) && r.body.contains("valid-sync-token"))
      return bySyncCollection(std::string(), unsupported);
    // Reached with a 403 or 409 only when it wasn't about a forgotten token; then these too lead
    // to the PROPFIND.
    unsupported =
        r.status == 400 || r.status == 403 || r.status == 405 || r.status == 409 || r.status == 415 || r.status == 501;
    return failure(r);
  }
  const MultiStatus ms = davxml::parse(r.body);
  if (!ms.valid) return Error{0, "Risposta del server non leggibile (sync-collection)"};
  contactstore::Listing l;
  // With a token the server names only what changed, so a card absent from the listing must not be
  // taken as deleted.
  l.complete = token.empty();
  l.token = ms.syncToken.toStdString();
  const QString self = pathOf(collection_);
  for (const DavResponse& d : ms.responses) {
    // The collection may list itself, and subfolders end in a slash; neither is a card. The slash
    // test also catches a collection set as "/book" and answered as "/book/".
    if (QString::fromStdString(hrefOf(collection_, d.href)) == self || d.href.endsWith(QLatin1Char('/'))) continue;
    const auto href = inside(d.href);
    if (!href)
      l.refused.push_back(d.href.toStdString());
    else if (d.status == 404)
      l.removed.push_back(*href);
    else if (d.props.contains(QStringLiteral("getetag")))
      l.cards[*href] = etagOf(d.props[QStringLiteral("getetag")]);
  }
  return l;
}

Result<contactstore::Listing> CardDavClient::byPropfind() {
  const HttpResponse r = http_.send(request("PROPFIND", collection_, "1", propfind("<D:getetag/><D:resourcetype/>")));
  if (!isMultiStatus(r)) return failure(r);
  const MultiStatus ms = davxml::parse(r.body);
  if (!ms.valid) return Error{0, "Risposta del server non leggibile (PROPFIND)"};
  contactstore::Listing l;
  for (const DavResponse& d : ms.responses) {
    // Depth 1 returns the collection along with its members; folders and entries without an etag
    // are no cards to sync.
    if (d.resourceTypes.contains(QStringLiteral("collection")) || !d.props.contains(QStringLiteral("getetag")))
      continue;
    if (const auto href = inside(d.href))
      l.cards[*href] = etagOf(d.props[QStringLiteral("getetag")]);
    else
      l.refused.push_back(d.href.toStdString());
  }
  return l;
}

// Cards the server leaves out of its answer are simply missing from the result, which can be
// shorter than `hrefs`; the first failed batch drops the whole result.
Result<std::vector<contactstore::Card>> CardDavClient::fetch(const std::vector<std::string>& hrefs) {
  std::vector<contactstore::Card> out;
  std::size_t batch = kFetchBatch;
  for (std::size_t from = 0; from < hrefs.size();) {
    const std::size_t to = std::min(hrefs.size(), from + batch);
    QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<C:addressbook-multiget xmlns:D=\"DAV:\" "
        "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop><D:getetag/><C:address-data/></D:prop>";
    for (std::size_t i = from; i < to; ++i)
      body += "<D:href>" + davxml::escape(QString::fromStdString(hrefs[i])).toUtf8() + "</D:href>";
    body += "</C:addressbook-multiget>";
    const HttpResponse r = http_.send(request("REPORT", collection_, "1", body));
    // Cards with large photos: the same ones again, fewer at a time.
    if (r.tooLarge && to - from > 1) {
      // `from` stays put, so the same cards are asked for again: 500, then 250, then 125. The
      // smaller size holds for the later batches too. Halving needs at least two cards, so it
      // never reaches 0; a single card goes on to the status check.
      batch = (to - from) / 2;
      continue;
    }
    if (!isMultiStatus(r)) return failure(r);
    const MultiStatus ms = davxml::parse(r.body);
    if (!ms.valid) return Error{0, "Risposta del server non leggibile (addressbook-multiget)"};
    // Only cards of this address book: the rest is no answer to what was asked.
    for (const DavResponse& d : ms.responses)
      if (const auto href = inside(d.href); href && d.props.contains(QStringLiteral("address-data")))
        out.push_back({*href, etagOf(d.props.value(QStringLiteral("getetag"))),
                       d.props.value(QStringLiteral("address-data")).toStdString()});
    from = to;
  }
  return out;
}

// With an empty URL when the card lies outside the book: the transport then sends nothing.
HttpRequest CardDavClient::writeRequest(const contactstore::Write& w) const {
  const auto url = at(w.href);
  HttpRequest req{w.card ? "PUT" : "DELETE", url ? *url : QUrl(), {}, {}};
  if (w.card) {
    req.body = QByteArray::fromStdString(*w.card);
    req.setHeader("Content-Type", "text/vcard; charset=utf-8");
    // No condition means a new card: "*" makes the server refuse if something already exists at
    // that address. Otherwise the write succeeds only while the card still has the etag last seen.
    if (w.condition.empty())
      req.setHeader("If-None-Match", "*");
    else
      req.setHeader("If-Match", QByteArray::fromStdString(w.condition));
  } else if (!w.condition.empty()) {
    // Without an etag the deletion is unconditional.
    req.setHeader("If-Match", QByteArray::fromStdString(w.condition));
  }
  return req;
}

// The address is checked first, since writeRequest() gave such a write an empty URL and its answer
// says nothing about the card. A 412 means the condition failed: the card changed on the server,
// which is a result and not an error.
Result<contactstore::WriteResult> CardDavClient::written(const contactstore::Write& w, const HttpResponse& r) const {
  if (!at(w.href)) return outside(w.href);
  if (r.status == 412) return contactstore::WriteResult{contactstore::Written::Changed, {}};
  if (w.card) {
    if (r.status < 200 || r.status >= 300) return failure(r);
    return contactstore::WriteResult{contactstore::Written::Done, r.header("etag").toStdString()};
  }
  // A card already gone is what the deletion wanted, so a 404 counts like a success.
  if (r.status == 404 || (r.status >= 200 && r.status < 300)) return contactstore::WriteResult{};
  return failure(r);
}

Result<contactstore::WriteResult> CardDavClient::put(const std::string& href, const std::string& card,
                                                   const std::string& ifMatch) {
  const contactstore::Write w{href, card, ifMatch};
  if (!at(href)) return outside(href);
  return written(w, http_.send(writeRequest(w)));
}

Result<contactstore::WriteResult> CardDavClient::remove(const std::string& href, const std::string& etag) {
  const contactstore::Write w{href, std::nullopt, etag};
  if (!at(href)) return outside(href);
  return written(w, http_.send(writeRequest(w)));
}

// Each write's outcome, failures included, reaches the caller through `done`, whose return value
// is handed on to the transport. The returned error stays empty.
std::optional<Error> CardDavClient::writeAll(std::size_t count, const WriteAt& write, const Written& done) {
  // Only the writes out on the network are kept, each until its answer.
  std::map<std::size_t, contactstore::Write> out;
  http_.sendAll(
      count,
      [&](std::size_t i) {
        // written() needs the write again when its answer comes, possibly out of order, hence the
        // map by index. References into a std::map stay valid while other entries come and go.
        const contactstore::Write& w = out[i] = write(i);
        return writeRequest(w);
      },
      [&](std::size_t i, const HttpResponse& r) {
        const auto w = out.find(i);
        const bool more = done(i, written(w->second, r));
        out.erase(w);
        return more;
      },
      kWritesInFlight);
  return std::nullopt;
}

namespace {

// As the transport says it of a redirect.
const std::string kElsewhere = "Il server rimanda a un altro indirizzo, non seguito: ";

// The single href a property holds, resolved against the address asked.
Result<QUrl> hrefProperty(HttpTransport& http, const QUrl& url, const char* prop, const QString& name) {
  // Depth 0 asks about this address alone; the first response with a non-empty value is taken.
  const HttpResponse r = http.send(request("PROPFIND", url, "0", propfind(prop)));
  if (!isMultiStatus(r)) return CardDavClient::failure(r);
  const MultiStatus ms = davxml::parse(r.body);
  for (const DavResponse& d : ms.responses) {
    if (d.props.value(name).isEmpty()) continue;
    const QUrl next = url.resolved(QUrl::fromEncoded(d.props.value(name).trimmed().toUtf8()));
    // The password goes only where the user sent it.
    if (!sameOrigin(next, url) || !next.userInfo().isEmpty())
      return Error{0, kElsewhere + next.toString(QUrl::RemoveUserInfo).toStdString()};
    return next;
  }
  return Error{0, "Il server non indica " + name.toStdString()};
}

}  // namespace

// Goes in three steps: from the start address to the user's principal, from there to the home of
// the address books, then the books listed in it. A start address with no path, or just "/", is
// tried at the well-known address first and then as given.
Result<std::vector<AddressBook>> CardDavClient::discover(HttpTransport& http, const QUrl& start) {
  std::vector<QUrl> tries;
  if (start.path().isEmpty() || start.path() == QLatin1String("/"))
    tries.push_back(start.resolved(QUrl(QStringLiteral("/.well-known/carddav"))));
  tries.push_back(start);
  std::optional<Error> firstError;
  QUrl principal;
  for (const QUrl& u : tries) {
    auto p = hrefProperty(http, u, "<D:current-user-principal/>", QStringLiteral("current-user-principal"));
    if (p) {
      principal = *p;
      break;
    }
    // A wrong password, or a pointer to another server: trying on would not help.
    if (p.error().number == 401 || p.error().description.rfind(kElsewhere, 0) == 0) return p.error();
    // The first failure is the one reported. `start` is always among the tries, so an error is set
    // whenever the loop ends without a principal.
    if (!firstError) firstError = p.error();
  }
  if (principal.isEmpty()) return *firstError;
  auto home = hrefProperty(http, principal, "<C:addressbook-home-set/>", QStringLiteral("addressbook-home-set"));
  if (!home) return home.error();
  // Depth 1 lists the home's direct children, where the address books are looked for.
  const HttpResponse r = http.send(request("PROPFIND", *home, "1", propfind("<D:resourcetype/><D:displayname/>")));
  if (!isMultiStatus(r)) return failure(r);
  std::vector<AddressBook> out;
  for (const DavResponse& d : davxml::parse(r.body).responses)
    if (d.resourceTypes.contains(QStringLiteral("addressbook")) &&
        sameOrigin(home->resolved(QUrl::fromEncoded(d.href.toUtf8())), *home)) {
      // Resolved against the home, not the start address, because the home's answer is where the
      // href came from.
      const QString href = QString::fromStdString(hrefOf(*home, d.href));
      out.push_back({href, d.props.value(QStringLiteral("displayname")).trimmed()});
    }
  if (out.empty()) return Error{0, "Nessuna rubrica trovata sul server"};
  return out;
}
