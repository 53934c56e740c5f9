#pragma once
// The reading of an import on a worker thread. The window's thread owns the
// program state, the platform and the bar; the worker reads the file and
// the archive and plans, touching nothing else, and hands back its result
// when it ends. "Interrompi" sets a flag the worker looks at between
// contacts; its progress comes to the window's thread as a signal.
#include <QObject>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "model/ArchiveSession.h"
#include "model/Contact.h"
#include "model/Exchange.h"

class FileSystem;
class QThread;

struct ImportReading {
  std::optional<Error> sourceError;   // the file to import could not be read
  std::optional<Error> archiveError;  // nor the archive
  ArchiveSnapshot archive;            // the archive as the reading found it
  contact::ImportPlan plan;
  exchange::Planned planned;
  std::size_t bytes = 0;  // the file's size
};

// Reads `source` and plans its contacts against the archive at `archivePath`;
// `progress` as for exchange::planFromFile.
ImportReading readImport(FileSystem& fs, const std::string& source, const std::string& archivePath,
                         const contact::Progress& progress);

class ImportRun : public QObject {
  Q_OBJECT

 public:
  // `done` runs on the window's thread with the reading, then finished() is emitted.
  ImportRun(FileSystem& fs, std::string source, std::string archivePath, QObject* parent,
            std::function<void(ImportReading&)> done);
  void start();
  ~ImportRun() override;  // stops the worker and waits for it
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  // Safe from any thread; the reading ends at its next step.
  void stop() { stopped_ = true; }
  bool stopRequested() const { return stopped_; }

 signals:
  // Bytes read so far of `total`; emitted by the worker, received queued.
  void progressed(qulonglong done, qulonglong total);
  // The reading is over, before `done` runs (the bar goes then).
  void readingEnded();
  // After `done`.
  void finished();

 private:
  void finish();

  std::atomic<bool> stopped_{false};
  ImportReading reading_;
  QThread* thread_ = nullptr;
  std::function<void(ImportReading&)> done_;
};
