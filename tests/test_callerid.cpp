// The modem's caller ID with socat's pseudo-terminal pair standing in for
// the modem: the bytes the program writes, the record shown on RING and
// NMBR, a withheld number, the port taken away and back, a call dialled
// while the port is watched.
#include <fcntl.h>
#include <unistd.h>

#include <QMenu>
#include <QProcess>
#include <csignal>

#include "MainWindowFixture.h"
#include "forms/CallerService.h"
#include "forms/CallerWatch.h"
#include "forms/ChiamaFrm.h"

namespace {

// socat's two joined terminals: the program's port and the modem's end.
struct FakeModem {
  std::string port, peerPath;
  QProcess socat;
  int peer = -1;
  explicit FakeModem(const std::string& folder) : port(folder + "com2"), peerPath(folder + "modem") { start(); }
  ~FakeModem() { stop(); }
  void start() {
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + QString::fromStdString(port),
                                          QStringLiteral("pty,raw,echo=0,link=") + QString::fromStdString(peerPath)});
    QVERIFY2(socat.waitForStarted(), "socat (Debian package socat) is needed");
    QTRY_VERIFY(::access(port.c_str(), F_OK) == 0 && ::access(peerPath.c_str(), F_OK) == 0);
    peer = ::open(peerPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(peer >= 0);
  }
  void stop() {
    if (peer >= 0) ::close(peer);
    peer = -1;
    if (socat.state() != QProcess::NotRunning) {
      socat.terminate();
      socat.waitForFinished(3000);
    }
  }
  // What reaches the modem within `ms`, the events running meanwhile.
  std::string received(int ms) {
    std::string got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      char buf[256];
      const ssize_t n = ::read(peer, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      QThread::msleep(5);
    }
    return got;
  }
  void send(const char* bytes) {
    QCOMPARE(::write(peer, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
  }
};

struct PortOverride {
  explicit PortOverride(const std::string& path) { qputenv("RUBRICA_COM2", QByteArray::fromStdString(path)); }
  ~PortOverride() { qunsetenv("RUBRICA_COM2"); }
};

std::string intest(const std::string& config) {
  std::string out;
  for (int i = 0; i < 10; ++i) out += "0\r\n";
  return out + config + "\r\n";
}

// The main window with the modem on COM2 and "Mostra chi chiama" as the options file says.
struct Watched {
  MainWindowFixture m{false};
  FakeModem modem{m.folder.path};
  PortOverride over{modem.port};
  std::unique_ptr<CallerService> calls;
  explicit Watched(const std::string& options = "ChiamaConApplicazioneTelefono=0\r\nMostraChiChiama=1\r\n") {
    m.fake.realSerial = true;
    writeBytes(m.folder.file("Intest.Dat"), intest("TCOM2:    "));
    m.state.DatiIntest[10] = "TCOM2:    ";
    writeBytes(m.folder.file("Opzioni.ini"), options);
    RecordRubrica r = makeRecord("ROSSI MARIO", "VIA ROMA 1", "0832.123456");
    writeBytes(m.archive(), recordsBytes({r}));
    m.frm->show();
    QCoreApplication::processEvents();
    calls = std::make_unique<CallerService>(*m.frm, m.state, m.fake);
    calls->watch().setRetryInterval(300);
  }
};

}  // namespace

class TestCallerId : public QObject {
  Q_OBJECT
 private slots:
  void off_by_default_then_checked_from_the_menu() {
    Watched w("");
    QAction* item = w.m.action(QStringLiteral("mnuChiChiama"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    QCOMPARE(item->text(), QStringLiteral("Mostra chi chiama (&modem)"));
    QCOMPARE(w.modem.received(300), std::string());  // nothing written, port not held
    QVERIFY(!w.calls->watch().portOpen());
    item->trigger();
    QCOMPARE(w.modem.received(300), std::string("AT+VCID=1\r"));
    QVERIFY(readBytes(w.m.folder.file("Opzioni.ini")).find("MostraChiChiama=1\r\n") != std::string::npos);
    item->trigger();
    QVERIFY(!w.calls->watch().portOpen());
    QVERIFY(readBytes(w.m.folder.file("Opzioni.ini")).find("MostraChiChiama") == std::string::npos);
  }

  void command_sent_once_exactly_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default") << QByteArray("MostraChiChiama=1\r\n") << QByteArray("AT+VCID=1\r");
    QTest::newRow("another modem's command")
        << QByteArray("MostraChiChiama=1\r\nComandoIdChiamante=AT#CID=1\r\n") << QByteArray("AT#CID=1\r");
  }
  void command_sent_once_exactly() {
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, bytes);
    Watched w(options.toStdString());
    QCOMPARE(QByteArray::fromStdString(w.modem.received(600)), bytes);
    QVERIFY(w.calls->watch().portOpen());
  }

