// The contact's call through a real pseudo-terminal, the call dialog, and
// the mail and web targets.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "MainWindowFixture.h"
#include "forms/ChiamaFrm.h"
#include "platform/os/SerialPort.h"

namespace {

// A pseudo-terminal pair: the program writes to the slave as to a serial
// port, the test reads what reached the line from the master.
struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char buf[256] = {};
    if (::openpty(&master, &slave, buf, nullptr, nullptr) == 0) name = buf;
    if (master >= 0) ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  // Everything that has reached the other end: waits for at least `want`
  // bytes (a while at most), then for any stray bytes after them.
  std::string received(std::size_t want) const {
    std::string out;
    for (int idle = 0; idle < 40 && (out.size() < want || idle < 2);) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        ++idle;
        continue;
      }
      char buf[512];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      idle = 0;
    }
    return out;
  }
  bool outputProcessing() const {
    termios t{};
    return ::tcgetattr(slave, &t) == 0 && (t.c_oflag & OPOST) && (t.c_oflag & ONLCR);
  }
  // Fills the line until nothing more goes in: the master is never read.
  // Raw writes of shrinking sizes, as a processed write stops while the
  // line's last buffer still has room.
  void fill() const {
    termios saved{};
    ::tcgetattr(slave, &saved);
    termios raw = saved;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    for (;;) {
      for (std::size_t size : {4096, 256, 16, 1})
        while (::write(slave, block.data(), size) > 0) {
        }
      pollfd p{slave, POLLOUT, 0};
      if (::poll(&p, 1, 100) <= 0 && ::write(slave, "x", 1) <= 0) break;
    }
    ::tcsetattr(slave, TCSANOW, &saved);
  }
};

// RUBRICA_COMn for the length of a test.
struct PortOverride {
  QByteArray var;
  PortOverride(int n, const std::string& path) : var("RUBRICA_COM" + QByteArray::number(n)) {
    qputenv(var.constData(), QByteArray::fromStdString(path));
  }
  ~PortOverride() { qunsetenv(var.constData()); }
};

std::string intest(const std::string& config) {
  std::string out;
  for (int i = 0; i < 10; ++i) out += "0\r\n";
  return out + config + "\r\n";
}

RecordRubrica contatto(char chiamata = 'T') {
  RecordRubrica r = makeRecord("ROSSI MARIO", "VIA ROMA 1", "0123", chiamata);
  r.set(RecordRubrica::Fax, "3331234567");
  return r;
}

// The main window over a folder whose settings hold this modem
// configuration, with one contact found and shown.
struct CallFixture : MainWindowFixture {
  explicit CallFixture(const std::string& config, const RecordRubrica& record = contatto()) : MainWindowFixture(false) {
    fake.realSerial = true;
    setConfig(config);
    writeBytes(archive(), recordsBytes({record}));
    frm->show();
    QCoreApplication::processEvents();
    state.DatiIntest[10] = config;
    fake.inputs.push_back(QStringLiteral("ROSSI"));
    click(3);  // Cerca
  }
  void setConfig(const std::string& config) {
    writeBytes(folder.file("Intest.Dat"), intest(config));
    state.DatiIntest[10] = config;
  }
  // "Chiama", with this to do while the dialog is open.
  void chiama(std::function<void(ChiamaFrm&)> script = {}) {
    fake.modalScripts.push_back([script](QDialog& d) {
      auto* dlg = qobject_cast<ChiamaFrm*>(&d);
      QVERIFY(dlg);
      if (script) script(*dlg);
    });
    click(11);
  }
  QStringList captions() const {
    QStringList out;
    for (const auto& msg : fake.messages) out << msg.caption;
    return out;
  }
};

