// Syncs whose writes are answered several at a time and out of order, as
// over a few connections at once: some refused as changed meanwhile (412),
// the run interrupted with writes still out. The state must say exactly what
// the server took, so the next sync neither sends a card twice nor loses one.
#include <QtTest>
#include <set>

#include "FakeContactStore.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "model/CardText.h"
#include "model/SyncRun.h"
#include "model/SyncState.h"

namespace {

int counter = 0;
std::string nextUid() { return "urn:uuid:p" + std::to_string(++counter); }

// Sends the writes four at a time and answers each group last first; after
// `stopAfter` answers it sends no more and stops, as an interrupted run does,
// while the writes already out are still answered.
class ParallelContactStore : public FakeContactStore {
 public:
  int stopAfter = -1;
  std::string stateAtStop;  // the state file as it was when the run stopped
  std::function<std::string()> readState;

  std::optional<Error> writeAll(std::size_t count, const WriteAt& write, const Written& written) override {
    int answers = 0;
    for (std::size_t first = 0; first < count; first += 4) {
      const std::size_t last = std::min(count, first + 4);
      std::vector<contactstore::Write> out;
      for (std::size_t i = first; i < last; ++i) out.push_back(write(i));
      bool more = true;
      for (std::size_t i = last; i-- > first;) {
        const contactstore::Write& w = out[i - first];
        more = written(i, w.card ? put(w.href, *w.card, w.condition) : remove(w.href, w.condition)) && more;
        ++answers;
      }
      if (stopAfter >= 0 && answers >= stopAfter) {
        if (readState) stateAtStop = readState();
        return Error{0, "interrotta dall'utente"};
      }
      if (!more) break;
    }
    return std::nullopt;
  }
};

struct Sync {
  TestFolder dir;
  OsFileSystem fs;
  ParallelContactStore server;
  const std::string archive = dir.file("Rubrica.dat");
  syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid, nullptr, nullptr};
  explicit Sync(const std::string& bytes) { writeBytes(archive, bytes); }
  syncrun::Report run() { return syncrun::run(server, fs, o); }

  // Every card on the server has one entry with its etag, and nothing else does.
  void stateMatchesTheServer() {
    const auto st = syncstate::load(fs, o.statePath);
    QVERIFY(st.ok());
    QCOMPARE(st->entries.size(), server.cards.size());
    for (const SyncEntry& e : st->entries) {
      QVERIFY2(server.cards.count(e.href), e.href.c_str());
      QCOMPARE(e.etag, server.cards[e.href].etag);
    }
  }
};

QStringList specs(int n, const char* address) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << QStringLiteral("NOME %1|06%1|%2").arg(i).arg(QLatin1String(address));
  return out;
}

}  // namespace

class TestSyncParallel : public QObject {
  Q_OBJECT
 private slots:
  void cardsChangedMeanwhileAreDecidedAgain() {
    Sync s(recordsBytes(table(specs(10, "VIA A"))));
    QCOMPARE(s.run().sent, 10);
    s.stateMatchesTheServer();
    writeBytes(s.archive, recordsBytes(table(specs(10, "VIA B"))));
    // Another client adds a photo to three of them between our listing and our writes.
    std::set<std::string> touched;
    s.server.beforeWrite = [&](const std::string& href) {
      if (touched.size() == 3 || touched.count(href) || s.server.writes % 3 != 0) return;
      touched.insert(href);
      std::string t = s.server.cards[href].text;
      s.server.store(href, t.insert(t.find("END:VCARD"), "PHOTO;ENCODING=b:AAAA\r\n"));
    };
    const auto r = s.run();
    QVERIFY(!r.error);
    QCOMPARE(touched.size(), std::size_t(3));
    QCOMPARE(r.sent, 10);
    QCOMPARE(s.server.cards.size(), std::size_t(10));
    for (const auto& [href, card] : s.server.cards) {
      QCOMPARE(cardtext::toRecord(card.text)->text(RecordRubrica::Indirizzo), std::string("VIA B"));
      QCOMPARE(card.text.find("PHOTO") != std::string::npos, touched.count(href) > 0);
    }
    s.stateMatchesTheServer();
    s.server.beforeWrite = nullptr;
    QCOMPARE(s.run().sent, 0);
  }

  void anInterruptedUploadFinishesWithoutDuplicates_data() {
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<bool>("killed");  // the state as it was on disk then, not as the run ended
    QTest::newRow("after the first group") << 4 << false;
    QTest::newRow("halfway") << 12 << false;
    QTest::newRow("halfway, killed") << 12 << true;
    QTest::newRow("the last group") << 24 << true;
  }
  void anInterruptedUploadFinishesWithoutDuplicates() {
    QFETCH(int, stopAfter);
    QFETCH(bool, killed);
    const std::string bytes = recordsBytes(table(specs(25, "VIA A")));
    Sync s(bytes);
    s.server.stopAfter = stopAfter;
    s.server.readState = [&]() { return s.fs.exists(s.o.statePath) ? readBytes(s.o.statePath) : std::string(); };
    const auto first = s.run();
    QVERIFY(first.error);
    QCOMPARE(first.sent, stopAfter);
    QCOMPARE(s.server.cards.size(), std::size_t(stopAfter));
    if (killed) {
      writeBytes(s.o.statePath, s.server.stateAtStop);
    } else {
      s.stateMatchesTheServer();
    }
    s.server.stopAfter = -1;
    const auto second = s.run();
    QVERIFY(!second.error);
    QCOMPARE(second.sent, 25 - stopAfter);
    QCOMPARE(s.server.cards.size(), std::size_t(25));
    QCOMPARE(readBytes(s.archive), bytes);
    s.stateMatchesTheServer();
    QCOMPARE(s.run().sent, 0);
  }
};

QTEST_GUILESS_MAIN(TestSyncParallel)
#include "test_syncparallel.moc"
