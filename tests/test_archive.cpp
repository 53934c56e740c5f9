// The record format and the archive routines, byte for byte.
#include <QDateTime>
#include <QtTest>
#include <filesystem>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "model/Backups.h"
#include "model/ArchiveSession.h"
#include "model/ProgramState.h"
#include "model/RecordPlace.h"

// Checks the layout of a record and then the load, save, delete and session routines, mostly by
// comparing whole files with expected bytes. QtTest runs each private slot as a test, and one with
// a _data partner once per row. Each test that touches files makes its own TestFolder, so no
// archive carries over to the next.
class TestArchive : public QObject {
  Q_OBJECT

  std::string blanks(std::size_t n) { return std::string(n, ' '); }

  // Records A, B, C... with their letter as name.
  RecordTable lettere(int n) {
    // lettere(3) is A, B, C. The other fields come from makeRecord's defaults, so two records with
    // the same letter are equal byte for byte, which the comparisons below rely on.
    RecordTable t;
    for (int i = 0; i < n; ++i) t.push_back(makeRecord(std::string(1, static_cast<char>('A' + i))));
    return t;
  }

 private slots:
  // Nominativo is 25 bytes wide: longer text loses its end, so the 30 characters stop at Y, and
  // shorter text is filled with blanks, as BOB with 22.
  void fieldWriting_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("30 characters cut to 25")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY");
    QTest::newRow("3 characters filled") << QByteArray("BOB") << QByteArray("BOB" + QByteArray(22, ' '));
    QTest::newRow("empty is blanks") << QByteArray() << QByteArray(25, ' ');
  }
  void fieldWriting() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    RecordRubrica r;
    r.set(RecordRubrica::Nominativo, text.toStdString());
    QCOMPARE(QByteArray::fromStdString(r.raw(RecordRubrica::Nominativo)), stored);
    // Neighbouring fields are untouched zero bytes.
    QCOMPARE(r.raw(RecordRubrica::Indirizzo), std::string(25, '\0'));
  }

  // Walks the fields in file order with next as the end of the one before, so a gap or an overlap
  // fails at the field that causes it. The widths add up to 163, and Web, starting at 128, is
  // therefore 35 bytes wide. Archives already written depend on these numbers.
  void offsetsAndWidths() {
    std::size_t sum = 0, next = 0;
    const Field all[] = {RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap,
                         RecordRubrica::Citta,      RecordRubrica::Prov,      RecordRubrica::Telefono,
                         RecordRubrica::Fax,        RecordRubrica::Chiamata,  RecordRubrica::Tipo,
                         RecordRubrica::EMail,      RecordRubrica::Web};
    for (const Field& f : all) {
      QCOMPARE(f.offset, next);
      next += f.width;
      sum += f.width;
    }
    QCOMPARE(sum, std::size_t(163));
    QCOMPARE(RecordRubrica::Web.offset, std::size_t(128));
  }

  void fieldReading_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("blanks trimmed") << QByteArray("  ROSSI  " + QByteArray(16, ' ')) << QByteArray("ROSSI");
    QTest::newRow("zero bytes only") << QByteArray(25, '\0') << QByteArray();
    QTest::newRow("zero byte ends the text") << QByteArray("AB\0CD" + QByteArray(20, ' '), 25) << QByteArray("AB");
    QTest::newRow("tab is kept") << QByteArray("\tX" + QByteArray(23, ' ')) << QByteArray("\tX");
  }
  void fieldReading() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, shown);
    RecordRubrica r;
    // The bytes go in directly, since set() would fill or cut them; Nominativo lies at offset 0,
    // so the start of the record is its field.
    std::memcpy(r.bytes.data(), raw.constData(), 25);
    QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Nominativo)), shown);
  }

  // Only a capital T dials the telephone and only a capital F marks a supplier; the other codes
  // tried here, a zero byte included, read as false and not as an error.
  void codes_data() {
    QTest::addColumn<char>("chiamata");
    QTest::addColumn<char>("tipo");
    QTest::addColumn<bool>("telefono");
    QTest::addColumn<bool>("fornitore");
    QTest::newRow("T F") << 'T' << 'F' << true << true;
    QTest::newRow("F C") << 'F' << 'C' << false << false;
    QTest::newRow("lower case") << 't' << 'f' << false << false;
    QTest::newRow("blank") << ' ' << ' ' << false << false;
    QTest::newRow("zero byte") << '\0' << '\0' << false << false;
  }
  void codes() {
    QFETCH(char, chiamata);
    QFETCH(char, tipo);
    RecordRubrica r;
    r.bytes[RecordRubrica::Chiamata.offset] = chiamata;
    r.bytes[RecordRubrica::Tipo.offset] = tipo;
    QTEST(r.dialsTelephone(), "telefono");
    QTEST(r.isSupplier(), "fornitore");
  }

  // A record is 163 bytes, and a rest at the end counts as one more from 82 bytes on, just over
  // half. So 3 x 163 + 81 = 570 bytes hold 3 records, and 571 hold 4.
  void counting_data() {
    QTest::addColumn<quint64>("length");
    QTest::addColumn<quint64>("records");
    QTest::newRow("0") << quint64(0) << quint64(0);
    QTest::newRow("81") << quint64(81) << quint64(0);
    QTest::newRow("82") << quint64(82) << quint64(1);
    QTest::newRow("3 x 163 + 81") << quint64(163 * 3 + 81) << quint64(3);
    QTest::newRow("3 x 163 + 82") << quint64(163 * 3 + 82) << quint64(4);
  }
  void counting() {
    QFETCH(quint64, length);
    QTEST(static_cast<quint64>(archive::countRecords(length)), "records");
  }

  void loadPartialRecord() {
    // The last record is cut short: the bytes there are read, the rest are zero bytes.
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    const std::string bytes = recordsBytes(lettere(3));
    writeBytes(s.FileRubrica, bytes + bytes.substr(0, 82));
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Loaded);
    QCOMPARE(s.NumRecord, std::int16_t(4));
    QCOMPARE(s.Archivio[3].raw(RecordRubrica::Nominativo), bytes.substr(0, 25));
    QCOMPARE(std::string(s.Archivio[3].bytes.data() + 82, 81), std::string(81, '\0'));
    // Saving writes the whole record, the file grows to four full records.
    QVERIFY(SalvaRubrica(s, fake));
    QCOMPARE(readBytes(s.FileRubrica).size(), std::size_t(4 * 163));
  }

  void reloadShorterKeepsNoOldBytes() {
    // The second load reuses the table's storage: a record cut short there
    // gets zero bytes, never what the longer archive had in that place.
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    // Five records of 'x' leave a mark in the whole table, so an old byte left behind by the
    // second load, from a file of 163 + 82 = 245 bytes, would show up as an 'x' in the last 81.
    writeBytes(s.FileRubrica, std::string(5 * 163, 'x'));
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Loaded);
    const std::string bytes = recordsBytes(lettere(1));
    writeBytes(s.FileRubrica, bytes + bytes.substr(0, 82));
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Loaded);
    QCOMPARE(s.Archivio.size(), std::size_t(2));
    QCOMPARE(recordsBytes(s.Archivio), bytes + bytes.substr(0, 82) + std::string(81, '\0'));
    // The table starts on a cache line, however the heap lies.
    QCOMPARE(reinterpret_cast<std::uintptr_t>(s.Archivio.data()) % 64, std::uintptr_t(0));
  }

  // A missing archive is no error: loading creates it with zero bytes and returns Empty, without a
  // message. A file of 81 bytes is Empty too, as it rounds down to no record.
  void loadMissingAndEmpty() {
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    s.NumRecord = 7;
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Empty);
    QVERIFY(std::filesystem::exists(s.FileRubrica));
    QCOMPARE(readBytes(s.FileRubrica).size(), std::size_t(0));
    // An Empty result leaves NumRecord alone, so the 7 stays; callers must look at the result and
    // not at the count.
    QCOMPARE(s.NumRecord, std::int16_t(7));
    writeBytes(s.FileRubrica, std::string(81, 'x'));
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Empty);
    QVERIFY(s.Archivio.empty());
    QVERIFY(fake.messages.empty());
  }

  // NumRecord is a 16-bit number, so 32767 records are the most an archive can hold. The rounding
  // sets the exact border: 5341021 bytes and 81 more still load, one byte further makes 32768
  // records and the load fails with an overflow.
  void limitOfRecords() {
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    // Sparse files keep this fast.
    writeBytes(s.FileRubrica, "");
    std::filesystem::resize_file(s.FileRubrica, 163ull * 32767 + 81);
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Loaded);
    QCOMPARE(s.NumRecord, std::int16_t(32767));
    QCOMPARE(s.Archivio.size(), std::size_t(32767));
    std::filesystem::resize_file(s.FileRubrica, 163ull * 32767 + 82);
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Failed);
    // A failed load empties the table but keeps the old count, so here Archivio.size() is 0 while
    // NumRecord still says 32767.
    QVERIFY(s.Archivio.empty());
    QCOMPARE(s.NumRecord, std::int16_t(32767));
    QCOMPARE(fake.messages.size(), std::size_t(1));
    QCOMPARE(fake.messages[0].caption, QStringLiteral("Sub CaricaRubrica"));
    QCOMPARE(fake.messages[0].text, QStringLiteral("Errore N.ro 6 Overflow"));
    QCOMPARE(fake.messages[0].icon, MsgIcon::Exclamation);
  }

  // A save writes the table over the start of the file and cuts nothing off: five records saved
  // over A to H leave V W X Y Z F G H. Saving a shorter table therefore does not shorten the
  // archive.
  void saveKeepsLaterRecords() {
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    const RecordTable otto = lettere(8);
    writeBytes(s.FileRubrica, recordsBytes(otto));
    s.Archivio = {makeRecord("V"), makeRecord("W"), makeRecord("X"), makeRecord("Y"), makeRecord("Z")};
    QVERIFY(SalvaRubrica(s, fake));
    RecordTable expected = s.Archivio;
    expected.insert(expected.end(), otto.begin() + 5, otto.end());
    QCOMPARE(readBytes(s.FileRubrica), recordsBytes(expected));
  }

  // Where the record an edit started from lies now. `now` is the archive as
  // letters (one record each), the record was `was` at `posizione` of `countRead`.
  void locateRecord_data() {
    // The rows show the order of the rules. The same bytes at the old position win; failing that,
    // a single equal record elsewhere is Moved; with none or several, the record is Changed if the
    // table is as long as at the reading and Deleted if it is shorter. Positions count from 1, and
    // a deleted record gets 0.
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<char>("was");
    QTest::addColumn<int>("posizione");
    QTest::addColumn<int>("countRead");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("at");
    const int same = int(RecordPlace::Kind::Same), moved = int(RecordPlace::Kind::Moved),
              changed = int(RecordPlace::Kind::Changed), deleted = int(RecordPlace::Kind::Deleted);
    QTest::newRow("untouched") << QByteArray("ABC") << 'B' << 2 << 3 << same << 2;
    QTest::newRow("another added one") << QByteArray("ABCD") << 'B' << 2 << 3 << same << 2;
    QTest::newRow("another one changed") << QByteArray("AXC") << 'C' << 3 << 3 << same << 3;
    // For example, E was the fourth of A B C E: deleting B put the last record in its place, so E
    // is now found at 2.
    QTest::newRow("moved by a deletion") << QByteArray("AEC") << 'E' << 4 << 4 << moved << 2;
    QTest::newRow("changed") << QByteArray("AXC") << 'B' << 2 << 3 << changed << 2;
    QTest::newRow("deleted, last moved in") << QByteArray("AC") << 'B' << 2 << 3 << deleted << 0;
    QTest::newRow("deleted, was last") << QByteArray("AB") << 'C' << 3 << 3 << deleted << 0;
    QTest::newRow("archive emptied") << QByteArray() << 'A' << 1 << 1 << deleted << 0;
    // Found twice elsewhere: which one is the user's cannot be told.
    QTest::newRow("copies elsewhere") << QByteArray("BXB") << 'B' << 2 << 3 << changed << 2;
    QTest::newRow("copies, shrunk") << QByteArray("BB") << 'B' << 3 << 3 << deleted << 0;
    QTest::newRow("same position wins over a copy") << QByteArray("BB") << 'B' << 2 << 2 << same << 2;
  }
  void locateRecord() {
    QFETCH(QByteArray, now);
    QFETCH(char, was);
    QFETCH(int, posizione);
    QFETCH(int, countRead);
    RecordTable t;
    for (char c : now) t.push_back(makeRecord(std::string(1, c)));
    // The leading :: is needed: inside the class the name alone would mean this slot and not the
    // function under test.
    const RecordPlace p = ::locateRecord(t, makeRecord(std::string(1, was)), posizione, std::size_t(countRead));
    QTEST(int(p.kind), "kind");
    QTEST(p.posizione, "at");
  }

  // Deleting moves the last record into the gap and shortens the file by one record, so 2 of A B C
  // D E leaves A E C D. The order of the rest is not kept, and a position remembered from before
  // may now hold another record.
  void deletion_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("2 of 5") << 5 << 2 << QByteArray("AECD");
    QTest::newRow("1 of 3") << 3 << 1 << QByteArray("CB");
    QTest::newRow("last of 3") << 3 << 3 << QByteArray("AB");
    QTest::newRow("the only one") << 1 << 1 << QByteArray();
  }
  void deletion() {
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QByteArray, left);
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    writeBytes(s.FileRubrica, recordsBytes(lettere(count)));
    CancellaRecord(s, fake, static_cast<std::int16_t>(index), nullptr);
    RecordTable expected;
    for (char c : left) expected.push_back(makeRecord(std::string(1, c)));
    QCOMPARE(readBytes(s.FileRubrica), recordsBytes(expected));
    QVERIFY(fake.messages.empty());
  }

  // With no record in the file, index 1 lies outside the table. The one message is captioned Sub
  // TrovaRecord and not Sub CaricaRubrica, because loading an empty file is no failure.
  void deleteFromEmptiedArchive() {
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    writeBytes(s.FileRubrica, "");
    CancellaRecord(s, fake, 1, nullptr);
    QCOMPARE(fake.messages.size(), std::size_t(1));
    QCOMPARE(fake.messages[0].caption, QStringLiteral("Sub TrovaRecord"));
    QCOMPARE(fake.messages[0].text,
             QStringLiteral("Errore N.ro 9 Indice non compreso nell'intervallo\r\nProbabile archivio vuoto!"));
  }

  void failures_data() {
    QTest::addColumn<int>("which");  // 0 load, 1 save, 2 init, 3 delete with failing load, 4 delete with failing write
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("load") << 0 << "Sub CaricaRubrica"
                          << "Errore N.ro 70 Autorizzazione negata";
    QTest::newRow("save") << 1 << "Sub SalvaRubrica"
                          << "Errore N.ro 61 Disco pieno";
    // Emptying is a change of many records: its copy comes first, and fails first.
    QTest::newRow("init") << 2 << "Sub InitFileRub"
                          << QString::fromUtf8("Errore N.ro 61 Disco pieno") +
                                 QString::fromUtf8(backups::CopyFailedNote);
    QTest::newRow("delete, load fails") << 3 << "Sub CaricaRubrica"
                                        << "Errore N.ro 70 Autorizzazione negata";
    QTest::newRow("delete, write fails") << 4 << "Sub SalvaRubrica"
                                         << "Errore N.ro 61 Disco pieno";
  }
  void failures() {
    QFETCH(int, which);
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    FakePlatform fake;
    FailingFileSystem failing;
    fake.fileSystem = &failing;
    const std::string before = recordsBytes(lettere(3));
    writeBytes(s.FileRubrica, before);
    // One record in the table, so that case 0 can show that a failed load empties it.
    s.Archivio = lettere(1);
    // Cases 0 and 3 must fail while reading; for the others the reading works and only the
    // replacing fails, so in case 4 the deletion gets as far as its write.
    if (which == 0 || which == 3)
      failing.failOpenRead = makeError(errs::PermissionDenied);
    else
      failing.failReplace = makeError(errs::DiskFull);
    switch (which) {
      case 0:
        QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Failed);
        QVERIFY(s.Archivio.empty());
        break;
      case 1:
        QVERIFY(!SalvaRubrica(s, fake));
        break;
      case 2:
        QVERIFY(!InitFileRub(s, fake));
        break;
      default:
        CancellaRecord(s, fake, 2, nullptr);
        break;
    }
    // Exactly one message, even where a routine calls another that fails: the inner one reports
    // and the outer one adds nothing.
    QCOMPARE(fake.messages.size(), std::size_t(1));
    QTEST(fake.messages[0].caption, "caption");
    QTEST(fake.messages[0].text, "text");
    QCOMPARE(fake.messages[0].icon, MsgIcon::Exclamation);
    // Nothing of the archive is lost.
    QCOMPARE(readBytes(s.FileRubrica), before);
  }

  void realFailureLeavesNoTemporary() {
    // A folder that does not exist: the real file system reports, nothing is created.
    ProgramState s;
    TestFolder f;
    // The folder manca is never made. A load creates a missing file, but a missing folder makes it
    // fail, as it does the save.
    s.FileRubrica = f.path + "manca/Rubrica.dat";
    FakePlatform fake;
    s.Archivio = lettere(2);
    QVERIFY(!SalvaRubrica(s, fake));
    QCOMPARE(fake.messages[0].text, QStringLiteral("Errore N.ro 76 Impossibile trovare il percorso"));
    QCOMPARE(CaricaRubrica(s, fake, nullptr), archive::LoadResult::Failed);
    QVERIFY(std::filesystem::is_empty(f.path));
  }

  // The open archive's owner: each write's outcome with its number and text,
  // and the table, the count and the fingerprint moving together.
  void sessionAppendFollowsTheTable() {
    TestFolder f;
    ArchiveSession a;
    a.open(f.path + "Rubrica.dat", "Rubrica Due");
    OsFileSystem fs;
    writeBytes(a.FileRubrica, recordsBytes(lettere(2)));
    auto read = a.read(fs);
    QVERIFY(read.ok());
    QCOMPARE(read->table.size(), std::size_t(2));
    QVERIFY(a.Archivio.empty());  // a reading leaves the open table alone
    // append() takes its base from the reading and not from the open table, which is still empty:
    // the 2 records read and 3 new ones make 5.
    const ArchiveWrite w = a.append(fs, read.value(), lettere(3));
    QVERIFY(w.done() && !w.error);
    QCOMPARE(a.Archivio.size(), std::size_t(5));
    QCOMPARE(a.NumRecord, std::int16_t(5));
    QCOMPARE(readBytes(a.FileRubrica), recordsBytes(a.Archivio));
    QVERIFY(!a.changedOnDisk(fs));
    // The same reading again is stale now: refused, nothing changes.
    const ArchiveWrite again = a.append(fs, read.value(), lettere(1));
    QCOMPARE(again.kind, shared::WriteOutcome::Kind::Changed);
    QCOMPARE(again.error->number, errs::FileChanged);
    QCOMPARE(again.error->description, std::string("L'archivio 'Rubrica Due' è stato modificato da un altro utente."));
    QCOMPARE(a.Archivio.size(), std::size_t(5));
    QCOMPARE(readBytes(a.FileRubrica).size(), std::size_t(5 * RecordRubrica::Size));
  }

  void sessionBusyAndOutside() {
    TestFolder f;
    ArchiveSession a;
    a.open(f.path + "Rubrica.dat", "Rubrica");
    a.lockOptions.retryMs = 100;
    OsFileSystem fs;
    writeBytes(a.FileRubrica, recordsBytes(lettere(2)));
    QVERIFY(a.load(fs).ok());
    // Outside the table: the index error, and the file as it was.
    const ArchiveWrite outside = a.remove(fs, 3);
    QCOMPARE(outside.error->number, errs::SubscriptOutOfRange);
    QCOMPARE(readBytes(a.FileRubrica), recordsBytes(lettere(2)));
    shared::LockInfo other;
    other.valid = true;
    other.host = "ALTROPC";
    other.pid = 42;
    // A lock file written by hand stands for another computer at work; the current time makes it a
    // lock just taken.
    other.time = QDateTime::currentSecsSinceEpoch();
    writeBytes(shared::lockPathFor(a.FileRubrica), shared::lockText(other));
    const ArchiveWrite busy = a.remove(fs, 1);
    QCOMPARE(busy.kind, shared::WriteOutcome::Kind::Busy);
    QCOMPARE(busy.error->number, errs::FileBusy);
    QCOMPARE(busy.error->description, std::string("L'archivio è in uso da ALTROPC; riprovare tra qualche istante."));
    QCOMPARE(readBytes(a.FileRubrica), recordsBytes(lettere(2)));
    // The table lacks a record the file holds: no later write goes ahead on it.
    std::filesystem::remove(shared::lockPathFor(a.FileRubrica));
    // The lock file is gone, so this refusal comes from the state the busy removal left behind and
    // not from the lock.
    QCOMPARE(a.save(fs).kind, shared::WriteOutcome::Kind::Changed);
    QCOMPARE(readBytes(a.FileRubrica), recordsBytes(lettere(2)));
  }

  void sessionWriteToTheOpenArchive() {
    // A conversion written over the open archive: the fingerprint follows,
    // so the next save goes ahead; over another file it stays as it was.
    TestFolder f;
    ArchiveSession a;
    a.open(f.path + "Rubrica.dat", "Rubrica");
    OsFileSystem fs;
    writeBytes(a.FileRubrica, recordsBytes(lettere(1)));
    QVERIFY(a.load(fs).ok());
    // adopt() puts four records in the table while the file still holds one, so the write to the
    // open archive has something to change.
    a.adopt(lettere(4));
    QVERIFY(a.writeTo(fs, f.path + "altro.dat").done());
    QVERIFY(a.writeTo(fs, a.FileRubrica).done());
    // Had writeTo() left the old fingerprint, the session would see its own four records as a
    // foreign change and refuse the save below.
    QVERIFY(!a.changedOnDisk(fs));
    QVERIFY(a.save(fs).done());
    QCOMPARE(readBytes(a.FileRubrica), recordsBytes(lettere(4)));
  }
};

// Runs with no window system: the messages land in FakePlatform, so no widget is needed.
QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
