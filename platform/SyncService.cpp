/*
 * Syncs an archive with a CardDAV address book, or only looks up the account's address books. run
 * checks the server address, finds the address book when the account names none, fills in the
 * paths and hands the work to syncrun::run. One cancel flag is read at two levels: Watching tests
 * it before HTTP requests leave, Stoppable before store calls. Watching also notes refused
 * certificates, which go back to the caller with the result. stopWhen has to come before the
 * requests it is meant to stop.
 */
#include "platform/SyncService.h"

#include <QStringList>

#include "model/Backups.h"
#include "model/SyncState.h"
#include "platform/QtHttpTransport.h"
#include "platform/os/LocalClock.h"

namespace syncservice {

const char* const InterruptedText = "interrotta dall'utente";

// Remembers the last certificate refused, so the caller can offer it.
class DavConnection::Watching : public HttpTransport {
 public:
  explicit Watching(HttpTransport& inner) : inner_(inner) {}
  HttpResponse send(const HttpRequest& r) override {
    if (cancel && cancel->load()) {
      HttpResponse stopped;
      stopped.error = QString::fromUtf8(InterruptedText);
      return stopped;
    }
    HttpResponse a = inner_.send(r);
    if (!a.untrustedFingerprint.isEmpty()) refused = a.untrustedFingerprint;
    return a;
  }
  // Once interrupted nothing more goes out; what is out is still answered.
  void sendAll(std::size_t count, const RequestAt& request, const Answered& answered, int inFlight) override {
    // A cancelled batch returns without calling answered, so silence here does not mean success;
    // Stoppable::writeAll checks the flag again for that reason.
    if (count == 0 || (cancel && cancel->load())) return;
    inner_.sendAll(
        count, request,
        [&](std::size_t i, const HttpResponse& a) {
          if (!a.untrustedFingerprint.isEmpty()) refused = a.untrustedFingerprint;
          // The answer is delivered before the flag is tested, so a write the server has already
          // taken still gets recorded.
          return answered(i, a) && !(cancel && cancel->load());
        },
        inFlight);
  }
  QString refused;
  // Not owned; null means the requests cannot be cancelled. The flag must outlive the requests
  // that read it.
  const std::atomic<bool>* cancel = nullptr;

 private:
  HttpTransport& inner_;
};

DavConnection::DavConnection(HttpTransport& http) : http_(std::make_unique<Watching>(http)) {}
// Defined here because Watching is incomplete in the header and http_ has to delete it.
DavConnection::~DavConnection() = default;

::Result<std::vector<AddressBook>> DavConnection::discover(const QUrl& start) {
  return CardDavClient::discover(*http_, start);
}

ContactStore& DavConnection::book(const QUrl& collection) {
  // Destroys the client of an earlier call, so work with one address book at a time.
  client_ = std::make_unique<CardDavClient>(*http_, collection);
  return *client_;
}

QString DavConnection::refusedCertificate() const { return http_->refused; }

void DavConnection::stopWhen(const std::atomic<bool>* cancel) { http_->cancel = cancel; }

namespace {

// The copies of the archive, beside it as the options say, before the sync changes it.
std::function<std::optional<Error>()> copiesBeforeSync(FileSystem& fs, const std::string& archivePath) {
  // The clock and the options are read when the hook runs, not when it is made. fs is held by
  // reference and must still exist then.
  return [&fs, archivePath] {
    const auto slash = archivePath.find_last_of("/\\");
    // The separator stays on: "dir/a.dat" has its slash at 3 and gives "dir/". A bare file name
    // gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1);
    return backups::copyBeforeChange(
        fs, archivePath, backups::planFor(fs, folder, backups::Cause::Sincronizzazione, localNow()));
  };
}

QStringList prints(const SyncAccount& a) {
  QStringList out;
  for (const std::string& f : a.fingerprints) out << QString::fromStdString(f);
  return out;
}

// Qt's transport and the CardDAV connection over it, owned together.
class NetworkConnection : public DavConnection {
 public:
  // The base is initialised before owned_, so *http is still valid there. Moving the pointer
  // afterwards does not move the transport, and the base's reference holds.
  explicit NetworkConnection(std::unique_ptr<QtHttpTransport> http) : DavConnection(*http), owned_(std::move(http)) {}

 private:
  std::unique_ptr<QtHttpTransport> owned_;
};

// Refuses every call once the user has interrupted: the run then ends as
// after a failure, keeping what the server already took.
class Stoppable : public ContactStore {
 public:
  Stoppable(ContactStore& inner, const Cancel* cancel) : inner_(inner), cancel_(cancel) {}
  bool stopped() const { return cancel_ && cancel_->load(); }

