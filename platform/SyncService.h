#pragma once
// One sync of an archive with the account's address book, and the search of
// the account's address books: what the command line and the dialog share.
// The requests go through a Connection given from outside: CardDAV over
// Qt's HTTP for the program, an address book in memory for the tests.
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "model/ContactStore.h"
#include "model/FileSystem.h"
#include "model/SyncRun.h"
#include "model/SyncSettings.h"
#include "platform/CardDavClient.h"
#include "platform/HttpTransport.h"

namespace syncservice {

class Connection {
 public:
  virtual ~Connection() = default;
  // The address books found from the server's address.
  virtual ::Result<std::vector<AddressBook>> discover(const QUrl& start) = 0;
  // The address book at this full address; valid as long as the connection.
  virtual ContactStore& book(const QUrl& collection) = 0;
  // The last certificate that did not verify and was not accepted, if any.
  virtual QString refusedCertificate() const = 0;
  // Once set, no further request goes out: also inside one step of many requests.
  virtual void stopWhen(const std::atomic<bool>* cancel) { (void)cancel; }
};

// CardDAV over a transport the caller owns.
class DavConnection : public Connection {
 public:
  explicit DavConnection(HttpTransport& http);
  ~DavConnection() override;
  ::Result<std::vector<AddressBook>> discover(const QUrl& start) override;
  ContactStore& book(const QUrl& collection) override;
  QString refusedCertificate() const override;
  void stopWhen(const std::atomic<bool>* cancel) override;

 private:
  class Watching;
  std::unique_ptr<Watching> http_;
  std::unique_ptr<CardDavClient> client_;
};

// Makes the connection for an account; called on the thread that then uses
// it (Qt's network objects belong to the thread that made them).
using Connect = std::function<std::unique_ptr<Connection>(const SyncAccount& account, const QString& password)>;
// Qt's HTTP with the account's user, password and accepted certificates.
Connect network(int timeoutMs = 30000);

// Set from any thread; the sync stops before its next request.
using Cancel = std::atomic<bool>;

struct Request {
  SyncAccount account;
  QString password;
  std::string archivePath;
  syncrun::Options options;  // paths and collection are filled in here
  int timeoutMs = 30000;     // for the network connection run() makes itself
};

struct Result {
  syncrun::Report report;
  QString untrustedFingerprint;  // the certificate to show the user, when that stopped it
  bool interrupted = false;      // stopped by the user between two requests
};

Result run(FileSystem& fs, Connection& connection, Request request, const Cancel* cancel = nullptr);
// The same over the network.
Result run(FileSystem& fs, Request request);

struct Found {
  ::Result<std::vector<AddressBook>> books = Error{0, ""};
  QString untrustedFingerprint;
};
// The account's address books, as "Prova" lists them.
Found discover(Connection& connection, const SyncAccount& account, const Cancel* cancel = nullptr);

// The address of the account's address book, or nothing when it has none.
QString collectionUrl(const SyncAccount& account);

// The text of a stopped request.
extern const char* const InterruptedText;

}  // namespace syncservice
