#pragma once
// "Elenco" over a long archive: the drop-down shows the file's first records
// at once, and the whole file is read on a thread of its own once the list
// is painted, into a session apart. The program's table changes only when
// that read is taken in, whole, on this thread: as soon as it is done, and
// at the latest when the list closes, a line is chosen or the next command
// needs the table.
#include <QObject>
#include <functional>
#include <future>
#include <memory>

#include "model/ArchiveSession.h"

class NameChooser;
class Platform;
class QWidget;
struct ProgramState;

class NameListRead : public QObject {
  Q_OBJECT
 public:
  // `emptied` tells the user that the archive holds no record any more.
  NameListRead(ProgramState& state, Platform& platform, NameChooser& chooser, QWidget* window,
               std::function<void()> emptied);
  ~NameListRead() override;

  // The full list shown from the file's first records when it holds more
  // than those; false, and nothing done, otherwise.
  bool offer();
  // The read, when one is on its way, waited for and taken in: the table
  // replaced whole, errors reported as a load reports them, the list mended
  // where the file no longer holds what its head showed.
  void takeIn();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void start();

  ProgramState& state_;
  Platform& platform_;
  NameChooser& chooser_;
  QWidget* window_;
  std::function<void()> emptied_;
  RecordTable testa_;
  std::shared_ptr<ArchiveSession> letta_;  // the session the read fills, while it is on its way
  std::future<Result<archive::LoadResult>> lettura_;
  // The program's session when the read started: a read is taken in only
  // over that very session, never over one another load, write or archive
  // made meanwhile.
  struct Sessione {
    std::string file;
    const RecordRubrica* tabella = nullptr;
    std::size_t record = 0;
    std::int16_t numRecord = 0;
    shared::Fingerprint suDisco;
    bool operator==(const Sessione& o) const {
      return file == o.file && tabella == o.tabella && record == o.record && numRecord == o.numRecord &&
             suDisco.path == o.suDisco.path && suDisco.stat == o.suDisco.stat;
    }
  };
  Sessione sessione() const;
  Sessione prima_;
};
