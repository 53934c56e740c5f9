// The archive routines on the real file system: files that may only be
// read, symbolic links, and the temporary files of saves that were killed.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <functional>
#include <random>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/IntestMdl.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "model/Listing.h"
#include "model/ProgramState.h"
#include "platform/os/OsFileSystem.h"

namespace fs = std::filesystem;

namespace {

RecordTable lettere(int n) {
  RecordTable t;
  for (int i = 0; i < n; ++i) t.push_back(makeRecord(std::string(1, static_cast<char>('A' + i))));
  return t;
}

// The names a save gives its temporary files: the file's name, ".tmp-" and
// six letters or digits. Only regular files count.
int temporariesOf(const std::string& folder, const std::string& name) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string entry = e.path().filename().string();
    const std::string prefix = name + ".tmp-";
    if (e.is_regular_file() && entry.size() == prefix.size() + 6 && entry.rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

std::string entries(const std::string& folder) {
  QStringList names;
  for (const auto& e : fs::directory_iterator(folder)) names << QString::fromStdString(e.path().filename().string());
  names.sort();
  return names.join(' ').toStdString();
}

// Runs `body` in a child process that holds no right beyond a plain user's
// (root's would open any file), and gives what it returned: 0, or the line
// of the first check that failed; 1 when root could not become a plain user.
int asPlainUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#define CHILD_CHECK(cond) \
  if (!(cond)) return __LINE__ % 250 + 2

}  // namespace

class TestFileSystem : public QObject {
  Q_OBJECT

