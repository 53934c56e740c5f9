// Whole syncs against an address book in memory: conflicts settled by the
// user's choice, the deletion guard, failures halfway, cards changed meanwhile.
#include <QtTest>

#include "FakeCardServer.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/SyncRun.h"

namespace {

int counter = 0;
std::string nextUid() { return "urn:uuid:n" + std::to_string(++counter); }

}  // namespace

class TestSyncRun : public QObject {
  Q_OBJECT
 private slots:
  void choicesSettleAConflict_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("phoneAfter");
    QTest::newRow("keep this computer's") << int(syncplan::Choice::KeepLocal) << "07";
    QTest::newRow("keep the server's") << int(syncplan::Choice::KeepServer) << "08";
  }
  void choicesSettleAConflict() {
    QFETCH(int, choice);
    QFETCH(QString, phoneAfter);
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    const std::string archive = dir.file("Rubrica.dat");
    writeBytes(archive, recordsBytes({rec("ROSSI|06|A")}));
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    QVERIFY(!syncrun::run(server, fs, o).error);
    const std::string href = server.cards.begin()->first;
    server.store(href, cardtext::merge(server.cards[href].text, rec("ROSSI|08|A"), rec("ROSSI|06|A")));
    writeBytes(archive, recordsBytes({rec("ROSSI|07|A")}));
    const std::string serverBefore = server.cards[href].text;
    auto r = syncrun::run(server, fs, o);
    QCOMPARE(r.conflicts.size(), std::size_t(1));
    QCOMPARE(readBytes(archive), recordsBytes({rec("ROSSI|07|A")}));  // neither side touched
    QCOMPARE(server.cards[href].text, serverBefore);
    o.choices[href] = syncplan::Choice(choice);
    r = syncrun::run(server, fs, o);
    QVERIFY(r.conflicts.empty());
    QCOMPARE(QString::fromStdString(cardtext::toRecord(server.cards[href].text)->text(RecordRubrica::Telefono)),
             phoneAfter);
    RecordTable t;
    std::int16_t n = 0;
    archive::load(fs, archive, t, n);
    QCOMPARE(QString::fromStdString(t.at(0).text(RecordRubrica::Telefono)), phoneAfter);
  }

  void moreThanHalfDeletedAsksFirst_data() {
    QTest::addColumn<int>("deletedHere");
    QTest::addColumn<bool>("asks");
    QTest::newRow("2 of 5") << 2 << false;
    QTest::newRow("3 of 5") << 3 << true;
  }
  void moreThanHalfDeletedAsksFirst() {
    QFETCH(int, deletedHere);
    QFETCH(bool, asks);
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    const std::string archive = dir.file("Rubrica.dat");
    RecordTable t = table({"A|1|", "B|2|", "C|3|", "D|4|", "E|5|"});
    writeBytes(archive, recordsBytes(t));
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    QVERIFY(!syncrun::run(server, fs, o).error);
    t.resize(static_cast<std::size_t>(5 - deletedHere));
    writeBytes(archive, recordsBytes(t));
    bool asked = false;
    o.confirmDeletes = [&](std::size_t, std::size_t there) {
      asked = true;
      return there == 0;
    };
    const auto r = syncrun::run(server, fs, o);
    QCOMPARE(asked, asks);
    QCOMPARE(r.declined, asks);
    QCOMPARE(server.cards.size(), std::size_t(asks ? 5 : 5 - deletedHere));
  }

  void aFailureHalfwayResumesWithoutDuplicates() {
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    const std::string archive = dir.file("Rubrica.dat");
    const std::string bytes = recordsBytes(table({"A|1|", "B|2|", "C|3|"}));
    writeBytes(archive, bytes);
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    server.failAtWrite = 1;
    QVERIFY(syncrun::run(server, fs, o).error);
    QCOMPARE(server.cards.size(), std::size_t(1));
    QCOMPARE(readBytes(archive), bytes);
    server.failAtWrite = -1;
    const auto r = syncrun::run(server, fs, o);
    QVERIFY(!r.error);
    QCOMPARE(r.sent, 2);
    QCOMPARE(server.cards.size(), std::size_t(3));
    QCOMPARE(readBytes(archive), bytes);
    // Even a state lost with the crash finds the cards again by their content.
    fs.remove(o.statePath);
    QCOMPARE(syncrun::run(server, fs, o).sent, 0);
    QCOMPARE(server.cards.size(), std::size_t(3));
    QCOMPARE(readBytes(archive), bytes);
  }

  void aServerDownChangesNothing() {
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    server.down = true;
    const std::string archive = dir.file("Rubrica.dat");
    writeBytes(archive, recordsBytes(table({"A|1|"})));
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    const auto r = syncrun::run(server, fs, o);
    QVERIFY(r.error);
    QCOMPARE(readBytes(archive), recordsBytes(table({"A|1|"})));
    QVERIFY(!fs.exists(o.statePath));
  }

  void aCardChangedMeanwhileIsDecidedAgain() {
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    const std::string archive = dir.file("Rubrica.dat");
    writeBytes(archive, recordsBytes(table({"ROSSI|06|A"})));
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    QVERIFY(!syncrun::run(server, fs, o).error);
    writeBytes(archive, recordsBytes(table({"ROSSI|06|NUOVA"})));
    bool once = true;
    server.beforeWrite = [&](const std::string& href) {
      // Another client adds a photo between our listing and our write.
      if (!once) return;
      once = false;
      std::string t = server.cards[href].text;
      server.store(href, t.insert(t.find("END:VCARD"), "PHOTO;ENCODING=b:AAAA\r\n"));
    };
    const auto r = syncrun::run(server, fs, o);
    QVERIFY(!r.error);
    QCOMPARE(r.sent, 1);
    const std::string text = server.cards.begin()->second.text;
    QVERIFY(text.find("PHOTO") != std::string::npos);
    QCOMPARE(cardtext::toRecord(text)->text(RecordRubrica::Indirizzo), std::string("NUOVA"));
  }
  void aStateNeverCarriesOverToAnotherServer() {
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer first, second;
    const std::string archive = dir.file("Rubrica.dat");
    const std::string bytes = recordsBytes(table({"A|1|", "B|2|"}));
    writeBytes(archive, bytes);
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "https://a.example/ab/", {}, nullptr, nullptr, nextUid};
    QVERIFY(!syncrun::run(first, fs, o).error);
    // The same path on another server: its empty book says nothing of deletions here.
    o.collection = "https://b.example/ab/";
    const auto r = syncrun::run(second, fs, o);
    QCOMPARE(r.sent, 2);
    QCOMPARE(r.deleted, 0);
    QCOMPARE(readBytes(archive), bytes);
    QCOMPARE(second.cards.begin()->first.rfind("/ab/", 0), std::size_t(0));
  }

  void anArchiveSavedMeanwhileIsNotOverwritten() {
    TestFolder dir;
    OsFileSystem fs;
    FakeCardServer server;
    const std::string archive = dir.file("Rubrica.dat");
    writeBytes(archive, recordsBytes(table({"ROSSI|06|A"})));
    syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid};
    QVERIFY(!syncrun::run(server, fs, o).error);
    server.store("/ab/new.vcf", cardtext::fromRecord(rec("NERI|09|N"), "n"));  // comes down
    writeBytes(archive, recordsBytes(table({"ROSSI|07|A"})));                  // goes up
    const std::string otherSave = recordsBytes(table({"ROSSI|07|A", "BIANCHI|02|B"}));
    server.beforeWrite = [&](const std::string&) { writeBytes(archive, otherSave); };
    const auto r = syncrun::run(server, fs, o);
    QVERIFY(r.error);
    QVERIFY(QString::fromStdString(r.error->description).contains("modificato da un altro utente"));
    QCOMPARE(readBytes(archive), otherSave);
    server.beforeWrite = nullptr;
    QVERIFY(!syncrun::run(server, fs, o).error);
    RecordTable t;
    std::int16_t n = 0;
    archive::load(fs, archive, t, n);
    QCOMPARE(t.size(), std::size_t(3));
    QCOMPARE(server.cards.size(), std::size_t(3));
  }
};

QTEST_GUILESS_MAIN(TestSyncRun)
#include "test_syncrun.moc"
