// Who is calling: the caller's record brought up in the main window, the
// question for an unknown number, the channel that "rubrica --caller" uses
// (a running window takes the number; with none, one is started) and
// "rubrica --find", the last two through the real program.
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>

#include "TestSupport.h"
#include "MainWindowFixture.h"
#include "forms/CallerDisplay.h"
#include "forms/CallerService.h"
#include "platform/CallerChannel.h"

namespace {

// Each contact gets the same address and the town LECCE, so a search for "lecce" finds them all
// and the tests tell them apart by name and number. The fax stays empty unless given.
RecordRubrica contact(const char* nome, const char* tel, const char* fax = "") {
  RecordRubrica r = makeRecord(nome, "VIA ROMA 1", tel);
  r.set(RecordRubrica::Citta, "LECCE");
  r.set(RecordRubrica::Fax, fax);
  return r;
}

// Three archives: the number 06 777777 only in the second.
struct Archives : MainWindowFixture {
  // The files are on disk before the window is shown, and the pending events have run before a
  // test begins. The number 0832 123456 stands in the first archive as ROSSI MARIO and in the
  // third as NERI, with different separators, so the name shown tells which archive was searched.
  // VERDI LUCA has an empty telephone, so 06 777777 can be matched through the fax alone.
  Archives() : MainWindowFixture(false) {
    writeBytes(archive(), recordsBytes({contact("BIANCHI ANNA", "080 5555"), contact("ROSSI MARIO", "0832.123456")}));
    writeBytes(archive("Rubrica2.dat"), recordsBytes({contact("VERDI LUCA", "", "06 777777")}));
    writeBytes(archive("Rubrica3.dat"), recordsBytes({contact("NERI", "0832 123456")}));
    frm->show();
    QCoreApplication::processEvents();
  }
  // Built after the base class, whose window, state and fake it refers to, and before the
  // constructor's body writes the archives. It is destroyed ahead of them too.
  CallerDisplay display{*frm, state, fake};
  // Counts from 0, whereas the archive passed to show() counts from 1 with 0 for the current one:
  // asking for archive 3 must leave current(2) true.
  bool current(int i) const { return archiveItem(i)->isChecked(); }
};

// The program copied into a folder of its own, run with a clean display setting.
struct Program {
  // Must end with a slash, since the program's name is appended to it directly.
  QString folder;
  explicit Program(const std::string& f) : folder(QString::fromStdString(f)) {
    copyProgram(QStringLiteral(RUBRICA_PROGRAM), folder + QStringLiteral("rubrica"));
  }
  // Returns without waiting for the process to end. The caller must hold on to the pointer,
  // because destroying a QProcess kills a program that is still running.
  std::unique_ptr<QProcess> start(const QStringList& args, bool display = false) const {
    auto p = std::make_unique<QProcess>();
    // Read afresh at each start, so the XDG_RUNTIME_DIR set in initTestCase reaches the program
    // and both sides look for the channel in the same place.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Without a display the window needs the offscreen platform; the options need none.
    if (display)
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
      env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder);
    p->start(folder + QStringLiteral("rubrica"), args);
    return p;
  }
  // Run to its end with the events running meanwhile (a window of this
  // process may have to answer it).
  static int finish(QProcess& p, int ms = 15000) {
    // A blocking waitForFinished() would stop this process's event loop, and a program waiting for
    // an answer from a window here would hang until the time ran out. The result is the exit code,
    // or -2 for a crash or for a program still running after `ms`. Real exit codes run from 0 to
    // 255, so -2 can't be mistaken for one. A program that overruns is not killed here.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < ms) QTest::qWait(10);
    return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }
};

// Connects and hangs up without sending a line, so the window is given no number by the probe. One
// try lasts at most 200 ms; callers repeat it while a window is starting.
bool channelOpen(const QString& name) {
  QLocalSocket s;
  s.connectToServer(name);
  return s.waitForConnected(200);
}

}  // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. Windows and archives are made anew in each test; what the tests share is the runtime folder
// and the variable that points to it.
class TestCaller : public QObject {
  Q_OBJECT
  QTemporaryDir runtime;

