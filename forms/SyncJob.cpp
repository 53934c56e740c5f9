/*
 * Runs a search or a sync on a worker thread and lets it stop midway to put a question to the
 * window. The worker fills out_ while it runs, and the window reads it only after finished(). A
 * question blocks the worker on wake_ until answer() or interrupt() changes the flags guarded by
 * mutex_.
 */
#include "forms/SyncJob.h"

#include <QThread>

SyncJob::SyncJob(FileSystem& fs, syncservice::Connect connect, Input input, QObject* parent)
    : QObject(parent), fs_(fs), connect_(std::move(connect)), in_(std::move(input)) {}

SyncJob::~SyncJob() {
  if (!thread_) return;
  // Also wakes a worker blocked on a question; without it the wait below might never end.
  interrupt();
  thread_->wait();
  delete thread_;
}

void SyncJob::start() {
  thread_ = QThread::create([this] { work(); });
  thread_->setObjectName(QStringLiteral("SyncJob"));
  // Queued: finished() is emitted on the window's thread, after work() returned.
  connect(thread_, &QThread::finished, this, &SyncJob::finished, Qt::QueuedConnection);
  thread_->start();
}

void SyncJob::answer(bool yes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = yes;
    waiting_ = false;
  }
  wake_.notify_all();
}

void SyncJob::interrupt() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
  }
  wake_.notify_all();
}

// On the worker: waits for the window's answer; an interruption is a "No".
bool SyncJob::ask(Ask kind, const QString& text) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (cancel_) return false;
  // Set before the signal goes out, so an early answer is not lost. The signal must be delivered
  // queued: a direct slot calling answer() would block on the mutex held here.
  waiting_ = true;
  emit asked(kind, text);
  wake_.wait(lock, [this] { return !waiting_ || cancel_; });
  waiting_ = false;
  return !cancel_ && answer_;
}

syncrun::EmptyAnswer SyncJob::emptySide(const synctext::EmptySide& e) {
  QString where = in_.archiveName;
  if (e.serverEmpty) where = syncservice::collectionUrl(out_.account);
  if (where.isEmpty()) where = QString::fromStdString(out_.account.server);
  const std::string quoted = "“" + where.toStdString() + "”";
  // Restoring is offered first, mirroring only after a "No". An interruption answers both with
  // "No" and so ends in Stop.
  if (ask(Safe, QString::fromStdString(synctext::restoreQuestion(e, quoted)))) return syncrun::EmptyAnswer::Restore;
  if (ask(Destructive, QString::fromStdString(synctext::mirrorQuestion(e)))) return syncrun::EmptyAnswer::Mirror;
  return syncrun::EmptyAnswer::Stop;
}

// One attempt; false when it failed on a certificate not yet accepted (in `refused`).
bool SyncJob::once(syncservice::Connection& c, QString& refused) {
  if (in_.task == Task::Discover) {
    out_.found = syncservice::discover(c, out_.account, &cancel_);
    refused = out_.found.untrustedFingerprint;
    return out_.found.books.ok() || refused.isEmpty();
  }
  syncservice::Request r;
  r.account = out_.account;
  r.password = in_.password;
  r.archivePath = in_.archivePath;
  r.options.choices = in_.choices;
  r.options.askDeletes = [this](const std::string& q) { return ask(Destructive, QString::fromStdString(q)); };
  r.options.emptySide = [this](const synctext::EmptySide& e) { return emptySide(e); };
  r.options.progress = [this](std::size_t done, std::size_t total) {
    emit progress(static_cast<qlonglong>(done), static_cast<qlonglong>(total));
  };
  out_.sync = syncservice::run(fs_, c, r, &cancel_);
  refused = out_.sync.untrustedFingerprint;
  return !out_.sync.report.error || refused.isEmpty();
}

void SyncJob::work() {
  out_.account = in_.account;
  for (int attempt = 0; attempt < 2; ++attempt) {
    QString refused;
    {
      // Each attempt makes its own connection, since the account may have gained a fingerprint.
      // The scope closes it before the user is asked.
      const std::unique_ptr<syncservice::Connection> c = connect_(out_.account, in_.password);
      if (once(*c, refused)) break;
    }
    // The one certificate question, for "Prova" and the sync alike.
    if (attempt > 0 || !ask(Certificate, refused)) break;
    out_.account.fingerprints.push_back(refused.toLower().toStdString());
  }
  // A sync that completed despite a late interruption does not count as interrupted; a search
  // does.
  out_.interrupted =
      cancel_.load() && (in_.task == Task::Discover || out_.sync.report.error || out_.sync.report.declined);
}
