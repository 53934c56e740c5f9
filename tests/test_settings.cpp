// The settings lines of "Intest.Dat", the modem configuration, and the two
// file routines, byte for byte.
#include <QtTest>
#include <filesystem>

#include "FakePlatform.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "forms/IntestMdl.h"
#include "forms/PersFrm.h"
#include "model/ProgramState.h"
#include "model/Settings.h"

namespace {

// Eleven lines as one text, '|' between them (no test line holds a '|').
QByteArray joined(const settings::Lines& l) {
  // The bar goes before each line except the first, so eleven empty lines give ten bars and no
  // line is lost from the comparison.
  QByteArray out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i) out += '|';
    out += QByteArray::fromStdString(l[i]);
  }
  return out;
}

settings::Lines split(const QByteArray& s) {
  settings::Lines l;
  const QList<QByteArray> parts = s.split('|');
  // Fewer than eleven parts leave the remaining lines empty, and parts past the eleventh are
  // dropped, so the index stays within the array.
  for (int i = 0; i < parts.size() && i < 11; ++i) l[static_cast<std::size_t>(i)] = parts[i].toStdString();
  return l;
}

QByteArray crlfLines(const QList<QByteArray>& lines) {
  QByteArray out;
  // The last line gets its line end too, as the program's own file has it.
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

const QString kRichiesta = QStringLiteral("Si prega di comunicare l'errore all'autore del programma.");

QString reportText(int number) {
  // The expected message is built from the same error text the program uses, then a line end and
  // the closing request, so a test names only the error number.
  return QString::fromStdString(errorText(makeError(number))) + QStringLiteral("\r\n") + kRichiesta;
}

}  // namespace

// Checks run in two layers. The table-driven tests give bytes straight to the settings functions:
// splitting into eleven lines, reading the alignment, decoding and composing the modem line. The
// later ones run VerificaFileInt, SalvaFileIntest and the main window on a temporary folder, then
// look in three places: the lines held in the state, the bytes on disk and the messages recorded
// by the fake platform. A failed read or save must be reported without losing the old lines or the
// old file.
class TestSettings : public QObject {
  Q_OBJECT

  struct Fixture {
    TestFolder folder;
    ProgramState state;
    FakePlatform fake;
    Fixture() {
      folder.fillState(state);
      // The routines reach files through the fake platform, so it must point to the same folder
      // that intest() looks in.
      fake.folder = folder.path;
    }
    std::string intest() const { return folder.file("Intest.Dat"); }
  };

 private slots:
  void defaultFileIsElevenZeros() {
    const std::string d = settings::defaultFile();
    // Eleven times "0", CR and LF: 11 x 3 = 33 bytes.
    QCOMPARE(d.size(), std::size_t(33));
    QCOMPARE(QByteArray::fromStdString(d), crlfLines(QList<QByteArray>(11, "0")));
  }