 private slots:
  void initTestCase() {
    // The channel lives in the user's runtime folder: one of the test's own.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set before the first test, since both the service in this process and the programs started
    // later depend on it.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  }

  void record_of_the_number_shown_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("archive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shownArchive");
    QTest::newRow("current archive, other separators") << "0832123456" << 0 << "ROSSI MARIO" << 0;
    // The stored number has no country code: +39 and the spaces must be dropped before 0832123456
    // can match 0832.123456.
    QTest::newRow("with the prefix") << "+39 0832 123456" << 0 << "ROSSI MARIO" << 0;
    // The current archive doesn't have the number, so the search moves on to the others and the
    // window changes to the second, index 1.
    QTest::newRow("a fax in another archive") << "06777777" << 0 << "VERDI LUCA" << 1;
    // ROSSI MARIO in the first archive has this number too. Asking for archive 3 must win over the
    // current one.
    QTest::newRow("the archive asked for") << "0832123456" << 3 << "NERI" << 2;
  }
  void record_of_the_number_shown() {
    QFETCH(QString, number);
    QFETCH(int, archive);
    QFETCH(QString, name);
    QFETCH(int, shownArchive);
    Archives a;
    // The answer is a single line whose first word is the outcome: MOSTRATO, NUOVO, OCCUPATA or
    // ERRORE. The program prints the same text when a window takes the number.
    const QString answer = a.display.show(number.toStdString(), archive);
    QVERIFY2(answer.startsWith(QStringLiteral("MOSTRATO ")), qPrintable(answer));
    QVERIFY2(answer.contains(name), qPrintable(answer));
    QCOMPARE(a.txt(0)->text(), name);
    QVERIFY(a.current(shownArchive));
    QVERIFY(!a.cmd(2)->isEnabled());  // shown, not being edited
    QVERIFY(a.fake.messages.empty());
  }

  void archive_changed_by_another_instance_is_read_again() {
    Archives a;
    // The first lookup makes sure the archive has been read once before the file changes under the
    // window.
    QVERIFY(a.display.show("0832123456", 0).contains(QStringLiteral("ROSSI MARIO")));
    // Another instance gives the number to someone else meanwhile.
    writeBytes(a.archive(), recordsBytes({contact("BIANCHI ANNA", "080 5555"), contact("GIALLI ROSA", "0832.123456"),
                                          contact("ROSSI MARIO", "0832 999")}));
    // The number is in the second record both before and after the change, so just the name shows
    // whether the file was read again. Old data would still give ROSSI MARIO.
    const QString answer = a.display.show("0832123456", 0);
    QVERIFY2(answer.contains(QStringLiteral("GIALLI ROSA")), qPrintable(answer));
    QCOMPARE(a.txt(0)->text(), QStringLiteral("GIALLI ROSA"));
  }

  void unknown_number_asked_and_added() {
    Archives a;
    // show() returns its answer first; the question is then waited for with QTRY_COMPARE, which
    // keeps the events running until the message is recorded.
    QCOMPARE(a.display.show("3331112222", 0), QStringLiteral("NUOVO nessun contatto con questo numero"));
    QTRY_COMPARE(a.fake.messages.size(), std::size_t(1));
    QCOMPARE(a.fake.messages[0].text,
             QStringLiteral("Chiamata da 3331112222: nessun contatto con questo numero. Aggiungerlo?"));
    // The number is already in the telephone field and the cursor is in the empty name, so the
    // user can type the name straight away.
    QCOMPARE(a.txt(5)->text(), QStringLiteral("3331112222"));
    QCOMPARE(a.txt(0)->text(), QString());
    QCOMPARE(QApplication::focusWidget(), a.txt(0));
    // "Salva" writes it as the third record of the current archive.
    typeText(a.txt(0), QStringLiteral("NUOVO CLIENTE"));
    a.click(2);
    // The archive began with two records, so a size of exactly three means the new one was
    // appended and nothing was added twice.
    QCOMPARE(readBytes(a.archive()).size(), std::size_t(3 * RecordRubrica::Size));
  }

