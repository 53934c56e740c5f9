#pragma once
// One sync of an archive with the account's address book over the network:
// what the command line and the dialog share.
#include <QString>

#include "model/FileSystem.h"
#include "model/SyncRun.h"
#include "model/SyncSettings.h"

namespace syncservice {

struct Request {
  SyncAccount account;
  QString password;
  std::string archivePath;
  syncrun::Options options;  // paths and collection are filled in here
  int timeoutMs = 30000;
};

struct Result {
  syncrun::Report report;
  QString untrustedFingerprint;  // the certificate to show the user, when that stopped it
};

Result run(FileSystem& fs, Request request);

// The address of the account's address book, or nothing when it has none.
QString collectionUrl(const SyncAccount& account);

}  // namespace syncservice
