// The rules for files that several instances write: the fingerprint of a
// file as read and the judgement of a lock file found in the way.
#include <QtTest>

#include "model/SharedFile.h"

using shared::LockInfo;
using shared::LockState;

// Runs the sharing rules on tables of made-up values: file stats, process start times, clocks and
// host names are all passed in as arguments, so no row has to wait or needs a second computer. One
// group compares a file's fingerprint at reading with its later stat. The other writes and parses
// the text of a lock, then decides whether its owner still holds it. The two types are declared to
// Qt so that they can be table columns.
Q_DECLARE_METATYPE(LockState)
Q_DECLARE_METATYPE(FileStat)

class TestShared : public QObject {
  Q_OBJECT

 private slots:
  void fingerprints_data() {
    QTest::addColumn<FileStat>("before");  // the stat before the read
    QTest::addColumn<FileStat>("after");   // and after it
    QTest::addColumn<FileStat>("now");     // when the file is checked
    QTest::addColumn<bool>("same");
    // The values are existence, length and time; a default FileStat stands for a missing file.
    const FileStat f{true, 400, 7000};
    QTest::newRow("untouched") << f << f << f << true;
    QTest::newRow("other length") << f << f << FileStat{true, 401, 7000} << false;
    QTest::newRow("other time") << f << f << FileStat{true, 400, 7001} << false;
    QTest::newRow("gone") << f << f << FileStat{} << false;
    // The stats after the read and now are equal, yet the content read may be the older one. The
    // fingerprint must therefore not simply adopt the later stat.
    QTest::newRow("replaced while read") << f << FileStat{true, 400, 7001} << FileStat{true, 400, 7001} << false;
    QTest::newRow("missing, still missing") << FileStat{} << FileStat{} << FileStat{} << true;
    QTest::newRow("missing, created") << FileStat{} << FileStat{} << FileStat{true, 0, 7000} << false;
    // A file that was missing and is empty after the read counts as created by the read itself, so
    // its new stat is accepted as the known state.
    QTest::newRow("created empty by the read")
        << FileStat{} << FileStat{true, 0, 7000} << FileStat{true, 0, 7000} << true;
    // Here the new file already has 163 bytes that another instance wrote and this read may not
    // have seen, so it must count as changed.
    QTest::newRow("created with records meanwhile")
        << FileStat{} << FileStat{true, 163, 7000} << FileStat{true, 163, 7000} << false;
  }
  void fingerprints() {
    QFETCH(FileStat, before);
    QFETCH(FileStat, after);
    QFETCH(FileStat, now);
    const shared::Fingerprint was = shared::fingerprintOfRead("/a/Rubrica.dat", before, after);
    // A missing file also gives a known fingerprint; absence is a state that can be compared.
    QVERIFY(was.known());
    QTEST(shared::sameFile(was, now), "same");
  }

  void laterTimes() {
    // Each step is later than the last, and the last is more than the two
    // seconds of the coarsest file systems.
    const std::int64_t old = 1766000000ll * 1000000000;
    std::int64_t last = old;
    for (int i = 0; i < shared::LaterTimeAttempts; ++i) {
      QVERIFY(shared::laterTime(old, i) > last);
      // The next attempt is compared with this one, so the times must rise strictly from attempt
      // to attempt, not just stay above the old time.
      last = shared::laterTime(old, i);
    }
    QVERIFY(last - old >= 2000000000);
  }

  void lockTextRoundTrip() {
    LockInfo info;
    info.host = "UFFICIO-2";
    info.pid = 4711;
    info.time = 1766000000;
    const std::string text = shared::lockText(info);
    // With no start time set, the text has three lines and no empty fourth one.
    QCOMPARE(QByteArray::fromStdString(text), QByteArray("UFFICIO-2\r\n4711\r\n1766000000\r\n"));
    const LockInfo back = shared::parseLock(text);
    QVERIFY(back.valid);
    QCOMPARE(back.host, info.host);
    QCOMPARE(back.pid, info.pid);
    QCOMPARE(back.time, info.time);
    QCOMPARE(shared::lockPathFor("/srv/Rubrica.dat"), std::string("/srv/Rubrica.dat.lock"));
    // The process's start time goes in a fourth line, which a lock of an
    // earlier version does not have.
    info.start = 1765999990123;
    QCOMPARE(QByteArray::fromStdString(shared::lockText(info)),
             QByteArray("UFFICIO-2\r\n4711\r\n1766000000\r\n1765999990123\r\n"));
    QCOMPARE(shared::parseLock(shared::lockText(info)).start, info.start);
    // A missing fourth line is read as 0, which sameProcess takes as not known.
    QCOMPARE(back.start, std::int64_t(0));
  }

