// The about window, its links, and the system information launcher with the
// registry behind it.
#include <dirent.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/InfoFrm.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "model/SysInfo.h"
#include "platform/os/OsRegistry.h"
#include "platform/os/ProgramStarter.h"

namespace {

const std::string kMsInfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";
// The fake registry logs an open as root, key and access, all in decimal. Asking for other rights
// would change these lines and fail the tests.
const std::string kOpenMsInfo = "open 2147483650 " + kMsInfo + " 131135";  // HKEY_LOCAL_MACHINE, 0x2003F
const std::string kOpenLocation = "open 2147483650 " + kLocation + " 131135";
const QString kNoSysInfo = QStringLiteral("Le informazioni sul sistema non sono disponibili in questa fase");

// The window is declared last and so destroyed first, while the state and the platform it was
// given still exist.
struct InfoFixture {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::unique_ptr<InfoFrm> frm;
  InfoFixture() {
    fake.folder = folder.path;
    folder.fillState(state);
    frm = std::make_unique<InfoFrm>(state, fake);
    frm->show();
    // Handles the events that showing the window has queued, so that positions and sizes are
    // settled before a test reads them.
    QCoreApplication::processEvents();
  }
  // Gives a null pointer if no child has this name and type. Most tests use the result directly,
  // so the names must match those in the window.
  template <class T>
  T* control(const char* name) const {
    return frm->findChild<T*>(QString::fromLatin1(name));
  }
};

// Children of this process that have ended and were never collected.
int zombieChildren() {
  // Reads the state of each process from /proc. An ended child stays listed with state Z until its
  // parent collects it.
  int n = 0;
  const std::string me = std::to_string(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    // Folders without a readable stat file are passed over, as are processes that ended after the
    // listing was made.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString stat = QString::fromLatin1(f.readAll());
    // pid (comm) state ppid ...: comm may hold blanks, so read after the last ')'.
    const QStringList rest = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    // For "812 (si x) Z 700 ..." the list starts with "Z" and "700", the state and the parent's
    // number. Children of other processes do not count.
    if (rest.size() > 1 && rest[0] == QLatin1String("Z") && rest[1].toStdString() == me) ++n;
  }
  return n;
}

// The permissions are set explicitly because a file without the execute right would be refused by
// startProgram.
void writeScript(const std::string& path, const std::string& body) {
  writeBytes(path, "#!/bin/sh\n" + body + "\n");
  QFile::setPermissions(QString::fromStdString(path),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

class TestInfoFrm : public QObject {
  Q_OBJECT
 private slots:
  void texts() {
    InfoFixture f;
    const QString nome = QString::fromUtf8(costanti::NomeProgramma);
    QCOMPARE(f.frm->windowTitle(), QStringLiteral("Informazioni su ") + nome);
    QCOMPARE(f.control<QLabel>("lblTitle")->text(), nome);
    QCOMPARE(f.control<QLabel>("lblVersion")->text(), QStringLiteral("Versione 1.5.27"));
    // One label holds both lines, parted by CR LF: the author's name first, then the e-mail
    // address.
    const QStringList righe = f.control<QLabel>("lblDescription_1")->text().split(QStringLiteral("\r\n"));
    QCOMPARE(righe.size(), qsizetype(2));
    QVERIFY(righe[0].contains(QString::fromUtf8(costanti::AutoreNome) + QLatin1Char(' ') +
                              QString::fromUtf8(costanti::AutoreCognome)));
    QCOMPARE(righe[1], QString::fromUtf8(costanti::PostaAutore));
    // The texts sit inside their frame and window, sized to fit.
    auto* fra = f.control<QGroupBox>("InfoFra");
    // A label's geometry is in the coordinates of its parent, so each label is compared with the
    // rectangle of the frame or window it lies in.
    QVERIFY(fra->rect().contains(f.control<QLabel>("lblTitle")->geometry()));
    QVERIFY(fra->rect().contains(f.control<QLabel>("lblVersion")->geometry()));
    QVERIFY(f.frm->rect().contains(f.control<QLabel>("lblDescription_1")->geometry()));
    QCOMPARE(f.frm->size(), QSize(386, 226));
  }

  void links_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hand");
    const QString mail = QStringLiteral("mailto:") + QString::fromUtf8(costanti::PostaAutore);
    // This line opens the mail address like the one below it, but does not show the hand.
    QTest::newRow("description line") << "lblDescription_0" << mail << false;
    QTest::newRow("author line") << "lblDescription_1" << mail << true;
    QTest::newRow("portrait") << "Image1" << QStringLiteral("http://") + QString::fromUtf8(costanti::SitoAutore)
                              << true;
  }
  void links() {
    QFETCH(QString, control);
    QFETCH(QString, target);
    QFETCH(bool, hand);
    InfoFixture f;
    auto* w = f.frm->findChild<QLabel*>(control);
    QVERIFY(w);
    QCOMPARE(w->cursor().shape() == Qt::PointingHandCursor, hand);
    // Only the left button may open a link; this comes first, while the list of opened targets is
    // still empty.
    QTest::mouseClick(w, Qt::RightButton);
    QVERIFY(f.fake.opened.empty());
    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(f.fake.opened, std::vector<std::string>{target.toStdString()});
    // The folder handed over with the link is the first three characters of the program's path:
    // "C:\Programmi\" would give "C:\".
    QCOMPARE(f.fake.openedFolders, std::vector<std::string>{f.state.PercorsoProgramma.substr(0, 3)});
    QVERIFY(f.frm->isVisible());
    // A double-click (press, release, double-click, release) opens it once more, not twice.
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::mouseDClick(w, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton);
    // One for the single click further up and one for the whole double-click sequence.
    QCOMPARE(f.fake.opened.size(), std::size_t(2));
  }

  void closing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("cmdOK") << false;
    QTest::newRow("Esc") << true;
  }
  void closing() {
    QFETCH(bool, escape);
    InfoFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.frm.get()));  // shown, it has the keyboard
    if (escape)
      QTest::keyClick(f.frm.get(), Qt::Key_Escape);
    else
      QTest::mouseClick(f.control<QPushButton>("cmdOK"), Qt::LeftButton);
    QVERIFY(!f.frm->isVisible());
  }

  // The two lookups in order, through the window's button.
  void sysInfo_data() {
    // A word that tells the test what to put in the fake registry; an empty one leaves it without
    // keys.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("started");  // "" for none; "DIR" stands for the folder
    QTest::addColumn<QStringList>("registryLog");
    // The trace of one complete read: open the key, ask for the value with a buffer of 1024 bytes,
    // close.
    const QStringList firstRead = {QString::fromStdString(kOpenMsInfo), "query PATH 1024", "close"};
    QTest::newRow("PATH present") << "path" << true << "C:\\Programmi\\Strumenti\\msinfo32.exe" << firstRead;
    // A program that does not start is no reason for the second lookup: the log ends after the
    // first read, and the message appears.
    QTest::newRow("PATH present, start fails") << "path" << false << "" << firstRead;
    // Expandable text counts as read but yields no path. The second lookup is therefore not made,
    // and nothing is started.
    QTest::newRow("PATH of type 2") << "expand" << true << "" << firstRead;
    // The second key gives a folder, to which the tool's name is added; the result is started
    // because the file exists.
    QTest::newRow("PATH missing, tool in folder")
        << "location with file" << true << "DIR\\MSINFO32.EXE"
        << (QStringList{QString::fromStdString(kOpenMsInfo), "query PATH 1024", "close",
                        QString::fromStdString(kOpenLocation), "query MSINFO 1024", "close"});
    QTest::newRow("PATH missing, no MSINFO32.EXE")
        << "location" << true << ""
        << (QStringList{QString::fromStdString(kOpenMsInfo), "query PATH 1024", "close",
                        QString::fromStdString(kOpenLocation), "query MSINFO 1024", "close"});
    // The value exceeds the buffer by one byte, so the first read fails like that of a missing
    // value and the second key is tried, here without a tool in its folder.
    QTest::newRow("PATH longer than 1024 bytes")
        << "long" << true << ""
        << (QStringList{QString::fromStdString(kOpenMsInfo), "query PATH 1024", "close",
                        QString::fromStdString(kOpenLocation), "query MSINFO 1024", "close"});
    // A key that could not be opened is neither asked for a value nor closed.
    QTest::newRow("no keys") << "" << true << ""
                             << (QStringList{QString::fromStdString(kOpenMsInfo),
                                             QString::fromStdString(kOpenLocation)});
  }
  void sysInfo() {
    QFETCH(QString, setup);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, started);
    QFETCH(QStringList, registryLog);
    InfoFixture f;
    FakeRegistry& reg = f.fake.fakeRegistry;
    const std::string dir = f.folder.path + "Strumenti";
    // Registry text is stored with its terminating zero, so the fake value holds one too.
    if (setup == "path") reg.keys[kMsInfo]["PATH"] = {1, std::string("C:\\Programmi\\Strumenti\\msinfo32.exe") + '\0'};
    if (setup == "expand") reg.keys[kMsInfo]["PATH"] = {2, std::string("%ProgramFiles%\\msinfo32.exe") + '\0'};
    if (setup == "long") reg.keys[kMsInfo]["PATH"] = {1, std::string(1025, 'x')};
    if (setup.startsWith("location")) {
      // The key exists but has no PATH: the opening succeeds and the query fails, which is why the
      // log shows all three steps. The explicit length keeps the zero in the string.
      reg.keys[kMsInfo]["Version"] = {1, std::string("6.0\0", 4)};
      reg.keys[kLocation]["MSINFO"] = {1, dir + '\0'};
    }
