// Whole syncs against an address book in memory: conflicts settled by the
// user's choice, the deletion guard, failures halfway, cards changed meanwhile.
#include <QtTest>

#include "FakeContactStore.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/SharedFile.h"
#include "model/SyncRun.h"
#include "model/SyncState.h"

namespace {

// Shared by all tests of the process and not reset between them, so a uid isn't repeated from one
// archive or server to the next, and no test may count on a given number.
int counter = 0;
std::string nextUid() { return "urn:uuid:n" + std::to_string(++counter); }

// An archive in a folder of its own, an address book in memory and the
// options of a sync between the two.
struct Sync {
  // The order of these members matters: archive is built from dir, and o from both, so dir has to
  // be initialised first.
  TestFolder dir;
  OsFileSystem fs;
  FakeContactStore server;
  const std::string archive = dir.file("Rubrica.dat");
  // The values are positional and must keep the order in which Options takes them. Tests change
  // single members of o, such as choices or collection, before calling run.
  syncrun::Options o{archive, dir.file("Rubrica.sync"), "/ab/", {}, nullptr, nullptr, nextUid, nullptr, nullptr};
  explicit Sync(const std::string& bytes) { writeBytes(archive, bytes); }
  // The state file stays in dir between calls, so a second run starts from what the first one
  // recorded; changes made to o meanwhile count from the next call.
  syncrun::Report run() { return syncrun::run(server, fs, o); }
};

}  // namespace

// Many tests run one sync to give both sides a common past, change one side or both, run again and
// compare the files byte for byte. The switches of the fake store, failAtWrite, down and
// beforeWrite, put a failure or somebody else's change at an exact point inside a run, with no
// threads or timing involved.
class TestSyncRun : public QObject {
  Q_OBJECT
 private slots:
  void choicesSettleAConflict_data() {
    // The enum crosses the data table as an int, which needs no metatype, and is cast back where
    // it is used.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("phoneAfter");
    QTest::newRow("keep this computer's") << int(syncplan::Choice::KeepLocal) << "07";
    QTest::newRow("keep the server's") << int(syncplan::Choice::KeepServer) << "08";
  }
  void choicesSettleAConflict() {
    QFETCH(int, choice);
    QFETCH(QString, phoneAfter);
    // Both sides start from 06; the server then moves to 08 and the archive to 07, so neither
    // change can be taken as the newer one.
    Sync s(recordsBytes({rec("ROSSI|06|A")}));
    QVERIFY(!s.run().error);
    const std::string href = s.server.cards.begin()->first;
    // The edit is merged into the card's own text, as a change from 06 to 08, instead of replacing
    // the card with a new one.
    s.server.store(href, cardtext::merge(s.server.cards[href].text, rec("ROSSI|08|A"), rec("ROSSI|06|A")));
    writeBytes(s.archive, recordsBytes({rec("ROSSI|07|A")}));
    const std::string serverBefore = s.server.cards[href].text;
    auto r = s.run();
    // Without a choice the run reports the conflict and leaves it open, so the next run can meet
    // it again and settle it.
    QCOMPARE(r.conflicts.size(), std::size_t(1));
    QCOMPARE(readBytes(s.archive), recordsBytes({rec("ROSSI|07|A")}));  // neither side touched
    QCOMPARE(s.server.cards[href].text, serverBefore);
    // Choices are looked up by the href of the card, the same key under which the server holds it.
    s.o.choices[href] = syncplan::Choice(choice);
    r = s.run();
    QVERIFY(r.conflicts.empty());
    QCOMPARE(QString::fromStdString(cardtext::toRecord(s.server.cards[href].text)->text(RecordRubrica::Telefono)),
             phoneAfter);
    // The archive is read back too, because the chosen number has to end up on both sides: with
    // KeepServer the 07 here becomes 08.
    RecordTable t;
    std::int16_t n = 0;
    archive::load(s.fs, s.archive, t, n);
    QCOMPARE(QString::fromStdString(t.at(0).text(RecordRubrica::Telefono)), phoneAfter);
  }

