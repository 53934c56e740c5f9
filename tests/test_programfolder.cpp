// Where the program keeps its files: beside a portable copy, in the per-user
// data folder for an installed one, and never in a shared temporary folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/os/ProgramFolder.h"

namespace {

// An account the password database knows nothing about, for the last resort.
uid_t unknownUid() {
  // Numbers 54321 to 59999 are tried in turn and the first without an entry is returned. No
  // account has to be created, because a process can run under a bare number.
  for (uid_t uid = 54321; uid < 60000; ++uid)
    if (!::getpwuid(uid)) return uid;
  // Zero means that every number in the range was taken. It is also root's own number, so a caller
  // must reject it before use, as runningProgram() does with its QVERIFY.
  return 0;
}

// Empty both for an account without an entry and for one whose entry has an empty home, so callers
// need a single isEmpty() test. The text is copied into a QString at once because getpwuid() may
// reuse its result storage on the next call.
QString accountHome(uid_t uid) {
  const passwd* p = ::getpwuid(uid);
  return p ? QString::fromLocal8Bit(p->pw_dir) : QString();
}

}  // namespace

// QtTest runs each test slot once per row of the slot with the same name plus _data. The first two
// tests call the path rules directly with plain values. The third starts a real process, since the
// account, the environment and the place of the executable belong to a whole process.
class TestProgramFolder : public QObject {
  Q_OBJECT
 private slots:
  void installedLayout_data();
  void installedLayout();
  void userDataBase_data();
  void userDataBase();
  void runningProgram_data();
  void runningProgram();
};

// A program counts as installed when the folder directly holding it is named exactly "bin". So
// /opt/rubrica/bin/rubrica gives true, while a folder that merely contains those letters, a "bin"
// higher up the path or another letter case gives false.
void TestProgramFolder::installedLayout_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<bool>("installed");
  QTest::newRow("/usr/bin") << "/usr/bin/rubrica" << true;
  QTest::newRow("/usr/local/bin") << "/usr/local/bin/rubrica" << true;
  QTest::newRow("~/.local/bin") << "/home/anna/.local/bin/rubrica" << true;
  QTest::newRow("/opt/NAME/bin") << "/opt/rubrica/bin/rubrica" << true;
  QTest::newRow("/bin") << "/bin/rubrica" << true;
  // The rule looks at the folder's name alone, so the path need not be absolute.
  QTest::newRow("relative bin") << "bin/rubrica" << true;
  QTest::newRow("build folder") << "/home/anna/rubrica/build/app/rubrica" << false;
  QTest::newRow("ends in bin") << "/home/anna/robin/rubrica" << false;
  QTest::newRow("starts with bin") << "/home/anna/binari/rubrica" << false;
  QTest::newRow("bin further up") << "/home/anna/bin/archivi/rubrica" << false;
  QTest::newRow("other case") << "/home/anna/BIN/rubrica" << false;
  // Neither this path nor the bare name in the next row has a named folder before the program, so
  // there is nothing to compare with "bin".
  QTest::newRow("root folder") << "/rubrica" << false;
  QTest::newRow("no folder") << "rubrica" << false;
}

void TestProgramFolder::installedLayout() {
  QFETCH(QString, program);
  QFETCH(bool, installed);
  QCOMPARE(installedProgram(program.toStdString()), installed);
}