  void unknown_number_no_leaves_the_window() {
    Archives a;
    // Queued before show(), so that it is there when the question comes up.
    a.fake.answers.push_back(MsgAnswer::No);
    a.display.show("3331112222", 0);
    QTRY_COMPARE(a.fake.messages.size(), std::size_t(1));
    // The message is recorded before the answer takes effect. The extra wait lets a wrongly opened
    // entry appear before the checks look for one.
    QTest::qWait(50);
    QVERIFY(!a.cmd(2)->isEnabled());
    QCOMPARE(a.txt(5)->text(), QString());
  }

  void entry_in_progress_is_kept() {
    Archives a;
    a.click(1);  // Aggiungi
    typeText(a.txt(0), QStringLiteral("A METÀ"));
    const QString answer = a.display.show("0832123456", 0);
    QVERIFY2(answer.startsWith(QStringLiteral("OCCUPATA")), qPrintable(answer));
    QCOMPARE(a.txt(0)->text(), QString::fromUtf8("A METÀ"));
    // The caller is still looked up, but the name goes to the status bar and the half-typed entry
    // keeps its fields.
    QVERIFY(a.status(0).contains(QStringLiteral("ROSSI MARIO")));
    QVERIFY(a.fake.messages.empty());
  }

  void bad_numbers_refused() {
    Archives a;
    // Empty, without digits, digits followed by other text, and 33 digits, which is too long. All
    // four get the same refusal, and no field of the window is touched.
    for (const char* n : {"", "abc", "0832;ATH", "123456789012345678901234567890123"})
      QCOMPARE(a.display.show(n, 0), QStringLiteral("ERRORE numero non valido"));
    QCOMPARE(a.txt(0)->text(), QString());
  }

  void running_window_takes_the_number() {
    Archives a;
    CallerService calls(*a.frm, a.state, a.fake);
    QVERIFY(calls.listen());
    const Program program(a.folder.path);
    // Started without a display, so it must reach the window in this process to succeed. finish()
    // runs the events that let that window answer.
    auto p = program.start({QStringLiteral("--caller"), QStringLiteral("0832 123456")});
    QCOMPARE(Program::finish(*p), 0);
    // 0002 is the record's place in the archive, counted from 1, and the telephone is printed as
    // stored, not as dialled.
    QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(),
             QStringLiteral("MOSTRATO Rubrica: 0002 ROSSI MARIO, LECCE, 0832.123456"));
    QCOMPARE(a.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    // A second window of the same folder finds the channel taken.
    CallerService second(*a.frm, a.state, a.fake);
    QVERIFY(!second.listen());
  }