  void moreThanHalfDeletedAsksFirst_data() {
    QTest::addColumn<int>("deletedHere");
    QTest::addColumn<bool>("asks");
    // The guard needs more than half: 2 of 5 doubles to 4 and passes unasked, 3 of 5 doubles to 6
    // and asks.
    QTest::newRow("2 of 5") << 2 << false;
    QTest::newRow("3 of 5") << 3 << true;
  }
  void moreThanHalfDeletedAsksFirst() {
    QFETCH(int, deletedHere);
    QFETCH(bool, asks);
    RecordTable t = table({"A|1|", "B|2|", "C|3|", "D|4|", "E|5|"});
    Sync s(recordsBytes(t));
    QVERIFY(!s.run().error);
    // Cuts from the end: with 3 deleted, A and B remain.
    t.resize(static_cast<std::size_t>(5 - deletedHere));
    writeBytes(s.archive, recordsBytes(t));
    bool asked = false;
    s.o.confirmDeletes = [&](std::size_t, std::size_t there) {
      asked = true;
      // The records vanished from the archive, so the deletions are due on the server and there is
      // not 0: the answer is no, and all 5 cards stay.
      return there == 0;
    };
    const auto r = s.run();
    QCOMPARE(asked, asks);
    QCOMPARE(r.declined, asks);
    QCOMPARE(s.server.cards.size(), std::size_t(asks ? 5 : 5 - deletedHere));
  }

  void aFailureHalfwayResumesWithoutDuplicates() {
    const std::string bytes = recordsBytes(table({"A|1|", "B|2|", "C|3|"}));
    Sync s(bytes);
    // Counted from 0: write 0 goes through and write 1 fails, which leaves exactly one card on the
    // server.
    s.server.failAtWrite = 1;
    QVERIFY(s.run().error);
    QCOMPARE(s.server.cards.size(), std::size_t(1));
    QCOMPARE(readBytes(s.archive), bytes);
    s.server.failAtWrite = -1;
    const auto r = s.run();
    QVERIFY(!r.error);
    // Two and not three: the card that arrived before the failure is recognised and not sent
    // again.
    QCOMPARE(r.sent, 2);
    QCOMPARE(s.server.cards.size(), std::size_t(3));
    QCOMPARE(readBytes(s.archive), bytes);
    // Even a state lost with the crash finds the cards again by their content.
    s.fs.remove(s.o.statePath);
    QCOMPARE(s.run().sent, 0);
    QCOMPARE(s.server.cards.size(), std::size_t(3));
    QCOMPARE(readBytes(s.archive), bytes);
  }

  void aServerDownChangesNothing() {
    Sync s(recordsBytes(table({"A|1|"})));
    s.server.down = true;
    const auto r = s.run();
    QVERIFY(r.error);
    QCOMPARE(readBytes(s.archive), recordsBytes(table({"A|1|"})));
    // A state written here would speak of an earlier sync that didn't take place, and the next run
    // would start from it.
    QVERIFY(!s.fs.exists(s.o.statePath));
  }

