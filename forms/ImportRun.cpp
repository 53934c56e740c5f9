/*
 * Reads an import file and the archive, then plans the contacts, on a worker thread. ImportRun
 * wraps readImport: start launches the thread, progress leaves as a signal, and the stop flag goes
 * back as the progress callback's return value. When the thread ends, finish hands the reading to
 * the callback on the window's thread.
 */
#include "forms/ImportRun.h"

#include <QThread>

#include "model/FileSystem.h"

ImportReading readImport(FileSystem& fs, const std::string& source, const std::string& archivePath,
                         const contact::Progress& progress) {
  ImportReading r;
  std::string bytes;
  // An error ends the reading here, before the archive is touched.
  if ((r.sourceError = exchange::readImportFile(fs, source, bytes))) return r;
  r.bytes = bytes.size();
  ArchiveSession where;
  where.FileRubrica = archivePath;
  auto read = where.read(fs);
  if (!read) {
    r.archiveError = read.error();
    return r;
  }
  r.archive = std::move(read.value());
  r.planned = exchange::planFromFile(r.archive.table, bytes, exchange::formatToRead(source, bytes), r.plan, progress);
  return r;
}

ImportRun::ImportRun(FileSystem& fs, std::string source, std::string archivePath, QObject* parent,
                     std::function<void(ImportReading&)> done)
    : QObject(parent), done_(std::move(done)) {
  setObjectName(QStringLiteral("ImportRun"));
  // The worker writes reading_ only; the window's thread reads it once
  // the thread has finished.
  thread_ = QThread::create([this, &fs, source = std::move(source), archivePath = std::move(archivePath)] {
    reading_ = readImport(fs, source, archivePath, [this](std::size_t done, std::size_t total) {
      emit progressed(done, total);
      return !stopped_;
    });
  });
  thread_->setObjectName(QStringLiteral("ImportWorker"));
  connect(thread_, &QThread::finished, this, &ImportRun::finish);
}

void ImportRun::start() { thread_->start(); }

// The worker uses this object and `fs`, so it must have ended before either goes.
ImportRun::~ImportRun() {
  stop();
  thread_->wait();
  delete thread_;
}

void ImportRun::finish() {
  if (stopped_) reading_.planned.stopped = true;  // asked before the result came: honoured
  emit readingEnded();
  auto done = std::move(done_);
  if (done) done(reading_);
  emit finished();
}