// The rows fix the order of the sources: an absolute XDG_DATA_HOME as it stands, then a non-empty
// HOME, then the account's home, the last two with /.local/share added. In the columns "-" stands
// for a variable that is not set, which is kept apart from one set to an empty string.
void TestProgramFolder::userDataBase_data() {
  QTest::addColumn<QString>("xdg");  // "-" for unset
  QTest::addColumn<QString>("home");
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("base");
  QTest::newRow("XDG_DATA_HOME first") << "/dati"
                                       << "/home/anna"
                                       << "/home/anna"
                                       << "/dati";
  // A relative value counts as no value at all, so the search goes on to HOME instead of joining
  // "dati" to some folder.
  QTest::newRow("relative XDG_DATA_HOME ignored") << "dati"
                                                  << "/home/anna"
                                                  << ""
                                                  << "/home/anna/.local/share";
  QTest::newRow("empty XDG_DATA_HOME") << ""
                                       << "/home/anna"
                                       << ""
                                       << "/home/anna/.local/share";
  QTest::newRow("HOME over the database") << "-"
                                          << "/home/altro"
                                          << "/home/anna"
                                          << "/home/altro/.local/share";
  QTest::newRow("no HOME: the database") << "-"
                                         << "-"
                                         << "/home/anna"
                                         << "/home/anna/.local/share";
  QTest::newRow("empty HOME: the database") << "-"
                                            << ""
                                            << "/root"
                                            << "/root/.local/share";
  // The closing separator is dropped, so "/dati/" comes out as "/dati" and a caller can append its
  // own separator without doubling it.
  QTest::newRow("trailing separators") << "/dati/"
                                       << "-"
                                       << ""
                                       << "/dati";
  QTest::newRow("trailing separator in HOME") << "-"
                                              << "/home/anna/"
                                              << ""
                                              << "/home/anna/.local/share";
  // Removing the trailing separator from "/" must still leave an absolute path: the result is
  // "/.local/share", neither "//.local/share" nor a relative one.
  QTest::newRow("HOME is the root") << "-"
                                    << "/"
                                    << ""
                                    << "/.local/share";
  // An empty base is the sign that no source gave a folder; the last row of runningProgram_data()
  // shows what the program then uses.
  QTest::newRow("nothing at all") << "-"
                                  << "-"
                                  << ""
                                  << "";
}

void TestProgramFolder::userDataBase() {
  QFETCH(QString, xdg);
  QFETCH(QString, home);
  QFETCH(QString, account);
  QFETCH(QString, base);
  // The bytes are held in named variables because constData() points into them. A temporary made
  // inside the conditional expression would be gone before the call reads it.
  const QByteArray x = xdg.toUtf8(), h = home.toUtf8();
  QCOMPARE(QString::fromStdString(userDataBaseFrom(xdg == "-" ? nullptr : x.constData(),
                                                   home == "-" ? nullptr : h.constData(), account.toStdString())),
           base);
}

// Each row runs a copy of the probe program at `program` (inside a fresh
// temporary folder, {tmp}) with only the given environment, as `user`:
// "self"; "plain", an ordinary account (nobody when the test runs as root,
// so the root case is tested too); "unknown", an account without an entry
// in the password database (root only).
void TestProgramFolder::runningProgram_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("user");
  QTest::addColumn<QStringList>("env");
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QString>("expected");
  // {tmp} stays literal here because the temporary folder does not exist until runningProgram()
  // creates it for the row and replaces the marker.
  const QStringList home{"HOME={tmp}/casa"};
  QTest::newRow("installed, whoever runs it") << "inst/bin/rubrica"
                                              << "self" << home << false << "{tmp}/casa/.local/share/rubrica/";
  QTest::newRow("installed, plain account") << "inst/bin/rubrica"
                                            << "plain" << home << false << "{tmp}/casa/.local/share/rubrica/";
  QTest::newRow("/opt layout, XDG_DATA_HOME")
      << "opt/rubrica/bin/rubrica"
      << "self" << QStringList{"HOME={tmp}/casa", "XDG_DATA_HOME={tmp}/dati"} << false << "{tmp}/dati/rubrica/";
  QTest::newRow("relative XDG_DATA_HOME")
      << "inst/bin/rubrica"
      << "self" << QStringList{"HOME={tmp}/casa", "XDG_DATA_HOME=dati"} << false << "{tmp}/casa/.local/share/rubrica/";
  QTest::newRow("portable copy") << "portatile/rubrica"
                                 << "self" << home << false << "{tmp}/portatile/";
  QTest::newRow("portable, folder ends in bin") << "robin/rubrica"
                                                << "self" << home << false << "{tmp}/robin/";
  // This row needs an account bound by the folder's mode. Root ignores the missing write bit, so
  // with "self" a run as root would find the folder writable and expect the wrong result.
  QTest::newRow("portable, folder not writable") << "solalettura/rubrica"
                                                 << "plain" << home << true << "{tmp}/casa/.local/share/rubrica/";
  QTest::newRow("no HOME: the password database")
      << "inst/bin/rubrica"
      << "plain" << QStringList{} << false << "{account}/.local/share/rubrica/";
  QTest::newRow("empty HOME: the password database")
      << "inst/bin/rubrica"
      << "plain" << QStringList{"HOME="} << false << "{account}/.local/share/rubrica/";
  // With neither variables nor a database entry the program falls back to its own folder, even
  // though the layout is an installed one.
  QTest::newRow("no home anywhere: the program's own folder")
      << "inst/bin/rubrica"
      << "unknown" << QStringList{} << false << "{tmp}/inst/bin/";
}