#ifdef Q_OS_WIN
    // There the backslash parts the folder from the file's name.
    QDir().mkpath(QString::fromStdString(dir));
#endif
    // On Linux the backslash is an ordinary character, so this is one file in the test folder with
    // a long name, and no subfolder is needed.
    if (setup == "location with file") writeBytes(dir + "\\MSINFO32.EXE", "");
    if (setup == "long") reg.keys[kLocation]["MSINFO"] = {1, dir + '\0'};
    if (setup == "path" || setup == "expand") {
      // Present, but never to be read, and would be started if it were.
      reg.keys[kLocation]["MSINFO"] = {1, dir + '\0'};
      writeBytes(dir + "\\MSINFO32.EXE", "");
    }
    f.fake.startSucceeds = startSucceeds;

    QTest::mouseClick(f.control<QPushButton>("cmdSysInfo"), Qt::LeftButton);

    // Comparing the whole log checks the order of the steps and also that no further key was
    // touched.
    QStringList log;
    for (const auto& l : reg.log) log << QString::fromStdString(l);
    QCOMPARE(log, registryLog);
    const std::string expectedStart = QString(started).replace("DIR", QString::fromStdString(dir)).toStdString();
    // A failed start is still recorded by the fake, so that row expects the attempt in the list;
    // the other rows without a start expect an empty list.
    if (started.isEmpty() && !startSucceeds)
      QCOMPARE(f.fake.started, std::vector<std::string>{"C:\\Programmi\\Strumenti\\msinfo32.exe"});
    else if (started.isEmpty())
      QVERIFY(f.fake.started.empty());
    else
      QCOMPARE(f.fake.started, std::vector<std::string>{expectedStart});
    // Whatever the reason, an attempt that starts nothing ends in exactly one message, and a
    // successful one in none.
    const bool failed = started.isEmpty();
    QCOMPARE(f.fake.messages.size(), std::size_t(failed ? 1 : 0));
    if (failed) {
      QCOMPARE(f.fake.messages[0].text, kNoSysInfo);
      QCOMPARE(f.fake.messages[0].icon, MsgIcon::None);
      QCOMPARE(f.fake.messages[0].buttons, MsgButtons::Ok);
      QCOMPARE(f.fake.messages[0].caption, QString());
    }
    QVERIFY(f.frm->isVisible());
  }

  void getKeyValue_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("text");
    // The length is given because the data contains a zero, at which a QByteArray made from the
    // bare literal would stop.
    QTest::newRow("text, terminator dropped")
        << 1 << QByteArray("C:\\SI.EXE\0", 10) << true << QByteArray("C:\\SI.EXE");
    QTest::newRow("text without terminator") << 1 << QByteArray(" A B ") << true << QByteArray(" A B ");
    QTest::newRow("only the last zero dropped") << 1 << QByteArray("AB\0\0", 4) << true << QByteArray("AB\0", 3);
    QTest::newRow("length 0") << 1 << QByteArray() << true << QByteArray();
    QTest::newRow("1252 bytes kept") << 1 << QByteArray("C:\\Citt\xE0\0", 9) << true << QByteArray("C:\\Citt\xE0");
    // The bytes are written from last to first, each in hexadecimal without a leading zero: 10, 5,
    // 1A, 2B give "&h1051A2B", although the third byte is 05.
    QTest::newRow("32-bit number") << 4 << QByteArray("\x2B\x1A\x05\x10", 4) << true << QByteArray("&h1051A2B");
    // The last zero byte is dropped as it is for text. Of the remaining three, read backwards, 00
    // gives "0", 0A gives "A" and 2B gives "2B": "&h0A2B".
    QTest::newRow("32-bit number ending in zero")
        << 4 << QByteArray("\x2B\x0A\x00\x00", 4) << true << QByteArray("&h0A2B");
    // The function reports success for a type it does not convert, but leaves the caller's
    // variable as it was.
    QTest::newRow("binary leaves the text") << 3 << QByteArray("\x01\x02", 2) << true << QByteArray("PRIMA");
    QTest::newRow("expandable text leaves it") << 2 << QByteArray("%X%\0", 4) << true << QByteArray("PRIMA");
    // The buffer may be filled to its last byte; with no zero at the end, nothing is dropped.
    QTest::newRow("exactly 1024 bytes") << 1 << QByteArray(1024, 'y') << true << QByteArray(1024, 'y');
    // Beyond the buffer the read fails and empties the variable, unlike the types that leave it
    // alone.
    QTest::newRow("1025 bytes") << 1 << QByteArray(1025, 'y') << false << QByteArray();
  }
  void getKeyValue() {
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, read);
    QFETCH(QByteArray, text);
    FakeRegistry reg;
    reg.keys["K"]["V"] = {static_cast<std::uint32_t>(type), data.toStdString()};
    // A value set beforehand shows whether the function fills, empties or leaves the variable.
    std::string val = "PRIMA";
    // The result is a 16-bit truth value, with -1 for true and 0 for false.
    QCOMPARE(sysinfo::GetKeyValue(reg, Registry::HkeyLocalMachine, "K", "V", val), std::int16_t(read ? -1 : 0));
    QCOMPARE(QByteArray::fromStdString(val), text);
    // The key has to be closed after a failed query as well, as in the row with 1025 bytes.
    QCOMPARE(reg.log.back(), std::string("close"));
  }

  void getKeyValueMissing() {
    FakeRegistry reg;
    reg.keys["K"]["V"] = {1, "X"};
    std::string val = "PRIMA";
    QCOMPARE(sysinfo::GetKeyValue(reg, Registry::HkeyLocalMachine, "NO", "V", val), std::int16_t(0));
    QCOMPARE(val, std::string());
    // The opening failed, so there is no handle to close and the log holds a single line.
    QCOMPARE(reg.log, std::vector<std::string>{"open 2147483650 NO 131135"});
    val = "PRIMA";
    QCOMPARE(sysinfo::GetKeyValue(reg, Registry::HkeyLocalMachine, "K", "W", val), std::int16_t(0));
    QCOMPARE(val, std::string());
    // Here the key was opened and only the value is missing, so the closing must follow.
    QCOMPARE(reg.log.back(), std::string("close"));
  }

  // The system's view: the first lookup names an installed tool found on
  // PATH; everything else is missing.
  void osRegistry_data() {
    QTest::addColumn<QStringList>("installed");  // "dir/name"
    QTest::addColumn<QString>("found");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"b/gnome-system-monitor"} << "b/gnome-system-monitor";
    // The order of preference among the tools outweighs the order of the folders in PATH: hardinfo
    // wins although the other tool's folder comes first.
    QTest::newRow("the more thorough first") << QStringList{"a/gnome-system-monitor", "b/hardinfo"} << "b/hardinfo";
    // A "-" at the end of a name asks for a file without the execute right; the search passes over
    // it to the next tool.
    QTest::newRow("not executable is skipped") << QStringList{"a/hardinfo-", "b/kinfocenter"} << "b/kinfocenter";
  }
  void osRegistry() {
#ifdef Q_OS_WIN
    QSKIP("the Linux stand-in for the registry; win_registry (tests/win) checks the real one");
#endif
    QFETCH(QStringList, installed);
    QFETCH(QString, found);
    TestFolder tf;
    QDir().mkpath(QString::fromStdString(tf.file("a")));
    QDir().mkpath(QString::fromStdString(tf.file("b")));
    for (const QString& p : installed) {
      // The mark is not part of the name and is taken off before the file is written.
      if (p.endsWith('-'))
        writeBytes(tf.file(p.chopped(1).toStdString()), "");
      else
        writeScript(tf.file(p.toStdString()), "exit 0");
    }
    const QByteArray oldPath = qgetenv("PATH");
    // A relative folder holding a tool must never be used.
    qputenv("PATH", QByteArray::fromStdString("relative:" + tf.file("a") + ":" + tf.file("b")));
    QDir().mkpath(QStringLiteral("relative"));
    auto reg = makeOsRegistry();
    std::string val = "PRIMA";
    const std::int16_t ok = sysinfo::GetKeyValue(*reg, Registry::HkeyLocalMachine, kMsInfo, "PATH", val);
    std::string other = "PRIMA";
    const std::int16_t second = sysinfo::GetKeyValue(*reg, Registry::HkeyLocalMachine, kLocation, "MSINFO", other);
    // PATH belongs to the whole process. It is put back before the first check because a failing
    // QCOMPARE leaves the function at once and would pass the changed value on to later tests.
    qputenv("PATH", oldPath);
    QCOMPARE(ok, std::int16_t(found.isEmpty() ? 0 : -1));
    QCOMPARE(val, found.isEmpty() ? std::string() : tf.file(found.toStdString()));
    // The second key has no value in any row, so a computer without these tools ends with the
    // message that no information is available.
    QCOMPARE(second, std::int16_t(0));
  }

  void osRegistryOtherValues() {
#ifdef Q_OS_WIN
    QSKIP("the Linux stand-in for the registry; win_registry (tests/win) checks the real one");
#endif
    TestFolder tf;
    writeScript(tf.file("hardinfo"), "exit 0");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(tf.path));
    auto reg = makeOsRegistry();
    std::uintptr_t key = 0;
    const long opened = reg->openKey(Registry::HkeyLocalMachine, kMsInfo, sysinfo::AccessMask, key);
    // PATH is restored right after the opening, yet the queries below still concern the tool found
    // then: the key keeps its own result.
    qputenv("PATH", oldPath);
    QCOMPARE(opened, 0L);
    std::uint32_t type = 0;
    unsigned char small[4] = {};
    std::uint32_t size = sizeof small;
    QVERIFY(reg->queryValue(key, "PATH", type, small, size) != 0);  // does not fit
    // A buffer that is too small still gets an answer about the length needed: the path and its
    // terminating zero.
    QCOMPARE(size, static_cast<std::uint32_t>(tf.file("hardinfo").size() + 1));
    // The failed query has overwritten the size with the length needed. Passed on unchanged, it
    // would promise more room than the four bytes there are.
    size = sizeof small;
    QVERIFY(reg->queryValue(key, "Version", type, small, size) != 0);
    QCOMPARE(reg->closeKey(key), 0L);
    QVERIFY(reg->openKey(0x80000001u, kMsInfo, sysinfo::AccessMask, key) != 0);  // another root
  }

  // The program runs by its path, never through a shell, and is collected
  // when it ends.
  void startProgramDirectly() {
#ifdef Q_OS_WIN
    QSKIP("a Linux script and its end collected; win_program (tests/win) checks the Windows start");
#endif
    TestFolder tf;
    // The file name is itself a piece of shell code. Read by a shell it would create files;
    // started directly it is just a name with blanks and signs in it.
    const std::string prog = tf.file("si $(touch injected); touch injected2.sh");
    // The script leaves its trace in its own folder, found through $0; the quotes keep the odd
    // name in one piece.
    writeScript(prog, "touch \"$(dirname \"$0\")/ran\"");
    QVERIFY(startProgram(prog));
    // startProgram returns without waiting for the program to end, so the trace is looked for
    // repeatedly for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(tf.file("ran"))), 10000);
    // The script may still be ending when its trace appears, and its collection may follow a
    // little later, so this is polled too.
    QTRY_COMPARE_WITH_TIMEOUT(zombieChildren(), 0, 10000);
    QVERIFY(!QFile::exists(QString::fromStdString(tf.file("injected"))));
    // A shell would have worked in the current folder, so the traces of an injection are looked
    // for there as well as in the test folder.
    QVERIFY(!QFile::exists(QStringLiteral("injected")));
    QVERIFY(!QFile::exists(QStringLiteral("injected2.sh")));
  }

  void startProgramRefuses_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("empty path") << "";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("not executable") << "plain";
  }
  void startProgramRefuses() {
    QFETCH(QString, what);
    TestFolder tf;
    std::string path;
    if (what == "missing") path = tf.file("nothing");
    // A folder normally carries execute rights too, so checking that right alone would not be
    // enough to refuse it.
    if (what == "folder") path = tf.path;
    if (what == "plain") {
      path = tf.file("plain");
      // The contents would make a valid script; what it lacks is the execute right, which
      // writeScript would have set.
      writeBytes(path, "#!/bin/sh\n");
    }
    QVERIFY(!startProgram(path));
  }
};

// Real widgets are created here, so the tests need the full application object.
QTEST_MAIN(TestInfoFrm)
#include "test_infofrm.moc"
