// The command line's options, run in process with streams of its own.
#include <QtTest>
#include <sstream>

#include "ExchangeSupport.h"
#include "TestSupport.h"
#include "app/CommandLine.h"
#include "model/Csv.h"

namespace {

// What one call left behind. An empty status means that the arguments were not taken as a command,
// which differs from status 0.
struct Run {
  std::optional<int> status;
  std::string out, err;
};

// The terminal is a plain flag and the answer a string stream, so a test can play a user at the
// prompt without a real terminal. An empty answer acts as input that ends at once.
Run run(const std::vector<std::string>& args, const std::string& folder, bool terminal = false,
        const std::string& answer = "") {
  std::istringstream in(answer);
  std::ostringstream out, err;
  Run r;
  r.status = runCommandLine(args, folder, terminal, in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace

// Calls runCommandLine in process through run() and checks status, both output streams and the
// files in a temporary folder. The cases expect an empty status for arguments left to others, 0
// for success, 1 for a refusal or a failed file, and 2 for wrong usage.
class TestCommandLine : public QObject {
  Q_OBJECT
 private slots:
  void notOurs_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("another program's option") << QStringList{"--pdf", "x.pdf"};
    // An unknown option with two dashes is not enough to claim the command line; compare the
    // mistyped --exprot below, which is claimed and answered with the usage.
    QTest::newRow("Qt's own option with two dashes") << QStringList{"--style", "fusion"};
  }
  void notOurs() {
    QFETCH(QStringList, args);
    std::vector<std::string> a;
    for (const QString& s : args) a.push_back(s.toStdString());
    // An empty status leaves the arguments to the caller.
    QVERIFY(!run(a, "/nonexistent/").status);
  }

  void usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{"--export"} << "manca il valore di --export";
    QTest::newRow("archive 0") << QStringList{"--export", "a.vcf", "--archive", "0"} << "--archive vuole 1, 2 o 3";
    QTest::newRow("both") << QStringList{"--export", "a.vcf", "--import", "b.vcf"} << "non vanno insieme";
    QTest::newRow("unknown") << QStringList{"--import", "a.vcf", "--si"} << "opzione sconosciuta: --si";
    QTest::newRow("extension") << QStringList{"--export", "a.doc"} << "usare .vcf o .csv";
    QTest::newRow("a mistyped option alone: the usage") << QStringList{"--exprot", "x.vcf"} << "Uso: rubrica";
    // The known --archive comes first, so the line counts as a command and the unknown option
    // after it is an error.
    QTest::newRow("a mistyped option after a window's option")
        << QStringList{"--archive", "2", "--bogus"} << "opzione sconosciuta: --bogus";
  }
  void usage() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TestFolder f;
    std::vector<std::string> a;
    for (const QString& s : args) a.push_back(s.toStdString());
    const Run r = run(a, f.path);
    // Wrong usage gives status 2 with its message on the error stream; standard output stays
    // empty, so a script reading it gets no stray text.
    QCOMPARE(r.status, std::optional<int>(2));
    QVERIFY2(QString::fromStdString(r.err).contains(message), r.err.c_str());
    QVERIFY(r.out.empty());
  }

  void terminalAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("records");
    QTest::newRow("s") << "s\n" << 0 << 2;
    // Capital letter and accent are both accepted; the accent arrives as UTF-8 bytes.
    QTest::newRow("Sì") << QString::fromUtf8("Sì\n") << 0 << 2;
    QTest::newRow("n") << "n\n" << 1 << 1;
    // Input that ends without an answer counts as no, the default shown by the capital N in the
    // prompt.
    QTest::newRow("nothing typed") << "" << 1 << 1;
  }
  void terminalAnswers() {
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(int, records);
    TestFolder f;
    // The archive starts with one record, so two records afterwards mean that the contact was
    // added and one that nothing was written.
    writeBytes(f.file("Rubrica2.dat"), recordsBytes({fullRecord({"A"})}));
    writeBytes(f.file("b.csv"), "Nominativo;Telefono\r\nB;1\r\n");
    // Without --yes and with a terminal, the import has to ask first.
    const Run r = run({"--import", f.file("b.csv"), "--archive", "2"}, f.path, true, answer.toStdString());
    QCOMPARE(r.status, std::optional<int>(status));
    QVERIFY2(QString::fromStdString(r.out).startsWith(
                 QString::fromUtf8("Importare 1 contatto in 'Rubrica Due'? [s/N] ")),
             r.out.c_str());
    // Records have a fixed size, so the file's length gives their number.
    QCOMPARE(readBytes(f.file("Rubrica2.dat")).size(), std::size_t(records) * RecordRubrica::Size);
  }

  void unreadableArchive() {
    TestFolder f;
    writeBytes(f.file("a.csv"), "Nominativo\r\nB\r\n");
    // A folder where the archive should be: it cannot be opened.
    QVERIFY(QDir().mkpath(QString::fromStdString(f.file("Rubrica.dat"))));
    // With --yes there is no question, so the run gets as far as the archive and fails there.
    const Run r = run({"--import", f.file("a.csv"), "--yes"}, f.path);
    QCOMPARE(r.status, std::optional<int>(1));
    QVERIFY2(r.err.find("Errore N.ro ") != std::string::npos, r.err.c_str());
  }

  void exportOfAMissingArchiveCreatesNothing() {
    TestFolder f;
    const Run r = run({"--export", f.file("x.csv"), "--archive", "3"}, f.path);
    // A missing archive is exported as an empty one: this is a success, and it must not create the
    // archive's file as a side effect.
    QCOMPARE(r.status, std::optional<int>(0));
    QVERIFY(!QFile::exists(QString::fromStdString(f.file("Rubrica3.dat"))));
    // Even with no contacts the file holds the UTF-8 byte order mark and the header line.
    QCOMPARE(readBytes(f.file("x.csv")), std::string("\xEF\xBB\xBF") + csv::Header + "\r\n");
  }

  void missingFile() {
    TestFolder f;
    const Run r = run({"--import", f.file("manca.vcf"), "--yes"}, f.path);
    QCOMPARE(r.status, std::optional<int>(1));
    // Here the number itself is checked, while the unreadable archive accepts any number after the
    // same words.
    QVERIFY2(r.err.find("Errore N.ro 53") != std::string::npos, r.err.c_str());
  }
};

// No window or clipboard is used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
