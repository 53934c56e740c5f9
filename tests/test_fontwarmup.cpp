// The font configuration read ahead at start-up, as app/main.cpp does it:
// the fonts come out as without it, and a reader can be left at any point.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>
#include <memory>

#include "forms/FormHelpers.h"
#include "platform/FontWarmUp.h"

class TestFontWarmUp : public QObject {
  Q_OBJECT

 private slots:
  void fontsAsInstalled_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::newRow("dialog") << programFont() << QStringLiteral("Liberation Sans");
    QTest::newRow("author") << fontSans(8.25, false, true) << QStringLiteral("Liberation Sans");
    QTest::newRow("fields") << fontCourier(9.75) << QStringLiteral("Liberation Mono");
  }
  void fontsAsInstalled() {
    QFETCH(QFont, font);
    QFETCH(QString, family);
#ifdef Q_OS_WIN
    QSKIP("Windows has no font configuration to read ahead");
#endif
    QVERIFY(QFontDatabase::families().contains(family));
    QCOMPARE(QFontInfo(font).family(), family);
  }

  void endsHoweverLeft_data() {
    QTest::addColumn<int>("readies");
    QTest::newRow("left at once") << 0;
    QTest::newRow("asked once") << 1;
    QTest::newRow("asked twice") << 2;
  }
  // A second reader, once the configuration is in use, changes nothing the
  // font database holds.
  void endsHoweverLeft() {
    QFETCH(int, readies);
    const QStringList before = QFontDatabase::families();
    {
      auto reader = std::make_unique<FontWarmUp>();
      for (int i = 0; i < readies; ++i) reader->ready();
    }
    QCOMPARE(QFontDatabase::families(), before);
  }
};

int main(int argc, char** argv) {
  FontWarmUp fonts;
  QApplication app(argc, argv);
  fonts.ready();
  TestFontWarmUp test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_fontwarmup.moc"
