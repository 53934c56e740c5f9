// The rules for files that several instances write: the fingerprint of a
// file as read and the judgement of a lock file found in the way.
#include <QtTest>

#include "model/SharedFile.h"

using shared::LockInfo;
using shared::LockState;

Q_DECLARE_METATYPE(LockState)

class TestShared : public QObject {
  Q_OBJECT

  static FileStat stat(std::uint64_t length, std::int64_t mtime) { return FileStat{true, length, mtime}; }

 private slots:
  void sameFile_data() {
    QTest::addColumn<qulonglong>("length");
    QTest::addColumn<qlonglong>("mtime");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("changedByte");  // -1: none
    QTest::addColumn<int>("bytesNow");     // how many bytes the check has
    QTest::addColumn<bool>("same");
    QTest::newRow("untouched") << 400ull << 7ll << true << -1 << 400 << true;
    QTest::newRow("other length") << 401ull << 7ll << true << -1 << 400 << false;
    QTest::newRow("other time") << 400ull << 8ll << true << -1 << 400 << false;
    QTest::newRow("gone") << 400ull << 7ll << false << -1 << 400 << false;
    QTest::newRow("first byte") << 400ull << 7ll << true << 0 << 400 << false;
    QTest::newRow("last byte loaded") << 400ull << 7ll << true << 325 << 400 << false;
    QTest::newRow("beyond what was loaded") << 400ull << 7ll << true << 326 << 400 << true;
    QTest::newRow("fewer bytes than loaded") << 400ull << 7ll << true << -1 << 300 << false;
  }
  void sameFile() {
    QFETCH(qulonglong, length);
    QFETCH(qlonglong, mtime);
    QFETCH(bool, exists);
    QFETCH(int, changedByte);
    QFETCH(int, bytesNow);
    std::string bytes(400, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    // Two records loaded; the 74 bytes after them were not.
    const shared::Fingerprint was = shared::fingerprintOf("/a/Rubrica.dat", stat(400, 7), bytes.data(), 326);
    QVERIFY(was.known());
    std::string now = bytes.substr(0, static_cast<std::size_t>(bytesNow));
    if (changedByte >= 0) now[static_cast<std::size_t>(changedByte)] = '#';
    FileStat st{exists, length, mtime};
    QTEST(shared::sameFile(was, st, now.data(), now.size()), "same");
  }

  void lockTextRoundTrip() {
    LockInfo info;
    info.host = "UFFICIO-2";
    info.pid = 4711;
    info.time = 1766000000;
    const std::string text = shared::lockText(info);
    QCOMPARE(QByteArray::fromStdString(text), QByteArray("UFFICIO-2\r\n4711\r\n1766000000\r\n"));
    const LockInfo back = shared::parseLock(text);
    QVERIFY(back.valid);
    QCOMPARE(back.host, info.host);
    QCOMPARE(back.pid, info.pid);
    QCOMPARE(back.time, info.time);
    QCOMPARE(shared::lockPathFor("/srv/Rubrica.dat"), std::string("/srv/Rubrica.dat.lock"));
  }

  void brokenLockText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty (being written)") << QByteArray();
    QTest::newRow("cut short") << QByteArray("PC\r\n12\r\n17660");
    QTest::newRow("no host") << QByteArray("\r\n12\r\n1766000000\r\n");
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
    QTest::newRow("here, running, an hour old") << true << "QUI" << 3600ll << 3600ll << true << held;
    QTest::newRow("here, gone, 60 s") << true << "QUI" << 60ll << 60ll << false << held;
    QTest::newRow("here, gone, 61 s") << true << "QUI" << 61ll << 61ll << false << stale;
    QTest::newRow("here in other case, gone, 61 s") << true << "qui" << 61ll << 61ll << false << stale;
    QTest::newRow("elsewhere, 600 s") << true << "ALTRO" << 600ll << 600ll << true << held;
    QTest::newRow("elsewhere, 601 s") << true << "ALTRO" << 601ll << 601ll << true << stale;
    QTest::newRow("elsewhere, 61 s, no process here") << true << "ALTRO" << 61ll << 61ll << false << held;
    QTest::newRow("unreadable, file 600 s") << false << "" << 0ll << 600ll << false << held;
    QTest::newRow("unreadable, file 601 s") << false << "" << 0ll << 601ll << false << stale;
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
    info.time = now - age;
    QTEST(shared::judgeLock(info, now - fileAge, now, "QUI", alive), "state");
  }
};

QTEST_GUILESS_MAIN(TestShared)
#include "test_shared.moc"