  void aCardChangedMeanwhileIsDecidedAgain() {
    Sync s(recordsBytes(table({"ROSSI|06|A"})));
    QVERIFY(!s.run().error);
    writeBytes(s.archive, recordsBytes(table({"ROSSI|06|NUOVA"})));
    // The write is tried again after the refusal and calls this hook again; without the flag each
    // new try would meet a freshly changed card.
    bool once = true;
    s.server.beforeWrite = [&](const std::string& href) {
      // Another client adds a photo between our listing and our write.
      if (!once) return;
      once = false;
      std::string t = s.server.cards[href].text;
      // The photo goes in just before END:VCARD so that it is part of the card; store then makes
      // the listing the run holds out of date.
      s.server.store(href, t.insert(t.find("END:VCARD"), "PHOTO;ENCODING=b:AAAA\r\n"));
    };
    const auto r = s.run();
    QVERIFY(!r.error);
    // The refused attempt isn't counted, only the one that went through.
    QCOMPARE(r.sent, 1);
    const std::string text = s.server.cards.begin()->second.text;
    // The second decision starts from the card as it is now, so the photo of the other client and
    // the address edited here are both in the result.
    QVERIFY(text.find("PHOTO") != std::string::npos);
    QCOMPARE(cardtext::toRecord(text)->text(RecordRubrica::Indirizzo), std::string("NUOVA"));
  }
  void aStateNeverCarriesOverToAnotherServer() {
    const std::string bytes = recordsBytes(table({"A|1|", "B|2|"}));
    Sync s(bytes);
    s.o.collection = "https://a.example/ab/";
    FakeContactStore second;
    QVERIFY(!s.run().error);
    // The same path on another server: its empty book says nothing of deletions here.
    s.o.collection = "https://b.example/ab/";
    // Called directly because Sync::run is bound to the store inside s, while archive, state file
    // and options must stay the same.
    const auto r = syncrun::run(second, s.fs, s.o);
    // With the old state still in force, an empty book would look like two deletions; here both
    // records go up as in a first sync.
    QCOMPARE(r.sent, 2);
    QCOMPARE(r.deleted, 0);
    QCOMPARE(readBytes(s.archive), bytes);
    // With position 0 rfind matches only at the very start: the stored href begins with the path,
    // not with the scheme and host of the collection.
    QCOMPARE(second.cards.begin()->first.rfind("/ab/", 0), std::size_t(0));
  }

  // A second sync of the same archive while one is under way waits, gives
  // up with the name of the computer, and changes nothing.
  void aSecondSyncAtOnceChangesNothing() {
    const std::string bytes = recordsBytes(table({"A|1|", "B|2|", "C|3|"}));
    Sync s(bytes);
    syncrun::Report second;
    bool started = false;
    // The second run starts from within a write of the first, so the first is certainly under way.
    // The flag keeps this to one attempt, although the hook is called for all 3 cards.
    s.server.beforeWrite = [&](const std::string&) {
      if (started) return;
      started = true;
      syncrun::Options o = s.o;
      // The first run can't go on until this call returns, so a longer wait would not free the
      // lock and would just slow the test.
      o.lockWaitMs = 200;
      const int writesBefore = s.server.writes;
      second = syncrun::run(s.server, s.fs, o);
      QCOMPARE(s.server.writes, writesBefore);
    };
    const auto first = s.run();
    QVERIFY(started);
    QVERIFY(!first.error);
    QCOMPARE(first.sent, 3);
    QVERIFY(second.error);
    // Both runs are on this computer, so the name in the message is its own host name.
    QCOMPARE(QString::fromStdString(second.error->description),
             QStringLiteral("Sincronizzazione già in corso da ") + QString::fromStdString(s.fs.hostName()));
    QCOMPARE(second.sent, 0);
    QCOMPARE(s.server.cards.size(), std::size_t(3));
    QCOMPARE(readBytes(s.archive), bytes);
    QVERIFY(!s.fs.exists(s.o.statePath + ".lock"));  // released at the end
    s.server.beforeWrite = nullptr;
    QCOMPARE(s.run().sent, 0);
  }

  // A lock left by a sync that died is taken over by the age rules of every lock.
  void aSyncLockLeftBehindIsTakenOver() {
    Sync s(recordsBytes(table({"A|1|"})));
    shared::LockInfo dead{true, "altro-pc", 1, 1000};  // another computer, long ago
    writeBytes(s.o.statePath + ".lock", shared::lockText(dead));
    // The lock file has just been written, so its modification time must be moved back too, or it
    // would look fresh. The LL matters: the product, 10 to the 12th, doesn't fit in 32 bits.
    QVERIFY(s.fs.setModifiedTime(s.o.statePath + ".lock", 1000LL * 1000000000) == std::nullopt);
    const auto r = s.run();
    // The condition keeps the description from being read out of an empty error when the run has
    // gone well.
    QVERIFY2(!r.error, r.error ? r.error->description.c_str() : "");
    QCOMPARE(r.sent, 1);
  }