  void sameProcess_data() {
    QTest::addColumn<qlonglong>("written");  // the start time in the lock
    QTest::addColumn<bool>("running");       // a process has that pid
    QTest::addColumn<qlonglong>("now");      // that process's start time
    QTest::addColumn<bool>("same");
    QTest::newRow("the writer itself") << 5000ll << true << 5000ll << true;
    QTest::newRow("pid taken by a later process") << 5000ll << true << 9000ll << false;
    QTest::newRow("no process with that pid") << 5000ll << false << 0ll << false;
    // A start time of 0 on either side cannot be compared, so a running process with that pid is
    // enough to count as the writer.
    QTest::newRow("lock of an earlier version") << 0ll << true << 9000ll << true;
    QTest::newRow("start not known here") << 5000ll << true << 0ll << true;
  }
  void sameProcess() {
    QFETCH(qlonglong, written);
    QFETCH(bool, running);
    QFETCH(qlonglong, now);
    LockInfo info;
    info.valid = true;
    info.start = written;
    QTEST(shared::sameProcess(info, running, now), "same");
  }

  void brokenLockText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty (being written)") << QByteArray();
    // The last line has no line end. Its digits alone would pass as a time, and a very old one,
    // making a lock still being written look abandoned.
    QTest::newRow("cut short") << QByteArray("PC\r\n12\r\n17660");
    QTest::newRow("no host") << QByteArray("\r\n12\r\n1766000000\r\n");
    // A minus sign is refused, so a pid consists of digits only.
    QTest::newRow("pid not a number") << QByteArray("PC\r\n-12\r\n1766000000\r\n");
    QTest::newRow("time not a number") << QByteArray("PC\r\n12\r\nieri\r\n");
    QTest::newRow("bare line ends") << QByteArray("PC\n12\n1766000000\n");
  }
  void brokenLockText() {
    QFETCH(QByteArray, text);
    QVERIFY(!shared::parseLock(text.toStdString()).valid);
  }

  void judgeLock_data() {
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<qlonglong>("age");      // now minus the time written in the lock
    QTest::addColumn<qlonglong>("fileAge");  // now minus the lock file's time
    QTest::addColumn<bool>("alive");
    QTest::addColumn<LockState>("state");
    const auto held = LockState::Held, stale = LockState::Stale;
    QTest::newRow("here, running, fresh") << true << "QUI" << 5ll << 5ll << true << held;
    // On this host a running owner keeps the lock, even well past the limit for other hosts.
    QTest::newRow("here, running, an hour old") << true << "QUI" << 3600ll << 3600ll << true << held;
    // With its process gone, a lock of this host is still respected through 60 seconds and is
    // stale from 61.
    QTest::newRow("here, gone, 60 s") << true << "QUI" << 60ll << 60ll << false << held;
    QTest::newRow("here, gone, 61 s") << true << "QUI" << 61ll << 61ll << false << stale;
    QTest::newRow("here in other case, gone, 61 s") << true << "qui" << 61ll << 61ll << false << stale;
    // A process on another host cannot be checked from here, so age alone decides: held through
    // 600 seconds, stale from 601.
    QTest::newRow("elsewhere, 600 s") << true << "ALTRO" << 600ll << 600ll << true << held;
    QTest::newRow("elsewhere, 601 s") << true << "ALTRO" << 601ll << 601ll << true << stale;
    // The missing process says nothing about another host, so the short limit of 60 seconds must
    // not apply.
    QTest::newRow("elsewhere, 61 s, no process here") << true << "ALTRO" << 61ll << 61ll << false << held;
    // Without a readable time in the text, the age comes from the lock file's own time, with the
    // long limit.
    QTest::newRow("unreadable, file 600 s") << false << "" << 0ll << 600ll << false << held;
    QTest::newRow("unreadable, file 601 s") << false << "" << 0ll << 601ll << false << stale;
    // A written time in the future gives a negative age, which would look fresh for too long. The
    // file's time is used instead: 2 seconds is held, 601 is stale.
    QTest::newRow("clock ahead, file fresh") << true << "ALTRO" << -30ll << 2ll << true << held;
    QTest::newRow("clock ahead, file 601 s") << true << "ALTRO" << -30ll << 601ll << true << stale;
  }
  void judgeLock() {
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(qlonglong, age);
    QFETCH(qlonglong, fileAge);
    QFETCH(bool, alive);
    const std::int64_t now = 1766000000;
    LockInfo info;
    info.valid = valid;
    info.host = host.toStdString();
    info.pid = 99;
    // An age of -30 puts the written time 30 seconds after now, as a writer whose clock runs ahead
    // would.
    info.time = now - age;
    QTEST(shared::judgeLock(info, now - fileAge, now, "QUI", alive), "state");
  }
};

QTEST_GUILESS_MAIN(TestShared)
#include "test_shared.moc"
