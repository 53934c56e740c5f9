// The real opener of mail and web addresses: with no opener on the system
// the user is told so in a message box, not only on standard error.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/QtPlatform.h"

namespace {

// Closes every message box that opens, keeping its text.
class BoxWatcher : public QObject {
 public:
  QStringList texts;
  BoxWatcher() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        box->accept();
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Nothing may lead Qt to a desktop's own opener or a browser named in the
// environment: only what PATH holds counts.
void plainEnvironment(const QString& path) {
  for (const char* name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                           "GNOME_DESKTOP_SESSION_ID"})
    qunsetenv(name);
  qputenv("PATH", QFile::encodeName(path));
}

}  // namespace

class TestOpener : public QObject {
  Q_OBJECT
 private slots:
  // Runs first: Qt keeps the opener it once found for the rest of the run.
  void noOpenerSaysSo_data();
  void noOpenerSaysSo();
  void openerGetsTheAddress();
  void invalidAddressSaysSo_data();
  void invalidAddressSaysSo();
};

void TestOpener::noOpenerSaysSo_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("mail") << "mailto:info@example.it";
  QTest::newRow("web") << "https://www.example.it/";
}

void TestOpener::noOpenerSaysSo() {
  QFETCH(QString, target);
  QTemporaryDir empty;
  plainEnvironment(empty.path());
  QtPlatform platform;
  BoxWatcher watcher;
  platform.openTarget(nullptr, target.toStdString(), "/");
  QCOMPARE(watcher.texts.size(), 1);
  QCOMPARE(watcher.texts[0], QStringLiteral("Non è stato possibile aprire l'indirizzo:\r\n") + target +
                                 QStringLiteral("\r\n\r\nManca xdg-open, il programma del sistema che apre questi "
                                                "indirizzi (pacchetto xdg-utils)."));
}

void TestOpener::openerGetsTheAddress() {
  QTemporaryDir bin;
  const QString record = bin.filePath("aperti.txt");
  QFile script(bin.filePath("xdg-open"));
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  plainEnvironment(bin.path() + ":/usr/bin:/bin");
  QtPlatform platform;
  BoxWatcher watcher;
  platform.openTarget(nullptr, "https://www.example.it/", "/");
  const auto seen = [&record] {
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  QTRY_COMPARE(seen(), QStringLiteral("https://www.example.it/\n"));
  QVERIFY(watcher.texts.isEmpty());
}

void TestOpener::invalidAddressSaysSo_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("more after the host") << "http://www.x.it;xcalc";
  QTest::newRow("no host") << "http://";
}

// With an opener at hand, an address that is none is named as such.
void TestOpener::invalidAddressSaysSo() {
  QFETCH(QString, target);
  QTemporaryDir bin;
  QFile script(bin.filePath("xdg-open"));
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexit 0\n");
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  plainEnvironment(bin.path() + ":/usr/bin:/bin");
  QtPlatform platform;
  BoxWatcher watcher;
  platform.openTarget(nullptr, target.toStdString(), "/");
  QCOMPARE(watcher.texts.size(), 1);
  QCOMPARE(watcher.texts[0], QStringLiteral("Non è stato possibile aprire l'indirizzo:\r\n") + target +
                                 QStringLiteral("\r\n\r\nL'indirizzo non è valido: correggerlo nel record."));
}

QTEST_MAIN(TestOpener)
#include "test_opener.moc"