  void another_user_is_refused() {
    // setpriv can change to another user id only when started by root, so an ordinary run skips
    // this test.
    if (::geteuid() != 0) QSKIP("needs to run as root to start a program as another user");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
      QSKIP("needs setpriv (util-linux) and socat");
    Archives a;
    CallerService calls(*a.frm, a.state, a.fake);
    QVERIFY(calls.listen());
    // The name is the path of the socket file, which is why it can be passed to socat and to
    // setPermissions below.
    const QString channel = callerChannelName(a.folder.path);
    const Program program(a.folder.path);
    // The folder and the runtime folder open to everyone: the channel is
    // still looked for in each user's own runtime folder, and made for its
    // owner alone.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                     QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(program.folder, all);
    QFile::setPermissions(runtime.path(), all);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
             program.folder + QStringLiteral("rubrica"), QStringLiteral("--caller"), QStringLiteral("0832123456")});
    QVERIFY(p.waitForStarted());
    // The wait has to run events: if the number had been handed over, this window could show it
    // only while its own loop was turning. A plain sleep would make the next check pass for
    // nothing.
    QTest::qWait(1500);
    // Not handed over: the window shows nothing, and the other user's
    // program went on to open (or fail to open) a window of its own.
    QCOMPARE(a.txt(0)->text(), QString());
    QVERIFY(!p.readAllStandardOutput().contains("MOSTRATO"));
    // By now the program may be sitting in a window of its own and would not end by itself.
    p.kill();
    p.waitForFinished(5000);
    // Straight at the socket, speaking the channel's line: refused too.
    QProcess direct;
    direct.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  QStringLiteral("socat"), QStringLiteral("-"), QStringLiteral("UNIX-CONNECT:") + channel});
    QVERIFY(direct.waitForStarted());
    direct.write("CHIAMATA\t0\t0832123456\n");
    // End of input lets socat finish even when nobody answers.
    direct.closeWriteChannel();
    // Either a failed connection or an empty answer counts as refused. What must not happen is a
    // normal exit with some text.
    QCOMPARE(Program::finish(direct, 5000) == 0 && !direct.readAllStandardOutput().isEmpty(), false);
    QTest::qWait(200);
    QCOMPARE(a.txt(0)->text(), QString());
    // Even with the socket itself opened to everyone, the window asks who
    // is at the other end and hangs up on another user.
    QVERIFY(QFile::setPermissions(channel, all | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    QProcess peer;
    peer.start(QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                QStringLiteral("socat"), QStringLiteral("-"), QStringLiteral("UNIX-CONNECT:") + channel});
    QVERIFY(peer.waitForStarted());
    peer.write("CHIAMATA\t0\t0832123456\n");
    Program::finish(peer, 5000);
    QCOMPARE(peer.readAllStandardOutput(), QByteArray());
    // Without this the empty output above could merely mean that the file system had blocked the
    // connection and the window's check had not been reached.
    QVERIFY2(!peer.readAllStandardError().contains("Permission denied"), "the socket was not reached");
    QTest::qWait(200);
    QCOMPARE(a.txt(0)->text(), QString());
    // The same line from this user goes through: the refusal was the user's.
    QProcess mine;
    mine.start(QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("UNIX-CONNECT:") + channel});
    QVERIFY(mine.waitForStarted());
    mine.write("CHIAMATA\t0\t0832123456\n");
    // Input was left open here, so socat ends because the window closes the connection after
    // answering.
    QCOMPARE(Program::finish(mine, 5000), 0);
    QVERIFY(mine.readAllStandardOutput().startsWith("MOSTRATO"));
    QCOMPARE(a.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    // Later tests share this folder and expect it to be the owner's alone again.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void wrong_caller_options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no number") << QStringList{QStringLiteral("--caller")};
    QTest::newRow("not a number") << QStringList{QStringLiteral("--caller"), QStringLiteral("rossi")};
    QTest::newRow("archive 4") << QStringList{QStringLiteral("--caller"), QStringLiteral("0832"),
                                              QStringLiteral("--archive"), QStringLiteral("4")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--caller"), QStringLiteral("0832"),
                                                   QStringLiteral("--si")};
  }
  // No display is given, so the options have to be judged before any window is opened. Status 2
  // stands for a wrong command line and comes with a text on standard error.
  void wrong_caller_options() {
    QFETCH(QStringList, args);
    TestFolder f;
    const Program program(f.path);
    auto p = program.start(args);
    QCOMPARE(Program::finish(*p), 2);
    QVERIFY(!p->readAllStandardError().isEmpty());
  }

  void no_window_one_is_started() {
    TestFolder f;
    writeBytes(f.file("Rubrica.dat"), recordsBytes({contact("ROSSI MARIO", "0832.123456")}));
    const Program program(f.path);
    // With no channel to hand the number to, this program must open a window, hence the offscreen
    // display.
    auto window = program.start({QStringLiteral("--caller"), QStringLiteral("0832123456")}, true);
    const QString channel = callerChannelName(f.path);
    QTRY_VERIFY_WITH_TIMEOUT(channelOpen(channel), 10000);
    // A program that had handed its number over would have ended by now.
    QCOMPARE(window->state(), QProcess::Running);  // it is the window, not a hand-over
    // A plain start still opens a window of its own.
    auto plain = program.start({}, true);
    // Long enough for the second program to quit if it had deferred to the window already open.
    QTest::qWait(700);
    QCOMPARE(plain->state(), QProcess::Running);
    plain->terminate();
    // The started window takes the next number.
    auto next = program.start({QStringLiteral("--caller"), QStringLiteral("+390832123456")});
    QCOMPARE(Program::finish(*next), 0);
    QCOMPARE(QString::fromUtf8(next->readAllStandardOutput()).trimmed(),
             QStringLiteral("MOSTRATO Rubrica: 0001 ROSSI MARIO, LECCE, 0832.123456"));
    window->terminate();
    QVERIFY(window->waitForFinished(5000));
    plain->waitForFinished(5000);
  }

  void find_from_the_command_line_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    // Matches come out in archive order, one per line, and the output is compared whole, final
    // newline included.
    QTest::newRow("two found") << QStringList{QStringLiteral("--find"), QStringLiteral("lecce")} << 0
                               << "0001 BIANCHI ANNA, LECCE, 080 5555\n0002 ROSSI MARIO, LECCE, 0832.123456\n";
    // Part of a number is enough: without +39 and spaces the text is 083212, which begins
    // 0832123456 but not 0805555.
    QTest::newRow("number with prefix") << QStringList{QStringLiteral("--find"), QStringLiteral("+39 0832 12")} << 0
                                        << "0002 ROSSI MARIO, LECCE, 0832.123456\n";
    QTest::newRow("accents and case") << QStringList{QStringLiteral("--find"), QString::fromUtf8("ROSSÌ mario")} << 0
                                      << "0002 ROSSI MARIO, LECCE, 0832.123456\n";
    // The options work in either order. The fax is what matched, yet it is not printed, and with
    // no telephone the line ends at the town.
    QTest::newRow("another archive") << QStringList{QStringLiteral("--archive"), QStringLiteral("2"),
                                                    QStringLiteral("--find"), QStringLiteral("06777")}
                                     << 0 << "0001 VERDI LUCA, LECCE\n";
    QTest::newRow("nothing") << QStringList{QStringLiteral("--find"), QStringLiteral("torino")} << 1 << "";
    // An archive file that doesn't exist gives the same result as no match: status 1 and no
    // output.
    QTest::newRow("missing archive") << QStringList{QStringLiteral("--find"), QStringLiteral("a"),
                                                    QStringLiteral("--archive"), QStringLiteral("3")}
                                     << 1 << "";
    QTest::newRow("no text") << QStringList{QStringLiteral("--find")} << 2 << "";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--find"), QStringLiteral("a"),
                                                   QStringLiteral("--yes")}
                                    << 2 << "";
  }
  void find_from_the_command_line() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    TestFolder f;
    writeBytes(f.file("Rubrica.dat"),
               recordsBytes({contact("BIANCHI ANNA", "080 5555"), contact("ROSSI MARIO", "0832.123456")}));
    // Only two archives are written, which leaves the third missing for the "missing archive" row
    // and for the last check.
    writeBytes(f.file("Rubrica2.dat"), recordsBytes({contact("VERDI LUCA", "", "06 777777")}));
    const Program program(f.path);
    auto p = program.start(args);
    QCOMPARE(Program::finish(*p), status);
    QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()), out);
    QVERIFY(!QFile::exists(QString::fromStdString(f.file("Rubrica3.dat"))));  // only read, nothing made
  }
};

QTEST_MAIN(TestCaller)
#include "test_caller.moc"
