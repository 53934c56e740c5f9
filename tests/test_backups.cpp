// The dated copies: their names, the keeping rule, the copies made under
// the lock, a failing disk, a copy killed halfway, the copy before a sync.
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <thread>

#include "BackupSupport.h"
#include "FakeContactStore.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/Backups.h"
#include "model/CardText.h"
#include "model/GuardedWrite.h"
#include "model/Options.h"
#include "model/SyncRun.h"

// Checks the dated copies from the bare rules up to whole runs: names, lengths, settings and the
// keeping rule on plain values, then copies made on disk during a guarded save, and last the hook
// that a sync calls before it changes records here. Tests on disk work in a temporary folder and
// pass the time in through a plan, so the names of the copies are known beforehand. The executable
// is also its own helper: main() sends --copy-forever to copyForever(), which killedDuringACopy()
// starts and kills. The metatype lets a data table hold a time.
Q_DECLARE_METATYPE(backups::LocalTime)

using namespace backupsupport;

namespace {

QString day(const LocalTime& t) { return QString::fromStdString(backups::dayCopyName("Rubrica", t)); }
// A time of 10:00:05 on 24 December 2026 gives Rubrica-2026-12-24-100005-importazione.dat; the
// seconds in the name keep copies of one day apart.
QString bulk(const LocalTime& t) {
  return QString::fromStdString(backups::bulkCopyName("Rubrica", t, Cause::Importazione));
}

// Every day from `from` on, `count` of them, within one month or running into the next.
QStringList days(LocalTime from, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) {
    out << day(from);
    static constexpr int Length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // After 30 November the day becomes 31, more than the 30 in the table, so the run goes on at 1
    // December. The year stays as given and February has 28 days, so callers keep a run within one
    // calendar year.
    if (++from.day > Length[from.month - 1]) from.day = 1, from.month = from.month % 12 + 1;
  }
  return out;
}

std::vector<std::string> std_(const QStringList& l) {
  std::vector<std::string> v;
  for (const QString& s : l) v.push_back(s.toStdString());
  return v;
}

// A save of `bytes` over the archive with the copies of `plan`.
shared::WriteOutcome save(FileSystem& fs, const std::string& path, const std::string& bytes,
                          const backups::Plan& plan) {
  shared::Fingerprint any;
  // The copies are handed to the guarded write as a step of its own, taken before the archive is
  // replaced. That is why a copy holds the old bytes and never those in `bytes`. The callback
  // returns no error, so only the copies or the file system can stop the save.
  return shared::guardedReplace(
      fs, path, any,
      [&](std::string& out) -> std::optional<Error> {
        out = bytes;
        return std::nullopt;
      },
      backups::withCopies({}, fs, plan));
}

// The helper process of the test of a copy killed halfway: copies the
// archive again and again until it is killed.
int copyForever(const std::string& archive, const std::string& folder) {
  OsFileSystem fs;
  backups::Plan p;
  p.enabled = true;
  p.folder = folder;
  p.cause = Cause::Sincronizzazione;
  for (int i = 0;; ++i) {
    // Each turn moves the clock on by one second, so each copy gets a fresh name: i = 3661 gives 2
    // June, 10:01:01. The day stays within 1 to 28, and names repeat only after 28 × 3600 = 100800
    // turns.
    p.now = at(2026, 6, 1 + (i / 3600) % 28, 10, (i / 60) % 60, i % 60);
    // An error ends the helper with status 1; otherwise only the kill stops it.
    if (backups::copyBeforeChange(fs, archive, p)) return 1;
  }
}

}  // namespace

