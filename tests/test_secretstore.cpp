// The passwords in the system's store, through the store itself (built for
// Windows: the Credential Manager, run under Wine).
#include <QtTest>

#include "platform/SecretStore.h"

// Works on the real store with fixed keys: each test writes a password, reads it back and
// compares, and ends by removing what it wrote. That last removal matters, since the entries
// outlive the program. A check that fails halfway returns at once and leaves its entry in the
// store for the next run.
class TestSecretStore : public QObject {
  Q_OBJECT
 private slots:
  void roundTrip_data();
  void roundTrip();
  void replacedAndRemoved();
  void keysAreSeparate();
  void tooLongIsRefused();
};

void TestSecretStore::roundTrip_data() {
  QTest::addColumn<QString>("password");
  QTest::newRow("plain") << QStringLiteral("segreto");
  QTest::newRow("accents and euro") << QStringLiteral("pàssword€È");
  // These four bytes are one character in UTF-8 but a surrogate pair in UTF-16, so the password
  // must survive as two units.
  QTest::newRow("outside the BMP") << QString::fromUtf8("chiave\xF0\x9F\x94\x91");
  QTest::newRow("blanks kept") << QStringLiteral("  a b  ");
}

void TestSecretStore::roundTrip() {
  QFETCH(QString, password);
  const QString key = secretstore::keyFor(QStringLiteral("https://Dav.Example.org/rubrica/"), QStringLiteral("mario"));
  // The scheme and the path are dropped and the host is lower-cased, so differently typed
  // addresses of one server share an entry.
  QCOMPARE(key, QStringLiteral("mario@dav.example.org"));
  QVERIFY(secretstore::write(key, password));
  QCOMPARE(secretstore::read(key), std::optional<QString>(password));
  QVERIFY(secretstore::remove(key));
}

void TestSecretStore::replacedAndRemoved() {
  const QString key = QStringLiteral("anna@prova.example");
  QVERIFY(secretstore::write(key, QStringLiteral("prima")));
  QVERIFY(secretstore::write(key, QStringLiteral("dopo")));
  QCOMPARE(secretstore::read(key), std::optional<QString>(QStringLiteral("dopo")));
  QVERIFY(secretstore::remove(key));
  QCOMPARE(secretstore::read(key), std::nullopt);
  // Removing a key that holds nothing returns false.
  QVERIFY(!secretstore::remove(key));
}

void TestSecretStore::keysAreSeparate() {
  const QString a = QStringLiteral("uno@server.example");
  const QString b = QStringLiteral("due@server.example");
  QVERIFY(secretstore::write(a, QStringLiteral("A")));
  QVERIFY(secretstore::write(b, QStringLiteral("B")));
  QCOMPARE(secretstore::read(a), std::optional<QString>(QStringLiteral("A")));
  QCOMPARE(secretstore::read(b), std::optional<QString>(QStringLiteral("B")));
  QVERIFY(secretstore::remove(a));
  // The two keys differ only in the user before the same host, so removal must match the whole
  // key.
  QCOMPARE(secretstore::read(b), std::optional<QString>(QStringLiteral("B")));
  QVERIFY(secretstore::remove(b));
}

void TestSecretStore::tooLongIsRefused() {
  // Every Windows takes 512 bytes: 256 UTF-16 units.
  const QString key = QStringLiteral("lungo@server.example");
  // 257 units make 514 bytes. The refused write must store nothing, not a shortened password, as
  // the next read shows.
  QVERIFY(!secretstore::write(key, QString(257, QLatin1Char('x'))));
  QCOMPARE(secretstore::read(key), std::nullopt);
  QVERIFY(secretstore::write(key, QString(256, QLatin1Char('x'))));
  QCOMPARE(secretstore::read(key)->size(), 256);
  QVERIFY(secretstore::remove(key));
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secretstore.moc"
