#include "platform/SyncService.h"

#include <QStringList>

#include "model/Backups.h"
#include "model/SyncState.h"
#include "platform/CardDavClient.h"
#include "platform/QtHttpTransport.h"
#include "platform/os/LocalClock.h"

namespace syncservice {
namespace {

// Remembers the last certificate refused, so the caller can offer it.
class WatchingTransport : public HttpTransport {
 public:
  explicit WatchingTransport(HttpTransport& inner) : inner_(inner) {}
  HttpResponse send(const HttpRequest& r) override {
    HttpResponse a = inner_.send(r);
    if (!a.untrustedFingerprint.isEmpty()) refused = a.untrustedFingerprint;
    return a;
  }
  QString refused;

 private:
  HttpTransport& inner_;
};

// The copies of the archive, beside it as the options say, before the sync changes it.
std::function<std::optional<Error>()> copiesBeforeSync(FileSystem& fs, const std::string& archivePath) {
  return [&fs, archivePath] {
    const auto slash = archivePath.find_last_of("/\\");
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

}  // namespace

QString collectionUrl(const SyncAccount& account) {
  if (account.addressBook.empty()) return QString();
  const QUrl base(QString::fromStdString(account.server).trimmed());
  return base.resolved(QUrl::fromEncoded(QByteArray::fromStdString(account.addressBook))).toString();
}

Result run(FileSystem& fs, Request request) {
  Result out;
  auto fail = [&out](const std::string& text) {
    out.report.error = Error{0, text};
    return out;
  };
  if (auto problem = syncsettings::addressProblem(request.account.server)) return fail(*problem);
  QtHttpTransport qt(QString::fromStdString(request.account.user), request.password, prints(request.account));
  qt.setTimeout(request.timeoutMs);
  WatchingTransport http(qt);
  std::string book = request.account.addressBook;
  if (book.empty()) {
    const auto found = CardDavClient::discover(http, QUrl(QString::fromStdString(request.account.server).trimmed()));
    out.untrustedFingerprint = http.refused;
    if (!found) return fail(found.error().description);
    if (found->size() != 1) return fail("Il server ha più rubriche: sceglierne una nella finestra Sincronizzazione");
    book = found->front().href.toStdString();
    request.account.addressBook = book;
  }
  CardDavClient client(http, QUrl(collectionUrl(request.account)));
  syncrun::Options& o = request.options;
  o.archivePath = request.archivePath;
  o.statePath = syncstate::pathFor(request.archivePath);
  o.collection = collectionUrl(request.account).toStdString();
  if (!o.beforeLocalChange) o.beforeLocalChange = copiesBeforeSync(fs, request.archivePath);
  out.report = syncrun::run(client, fs, o);
  out.untrustedFingerprint = http.refused;
  return out;
}

}  // namespace syncservice