 private slots:
  // An archive that may only be read is shown; a save or an erase reports 70
  // and leaves it as it is.
  void readOnlyArchive_data() {
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("file without write right") << false;
    QTest::newRow("read-only folder, as a share") << true;
  }
  void readOnlyArchive() {
    QFETCH(bool, folderReadOnly);
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    const std::string before = recordsBytes(lettere(3));
    writeBytes(s.FileRubrica, before);
    fs::permissions(s.FileRubrica, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(f.path, folderReadOnly ? fs::perms(0555) : fs::perms(0755));
    const int failed = asPlainUser([&] {
      FakePlatform fake;
      CHILD_CHECK(CaricaRubrica(s, fake, nullptr) == archive::LoadResult::Loaded);
      CHILD_CHECK(s.NumRecord == 3 && s.Archivio.size() == 3);
      CHILD_CHECK(s.Archivio[2].text(RecordRubrica::Nominativo) == "C");
      CHILD_CHECK(fake.messages.empty());
      s.Archivio.push_back(makeRecord("D"));
      CHILD_CHECK(!SalvaRubrica(s, fake));
      CHILD_CHECK(!InitFileRub(s, fake));
      CHILD_CHECK(fake.messages.size() == 2);
      // In a folder that may not be written, the copy before the emptying fails first.
      for (const auto& m : fake.messages)
        CHILD_CHECK(m.text.startsWith(QStringLiteral("Errore N.ro 70 Autorizzazione negata")));
      return 0;
    });
    fs::permissions(f.path, fs::perms(0700));
    if (failed == 1) QSKIP("root cannot become a plain user here");
    QCOMPARE(failed, 0);
    QCOMPARE(readBytes(s.FileRubrica), before);
    QCOMPARE(entries(f.path), std::string("Rubrica.dat"));
  }

  // A missing archive in a folder that may not be written cannot be made:
  // the load reports it, as before.
  void missingArchiveInReadOnlyFolder() {
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    fs::permissions(f.path, fs::perms(0555));
    const int failed = asPlainUser([&] {
      FakePlatform fake;
      CHILD_CHECK(CaricaRubrica(s, fake, nullptr) == archive::LoadResult::Failed);
      CHILD_CHECK(fake.messages.size() == 1);
      CHILD_CHECK(fake.messages[0].text == QStringLiteral("Errore N.ro 70 Autorizzazione negata"));
      return 0;
    });
    fs::permissions(f.path, fs::perms(0700));
    if (failed == 1) QSKIP("root cannot become a plain user here");
    QCOMPARE(failed, 0);
    QVERIFY(fs::is_empty(f.path));
  }

  // A save through a symbolic link writes the file it leads to, with that
  // file's permission bits, and the link stays.
  // A pipe or a device where a file is expected (an archive, the settings,
  // a listing, a file to import) is refused at once, never waited on, and a
  // save never puts a plain file in its place.
  void pipesAndDevicesAreNoFiles_data() {
    QTest::addColumn<QString>("what");  // pipe, device, link to a pipe
    QTest::addColumn<QString>("op");
    for (const char* what : {"pipe", "device", "link to a pipe"})
      for (const char* op : {"openRead", "openReadInto", "readAll", "replace"})
        QTest::newRow((std::string(what) + ", " + op).c_str()) << what << op;
  }
  void pipesAndDevicesAreNoFiles() {
    QFETCH(QString, what);
    QFETCH(QString, op);
    TestFolder f;
    std::string path = f.file("Rubrica.dat");
    if (what == QLatin1String("device")) {
      path = "/dev/zero";
      if (op == QLatin1String("replace") && ::geteuid() != 0) QSKIP("only root may try to replace a device");
    } else {
      QCOMPARE(::mkfifo(f.file("tubo").c_str(), 0600), 0);
      if (what == QLatin1String("pipe")) path = f.file("tubo");
      else QCOMPARE(::symlink("tubo", path.c_str()), 0);
    }
    OsFileSystem os;
    std::string data;
    std::uint64_t length = 0;
    std::optional<Error> e;
    if (op == QLatin1String("openRead")) e = os.openRead(path, 0, UINT64_MAX, data, length);
    if (op == QLatin1String("openReadInto"))
      e = os.openReadInto(path, [&](std::uint64_t, std::uint64_t& count) {
        data.resize(static_cast<std::size_t>(count));
        return &data[0];
      });
    if (op == QLatin1String("readAll")) e = os.readAll(path, data);
    if (op == QLatin1String("replace")) e = os.replace(path, "ROSSI");
    QVERIFY(e);
    QCOMPARE(e->number, 75);
    QVERIFY(QString::fromStdString(e->description).contains(QStringLiteral("non è un file normale")));
    struct stat st {};
    QCOMPARE(::stat(path.c_str(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
  }

  void savesThroughLinks_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("link");  // how the link names its target
    QTest::newRow("archive, relative link") << "archive"
                                            << "dati/Vera.dat";
    QTest::newRow("archive, absolute link") << "archive"
                                            << "ABSOLUTE";
    QTest::newRow("archive, link to a link") << "archive"
                                             << "CHAIN";
    QTest::newRow("archive, link to a missing file") << "archive"
                                                     << "dati/Nuova.dat";
    QTest::newRow("erase through a link") << "erase"
                                          << "dati/Vera.dat";
    QTest::newRow("settings file") << "settings"
                                   << "dati/Vera.dat";
    QTest::newRow("conversion output") << "conversion"
                                       << "dati/Vera.dat";
  }
  void savesThroughLinks() {
    QFETCH(QString, what);
    QFETCH(QString, link);
    TestFolder f;
    ProgramState s;
    f.fillState(s);
    fs::create_directory(f.file("dati"));
    const std::string real = f.file("dati/Vera.dat");
    const std::string old = recordsBytes(lettere(5));
    writeBytes(real, old);
    fs::permissions(real, fs::perms(0640));
    std::string target = link.toStdString();
    if (link == "ABSOLUTE") target = real;
    if (link == "CHAIN") {
      fs::create_symlink("Vera.dat", f.file("dati/Tramite.dat"));
      target = "dati/Tramite.dat";
    }
    const std::string named = what == "settings" ? percorsoIntest(s) : s.FileRubrica;
    fs::create_symlink(target, named);
    const std::string written = link == "dati/Nuova.dat" ? f.file("dati/Nuova.dat") : real;

    FakePlatform fake;
    s.Archivio = lettere(2);
    std::string expected = recordsBytes(s.Archivio) + old.substr(2 * 163);
    if (what == "archive") {
      QVERIFY(SalvaRubrica(s, fake));
      if (written != real) expected = recordsBytes(s.Archivio);
    } else if (what == "erase") {
      QVERIFY(InitFileRub(s, fake));
      expected.clear();
    } else if (what == "settings") {
      SalvaFileIntest(s, fake, "RIGA", nullptr);
      expected = "RIGA\r\n";
    } else {
      QVERIFY(!listing::save(fake.files(), named, s.Archivio));
      expected = recordsBytes(s.Archivio);
    }
    QVERIFY(fake.messages.empty());
    QVERIFY(fs::is_symlink(named));
    QCOMPARE(fs::read_symlink(named).string(), target);
    QCOMPARE(readBytes(written), expected);
    if (written == real) QCOMPARE(fs::status(real).permissions(), fs::perms(0640));
    if (written != real) QCOMPARE(readBytes(real), old);
    QCOMPARE(temporariesOf(f.file("dati"), "Vera.dat") + temporariesOf(f.path, "Rubrica.dat"), 0);
  }

  // Saves killed at any moment, again and again: the archive is always the
  // old or a new one whole, and at most one temporary file is ever left.
  // Names that are not the save's own temporary names are never removed.
  void killedSavesLeaveOneTemporaryAtMost() {
    TestFolder f;
    const std::string path = f.file("Rubrica.dat");
    const std::string uno = recordsBytes(RecordTable(12000, makeRecord("UNO")));
    const std::string due = recordsBytes(RecordTable(12000, makeRecord("DUE")));
    writeBytes(path, uno);
    const std::vector<std::string> others = {"Rubrica.dat.tmp-keep", "Rubrica.dat.tmp-ABCDEFG",
                                             "Rubrica2.dat.tmp-ABCDEF", "Rubrica.dat.bak"};
    for (const auto& n : others) writeBytes(f.file(n), "altro");
    fs::create_directory(f.file("Rubrica.dat.tmp-QWERTY"));

    std::mt19937 random(12);
    int roundsWithLeftover = 0;
    for (int round = 0; round < 60; ++round) {
      const pid_t child = ::fork();
      if (child == 0) {
        OsFileSystem os;
        for (unsigned i = 0;; ++i) os.replace(path, i % 2 ? uno : due);
      }
      QVERIFY(child > 0);
      ::usleep(std::uniform_int_distribution<useconds_t>(200, 15000)(random));
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      const int left = temporariesOf(f.path, "Rubrica.dat");
      QVERIFY2(left <= 1, qPrintable(QString::number(left) + " temporary files after round " + QString::number(round)));
      roundsWithLeftover += left;
      const std::string now = readBytes(path);
      QVERIFY(now == uno || now == due);
    }
    // The kills did land in the middle of saves.
    QVERIFY(roundsWithLeftover > 0);
    for (const auto& n : others) QCOMPARE(readBytes(f.file(n)), std::string("altro"));
    QVERIFY(fs::is_directory(f.file("Rubrica.dat.tmp-QWERTY")));
    // The next save that finishes leaves none.
    OsFileSystem os;
    QVERIFY(!os.replace(path, uno));
    QCOMPARE(temporariesOf(f.path, "Rubrica.dat"), 0);
  }

  // A temporary file that a save still holds (another copy of the program
  // writing the same archive) is not taken for a leftover.
  void runningSaveKeepsItsTemporary() {
    TestFolder f;
    const std::string path = f.file("Rubrica.dat");
    writeBytes(path, "vecchio");
    const std::string busy = f.file("Rubrica.dat.tmp-Ab12Cd");
    writeBytes(busy, "in corso");
    const int fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    writeBytes(f.file("Rubrica.dat.tmp-Zz9Yy8"), "lasciato");
    OsFileSystem os;
    QVERIFY(!os.replace(path, "nuovo"));
    QCOMPARE(entries(f.path), std::string("Rubrica.dat Rubrica.dat.tmp-Ab12Cd"));
    ::close(fd);
    QVERIFY(!os.replace(path, "nuovo"));
    QCOMPARE(entries(f.path), std::string("Rubrica.dat"));
  }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "test_filesystem.moc"
