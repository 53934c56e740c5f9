#pragma once
// A sync, or the search of an account's address books, on a thread of its
// own so the window keeps answering. The job object lives on the window's
// thread; only work() runs on the worker. Progress and questions come back
// as queued signals; answers and "Interrompi" go in through calls that only
// set a flag under a lock, so the window's thread never waits on the worker.
#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>

#include "platform/SyncService.h"

class QThread;

class SyncJob : public QObject {
  Q_OBJECT
 public:
  enum class Task { Discover, Sync };
  enum Ask { Certificate, Safe /* "Sì" changes nothing that exists */, Destructive /* "Sì" deletes */ };
  struct Input {
    Task task = Task::Sync;
    SyncAccount account;
    QString password;
    std::string archivePath;
    QString archiveName;
    syncplan::Choices choices;
  };
  struct Output {
    syncservice::Result sync;  // of a sync
    syncservice::Found found;  // of a search
    SyncAccount account;       // with the certificates accepted on the way
    bool interrupted = false;
  };

  SyncJob(FileSystem& fs, syncservice::Connect connect, Input input, QObject* parent = nullptr);
  // Interrupts and waits for the worker: it stops before its next request.
  ~SyncJob() override;

  void start();
  // The user's answer to the question last asked.
  void answer(bool yes);
  void interrupt();
  Task task() const { return in_.task; }
  // Read once finished() has come.
  const Output& output() const { return out_; }

 signals:
  void progress(qlonglong done, qlonglong total);
  // For a certificate the text is its SHA-256 fingerprint; the window answers with answer().
  void asked(int kind, const QString& text);
  void finished();

 private:
  void work();
  bool once(syncservice::Connection& c, QString& refused);
  bool ask(Ask kind, const QString& text);
  syncrun::EmptyAnswer emptySide(const synctext::EmptySide& e);

  FileSystem& fs_;
  syncservice::Connect connect_;
  Input in_;
  Output out_;
  QThread* thread_ = nullptr;
  syncservice::Cancel cancel_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool waiting_ = false;
  bool answer_ = false;
};