void clickButton(ChiamaFrm& dlg, const char* name) {
  auto* b = dlg.findChild<QPushButton*>(QString::fromLatin1(name));
  QVERIFY(b);
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

class TestChiamata : public QObject {
  Q_OBJECT
 private slots:
  void callThroughTheLine_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("port");
    QTest::addColumn<char>("chiamata");
    QTest::addColumn<int>("conversazioni");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("dial");
    QTest::addColumn<QByteArray>("hangUp");
    QTest::newRow("tone on COM1") << QByteArray("TCOM1:    ") << 1 << 'T' << 1 << "0123"
                                  << QByteArray("ATDT0123;\r\r\n") << QByteArray("ATH0\r\r\n");
    QTest::newRow("extra commands M0 on port 2") << QByteArray("TCOM2:  M0") << 2 << 'T' << 1 << "0123"
                                                 << QByteArray("ATM0DT0123;\r\r\n") << QByteArray("ATM0H0\r\r\n");
    QTest::newRow("fax option, pulse, COM4") << QByteArray("PCOM4:    ") << 4 << 'F' << 1 << "3331234567"
                                             << QByteArray("ATDP3331234567;\r\r\n") << QByteArray("ATH0\r\r\n");
    QTest::newRow("Chiudi alone: one hang-up") << QByteArray("TCOM1:    ") << 1 << 'T' << 0 << "0123"
                                               << QByteArray("ATDT0123;\r\r\n") << QByteArray("ATH0\r\r\n");
    QTest::newRow("Conversazione twice") << QByteArray("TCOM3:  X3") << 3 << 'T' << 2 << "0123"
                                         << QByteArray("ATX3DT0123;\r\r\n") << QByteArray("ATX3H0\r\r\n");
  }
  // Dial at once, hang up on each "Conversazione", once more on "&Chiudi";
  // the line gets the bytes as they are although the terminal turns LF
  // into CR LF, and keeps its settings.
  void callThroughTheLine() {
    QFETCH(QByteArray, config);
    QFETCH(int, port);
    QFETCH(char, chiamata);
    QFETCH(int, conversazioni);
    QFETCH(QString, number);
    QFETCH(QByteArray, dial);
    QFETCH(QByteArray, hangUp);
    Pty line;
    QVERIFY(!line.name.empty());
    QVERIFY(line.outputProcessing());
    PortOverride over(port, line.name);
    CallFixture m(config.toStdString(), contatto(chiamata));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    QByteArray seen;
    QString shown;
    m.chiama([&](ChiamaFrm& dlg) {
      shown = dlg.ChiamaLbl->text();
      seen = QByteArray::fromStdString(line.received(static_cast<std::size_t>(dial.size())));
      for (int i = 0; i < conversazioni; ++i) clickButton(dlg, "AnnullaCmd");
      QVERIFY(dlg.isVisible());
      clickButton(dlg, "EsciCmd");
      QVERIFY(!dlg.isVisible());
    });
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(shown, number);
    QCOMPARE(seen, dial);
    QCOMPARE(QByteArray::fromStdString(line.received(static_cast<std::size_t>(hangUp.size() * (conversazioni + 1)))),
             hangUp.repeated(conversazioni + 1));
    QVERIFY(line.outputProcessing());
    for (const auto& w : m.fake.serialWrites) QCOMPARE(w.first, "COM" + std::to_string(port) + ":");
    // The activation after the call keeps the called record on screen.
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("ChiamaFrm")});
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    QCOMPARE(m.txt(5)->text(), QStringLiteral("0123"));
    QVERIFY(m.cmd(5)->isEnabled());  // still the set of a shown record
  }

  // A number typed into a new record is dialled as typed.
  void typedNumberIsDialled() {
    Pty line;
    PortOverride over(1, line.name);
    CallFixture m("TCOM1:    ");
    m.click(6);  // Annulla
    m.click(1);  // Aggiungi
    QTest::keyClicks(m.txt(5), "0577 12");
    QCOMPARE(m.txt(5)->text(), QStringLiteral("057712"));
    m.chiama();
    QCOMPARE(QByteArray::fromStdString(line.received(22)), QByteArray("ATDT057712;\r\r\nATH0\r\r\n"));
  }

  // The dialog itself: caption, places, tab order, focus, kind of window.
  void dialogWindow() {
    CallFixture m("TCOM1:    ");
    MembriChiamata membri;
    ChiamaFrm dlg(m.frm.get(), m.fake, m.txt(5)->text(), "TCOM1:    ", membri);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Chiamata Telefonica"));
    QCOMPARE(dlg.size(), QSize(210, 105));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    const Qt::WindowFlags f = dlg.windowFlags();
    QVERIFY((f & Qt::WindowType_Mask) == Qt::Tool);
    QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
    const std::pair<const char*, QRect> places[] = {{"DeskLbl", QRect(8, 7, 153, 17)},
                                                    {"ChiamaLbl", QRect(8, 24, 153, 22)},
                                                    {"TeleImg", QRect(168, 11, 32, 32)},
                                                    {"AnnullaCmd", QRect(8, 64, 89, 29)},
                                                    {"EsciCmd", QRect(112, 64, 89, 29)}};
    for (const auto& [name, rect] : places) {
      auto* w = dlg.findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(w, name);
      QCOMPARE(w->geometry(), rect);
    }
    QCOMPARE(dlg.DeskLbl->text(), QStringLiteral("Numero da Chiamare"));
    QCOMPARE(dlg.AnnullaCmd->text(), QStringLiteral("Conversazione"));
    QCOMPARE(dlg.EsciCmd->text(), QStringLiteral("&Chiudi"));
    QVERIFY(!dlg.TeleImg->pixmap().isNull());
    // As drawn: the caption on light grey, the number on the white of a text
    // box, both centred, the number in Courier New 9.75.
    const QImage shot = dlg.grab().toImage();
    QCOMPARE(shot.pixelColor(dlg.DeskLbl->geometry().topLeft() + QPoint(3, 3)), QColor(224, 224, 224));
    QCOMPARE(shot.pixelColor(dlg.ChiamaLbl->geometry().topLeft() + QPoint(3, 3)), dlg.palette().color(QPalette::Base));
    QCOMPARE(dlg.DeskLbl->alignment(), Qt::AlignCenter);
    QCOMPARE(dlg.ChiamaLbl->alignment(), Qt::AlignCenter);
    QCOMPARE(dlg.ChiamaLbl->font().pointSizeF(), 9.75);
    QCOMPARE(dlg.EsciCmd->nextInFocusChain(), static_cast<QWidget*>(dlg.AnnullaCmd));
    // The load has read the number; nothing is sent before the activation.
    QCOMPARE(membri.Numero, std::string("0123"));
    QVERIFY(m.fake.serialWrites.empty());
    m.fake.realSerial = false;
    m.fake.modalScripts.push_back([](QDialog& d) {
      auto* c = qobject_cast<ChiamaFrm*>(&d);
      QCOMPARE(c->focusWidget(), static_cast<QWidget*>(c->EsciCmd));
      // Esc is no way out.
      QTest::keyClick(c, Qt::Key_Escape);
      QVERIFY(c->isVisible());
    });
    m.fake.runModal(dlg);
    QCOMPARE(m.fake.serialWrites.size(), std::size_t(2));
  }

  void noPortDigit_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("laterDial");  // on the port of the call before
    QTest::newRow("letter for the digit") << QByteArray("TCOMX:    ") << QByteArray("ATDT0123;\r\r\n");
    QTest::newRow("port 5, pulse") << QByteArray("PCOM5:    ") << QByteArray("ATDP0123;\r\r\n");
    QTest::newRow("empty") << QByteArray("") << QByteArray("ATD0123;\r\r\n");
    QTest::newRow("0 and a blank") << QByteArray("0 ") << QByteArray("AT0D00123;\r\r\n");
  }
  // No port decoded in this run: both commands are reported, the dialog
  // stays usable; once a port is known, a later call goes there again.
  void noPortDigit() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, laterDial);
    Pty line;
    PortOverride over(1, line.name);
    CallFixture m(config.toStdString());
    m.chiama([](ChiamaFrm& dlg) { clickButton(dlg, "AnnullaCmd"); });
    QCOMPARE(m.captions(), QStringList({QStringLiteral("Sub ChiamaNumero"), QStringLiteral("Sub Riaggancia"),
                                        QStringLiteral("Sub Riaggancia")}));
    const MessageCall& first = m.fake.messages.front();
    QCOMPARE(first.icon, MsgIcon::Exclamation);
    QCOMPARE(first.buttons, MsgButtons::Ok);
    QVERIFY2(first.text.startsWith(QStringLiteral("Errore N.ro 52 ")), qPrintable(first.text));
    QCOMPARE(line.received(0), std::string());

    m.fake.messages.clear();
    m.setConfig("TCOM1:    ");
    m.chiama();
    QVERIFY(m.fake.messages.empty());
    m.setConfig(config.toStdString());
    m.chiama();
    QVERIFY(m.fake.messages.empty());
    const QByteArray hangUp = "AT" + config.right(4).trimmed() + "H0\r\r\n";
    const QByteArray expected = "ATDT0123;\r\r\nATH0\r\r\n" + laterDial + hangUp;
    QCOMPARE(QByteArray::fromStdString(line.received(static_cast<std::size_t>(expected.size()))), expected);
  }

  // A port with nothing behind it, or with a file or folder where the device
  // should be: reported, nothing written, and the dialog is still usable.
  void missingDevice_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("regular file") << "file";
    QTest::newRow("folder") << "folder";
  }
  void missingDevice() {
    QFETCH(QString, kind);
    CallFixture m("TCOM2:    ");
    const std::string port = m.folder.file("nessuna-porta");
    const std::string before = "NON TOCCARE";
    if (kind == "file") writeBytes(port, before);
    if (kind == "folder") QVERIFY(QDir().mkdir(QString::fromStdString(port)));
    PortOverride over(2, port);
    m.chiama([](ChiamaFrm& dlg) {
      clickButton(dlg, "AnnullaCmd");
      QVERIFY(dlg.isVisible());
    });
    QCOMPARE(m.captions(), QStringList({QStringLiteral("Sub ChiamaNumero"), QStringLiteral("Sub Riaggancia"),
                                        QStringLiteral("Sub Riaggancia")}));
    for (const auto& msg : m.fake.messages) {
      QCOMPARE(msg.icon, MsgIcon::Exclamation);
      QCOMPARE(msg.text, QStringLiteral("Errore N.ro 68 Periferica non disponibile"));
    }
    if (kind == "file") QCOMPARE(readBytes(port), before);
    if (kind == "folder") QVERIFY(QDir(QString::fromStdString(port)).isEmpty());
  }

  // A line that takes nothing more gives up as a device error, with the
  // terminal's settings restored.
  void stuckLine() {
    Pty line;
    line.fill();
    PortOverride over(3, line.name);
    const std::optional<Error> e = writeSerial("COM3:", "ATH0\r\r\n");
    QVERIFY(e);
    QCOMPARE(e->number, 57);
    QVERIFY(line.outputProcessing());
  }

  void modemNotConfigured() {
    CallFixture m("0");
    m.click(11);
    QVERIFY(m.fake.modals.empty());
    QVERIFY(m.fake.serialWrites.empty());
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    const MessageCall& msg = m.fake.messages[0];
    QCOMPARE(msg.text, QString::fromUtf8("Il modem non è stato configurato.\r\n\r\nConfigurare il modem in "
                                         "'Personalizza Intestazione' nel\r\nnel menu 'File'."));
    QCOMPARE(msg.icon, MsgIcon::Information);
    QCOMPARE(msg.buttons, MsgButtons::Ok);
    QCOMPARE(msg.caption, QStringLiteral("Chiamata telefonica"));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
  }

  void opening_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("mail untrimmed, web without scheme")
        << " mario@example.it "
        << "www.example.it" << QStringList{"mailto: mario@example.it ", "http://www.example.it"};
    QTest::newRow("attach in the address itself opens") << "info@attachsrl.it"
                                                        << "" << QStringList{"mailto:info@attachsrl.it"};
    QTest::newRow("percent-encoded attach parameter not opened") << "a@b.it?%61ttach=/x"
                                                                 << "" << QStringList{};
    QTest::newRow("https as written") << ""
                                      << "https://example.it/a b" << QStringList{"https://example.it/a b"};
    QTest::newRow("file URL not opened") << ""
                                         << "file:///etc/passwd" << QStringList{};
    QTest::newRow("local program not opened") << ""
                                              << "/usr/bin/xterm" << QStringList{};
    QTest::newRow("another scheme not opened") << ""
                                               << "ssh://example.it" << QStringList{};
    QTest::newRow("empty fields do nothing") << ""
                                             << "" << QStringList{};
  }
  // The record holds the addresses; the user edits them (Modifica) and
  // clicks "E-mail" and "Internet": the texts as they stand are used.
  void opening() {
    QFETCH(QString, email);
    QFETCH(QString, web);
    QFETCH(QStringList, opened);
    RecordRubrica r = contatto();
    r.set(RecordRubrica::EMail, email.trimmed().toStdString());
    r.set(RecordRubrica::Web, web.trimmed().toStdString());
    CallFixture m("0", r);
    QCOMPARE(m.cmd(9)->isEnabled(), !email.isEmpty());
    QCOMPARE(m.cmd(10)->isEnabled(), !web.isEmpty());
    m.click(5);  // Modifica
    for (auto [field, text] : {std::pair{7, email}, std::pair{8, web}}) {
      if (text.isEmpty()) continue;
      m.txt(field)->selectAll();
      QTest::keyClicks(m.txt(field), text);
      QCOMPARE(m.txt(field)->text(), text);
    }
    for (int i : {9, 10}) {
      if (m.cmd(i)->isEnabled())
        m.click(i);
      else
        m.frm->openFieldAddress(i);  // an empty field: the button is off, and the routine does nothing
    }
    QStringList got;
    for (const auto& t : m.fake.opened) got << QString::fromStdString(t);
    QCOMPARE(got, opened);
    for (const auto& f : m.fake.openedFolders) QCOMPARE(f, m.state.PercorsoProgramma.substr(0, 3));
    QVERIFY(m.fake.messages.empty());
  }
};

QTEST_MAIN(TestChiamata)
#include "test_chiamata.moc"