class TestBackups : public QObject {
  Q_OBJECT
 private slots:
  void names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isBulk");
    QTest::addColumn<QString>("when");
    QTest::newRow("day") << "Rubrica-2026-12-24.dat" << true << false << "24/12/2026";
    QTest::newRow("import") << "Rubrica-2026-12-24-093005-importazione.dat" << true << true << "24/12/2026 09:30:05";
    QTest::newRow("restore") << "Rubrica-2026-01-02-235959-ripristino.dat" << true << true << "02/01/2026 23:59:59";
    // The archive's name is a prefix of this one, so a match on the first letters alone would
    // claim another archive's copy.
    QTest::newRow("another archive") << "Rubrica2-2026-12-24.dat" << false << false << "";
    // The suffix of a copy still being written makes the name invalid, which keeps half copies out
    // of the list and out of the keeping rule.
    QTest::newRow("half a copy") << "Rubrica-2026-12-24.dat.tmp-a1B2c3" << false << false << "";
    // The digits have the right shape here and in the next row; it is the range of the month or
    // hour that fails.
    QTest::newRow("month 13") << "Rubrica-2026-13-01.dat" << false << false << "";
    QTest::newRow("hour 24") << "Rubrica-2026-12-24-240000-importazione.dat" << false << false << "";
    QTest::newRow("unknown cause") << "Rubrica-2026-12-24-093005-prova.dat" << false << false << "";
    QTest::newRow("other extension") << "Rubrica-2026-12-24.txt" << false << false << "";
    // Month and day need two digits each. Otherwise one date could be written in two ways, and the
    // name would not come back the same.
    QTest::newRow("short date") << "Rubrica-2026-1-24.dat" << false << false << "";
  }
  void names() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    const auto c = backups::parseCopyName(name.toStdString(), "Rubrica");
    QCOMPARE(c.has_value(), valid);
    // There is nothing to look into for an invalid name, so its row ends here.
    if (!valid) return;
    QTEST(c->bulk, "isBulk");
    QTEST(QString::fromStdString(backups::whenText(*c)), "when");
    // Written back, the name is the same.
    const std::string again =
        c->bulk ? backups::bulkCopyName("Rubrica", c->when, c->cause) : backups::dayCopyName("Rubrica", c->when);
    QCOMPARE(QString::fromStdString(again), name);
  }

  void baseNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::newRow("archive") << "/a/b/Rubrica2.dat"
                             << "Rubrica2";
    // The .dat ending is dropped whatever its case; any other ending, as in the next row, stays
    // part of the base name.
    QTest::newRow("settings") << "/a/Intest.Dat"
                              << "Intest";
    QTest::newRow("other extension") << "/a/Elenco.txt"
                                     << "Elenco.txt";
  }
  void baseNames() {
    QFETCH(QString, path);
    QTEST(QString::fromStdString(backups::baseName(path.toStdString())), "base");
  }

  // The keeping rule: 14 days, the newest of each of 12 months, 20 bulk
  // copies; never the copy just made, never one dated after now.
  void keeping_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("justMade");
    QTest::addColumn<LocalTime>("now");
    QTest::addColumn<QStringList>("removed");
    const QStringList fifteen = days(at(2026, 12, 10), 15);
    // The copies run from 10 to 24 December. The 14 newest begin at the 11th, and December's
    // newest is the 24th, so nothing holds the 10th.
    QTest::newRow("fifteen days") << fifteen << day(at(2026, 12, 24)) << at(2026, 12, 24) << QStringList{fifteen[0]};
    QTest::newRow("fourteen days") << fifteen.mid(1) << day(at(2026, 12, 24)) << at(2026, 12, 24) << QStringList{};
    // November whole, December to the 24th: 14 days, plus November's last.
    const QStringList two = days(at(2026, 11, 1), 54);
    // Indexes 0 to 28 are 1 to 29 November and 30 to 39 are 1 to 10 December. Index 29, 30
    // November, is left out because it is the newest of its month.
    QStringList gone = two.mid(0, 29) + two.mid(30, 10);
    QTest::newRow("two months") << two << day(at(2026, 12, 24)) << at(2026, 12, 24) << gone;
    QStringList monthly;
    for (int m = 0; m < 24; ++m) monthly << day(at(2025 + m / 12, m % 12 + 1, 5));
    // Fourteen days means the 14 newest day copies, not two weeks of the calendar. With one copy a
    // month these reach back to November 2025 and already cover the 12 months, so January to
    // October 2025 go.
    QTest::newRow("two years of months") << monthly << monthly.last() << at(2026, 12, 5) << monthly.mid(0, 10);
    QStringList bulks;
    for (int s = 0; s < 22; ++s) bulks << bulk(at(2026, 12, 24, 10, 0, s));
    // The seconds run from 0 to 21; 20 copies may stay, so those of seconds 0 and 1 go.
    QTest::newRow("22 bulk copies") << bulks << bulks.last() << at(2026, 12, 24, 10, 0, 21) << bulks.mid(0, 2);
    // Each kind has its own count: 22 bulk copies don't push out day copies, and 15 day copies
    // don't use up places of the bulk ones.
    QTest::newRow("bulk and days apart") << bulks + fifteen << bulks.last() << at(2026, 12, 24, 10, 0, 21)
                                         << bulks.mid(0, 2) + QStringList{fifteen[0]};
    // The clock set back: the copies of the future wait, and count for nothing.
    const QStringList future = days(at(2027, 1, 1), 20);
    QTest::newRow("clock set back") << future + days(at(2026, 6, 1), 4) << day(at(2026, 6, 4)) << at(2026, 6, 4)
                                    << QStringList{};
    const QStringList recent = days(at(2026, 5, 20), 16);
    // Of the 16 copies from 20 May to 4 June the two oldest go. If the 20 copies of 2027 were
    // ranked as well, they would fill all 14 places and push recent days out.
    QTest::newRow("clock set back, recent days ranked")
        << future + recent << recent.last() << at(2026, 6, 4) << recent.mid(0, 2);
    // With the clock at 1 November the fourteen December copies lie in the future and wait. The
    // copy just made is the oldest of the fifteen and must still be there after its own clean-up.
    QTest::newRow("the copy just made, even if the oldest")
        << days(at(2026, 12, 1), 14) + QStringList{day(at(2026, 11, 1))} << day(at(2026, 11, 1)) << at(2026, 11, 1)
        << QStringList{};
    // Names that don't parse as copies of this archive are neither removed nor counted, so only 1
    // December goes, as the fifteenth day copy.
    QTest::newRow("other files untouched")
        << QStringList{"Rubrica2-2026-01-01.dat", "Rubrica-2026-01-01.dat.tmp-abc123", "note.txt",
                       "Rubrica-2026-13-01.dat"} +
               days(at(2026, 12, 1), 15)
        << day(at(2026, 12, 15)) << at(2026, 12, 15) << QStringList{day(at(2026, 12, 1))};
  }
  void keeping() {
    QFETCH(QStringList, names);
    QFETCH(QString, justMade);
    QFETCH(LocalTime, now);
    QFETCH(QStringList, removed);
    std::vector<std::string> got = backups::toRemove(std_(names), "Rubrica", {justMade.toStdString()}, now);
    std::vector<std::string> want = std_(removed);
    // Both lists are sorted because only the choice of names matters, not the order in which
    // toRemove gives them.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
  }

  void damagedLengths_data() {
    QTest::addColumn<qulonglong>("length");
    QTest::addColumn<bool>("isDamaged");
    QTest::newRow("empty") << 0ull << false;
    QTest::newRow("one record") << 163ull << false;
    // The limit lies at half a record of 163 bytes: 3 × 163 + 81 = 570 bytes is three records and
    // a tail, while 571 means a fourth record that was cut short.
    QTest::newRow("a short tail the load ignores") << 163ull * 3 + 81 << false;
    QTest::newRow("a record cut short") << 163ull * 3 + 82 << true;
    QTest::newRow("a full archive") << 163ull * 32767 << false;
    // 32767 records is the most an archive holds, so a length of 32768 whole records is damage
    // too, though nothing is cut.
    QTest::newRow("one record too many") << 163ull * 32768 << true;
  }
  void damagedLengths() {
    QFETCH(qulonglong, length);
    QTEST(backups::damaged(length), "isDamaged");
  }

  void settingsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("make");
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << "" << true << "";
    QTest::newRow("off") << "CopieDiSicurezza=0\r\n" << false << "";
    QTest::newRow("elsewhere") << "CopieDiSicurezza=1\r\nCartellaCopie=/mnt/nas/copie\r\n" << true << "/mnt/nas/copie";
  }
  void settingsLines() {
    QFETCH(QString, text);
    const options::Options o = options::parse(text.toStdString());
    QTEST(o.makeCopies, "make");
    QTEST(QString::fromStdString(o.copiesFolder), "folder");
    // Composed and parsed again, both settings must survive, or saving the options would lose the
    // user's choice.
    const options::Options again = options::parse(options::compose(o));
    QCOMPARE(again.makeCopies, o.makeCopies);
    QCOMPARE(again.copiesFolder, o.copiesFolder);
  }

  // The day's copy keeps the file as the day found it; a bulk change always gets its own.
  void dayCopyOnceADay() {
    TestFolder f;
    OsFileSystem fs;
    const std::string archive = f.file("Rubrica.dat");
    const std::string first = records(3, "tail");
    writeBytes(archive, first);
    const LocalTime today = at(2026, 12, 24, 9);
    // The first save of the 24th copies the file as it stood, three records and the tail. The
    // second save, at 18, finds that copy and leaves it alone, so records(4) is kept nowhere.
    QCOMPARE(save(fs, archive, records(4), planAt(f, Cause::Giorno, today)).kind, shared::WriteOutcome::Kind::Done);
    QCOMPARE(save(fs, archive, records(5), planAt(f, Cause::Giorno, at(2026, 12, 24, 18))).kind,
             shared::WriteOutcome::Kind::Done);
    QCOMPARE(filesIn(f.file("Copie")), std::vector<std::string>{"Rubrica-2026-12-24.dat"});
    QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-24.dat")), first);
    // As the first change of the 25th, this import makes two copies, the day's and its own, both
    // holding records(5).
    QCOMPARE(save(fs, archive, records(6), planAt(f, Cause::Importazione, at(2026, 12, 25, 8))).kind,
             shared::WriteOutcome::Kind::Done);
    // The name for 08:00:00 is taken, so this copy moves on to 080001. The day's copy already
    // exists and stays at records(5), while the new one holds records(6).
    QCOMPARE(save(fs, archive, records(7), planAt(f, Cause::Importazione, at(2026, 12, 25, 8))).kind,
             shared::WriteOutcome::Kind::Done);
    // Two changes within one second: two copies, neither written over the other.
    QCOMPARE(filesIn(f.file("Copie")),
             (std::vector<std::string>{"Rubrica-2026-12-24.dat", "Rubrica-2026-12-25-080000-importazione.dat",
                                       "Rubrica-2026-12-25-080001-importazione.dat", "Rubrica-2026-12-25.dat"}));
    QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-25.dat")), records(5));
    QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-25-080000-importazione.dat")), records(5));
    QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-25-080001-importazione.dat")), records(6));
    QCOMPARE(readBytes(archive), records(7));
    const auto listed = backups::list(fs, f.file("Copie/"), archive);
    QVERIFY(listed.ok());
    QCOMPARE(listed->size(), std::size_t(4));
    QCOMPARE(listed->front().name, std::string("Rubrica-2026-12-25-080001-importazione.dat"));
    QCOMPARE(listed->back().name, std::string("Rubrica-2026-12-24.dat"));
    // The tail of four bytes isn't counted as a record.
    QCOMPARE(listed->back().records, std::uint64_t(3));
  }

  void noCopies_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("turned off") << false << "full";
    QTest::newRow("no record to keep") << true << "";
  }
  void noCopies() {
    QFETCH(bool, enabled);
    QFETCH(QString, bytes);
    TestFolder f;
    OsFileSystem fs;
    // Five bytes are less than one record, so there is nothing worth a copy even with copies
    // turned on.
    writeBytes(f.file("Rubrica.dat"), bytes.isEmpty() ? std::string("short") : records(2));
    backups::Plan p = planAt(f, Cause::Cancellazione, at(2026, 12, 24));
    p.enabled = enabled;
    QCOMPARE(save(fs, f.file("Rubrica.dat"), std::string(), p).kind, shared::WriteOutcome::Kind::Done);
    QCOMPARE(filesIn(f.file("Copie")), std::vector<std::string>{});
  }

  // A full disk or a copies folder that may not be written: the day's copy
  // is told and the save goes on; a bulk change does not start.
  void failingCopies_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("isBulk");
    QTest::newRow("full disk, day") << errs::DiskFull << false;
    QTest::newRow("full disk, bulk") << errs::DiskFull << true;
    QTest::newRow("read-only folder, day") << errs::PermissionDenied << false;
    QTest::newRow("read-only folder, bulk") << errs::PermissionDenied << true;
  }
  void failingCopies() {
    QFETCH(int, error);
    QFETCH(bool, isBulk);
    TestFolder f;
    FailingFileSystem fs;
    std::filesystem::create_directory(f.file("Copie"));
    writeBytes(f.file("Copie/Rubrica-2026-12-01.dat"), records(1));
    fs.failReplace = makeError(error);
    // Only writes under Copie fail; the archive's own write would still succeed. So what happens
    // to the archive shows the choice made after a failed copy, not a second disk error.
    fs.failOnlyUnder = f.file("Copie/");
    const std::string archive = f.file("Rubrica.dat");
    writeBytes(archive, records(3));
    backups::Plan p = planAt(f, isBulk ? Cause::Importazione : Cause::Giorno, at(2026, 12, 24));
    std::vector<int> told;
    // A day copy that fails doesn't stop the save, so this callback is how the caller hears of it.
    p.dayCopyFailed = [&told](const Error& e) { told.push_back(e.number); };
    const shared::WriteOutcome w = save(fs, archive, records(4), p);
    if (isBulk) {
      QCOMPARE(w.kind, shared::WriteOutcome::Kind::Failed);
      QCOMPARE(w.error->number, error);
      QVERIFY(w.error->description.find(backups::CopyFailedNote) != std::string::npos);
      QCOMPARE(readBytes(archive), records(3));
    } else {
      QCOMPARE(w.kind, shared::WriteOutcome::Kind::Done);
      // One failure is told exactly once, with the number the disk gave.
      QCOMPARE(told, std::vector<int>{error});
      QCOMPARE(readBytes(archive), records(4));
    }
    // The earlier copy is as it was, and no half copy lies beside it.
    QCOMPARE(filesIn(f.file("Copie")), std::vector<std::string>{"Rubrica-2026-12-01.dat"});
    QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-01.dat")), records(1));
    // The lock has to be released after a failed copy too, not only after a finished save.
    QVERIFY(!std::filesystem::exists(shared::lockPathFor(archive)));
  }

  // The copies a process was making when it was killed: the archive and the
  // earlier copies whole, every copy listed whole, no half copy listed.
  void killedDuringACopy() {
    TestFolder f;
    OsFileSystem fs;
    const std::string archive = f.file("Rubrica.dat");
    // A full archive, 163 × 32767 = 5341021 bytes, makes each copy take long enough for a kill to
    // land inside it.
    const std::string bytes = records(32767);
    writeBytes(archive, bytes);
    std::filesystem::create_directory(f.file("Copie"));
    // Dated before the worker's copies, which are all of June, this one stands for the earlier
    // copies that a kill must not harm.
    writeBytes(f.file("Copie/Rubrica-2026-05-01.dat"), records(2));
    // Three different delays let the kill fall at different points of the work.
    for (int delay : {150, 420, 777}) {
      QProcess worker;
      // The program starts itself again; with its own name the three arguments make the argc of 4
      // that main() looks for.
      worker.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--copy-forever"), QString::fromStdString(archive),
                    QString::fromStdString(f.file("Copie/"))});
      QVERIFY(worker.waitForStarted());
      // A loaded machine may start the worker late: the kill falls at `delay`
      // after its first copy is done, inside one of the copies that follow.
      QElapsedTimer started;
      started.start();
      auto copied = [&] {
        const auto now = backups::list(fs, f.file("Copie/"), archive);
        // The May copy is one entry, so two entries mean that a worker has finished a copy.
        return now.ok() && now->size() >= 2;
      };
      while (!copied() && started.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      // kill() gives the worker no chance to tidy up, so its lock and a half-written file can stay
      // behind, as after a crash.
      worker.kill();
      QVERIFY(worker.waitForFinished());
      std::filesystem::remove(shared::lockPathFor(archive));  // left by the killed process
      QCOMPARE(readBytes(archive), bytes);
      QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-05-01.dat")), records(2));
      const auto listed = backups::list(fs, f.file("Copie/"), archive);
      QVERIFY(listed.ok());
      QVERIFY(listed->size() >= 2);
      for (const backups::Entry& e : *listed) {
        QVERIFY(!e.damaged);
        // A length can be right while the content is wrong, so each of the worker's copies is
        // compared with the archive byte for byte. The May copy was checked above against its own
        // content.
        if (e.name != "Rubrica-2026-05-01.dat") QVERIFY2(readBytes(f.file("Copie/" + e.name)) == bytes, e.name.c_str());
      }
    }
  }

  // A sync keeps a copy before it changes records here, ahead of any write
  // here or on the server; without the copy it does not start.
  void syncKeepsACopy_data() {
    QTest::addColumn<bool>("copyFails");
    QTest::newRow("copy made") << false;
    QTest::newRow("copy fails") << true;
  }
  void syncKeepsACopy() {
    QFETCH(bool, copyFails);
    TestFolder f;
    OsFileSystem fs;
    FakeContactStore server;
    const std::string archive = f.file("Rubrica.dat");
    writeBytes(archive, recordsBytes({rec("ROSSI|06|A")}));
    int asked = 0;
    syncrun::Options o;
    o.archivePath = archive;
    o.statePath = f.file("Rubrica.sync");
    o.collection = "/ab/";
    // The sync calls this before its first change to the archive; an error returned from here must
    // end the run with nothing written on either side.
    o.beforeLocalChange = [&]() -> std::optional<Error> {
      ++asked;
      if (copyFails) return makeError(errs::DiskFull);
      return backups::copyBeforeChange(fs, archive, planAt(f, Cause::Sincronizzazione, at(2026, 12, 24, 9)));
    };
    // The first run sends ROSSI to the server and leaves a state file, so the next run can tell
    // what changed on each side since.
    QVERIFY(!syncrun::run(server, fs, o).error);
    QCOMPARE(asked, 0);  // only sent: nothing changed here
    // A card from a phone, and an edit here waiting to be sent.
    server.store("/ab/new.vcf", cardtext::fromRecord(rec("VERDI|07|A"), "urn:uuid:phone"));
    const std::string before = recordsBytes({rec("ROSSI|09|A")});
    // The next run now has work both ways: VERDI to receive, and ROSSI's change from 06 to 09 to
    // send.
    writeBytes(archive, before);
    const auto serverBefore = server.cards;
    const syncrun::Report r = syncrun::run(server, fs, o);
    QCOMPARE(asked, 1);
    if (copyFails) {
      QCOMPARE(r.error->number, errs::DiskFull);
      QCOMPARE(readBytes(archive), before);
      QCOMPARE(server.cards.size(), serverBefore.size());
      // The edit here was waiting to be sent, so unchanged texts on the server show that the
      // failed copy stopped the sending as well as the receiving.
      for (const auto& [href, c] : serverBefore) QCOMPARE(server.cards[href].text, c.text);
    } else {
      QVERIFY(!r.error);
      QCOMPARE(r.received, 1);
      // The copy holds ROSSI with the edit but not VERDI: the archive as it stood just before the
      // sync wrote to it.
      QCOMPARE(readBytes(f.file("Copie/Rubrica-2026-12-24-090000-sincronizzazione.dat")), before);
    }
  }
};

int main(int argc, char** argv) {
  // The helper's branch comes first, so a worker never runs the tests and never starts workers of
  // its own.
  if (argc == 4 && std::string(argv[1]) == "--copy-forever") return copyForever(argv[2], argv[3]);
  // The application object must exist before the tests run, because killedDuringACopy() asks it
  // for the path of this program.
  QCoreApplication app(argc, argv);
  TestBackups t;
  return QTest::qExec(&t, argc, argv);
}

#include "test_backups.moc"
