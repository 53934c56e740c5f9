// The dated copies from the command line: listed, put back byte for byte
// after a question, refused when damaged or not a copy; an import's copy.
#include <QtTest>
#include <sstream>

#include "BackupSupport.h"
#include "TestSupport.h"
#include "app/CommandLine.h"
#include "model/Archive.h"
#include "model/Backups.h"

using namespace backupsupport;

namespace {

// Drives the program's command line inside the test process and judges it by exit status, printed
// text and the bytes left on disk. The tests that need an archive build one in a temporary folder,
// put copies in its Copie folder or let an import make them, and then call cli(). That helper
// feeds a typed answer in and gathers both output streams, so no real terminal is needed. A
// refusal is proved twice over, by its message and by an archive that still reads as before.
struct Cli {
  int status = -1;
  std::string out, err;
};

// An empty result from runCommandLine becomes -1, which matches neither the 0 nor the 1 that the
// tests expect. With the defaults there is no terminal and no answer to read.
Cli cli(const std::vector<std::string>& args, const std::string& folder, bool terminal = false,
        const std::string& answer = "") {
  std::istringstream in(answer);
  std::ostringstream out, err;
  Cli r;
  r.status = runCommandLine(args, folder, terminal, in, out, err).value_or(-1);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace

class TestBackupCli : public QObject {
  Q_OBJECT
 private slots:
  // The way back from the command line: listed, asked, put back byte for
  // byte after a copy of the archive as it was.
  void restoreFromTheCommandLine() {
    TestFolder f;
    const std::string archive = f.file("Rubrica.dat");
    const std::string old = records(3, "a short tail");
    std::filesystem::create_directory(f.file("Copie"));
    writeBytes(f.file("Copie/Rubrica-2026-12-20.dat"), old);
    // Two records of 163 bytes and 100 bytes more: past the 81 spare bytes that still count as a
    // harmless tail, so this copy must be listed as damaged.
    writeBytes(f.file("Copie/Rubrica-2026-12-21-101500-importazione.dat"), records(2) + std::string(100, 'x'));
    writeBytes(archive, records(1));
    const Cli listed = cli({"--backups"}, f.path);
    QCOMPARE(listed.status, 0);
    const QString text = QString::fromStdString(listed.out);
    // The list runs from newest to oldest, so the copy of the 21st stands before the one of the
    // 20th.
    QVERIFY2(
        text.indexOf(QStringLiteral("101500-importazione")) < text.indexOf(QStringLiteral("Rubrica-2026-12-20.dat")),
        listed.out.c_str());
    QVERIFY(text.contains(QStringLiteral("danneggiata")));
    QVERIFY(text.contains(QStringLiteral("3 record")));
    // Asked on the terminal: "no" changes nothing.
    const Cli refused = cli({"--restore", "Rubrica-2026-12-20.dat"}, f.path, true, "n\n");
    QCOMPARE(refused.status, 1);
    QVERIFY2(QString::fromStdString(refused.out)
                 .contains(QString::fromUtf8(
                     "Sostituire l'archivio 'Rubrica' (1 record) con la copia del 20/12/2026 (3 record)?")),
             refused.out.c_str());
    QCOMPARE(readBytes(archive), records(1));
    // With --yes the restore goes ahead without a terminal and without an answer.
    const Cli done = cli({"--restore", "Rubrica-2026-12-20.dat", "--yes"}, f.path);
    QCOMPARE(done.status, 0);
    QCOMPARE(readBytes(archive), old);
    // The restore itself can be undone.
    OsFileSystem fs;
    const auto after = backups::list(fs, f.file("Copie/"), archive);
    QVERIFY(after.ok());
    // The test gives cli() no time, so it can't know the name of this copy; it looks for the cause
    // instead.
    const auto undo = std::find_if(after->begin(), after->end(),
                                   [](const backups::Entry& e) { return e.what.cause == Cause::Ripristino; });
    QVERIFY(undo != after->end());
    QCOMPARE(readBytes(f.file("Copie/" + undo->name)), records(1));
  }

  void refusedRestores_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged") << "Rubrica-2026-12-21-101500-importazione.dat" << QString::fromUtf8("è danneggiata");
    // A file of this name does lie one level above Copie, so the refusal must come from the path
    // in the name, not from a file that isn't there.
    QTest::newRow("a path") << "../Rubrica-2026-12-20.dat" << QString::fromUtf8("non è una copia");
    // This copy exists in Copie and is whole; only its archive name differs.
    QTest::newRow("another archive's") << "Rubrica2-2026-12-20.dat" << QString::fromUtf8("non è una copia");
    QTest::newRow("missing") << "Rubrica-2026-12-19.dat" << QString::fromUtf8("non è una copia");
  }
  void refusedRestores() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestFolder f;
    std::filesystem::create_directory(f.file("Copie"));
    writeBytes(f.file("Copie/Rubrica-2026-12-21-101500-importazione.dat"), records(2) + std::string(100, 'x'));
    writeBytes(f.file("Copie/Rubrica2-2026-12-20.dat"), records(2));
    writeBytes(f.file("Rubrica-2026-12-20.dat"), records(2));
    writeBytes(f.file("Rubrica.dat"), records(1));
    // --yes takes the question out of the way, so status 1 can only mean that the copy itself was
    // refused.
    const Cli r = cli({"--restore", name.toStdString(), "--yes"}, f.path);
    QCOMPARE(r.status, 1);
    QVERIFY2(QString::fromStdString(r.err).contains(message), r.err.c_str());
    QCOMPARE(readBytes(f.file("Rubrica.dat")), records(1));
    // The model refuses it as well, whoever calls it.
    OsFileSystem fs;
    shared::Fingerprint known;
    const auto w = backups::restore(fs, f.file("Rubrica.dat"), name.toStdString(),
                                    planAt(f, Cause::Ripristino, at(2026, 12, 24)), known);
    QCOMPARE(w.kind, shared::WriteOutcome::Kind::Failed);
    QCOMPARE(readBytes(f.file("Rubrica.dat")), records(1));
  }