  // A run so long that another computer took its lock over as left behind:
  // it writes neither the archive nor the state.
  void aSyncThatLostItsLockWritesNothing() {
    Sync s(recordsBytes(table({"ROSSI|06|A"})));
    QVERIFY(!s.run().error);
    // Kept from before the run that loses its lock, to show later that the state still describes
    // the first sync.
    const std::string state = readBytes(s.o.statePath);
    s.server.store("/ab/new.vcf", cardtext::fromRecord(rec("NERI|09|N"), "n"));  // would come down
    // Both directions are needed: the upload sets off beforeWrite, where the lock changes hands,
    // and the card to come down gives the run a reason to write the archive.
    writeBytes(s.archive, recordsBytes(table({"ROSSI|07|A"})));                  // goes up
    const std::string theirs = shared::lockText(shared::LockInfo{true, "altro-pc", 7, 1});
    s.server.beforeWrite = [&](const std::string&) { writeBytes(s.o.statePath + ".lock", theirs); };
    const auto r = s.run();
    QVERIFY(r.error);
    QVERIFY2(QString::fromStdString(r.error->description).contains("ha preso il posto"), r.error->description.c_str());
    // NERI is absent: the card was not brought down once the lock belonged to somebody else.
    QCOMPARE(readBytes(s.archive), recordsBytes(table({"ROSSI|07|A"})));
    QCOMPARE(readBytes(s.o.statePath), state);
    QCOMPARE(readBytes(s.o.statePath + ".lock"), theirs);  // theirs, left alone
  }

  // An older program (or a sync that lost its lock) wrote the state meanwhile:
  // this run does not write over it.
  void aStateWrittenMeanwhileIsNotOverwritten() {
    Sync s(recordsBytes(table({"A|1|", "B|2|"})));
    // A well formed state with no entries, so the run is stopped by finding another state there
    // and not by an unreadable file.
    const std::string other = syncstate::serialize(SyncState{"/ab/", "tok", {}});
    s.server.beforeWrite = [&](const std::string&) { writeBytes(s.o.statePath, other); };
    const auto r = s.run();
    QVERIFY(r.error);
    QVERIFY2(QString::fromStdString(r.error->description).contains("altra sincronizzazione"),
             r.error->description.c_str());
    QCOMPARE(readBytes(s.o.statePath), other);
  }

