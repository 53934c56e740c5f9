// The modem configuration as the call dialog reads it, the command bytes,
// and the device behind each port name.
#include <QtTest>

#include "model/Modem.h"
#include "platform/os/SerialPort.h"

// Table rows drive three conversions: a configuration string into modem::Settings, settings and a
// number into command bytes, a port name into a device path. QTest calls each _data method first,
// then runs the method of the same name once per row. No modem is needed, since the one call that
// writes gets an empty port name. The device tests share the process environment, where a RUBRICA_
// variable takes the place of the built-in path, so they clear the ones they depend on.
class TestModem : public QObject {
  Q_OBJECT
 private slots:
  void readConfig_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("before");  // the port of the call before
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<QByteArray>("porta");
    QTest::addColumn<QByteArray>("comandi");
    QTest::newRow("tone, COM1, no extras")
        << QByteArray("TCOM1:    ") << QByteArray() << QByteArray("T") << QByteArray("COM1:") << QByteArray();
    // The letter is character 0, the port characters 1 to 5, and the extras start at character 7
    // with leading blanks dropped: "PCOM2:  M0" gives P, COM2: and M0.
    QTest::newRow("pulse, COM2, M0") << QByteArray("PCOM2:  M0") << QByteArray("COM4:") << QByteArray("P")
                                     << QByteArray("COM2:") << QByteArray("M0");
    QTest::newRow("no digit keeps the port")
        << QByteArray("TCOMX:    ") << QByteArray("COM3:") << QByteArray("T") << QByteArray("COM3:") << QByteArray();
    // The port before is empty here, so the row shows only that COM5: is not taken over.
    QTest::newRow("port 5 is no port") << QByteArray("TCOM5:    ") << QByteArray() << QByteArray("T") << QByteArray()
                                       << QByteArray();
    QTest::newRow("lower-case letter as it is")
        << QByteArray("tCOM4: L1M") << QByteArray() << QByteArray("t") << QByteArray("COM4:") << QByteArray("L1M");
    QTest::newRow("a tab is no blank") << QByteArray("TCOM1: \tM0") << QByteArray() << QByteArray("T")
                                       << QByteArray("COM1:") << QByteArray("\tM0");
    // A string too short to hold a port still gives its first character as the type, here a blank,
    // while the extras are the whole string without its blanks.
    QTest::newRow("short: the whole string")
        << QByteArray(" X ") << QByteArray("COM2:") << QByteArray(" ") << QByteArray("COM2:") << QByteArray("X");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray();
  }
  void readConfig() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, before);
    // Z and OLD are no row's expected result, so a field that readConfig left untouched would fail
    // the row. The port starts from the row's own value because it may rightly survive.
    modem::Settings s{"Z", before.toStdString(), "OLD"};
    modem::readConfig(config.toStdString(), s);
    QTEST(QByteArray::fromStdString(s.TipoSelezione), "tipo");
    QTEST(QByteArray::fromStdString(s.Porta), "porta");
    QTEST(QByteArray::fromStdString(s.ComandiAgg), "comandi");
  }

  void commands_data() {
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<QByteArray>("comandi");
    QTest::addColumn<QByteArray>("numero");
    QTest::addColumn<QByteArray>("dial");
    QTest::addColumn<QByteArray>("hangUp");
    QTest::newRow("tone") << QByteArray("T") << QByteArray() << QByteArray("0123") << QByteArray("ATDT0123;\r\r\n")
                          << QByteArray("ATH0\r\r\n");
    // The extras go between AT and the command itself, in the dial and the hang-up alike: AT, M0,
    // DP, the number, then the semicolon.
    QTest::newRow("extras M0") << QByteArray("P") << QByteArray("M0") << QByteArray("0577.1")
                               << QByteArray("ATM0DP0577.1;\r\r\n") << QByteArray("ATM0H0\r\r\n");
    QTest::newRow("empty number") << QByteArray("T") << QByteArray() << QByteArray() << QByteArray("ATDT;\r\r\n")
                                  << QByteArray("ATH0\r\r\n");
    // A record's text cannot end the dial early and start a command of its own.
    QTest::newRow("line end in the number") << QByteArray("T") << QByteArray() << QByteArray("0123\r\nAT&F&W")
                                            << QByteArray("ATDT0123AT&F&W;\r\r\n") << QByteArray("ATH0\r\r\n");
    // The inner semicolon is dropped and only the closing one stays, so 01;Z dials as 01Z.
    QTest::newRow("semicolon in the number") << QByteArray("T") << QByteArray() << QByteArray("01;Z")
                                             << QByteArray("ATDT01Z;\r\r\n") << QByteArray("ATH0\r\r\n");
  }
  void commands() {
    QFETCH(QByteArray, tipo);
    QFETCH(QByteArray, comandi);
    QFETCH(QByteArray, numero);
    const modem::Settings s{tipo.toStdString(), "COM1:", comandi.toStdString()};
    QTEST(QByteArray::fromStdString(modem::dialCommand(s, numero.toStdString())), "dial");
    QTEST(QByteArray::fromStdString(modem::hangUpCommand(s)), "hangUp");
  }

  void deviceNames_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1:") << "COM1:"
                           << "/dev/ttyS0";
    QTest::newRow("COM4:") << "COM4:"
                           << "/dev/ttyS3";
    QTest::newRow("COM5:") << "COM5:"
                           << "";
    // The colon is part of the name: without it there is no device.
    QTest::newRow("COM1") << "COM1"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void deviceNames() {
    QFETCH(QString, port);
    // A value left in the environment would replace the built-in path. These two are cleared
    // because only the COM1: and COM4: rows expect a device.
    qunsetenv("RUBRICA_COM1");
    qunsetenv("RUBRICA_COM4");
    QTEST(QString::fromStdString(serialDevicePath(port.toStdString())), "path");
  }
  void deviceOverride() {
    qputenv("RUBRICA_COM2", "/tmp/linea");
    QCOMPARE(serialDevicePath("COM2:"), std::string("/tmp/linea"));
    qunsetenv("RUBRICA_COM2");
    // With the variable gone the built-in path is back, so the environment is read at each call
    // and not remembered. The device number is one below the port's: COM2: is ttyS1.
    QCOMPARE(serialDevicePath("COM2:"), std::string("/dev/ttyS1"));
  }
  // A name that names no port is refused before anything is opened.
  void noPortNoDevice() {
    const std::optional<Error> e = writeSerial("", "ATH0\r\r\n");
    QVERIFY(e);
    QCOMPARE(e->number, 52);
  }
};

QTEST_MAIN(TestModem)
#include "test_modem.moc"