  void helpTellsOfTheCopies() {
    // The folder isn't expected to exist: help has to answer without an archive.
    const Cli r = cli({"--help"}, "/nonexistent/");
    QCOMPARE(r.status, 0);
    QVERIFY(QString::fromStdString(r.out).contains(QStringLiteral("--backups")));
    QVERIFY(QString::fromStdString(r.out).contains(QStringLiteral("--restore NOME")));
  }

  // An import from the command line keeps a copy first; without one it does not start.
  void importKeepsACopy() {
    TestFolder f;
    writeBytes(f.file("Rubrica.dat"), records(2));
    writeBytes(f.file("in.csv"), "Nominativo\r\nBIANCHI\r\n");
    const Cli r = cli({"--import", f.file("in.csv"), "--yes"}, f.path);
    QCOMPARE(r.status, 0);
    OsFileSystem fs;
    const auto listed = backups::list(fs, f.file("Copie/"), f.file("Rubrica.dat"));
    QVERIFY(listed.ok());
    // A bulk change may leave the day's copy beside its own, so the import's copy is picked by
    // cause, not by position.
    const auto kept = std::find_if(listed->begin(), listed->end(),
                                   [](const backups::Entry& e) { return e.what.cause == Cause::Importazione; });
    QVERIFY(kept != listed->end());
    QCOMPARE(readBytes(f.file("Copie/" + kept->name)), records(2));
    // A copies folder that cannot be made: the import does not start.
    writeBytes(f.file("Blocco"), "not a folder");
    writeBytes(f.file("Opzioni.ini"), "CartellaCopie=" + f.file("Blocco/copie") + "\r\n");
    writeBytes(f.file("in.csv"), "Nominativo\r\nVERDI\r\n");
    // Read again here because the first import has already changed the archive.
    const std::string before = readBytes(f.file("Rubrica.dat"));
    const Cli blocked = cli({"--import", f.file("in.csv"), "--yes"}, f.path);
    QCOMPARE(blocked.status, 1);
    QVERIFY2(QString::fromStdString(blocked.err).contains(QString::fromUtf8(backups::CopyFailedNote)),
             blocked.err.c_str());
    QCOMPARE(readBytes(f.file("Rubrica.dat")), before);
  }
};

QTEST_GUILESS_MAIN(TestBackupCli)
#include "test_backupcli.moc"