  void ring_and_number_show_the_record() {
    Watched w;
    w.modem.received(200);
    w.modem.send("\r\nRING\r\n\r\nDATE = 1224\r\nTIME = 2330\r\nNMBR = 0832123456\r\nNAME = ROSSI M\r\n\r\n");
    QTRY_COMPARE(w.m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    QCOMPARE(w.m.txt(5)->text(), QStringLiteral("0832.123456"));
    QVERIFY(w.m.fake.messages.empty());
    QVERIFY(w.m.status(0).startsWith(QStringLiteral("Chiamata da 0832123456")));
    // The rings that follow bring nothing more up.
    w.modem.send("RING\r\n\r\nRING\r\n");
    w.modem.received(300);
    QVERIFY(w.m.fake.messages.empty());
  }

  void unknown_number_offers_to_add_it_with_the_name() {
    Watched w;
    w.modem.received(200);
    w.modem.send("RING\r\nNMBR = 3339876543\r\nNAME = BIANCHI ANNA\r\n\r\n");
    QTRY_COMPARE(w.m.fake.messages.size(), std::size_t(1));
    QCOMPARE(w.m.fake.messages[0].text,
             QStringLiteral("Chiamata da 3339876543: nessun contatto con questo numero. Aggiungerlo?"));
    QCOMPARE(w.m.fake.messages[0].buttons, MsgButtons::YesNo);
    QCOMPARE(w.m.txt(5)->text(), QStringLiteral("3339876543"));
    QCOMPARE(w.m.txt(0)->text(), QStringLiteral("BIANCHI ANNA"));
    QVERIFY(w.m.cmd(2)->isEnabled());  // "Salva": an entry in progress
  }

  void withheld_number_only_said() {
    Watched w;
    w.modem.received(200);
    w.modem.send("RING\r\nDATE = 1224\r\nTIME = 2331\r\nNMBR = P\r\nNAME = P\r\n\r\n");
    QTRY_COMPARE(w.m.status(0), QStringLiteral("Numero privato"));
    QVERIFY(w.m.fake.messages.empty());
    QCOMPARE(w.m.txt(0)->text(), QString());
  }

  void port_taken_away_said_once_and_taken_back() {
    Watched w;
    QCOMPARE(w.modem.received(300), std::string("AT+VCID=1\r"));
    w.modem.stop();  // the modem unplugged
    QTRY_VERIFY(w.m.status(0).contains(QStringLiteral("non disponibile")));
    QVERIFY(w.m.status(0).contains(QStringLiteral("COM2:")));
    QVERIFY(!w.calls->watch().portOpen());
    // Retried quietly: the status bar's next text is not said again.
    w.m.bar()->setText(0, QString());
    QTest::qWait(800);
    QCOMPARE(w.m.status(0), QString());
    w.modem.start();  // plugged in again
    QCOMPARE(w.modem.received(1500), std::string("AT+VCID=1\r"));
    w.modem.send("RING\r\nNMBR = 0832 123456\r\n\r\n");
    QTRY_COMPARE(w.m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
  }

  void settings_changed_while_watching() {
    Watched w;
    QCOMPARE(w.modem.received(300), std::string("AT+VCID=1\r"));
    // The modem switched off in the settings: the port is let go.
    w.m.state.DatiIntest[10] = "0";
    QTRY_VERIFY(!w.calls->watch().portOpen());
    QVERIFY(w.m.status(0).contains(QStringLiteral("non è configurato")));
    // On again: taken back, the command sent again.
    w.m.state.DatiIntest[10] = "TCOM2:    ";
    QCOMPARE(w.modem.received(1000), std::string("AT+VCID=1\r"));
    QVERIFY(w.calls->watch().portOpen());
  }

  void call_dialled_while_watching() {
    Watched w;
    QCOMPARE(w.modem.received(300), std::string("AT+VCID=1\r"));
    w.m.fake.inputs.push_back(QStringLiteral("ROSSI"));
    w.m.click(3);  // Cerca
    bool heldDuringCall = true;
    w.m.fake.modalScripts.push_back([&](QDialog& d) {
      QVERIFY(qobject_cast<ChiamaFrm*>(&d));
      heldDuringCall = w.calls->watch().portOpen();
    });
    w.m.click(11);  // Chiama
    QVERIFY(!heldDuringCall);
    // The dial and the hang-ups went out, then the watch took the port back.
    const std::string after = w.modem.received(500);
    QVERIFY2(after.find("ATDT0832.123456;\r") == 0, after.c_str());
    QVERIFY2(after.size() > 10 && after.compare(after.size() - 10, 10, "AT+VCID=1\r") == 0, after.c_str());
    QVERIFY(w.calls->watch().portOpen());
  }
};

QTEST_MAIN(TestCallerId)
#include "test_callerid.moc"
