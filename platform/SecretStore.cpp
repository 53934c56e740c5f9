/*
 * Makes the keychain's asynchronous jobs look like plain calls: read and write build a job, and
 * runJob waits in a local event loop until it has finished.
 */
#include "platform/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QUrl>

namespace secretstore {
namespace {

const QString kService = QStringLiteral("rubrica-sincronizzazione");

template <class Job>
bool runJob(Job& job) {
  QEventLoop loop;
  // The job sits on the caller's stack and is still read after it finishes, so it must not delete
  // itself.
  job.setAutoDelete(false);
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  return job.error() == QKeychain::NoError;
}

}  // namespace

QString keyFor(const QString& server, const QString& user) {
  // Scheme, port and path drop out of the key.
  return user + QLatin1Char('@') + QUrl(server.trimmed()).host().toLower();
}

std::optional<QString> read(const QString& key) {
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(key);
  if (!runJob(job)) return std::nullopt;
  return job.textData();
}

bool write(const QString& key, const QString& password) {
  QKeychain::WritePasswordJob job(kService);
  job.setKey(key);
  job.setTextData(password);
  return runJob(job);
}

}  // namespace secretstore