  ::Result<contactstore::Listing> list(const std::string& token) override {
    if (stopped()) return interrupted();
    return inner_.list(token);
  }
  ::Result<std::vector<contactstore::Card>> fetch(const std::vector<std::string>& hrefs) override {
    if (stopped()) return interrupted();
    return inner_.fetch(hrefs);
  }
  ::Result<contactstore::WriteResult> put(const std::string& href, const std::string& card,
                                        const std::string& ifMatch) override {
    if (stopped()) return interrupted();
    return inner_.put(href, card, ifMatch);
  }
  ::Result<contactstore::WriteResult> remove(const std::string& href, const std::string& etag) override {
    if (stopped()) return interrupted();
    return inner_.remove(href, etag);
  }
  std::optional<Error> writeAll(std::size_t count, const WriteAt& write, const Written& written) override {
    if (stopped()) return interrupted();
    bool more = true;
    auto e = inner_.writeAll(count, write, [&](std::size_t i, const ::Result<contactstore::WriteResult>& r) {
      // Kept apart from the flag, because a false return below can mean either that the caller
      // wants no more or that the user interrupted.
      more = written(i, r);
      return more && !stopped();
    });
    // An error from the inner store is kept, and a stop the caller asked for itself is not
    // reported as an interruption.
    if (!e && more && stopped()) e = interrupted();
    return e;
  }

 private:
  static Error interrupted() { return Error{0, InterruptedText}; }
  ContactStore& inner_;
  const Cancel* cancel_;
};

}  // namespace

Connect network(int timeoutMs) {
  return [timeoutMs](const SyncAccount& account, const QString& password) -> std::unique_ptr<Connection> {
    auto http = std::make_unique<QtHttpTransport>(QString::fromStdString(account.user), password, prints(account));
    http->setTimeout(timeoutMs);
    // Requests, and the password with them, go to this server only.
    http->setServer(QUrl(QString::fromStdString(account.server).trimmed()));
    return std::make_unique<NetworkConnection>(std::move(http));
  };
}

QString collectionUrl(const SyncAccount& account) {
  if (account.addressBook.empty()) return QString();
  // Always a path on the account's server: "//host/..." names no other one.
  QUrl url(QString::fromStdString(account.server).trimmed());
  // A relative address book is completed from the server's address. Only the path is taken from
  // the outcome: "//other/x/" resolves to host "other" and path "/x/", and just "/x/" is used
  // below.
  const QUrl book = url.resolved(QUrl::fromEncoded(QByteArray::fromStdString(account.addressBook)));
  url.setQuery(QString());
  url.setFragment(QString());
  // The path is carried over in encoded form, so a "%2F" inside a name does not turn into a
  // separator.
  url.setPath(book.path(QUrl::FullyEncoded), QUrl::TolerantMode);
  return url.toString();
}

Found discover(Connection& connection, const SyncAccount& account, const Cancel* cancel) {
  Found out;
  connection.stopWhen(cancel);
  if (auto problem = syncsettings::addressProblem(account.server)) {
    out.books = Error{0, *problem};
    return out;
  }
  out.books = connection.discover(QUrl(QString::fromStdString(account.server).trimmed()));
  out.untrustedFingerprint = connection.refusedCertificate();
  return out;
}

Result run(FileSystem& fs, Connection& connection, Request request, const Cancel* cancel) {
  Result out;
  // Returns a copy of out as it stands, so whatever the caller should see besides the error must
  // be stored before this is called.
  auto fail = [&out](const std::string& text) {
    out.report.error = Error{0, text};
    return out;
  };
  // Checked here as well as in discover, which is skipped when the account already names an
  // address book.
  if (auto problem = syncsettings::addressProblem(request.account.server)) return fail(*problem);
  connection.stopWhen(cancel);
  if (request.account.addressBook.empty()) {
    const Found found = discover(connection, request.account, cancel);
    // Stored ahead of the checks so that a failed search still reports the certificate.
    out.untrustedFingerprint = found.untrustedFingerprint;
    if (!found.books) return fail(found.books.error().description);
    // Only a single result is taken without asking. It goes into this run's own copy of the
    // request, so the caller's account is unchanged.
    if (found.books->size() != 1)
      return fail("Il server ha più rubriche: sceglierne una nella finestra Sincronizzazione");
    request.account.addressBook = found.books->front().href.toStdString();
  }
  Stoppable server(connection.book(QUrl(collectionUrl(request.account))), cancel);
  syncrun::Options& o = request.options;
  o.archivePath = request.archivePath;
  o.statePath = syncstate::pathFor(request.archivePath);
  o.collection = collectionUrl(request.account).toStdString();
  // A hook supplied by the caller takes precedence over the default copies.
  if (!o.beforeLocalChange) o.beforeLocalChange = copiesBeforeSync(fs, request.archivePath);
  out.report = syncrun::run(server, fs, o);
  out.untrustedFingerprint = connection.refusedCertificate();
  // Both conditions count: a flag set after the last request leaves a successful sync, which is
  // not an interruption.
  out.interrupted = server.stopped() && out.report.error.has_value();
  return out;
}

Result run(FileSystem& fs, Request request) {
  // The connection is made from the account and password before the request is moved away. No
  // cancel flag is passed, so this form runs to its end.
  const std::unique_ptr<Connection> c = network(request.timeoutMs)(request.account, request.password);
  return run(fs, *c, std::move(request));
}

}  // namespace syncservice
