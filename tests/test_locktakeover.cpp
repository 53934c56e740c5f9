// Taking over a lock left behind, with the other instances' steps forced in
// between ours: a fresh lock is never moved, two takers never both win, and
// a lock whose pid now belongs to another process is left behind.
#include <QtTest>

#include <sys/stat.h>

#include <functional>

#include "TestSupport.h"
#include "model/GuardedWrite.h"
#include "platform/os/OsFileSystem.h"

namespace {

// The real files, with one step of another instance run just before a
// chosen call of ours.
class InterleavedFileSystem : public OsFileSystem {
 public:
  std::function<void()> afterLockRead;  // after our first reading of the lock
  std::function<void()> beforeMove;     // before the lock is renamed aside
  std::function<bool()> lockIsLive;     // while true, a rename of the lock counts as moving a live one
  int movedLive = 0;
  std::int64_t startOfOwnPid = 0;       // what the start time of our own pid reads as (0: the real one)

  std::optional<Error> readAll(const std::string& path, std::string& data) override {
    auto e = OsFileSystem::readAll(path, data);
    if (endsWith(path, ".lock")) runOnce(afterLockRead);
    return e;
  }
  std::optional<Error> renameNoReplace(const std::string& from, const std::string& to) override {
    if (endsWith(from, ".lock")) {
      runOnce(beforeMove);
      if (lockIsLive && lockIsLive()) ++movedLive;
    }
    return OsFileSystem::renameNoReplace(from, to);
  }
  std::int64_t processStartTime(std::int64_t pid) override {
    if (startOfOwnPid && pid == processId()) return startOfOwnPid;
    return OsFileSystem::processStartTime(pid);
  }

 private:
  static bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
  static void runOnce(std::function<void()>& step) {
    if (!step) return;
    auto run = std::move(step);
    step = nullptr;
    run();
  }
};

std::int64_t nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// A lock file of the given text, its file time `age` seconds ago.
void writeLockFile(FileSystem& fs, const std::string& lock, const std::string& text, std::int64_t age) {
  fs.remove(lock);
  QVERIFY(!fs.createExclusive(lock, text));
  QVERIFY(!fs.setModifiedTime(lock, (nowSeconds() - age) * 1000000000));
}

std::string staleText() {
  shared::LockInfo info;
  info.host = "ALTROPC";
  info.pid = 4242;
  info.time = nowSeconds() - 900;
  return shared::lockText(info);
}

std::string freshText() {
  shared::LockInfo info;
  info.host = "TERZOPC";
  info.pid = 77;
  info.time = nowSeconds();
  return shared::lockText(info);
}

QStringList filesIn(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

shared::LockOptions quick(int retryMs = 200) {
  shared::LockOptions o;
  o.retryMs = retryMs;
  o.pollMs = 20;
  return o;
}

const shared::LockOptions Quick = quick();

}  // namespace

class TestLockTakeover : public QObject {
  Q_OBJECT
 private slots:
  void staleLockIsTakenOver() {
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    writeLockFile(fs, lock, staleText(), 900);
    shared::FileLock mine(fs, archive, Quick);
    QCOMPARE(mine.result(), shared::FileLock::Result::Taken);
    QVERIFY(mine.stillOurs());
    QCOMPARE(filesIn(f.path), QStringList{"Rubrica.dat.lock"});
    mine.release();
    QCOMPARE(filesIn(f.path), QStringList());
  }

  // Another instance takes the stale lock over and makes its own right after
  // we read the stale one: its lock is never moved, not even for an instant.
  void lockTakenByAnotherMeanwhileStays() {
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    writeLockFile(fs, lock, staleText(), 900);
    std::unique_ptr<shared::FileLock> other;
    fs.afterLockRead = [&] { other = std::make_unique<shared::FileLock>(fs, archive, Quick); };
    fs.lockIsLive = [&] { return other && other->result() == shared::FileLock::Result::Taken; };
    shared::FileLock mine(fs, archive, Quick);
    QVERIFY(other);
    QCOMPARE(other->result(), shared::FileLock::Result::Taken);
    QCOMPARE(mine.result(), shared::FileLock::Result::Busy);
    QCOMPARE(fs.movedLive, 0);
    QVERIFY(other->stillOurs());
    QCOMPARE(filesIn(f.path), QStringList{"Rubrica.dat.lock"});
  }

  // The stale lock goes (its owner's late release, say) and a new one comes
  // in the instant before ours is moved: it is moved, found not to be the
  // one judged, and put back.
  void freshLockMovedByMistakeIsPutBack() {
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    writeLockFile(fs, lock, staleText(), 900);
    const std::string fresh = freshText();
    fs.beforeMove = [&] {
      QVERIFY(!fs.remove(lock));
      QVERIFY(!fs.createExclusive(lock, fresh));
    };
    shared::FileLock mine(fs, archive, Quick);
    QCOMPARE(mine.result(), shared::FileLock::Result::Busy);
    std::string now;
    QVERIFY(!fs.readAll(lock, now));
    QCOMPARE(QByteArray::fromStdString(now), QByteArray::fromStdString(fresh));
    QCOMPARE(filesIn(f.path), QStringList{"Rubrica.dat.lock"});
  }

  void takeoverFileLeftBehind_data() {
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("taken");
    QTest::newRow("cut short a minute ago") << 60 << true;
    QTest::newRow("another takeover under way") << 1 << false;
  }
  void takeoverFileLeftBehind() {
    QFETCH(int, age);
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    writeLockFile(fs, lock, staleText(), 900);
    writeLockFile(fs, lock + shared::TakeoverSuffix, freshText(), age);
    shared::FileLock mine(fs, archive, Quick);
    QTEST(mine.result() == shared::FileLock::Result::Taken, "taken");
    if (mine.result() == shared::FileLock::Result::Taken)
      QCOMPARE(filesIn(f.path), QStringList{"Rubrica.dat.lock"});
  }

  // A lock naming this computer and a running pid: held while that process
  // is the one that wrote it, left behind once the pid is another's.
  void pidTakenByAnotherProcess_data() {
    QTest::addColumn<bool>("reused");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the writer still runs") << false << false;
    QTest::newRow("the pid is another process's now") << true << true;
  }
  void pidTakenByAnotherProcess() {
    QFETCH(bool, reused);
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    shared::LockInfo info;
    info.host = fs.hostName();
    info.pid = fs.processId();
    info.time = nowSeconds() - 61;
    info.start = fs.processStartTime(info.pid);
    QVERIFY(info.start > 0);
    writeLockFile(fs, lock, shared::lockText(info), 61);
    if (reused) fs.startOfOwnPid = info.start + 5000;
    shared::FileLock mine(fs, archive, Quick);
    QTEST(mine.result() == shared::FileLock::Result::Taken, "taken");
  }

  // A pipe in the lock's place would hang every save: it is reported at once.
  void pipeInPlaceOfTheLock() {
    TestFolder f;
    InterleavedFileSystem fs;
    const std::string archive = f.file("Rubrica.dat"), lock = shared::lockPathFor(archive);
    QCOMPARE(::mkfifo(lock.c_str(), 0600), 0);
    shared::FileLock mine(fs, archive, quick(3000));
    QCOMPARE(mine.result(), shared::FileLock::Result::Failed);  // not Busy: nothing to wait for
    QVERIFY(mine.error());
    QCOMPARE(mine.error()->number, 75);
    QVERIFY(QString::fromStdString(mine.error()->description).contains(QString::fromStdString(lock)));
  }
};

QTEST_GUILESS_MAIN(TestLockTakeover)
#include "test_locktakeover.moc"