void TestProgramFolder::runningProgram() {
  QFETCH(QString, program);
  QFETCH(QString, user);
  QFETCH(QStringList, env);
  QFETCH(bool, readOnly);
  QFETCH(QString, expected);

  const bool root = ::geteuid() == 0;
  uid_t uid = ::geteuid();
  // 65534 is the usual number of nobody. When the test is not run by root, "plain" keeps the
  // current account, which is already an ordinary one.
  if (user == "plain" && root) uid = 65534;
  if (user == "unknown") {
    if (!root) QSKIP("needs root, to run as an account the system does not know");
    uid = unknownUid();
    QVERIFY(uid != 0);
  }
  // Without a home to put in place of {account}, the expected path would shrink to
  // /.local/share/..., so the row is skipped rather than compared.
  if (expected.contains("{account}") && accountHome(uid).isEmpty())
    QSKIP("this account has no home in the password database");

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The probe's answer is compared as text, so symbolic links in the temporary path are resolved
  // first; otherwise two spellings of one folder could differ.
  const QString tmp = QDir(dir.path()).canonicalPath();
  // Another account must reach the probe and write its home.
  ::chmod(tmp.toLocal8Bit().constData(), 0755);
  QVERIFY(QDir().mkpath(tmp + "/casa"));
  ::chmod((tmp + "/casa").toLocal8Bit().constData(), 0777);
  const QString copy = tmp + "/" + program;
  QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
  // The probe is copied, not linked, so that the running executable really lies in the folder
  // under test.
  QVERIFY(QFile::copy(QStringLiteral(FOLDER_PROBE), copy));
  QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  // This must come after the copy, since an ordinary account could no longer create a file in the
  // folder.
  if (readOnly) ::chmod(QFileInfo(copy).path().toLocal8Bit().constData(), 0555);

  QProcessEnvironment environment;
  for (const QString& e : env) {
    const QString v = QString(e).replace("{tmp}", tmp);
    // Only the first "=" separates name from value; section() from field 1 on keeps later ones.
    // "HOME=" gives HOME with an empty value, which is not the same as leaving it out.
    environment.insert(v.section('=', 0, 0), v.section('=', 1));
  }
  QProcess probe;
  probe.setProcessEnvironment(environment);
  // A relative XDG_DATA_HOME wrongly accepted would lead to a folder under {tmp}, which differs
  // from the expected path.
  probe.setWorkingDirectory(tmp);
  if (uid != ::geteuid()) {
    const QString id = QString::number(uid);
    // setpriv takes numbers, so it also works for an account without an entry. The supplementary
    // groups are cleared because root's would otherwise stay with the process and could grant it
    // access.
    probe.start("/usr/bin/setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", copy});
  } else {
    probe.start(copy, {});
  }
  // False also covers a program that could not be started, so a missing setpriv ends the row here.
  QVERIFY(probe.waitForFinished(10000));
  QCOMPARE(probe.exitCode(), 0);
  // The mode set back next lets the temporary folder be emptied when dir goes out of scope;
  // removing a file needs write permission on its folder.
  const QString folder = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
  ::chmod(QFileInfo(copy).path().toLocal8Bit().constData(), 0755);

  QCOMPARE(folder, QString(expected).replace("{tmp}", tmp).replace("{account}", accountHome(uid)));
  QVERIFY(!folder.startsWith("/tmp/rubrica"));
  // Existence is checked for folders inside the temporary one; for a path in an account's real
  // home the text comparison above is the whole test.
  if (folder.startsWith(tmp)) QVERIFY2(QFileInfo(folder).isDir(), "the data folder is created");
}

QTEST_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