  // The server answers 412 to every write: after the last round the sync
  // says how many changes it could not send.
  void changesRefusedAtEveryRoundAreCounted() {
    Sync s(recordsBytes(table({"ROSSI|06|A", "BIANCHI|02|B"})));
    QVERIFY(!s.run().error);
    writeBytes(s.archive, recordsBytes(table({"ROSSI|07|A", "BIANCHI|03|B"})));
    // Storing the same text again still gives the card a new version, so the write that follows is
    // refused although the content hasn't changed.
    s.server.beforeWrite = [&](const std::string& href) { s.server.store(href, s.server.cards[href].text); };
    const auto r = s.run();
    QVERIFY(!r.error);
    QCOMPARE(r.sent, 0);
    // Each edit counts once, however many rounds tried to send it; the refusals end up in the
    // result line, not in error.
    QCOMPARE(r.notSent, 2);
    QCOMPARE(QString::fromStdString(syncrun::resultLine(r)),
             QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti; 2 modifiche non inviate per cambi "
                            "continui sul server: riprovare"));
    s.server.beforeWrite = nullptr;
    const auto later = s.run();
    // The refused edits were not recorded as sent, so the next run finds them still to do.
    QCOMPARE(later.sent, 2);
    QCOMPARE(later.notSent, 0);
  }

  void anArchiveSavedMeanwhileIsNotOverwritten() {
    Sync s(recordsBytes(table({"ROSSI|06|A"})));
    QVERIFY(!s.run().error);
    s.server.store("/ab/new.vcf", cardtext::fromRecord(rec("NERI|09|N"), "n"));  // comes down
    writeBytes(s.archive, recordsBytes(table({"ROSSI|07|A"})));                  // goes up
    // The other user's save keeps the 07 and adds BIANCHI, so an overwrite by this run would show
    // as a lost record.
    const std::string otherSave = recordsBytes(table({"ROSSI|07|A", "BIANCHI|02|B"}));
    s.server.beforeWrite = [&](const std::string&) { writeBytes(s.archive, otherSave); };
    const auto r = s.run();
    QVERIFY(r.error);
    QVERIFY(QString::fromStdString(r.error->description).contains("modificato da un altro utente"));
    QCOMPARE(readBytes(s.archive), otherSave);
    // Cleared because the next run has BIANCHI to send, and that write would save the archive
    // under it once more.
    s.server.beforeWrite = nullptr;
    QVERIFY(!s.run().error);
    RecordTable t;
    std::int16_t n = 0;
    archive::load(s.fs, s.archive, t, n);
    // ROSSI, BIANCHI and NERI: the addition of the other user and the card from the server both
    // arrive, on both sides.
    QCOMPARE(t.size(), std::size_t(3));
    QCOMPARE(s.server.cards.size(), std::size_t(3));
  }

  void aSecondRunChangesNothing() {
    Sync s(recordsBytes(table({"A|1|", "B|2|", "C|3|"})));
    QVERIFY(!s.run().error);
    // Changes on both sides: an edit and a deletion here, a new card and a deletion there.
    writeBytes(s.archive, recordsBytes(table({"A|1|", "B|22|"})));
    s.server.store("/ab/new.vcf", cardtext::fromRecord(rec("NERI|9|"), "n"));
    for (const auto& [href, c] : s.server.cards)
      if (cardtext::toRecord(c.text)->text(RecordRubrica::Nominativo) == "A") {
        s.server.cards.erase(href);
        // The loop has to end here, since its iterator stood on the element just erased.
        break;
      }
    auto r = s.run();
    QVERIFY(!r.error);
    QCOMPARE(r.sent, 1);
    QCOMPARE(r.received, 1);
    // One deletion each way: C goes from the server because it was removed here, A goes from the
    // archive because it was removed there.
    QCOMPARE(r.deleted, 2);
    const std::string archiveAfter = readBytes(s.archive), stateAfter = readBytes(s.o.statePath);
    const auto serverAfter = s.server.cards;
    const int writesAfter = s.server.writes;
    r = s.run();
    QVERIFY(!r.error);
    QVERIFY(!r.declined);
    QCOMPARE(QString::fromStdString(syncrun::resultLine(r)),
             QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    QCOMPARE(readBytes(s.archive), archiveAfter);
    // Only the server's sync token may move on: it was taken before this side's writes.
    const SyncState was = *syncstate::parse(stateAfter), now = *syncstate::parse(readBytes(s.o.statePath));
    QCOMPARE(now.entries.size(), was.entries.size());
    for (std::size_t i = 0; i < was.entries.size(); ++i) {
      QCOMPARE(now.entries[i].href, was.entries[i].href);
      QCOMPARE(now.entries[i].etag, was.entries[i].etag);
      QCOMPARE(now.entries[i].uid, was.entries[i].uid);
      QVERIFY(now.entries[i].record == was.entries[i].record);
      QCOMPARE(now.entries[i].position, was.entries[i].position);
    }
    // Counts the writes themselves, so a card sent again with the same text would be noticed too.
    QCOMPARE(s.server.writes, writesAfter);
    QCOMPARE(s.server.cards.size(), serverAfter.size());
    for (const auto& [href, c] : serverAfter) {
      // The versions are compared besides the texts, since rewriting a card changes its etag even
      // when its text stays the same.
      QCOMPARE(s.server.cards.at(href).etag, c.etag);
      QCOMPARE(s.server.cards.at(href).text, c.text);
    }
  }

  void anEmptiedSideIsNeverMirroredUnasked_data() {
    QTest::addColumn<bool>("serverEmptied");
    QTest::addColumn<int>("answer");  // -1: nobody to ask
    QTest::addColumn<int>("recordsAfter");
    QTest::addColumn<int>("cardsAfter");
    QTest::addColumn<bool>("declined");
    const int restore = int(syncrun::EmptyAnswer::Restore), mirror = int(syncrun::EmptyAnswer::Mirror),
              stop = int(syncrun::EmptyAnswer::Stop);
    QTest::newRow("server emptied, nobody asked") << true << -1 << 3 << 0 << true;
    QTest::newRow("server emptied, stop") << true << stop << 3 << 0 << true;
    // Restore refills whichever side is empty: here the 3 records go up, while in the archive rows
    // the same answer brings the 3 cards down.
    QTest::newRow("server emptied, send again") << true << restore << 3 << 3 << false;
    QTest::newRow("server emptied, delete here too") << true << mirror << 0 << 0 << false;
    QTest::newRow("archive emptied, stop") << false << stop << 0 << 3 << true;
    QTest::newRow("archive emptied, fetch again") << false << restore << 3 << 3 << false;
    QTest::newRow("archive emptied, delete there too") << false << mirror << 0 << 0 << false;
  }
  void anEmptiedSideIsNeverMirroredUnasked() {
    QFETCH(bool, serverEmptied);
    QFETCH(int, answer);
    QFETCH(int, recordsAfter);
    QFETCH(int, cardsAfter);
    QFETCH(bool, declined);
    Sync s(recordsBytes(table({"A|1|", "B|2|", "C|3|"})));
    QVERIFY(!s.run().error);
    if (serverEmptied)
      s.server.cards.clear();
    else
      writeBytes(s.archive, std::string());
    std::vector<synctext::EmptySide> asked;
    if (answer >= 0)
      s.o.emptySide = [&](const synctext::EmptySide& e) {
        asked.push_back(e);
        return syncrun::EmptyAnswer(answer);
      };
    bool halfAsked = false;
    // Would allow the deletions if it were asked, so the flag, and not a refusal, is what tells
    // that the second question came up.
    s.o.confirmDeletes = [&](std::size_t, std::size_t) { return halfAsked = true; };
    const auto r = s.run();
    QVERIFY(!r.error);
    QCOMPARE(r.declined, declined);
    QVERIFY(!halfAsked);  // the explicit choice is the confirmation
    if (answer >= 0) {
      QCOMPARE(asked.size(), std::size_t(1));
      QCOMPARE(asked[0].serverEmpty, serverEmptied);
      // The number of contacts at the previous sync, which the question shows to the user.
      QCOMPARE(asked[0].before, std::size_t(3));
      QCOMPARE(asked[0].other, std::size_t(serverEmptied ? 3 : 3));
    }
    RecordTable t;
    std::int16_t n = 0;
    archive::load(s.fs, s.archive, t, n);
    QCOMPARE(int(t.size()), recordsAfter);
    QCOMPARE(int(s.server.cards.size()), cardsAfter);
    // Whatever was chosen, the next run finds both sides in step.
    s.o.emptySide = nullptr;
    const auto again = s.run();
    QVERIFY(!again.error);
    // A declined run leaves the two sides different on purpose, so nothing to do is required only
    // after an answer that was carried out.
    if (!declined) QCOMPARE(again.sent + again.received + again.deleted, 0);
  }

  void theQuestionsSayWhichSideLostTheCards() {
    QCOMPARE(QString::fromStdString(synctext::restoreQuestion({true, 35, 35}, "“https://dav.esempio.it/ab/”")),
             QString::fromUtf8("L'indirizzo “https://dav.esempio.it/ab/” non contiene più nessun contatto (alla "
                               "sincronizzazione precedente ne aveva 35).\r\nInviare di nuovo i 35 contatti di "
                               "questo archivio?"));
    // Deletions and total for this archive, then the same pair for the server: 20 of 35 here, 0 of
    // 35 there.
    const QString half = QString::fromStdString(synctext::deletesQuestion(20, 35, 0, 35));
    QVERIFY(half.contains(QString::fromUtf8("in questo archivio 20 contatti su 35 (eliminati sul server)")));
    QVERIFY(half.contains(QString::fromUtf8("Con “No” non cambia nulla")));
    // A side that loses nothing is left out of the sentence instead of being shown with a zero.
    QVERIFY(!half.contains(QStringLiteral("sul server 0")));
  }
};

// A core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestSyncRun)
#include "test_syncrun.moc"