  void readLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("before");  // the lines held before the reading
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("error");
    // Each old line has its own value, so a line that the reading did not touch can be told from
    // one it emptied.
    const QByteArray old = "o1|o2|o3|o4|o5|o6|o7|o8|o9|o10|o11";
    const QByteArray none = "||||||||||";
    QTest::newRow("default file") << crlfLines(QList<QByteArray>(11, "0")) << old << QByteArray("0|0|0|0|0|0|0|0|0|0|0")
                                  << 0;
    QTest::newRow("more than eleven: the rest ignored")
        << crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "1", "x", "TCOM1:    ", "extra", "more"}) << old
        << QByteArray("a|b|c|d|e|f|g|h|1|x|TCOM1:    ") << 0;
    // Running out of lines gives error 62, but what was read before it stays: nine lines are
    // replaced, and the last two keep their old values.
    QTest::newRow("nine lines: 10 and 11 kept") << crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "2"}) << old
                                                << QByteArray("a|b|c|d|e|f|g|h|2|o10|o11") << 62;
    QTest::newRow("ten lines at start: line 11 stays empty")
        << crlfLines(QList<QByteArray>(10, "0")) << none << QByteArray("0|0|0|0|0|0|0|0|0|0|") << 62;
    QTest::newRow("empty file") << QByteArray() << old << old << 62;
    QTest::newRow("line 11 empty") << crlfLines({"a", "", "", "", "", "", "", "", "0", "0", ""}) << old
                                   << QByteArray("a||||||||0|0|0") << 0;
    QTest::newRow("line 11 blanks") << crlfLines({"", "", "", "", "", "", "", "", "0", "0", "    "}) << old
                                    << QByteArray("||||||||0|0|0") << 0;
    // Only blanks count as empty here, so a lone tab is kept as the modem line.
    QTest::newRow("line 11 a tab is not blank")
        << crlfLines({"", "", "", "", "", "", "", "", "0", "0", "\t"}) << old << QByteArray("||||||||0|0|\t") << 0;
    // The line is not trimmed, and "0 " is no longer the exact "0" that turns the modem off; see
    // the same value in decodeModem_data.
    QTest::newRow("line 11 zero and blank")
        << crlfLines({"", "", "", "", "", "", "", "", "0", "0", "0 "}) << old << QByteArray("||||||||0|0|0 ") << 0;
    // The CR is what ends a line; a LF right after it is optional.
    QTest::newRow("CR without LF ends a line") << QByteArray("a\rb\rc\rd\re\rf\rg\rh\r1\r0\rPCOM2:    \r") << old
                                               << QByteArray("a|b|c|d|e|f|g|h|1|0|PCOM2:    ") << 0;
    QTest::newRow("lone LF belongs to the line")
        << QByteArray("a\nb\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n") << old
        << QByteArray("a\nb|2|3|4|5|6|7|8|9|10|11") << 0;
    // The first LF goes with the CR and the second opens the next line, so the text splits into
    // "a" and "\nb".
    QTest::newRow("only one LF after a CR is dropped")
        << QByteArray("a\r\n\nb\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n") << old
        << QByteArray("a|\nb|3|4|5|6|7|8|9|10|11") << 0;
    // The end of the text also closes a line, so this file has eleven lines and gives no error 62.
    QTest::newRow("last line without its CR") << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n0\r\n0\r\nT")
                                              << old << QByteArray("1|2|3|4|5|6|7|8|0|0|T") << 0;
    // Lines are taken as raw bytes: no splitting at commas, no removal of quotes, no trimming and
    // no conversion of the characters above 127.
    QTest::newRow("commas, quotes, blanks and 1252 bytes kept")
        << crlfLines({"\"Rossi, Bianchi\"", "  Via Po  ", "\xe0\x80", "", "", "", "", "", " 1 ", "", "0"}) << old
        << QByteArray("\"Rossi, Bianchi\"|  Via Po  |\xe0\x80|||||| 1 ||0") << 0;
  }
  void readLines() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, error);
    settings::Lines lines = split(before);
    const auto e = settings::readLines(file.toStdString(), lines);
    // No error counts as 0, so one column can hold both outcomes.
    QCOMPARE(e ? e->number : 0, error);
    QCOMPARE(joined(lines), after);
  }

  void alignment_data() {
    QTest::addColumn<QByteArray>("line");
    // A value that fits lies between 0 and 255, so -1 cannot be mistaken for one.
    QTest::addColumn<int>("value");  // -1: does not fit
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("2 with blanks") << QByteArray("  2 ") << 2;
    QTest::newRow("not a number") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("digits then text") << QByteArray("1abc") << 1;
    // Blanks before the number are skipped, but a tab stops the reading before any digit, and no
    // digits means 0.
    QTest::newRow("tab before is no blank") << QByteArray("\t1") << 0;
    QTest::newRow("plus sign") << QByteArray("+1") << 1;
    QTest::newRow("leading zeros") << QByteArray("0000000000000000000007") << 7;
    // Exact halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
    QTest::newRow("0.5 to even 0") << QByteArray("0.5") << 0;
    QTest::newRow("1.5 to even 2") << QByteArray("1.5") << 2;
    QTest::newRow("2.5 to even 2") << QByteArray("2.5") << 2;
    // A double cannot hold this fraction and would see exactly 2.5, which rounds to 2. The answer
    // 3 needs the digits themselves to be examined.
    QTest::newRow("just above a half") << QByteArray("2.500000000000000000001") << 3;
    QTest::newRow("just below a half") << QByteArray("2.4999999") << 2;
    QTest::newRow("fraction only") << QByteArray(".6") << 1;
    QTest::newRow("point without fraction") << QByteArray("1.") << 1;
    QTest::newRow("exponent not read") << QByteArray("1e2") << 1;
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    // The range is checked after rounding: minus a half becomes 0 and fits, while -1 does not.
    QTest::newRow("minus a half is 0") << QByteArray("-0.5") << 0;
    QTest::newRow("255") << QByteArray("255") << 255;
    QTest::newRow("254.5 to even") << QByteArray("254.5") << 254;
    // 255 is odd, so the half goes up to 256, one past the range. The half in 254.5 goes down to
    // 254 and fits.
    QTest::newRow("255.5 rounds past") << QByteArray("255.5") << -1;
    QTest::newRow("256") << QByteArray("256") << -1;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("huge") << QByteArray("99999999999999999999999999") << -1;
  }
  void alignment() {
    QFETCH(QByteArray, line);
    QFETCH(int, value);
    const auto a = settings::alignmentOf(line.toStdString());
    QCOMPARE(a ? int(*a) : -1, value);
  }

  void decodeModem_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("tone");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("no modem") << QByteArray("0") << false << false << 2 << QByteArray();
    // Anything but exactly "0" is an enabled modem. The extra commands are the last four
    // characters without their blanks, which here leaves the "0" itself.
    QTest::newRow("zero and blank") << QByteArray("0 ") << true << false << 2 << QByteArray("0");
    QTest::newRow("empty") << QByteArray("") << true << false << 2 << QByteArray();
    QTest::newRow("tone, COM2, M0") << QByteArray("TCOM2:  M0") << true << true << 2 << QByteArray("M0");
    QTest::newRow("pulse, COM3") << QByteArray("PCOM3:    ") << true << false << 3 << QByteArray();
    // Tone needs a capital T; every other first character in these rows means pulse.
    QTest::newRow("lower-case t is pulse") << QByteArray("tCOM4:ATX0") << true << false << 4 << QByteArray("ATX0");
    // Only ports 1 to 4 are accepted, and anything else falls back to 2.
    QTest::newRow("port 5 is 2") << QByteArray("TCOM5:    ") << true << true << 2 << QByteArray();
    // With fewer than four characters the whole string becomes the extra commands, and the missing
    // port digit gives port 2.
    QTest::newRow("short string") << QByteArray("TCO") << true << true << 2 << QByteArray("TCO");
    QTest::newRow("tab kept in extra") << QByteArray("TCOM1:  \t ") << true << true << 1 << QByteArray("\t");
  }
  void decodeModem() {
    QFETCH(QByteArray, config);
    const settings::ModemSettings m = settings::decodeModem(config.toStdString());
    QTEST(m.enabled, "enabled");
    QTEST(m.tone, "tone");
    QTEST(m.port, "port");
    QTEST(QByteArray::fromStdString(m.extra), "extra");
  }

  void composeModem_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("tone");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QByteArray>("config");
    // When the modem is off the other three values are dropped, so they cannot be recovered from
    // the file.
    QTest::newRow("off") << false << true << 3 << QByteArray("M0") << QByteArray("0");
    QTest::newRow("pulse COM2 nothing") << true << false << 2 << QByteArray() << QByteArray("PCOM2:    ");
    QTest::newRow("tone M0") << true << true << 2 << QByteArray("M0") << QByteArray("TCOM2:  M0");
    // The extra commands are trimmed, put in upper case and then padded on the left to four
    // characters: " m0 " becomes "  M0". The line is thus ten characters long, and decodeModem can
    // take the last four.
    QTest::newRow("lower case with blanks") << true << true << 4 << QByteArray(" m0 ") << QByteArray("TCOM4:  M0");
    QTest::newRow("1252 upper case") << true << false << 1 << QByteArray("\xe0") << QByteArray("PCOM1:   \xc0");
    QTest::newRow("four characters") << true << false << 3 << QByteArray("atx0") << QByteArray("PCOM3:ATX0");
    QTest::newRow("port 0 is 2") << true << false << 0 << QByteArray() << QByteArray("PCOM2:    ");
    // Text over four characters is cut at its end, keeping the first four.
    QTest::newRow("too long kept to four") << true << false << 1 << QByteArray("ABCDEF") << QByteArray("PCOM1:ABCD");
  }
  void composeModem() {
    QFETCH(bool, enabled);
    QFETCH(bool, tone);
    QFETCH(int, port);
    QFETCH(QByteArray, extra);
    const std::string c = settings::composeModem(enabled, tone, port, extra.toStdString());
    QTEST(QByteArray::fromStdString(c), "config");
    // "0" carries no tone or port, so there is nothing to compare after decoding it.
    if (!enabled) return;
    // What the dialog composes, the dialog reads back the same.
    const auto m = settings::decodeModem(c);
    QCOMPARE(m.tone, tone);
    // A port outside 1 to 4 was written as 2, so that is what comes back.
    QCOMPARE(m.port, port >= 1 && port <= 4 ? port : 2);
  }

  void joinedForSaving() {
    settings::Lines l = split("a|b|c|d|e|f|g|h|1|0|PCOM2:    ");
    const std::string text = settings::joinLines(l);
    QCOMPARE(QByteArray::fromStdString(settings::fileBytes(text)),
             crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "1", "0", "PCOM2:    "}));
  }

  // VerificaFileInt and SalvaFileIntest through the platform's files.
  void missingFileIsCreated() {
    Fixture f;
    // The old lines hold a modem, so the zeros expected below can only come from the newly created
    // default.
    f.state.DatiIntest = split("o1|o2|o3|o4|o5|o6|o7|o8|o9|o10|TCOM1:    ");
    VerificaFileInt(f.state, f.fake, nullptr);
    QCOMPARE(QByteArray::fromStdString(readBytes(f.intest())), crlfLines(QList<QByteArray>(11, "0")));
    QCOMPARE(joined(f.state.DatiIntest), QByteArray("0|0|0|0|0|0|0|0|0|0|0"));
    QVERIFY(f.fake.messages.empty());
  }

  void shortFileReportedAndKept() {
    Fixture f;
    const QByteArray nine = crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "2"});
    writeBytes(f.intest(), nine.toStdString());
    f.state.DatiIntest = split("o1|o2|o3|o4|o5|o6|o7|o8|o9|o10|o11");
    VerificaFileInt(f.state, f.fake, nullptr);
    QCOMPARE(joined(f.state.DatiIntest), QByteArray("a|b|c|d|e|f|g|h|2|o10|o11"));
    QCOMPARE(int(f.fake.messages.size()), 1);
    const MessageCall& m = f.fake.messages.front();
    QCOMPARE(m.caption, QStringLiteral("VerificaFileInt"));
    QCOMPARE(m.icon, MsgIcon::Critical);
    QCOMPARE(m.buttons, MsgButtons::Ok);
    QCOMPARE(m.text, reportText(62));
    // The short file is reported but not completed or replaced by the default one.
    QCOMPARE(QByteArray::fromStdString(readBytes(f.intest())), nine);
  }

  void readFailures_data() {
    QTest::addColumn<bool>("folder");  // "Intest.Dat" is a folder, else the read fails
    QTest::addColumn<int>("error");
    QTest::newRow("a folder by that name") << true << 75;
    QTest::newRow("read refused") << false << 70;
  }
  void readFailures() {
    QFETCH(bool, folder);
    QFETCH(int, error);
    Fixture f;
    FailingFileSystem failing;
    if (folder) {
      std::filesystem::create_directory(f.intest());
    } else {
      writeBytes(f.intest(), settings::defaultFile());
      // The file on disk is a good one full of zeros, so finding the old lines afterwards shows
      // that nothing was taken from the refused read.
      failing.failReadAll = makeError(70);
      f.fake.fileSystem = &failing;
    }
    f.state.DatiIntest = split("o1|o2|o3|o4|o5|o6|o7|o8|o9|o10|o11");
    VerificaFileInt(f.state, f.fake, nullptr);
    QCOMPARE(joined(f.state.DatiIntest), QByteArray("o1|o2|o3|o4|o5|o6|o7|o8|o9|o10|o11"));
    QCOMPARE(int(f.fake.messages.size()), 1);
    QCOMPARE(f.fake.messages.front().text, reportText(error));
    QCOMPARE(f.fake.messages.front().caption, QStringLiteral("VerificaFileInt"));
  }

  void createFailureReported() {
    Fixture f;
    FailingFileSystem failing;
    // The default file is created through the same replace step as a save, so failing that step
    // stops the creation.
    failing.failReplace = makeError(61);
    f.fake.fileSystem = &failing;
    VerificaFileInt(f.state, f.fake, nullptr);
    // The zeros are in the state even though no file could be written.
    QCOMPARE(joined(f.state.DatiIntest), QByteArray("0|0|0|0|0|0|0|0|0|0|0"));
    QVERIFY(!std::filesystem::exists(f.intest()));
    // One message only: the failed creation is not followed by a second report about the file
    // still missing.
    QCOMPARE(f.fake.countMessages(QStringLiteral("VerificaFileInt")), 1);
    QCOMPARE(f.fake.messages.front().text, reportText(61));
  }

  void saveWritesTextAndLineEnd() {
    Fixture f;
    // The old file has a twelfth line, which would remain at the end if the save wrote over the
    // start instead of replacing the whole.
    writeBytes(f.intest(), crlfLines({"old", "", "", "", "", "", "", "", "0", "0", "0", "twelfth"}).toStdString());
    // The text has no line end after its last line, and the save adds it.
    SalvaFileIntest(f.state, f.fake, "a\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n0\r\nPCOM2:    ");
    QCOMPARE(QByteArray::fromStdString(readBytes(f.intest())),
             crlfLines({"a", "b", "", "", "", "", "", "", "1", "0", "PCOM2:    "}));
    QVERIFY(f.fake.messages.empty());
  }

  void failedSaveLeavesOldFile() {
    Fixture f;
    const std::string old = crlfLines({"old", "", "", "", "", "", "", "", "0", "0", "TCOM3:    "}).toStdString();
    writeBytes(f.intest(), old);
    FailingFileSystem failing;
    failing.failReplace = makeError(61);
    f.fake.fileSystem = &failing;
    SalvaFileIntest(f.state, f.fake, "new");
    // The old bytes must be intact after the failure, so the file may not be emptied or opened for
    // writing before the new content is ready.
    QCOMPARE(readBytes(f.intest()), old);
    QCOMPARE(int(f.fake.messages.size()), 1);
    QCOMPARE(f.fake.messages.front().caption, QStringLiteral("SalvaFileIntest"));
    QCOMPARE(f.fake.messages.front().icon, MsgIcon::Critical);
    QCOMPARE(f.fake.messages.front().text, reportText(61));
  }

  // The main window's activations read the file without opening the dialog.
  void mainWindowActivationReads() {
    MainWindowFixture w;
    // Building the fixture has already activated the window once, which created the default file
    // and read it.
    QCOMPARE(joined(w.state.DatiIntest), QByteArray("0|0|0|0|0|0|0|0|0|0|0"));
    QCOMPARE(QByteArray::fromStdString(readBytes(w.folder.file("Intest.Dat"))), crlfLines(QList<QByteArray>(11, "0")));
    QVERIFY(w.fake.modals.empty());

    // The file changes while the window exists, so the second activation must read it again and
    // not rely on the lines already held.
    writeBytes(w.folder.file("Intest.Dat"),
               crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "1", "0", "TCOM1:    "}).toStdString());
    w.frm->Form_Activate();
    QCOMPARE(w.state.ConfigModem(), std::string("TCOM1:    "));
  }

  void shortFileReportedAtEveryActivation() {
    TestFolder folder;
    writeBytes(folder.file("Intest.Dat"), crlfLines({"a", "b", "c", "d", "e", "f", "g", "h", "1"}).toStdString());
    ProgramState state;
    FakePlatform fake;
    fake.folder = folder.path;
    RubricaFrm frm(state, fake);
    frm.show();
    // Lets the activation that follows show() run before the direct call below, which makes two
    // activations in all.
    QCoreApplication::processEvents();
    frm.Form_Activate();
    // The report is not suppressed after the first time: one message for each activation.
    QCOMPARE(fake.countMessages(QStringLiteral("VerificaFileInt")), 2);
    // Lines 10 and 11 were never read: line 11 stays empty, not "0".
    QCOMPARE(joined(state.DatiIntest), QByteArray("a|b|c|d|e|f|g|h|1||"));
  }
};

// Needs the full GUI application, unlike the other two test programs, because some tests create
// the main window.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
