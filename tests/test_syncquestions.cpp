// The questions of the sync window and every destructive question of the
// program: their texts, and "No" as the default wherever "Sì" deletes.
#include "MainWindowFixture.h"
#include "SyncWindowFixture.h"

using namespace syncwindow;

// The window tests work through SyncWindowFixture, the base class; the last test also builds a
// MainWindowFixture of its own for the questions of the main window. In both cases the answers are
// queued in the fake platform before the button or action that raises the question, and the
// recorded messages are read once that call has returned.
class TestSyncQuestions : public SyncWindowFixture {
  Q_OBJECT
 private slots:
  // Qt Test calls init and cleanup around each data row, so the three rows of
  // anEmptiedServerAsksToSendAgain set up and tear down three times.
  void init() { setUp(); }
  void cleanup() { tearDown(); }

  void anEmptiedServerAsksToSendAgain_data();
  void anEmptiedServerAsksToSendAgain();
  void aCertificateIsAskedOnceForProvaAndSync();
  void everyDestructiveQuestionDefaultsToNo_data();
  void everyDestructiveQuestionDefaultsToNo();
};

void TestSyncQuestions::anEmptiedServerAsksToSendAgain_data() {
  // The length of this list is also the number of questions expected: {1} means one question, {0,
  // 1} means two.
  QTest::addColumn<QList<int>>("answers");  // 1 Yes, 0 No
  QTest::addColumn<int>("recordsAfter");
  QTest::addColumn<int>("cardsAfter");
  QTest::newRow("send again") << QList<int>{1} << 3 << 3;
  // No to sending again brings up the second question; Yes to that one removes the 3 records here,
  // so both sides end at 0.
  QTest::newRow("delete here, the second choice") << QList<int>{0, 1} << 0 << 0;
  QTest::newRow("neither") << QList<int>{0, 0} << 3 << 0;
}
void TestSyncQuestions::anEmptiedServerAsksToSendAgain() {
  QFETCH(QList<int>, answers);
  QFETCH(int, recordsAfter);
  QFETCH(int, cardsAfter);
  auto f = open();
  fill(*f);
  press(*f, "ProvaCmd");
  // This first sync leaves 3 contacts as the earlier state, which the question below quotes as "ne
  // aveva 3".
  press(*f, "SincronizzaCmd");
  server_->cards.clear();  // a server reset
  // Cleared so that the count below covers the questions of the second sync alone.
  platform_->messages.clear();
  for (int a : answers) platform_->answers.push_back(a ? MsgAnswer::Yes : MsgAnswer::No);
  press(*f, "SincronizzaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(answers.size()));
  const MessageCall& first = platform_->messages[0];
  QCOMPARE(first.text, QString::fromUtf8("L'indirizzo “http://127.0.0.1:9/ab/” non contiene più nessun contatto (alla "
                                         "sincronizzazione precedente ne aveva 3).\r\nInviare di nuovo i 3 contatti "
                                         "di questo archivio?"));
  QCOMPARE(first.buttons, MsgButtons::YesNo);  // sending again loses nothing
  // The second question offers to delete the records here, so its default is No, unlike the first.
  if (answers.size() > 1) QCOMPARE(platform_->messages[1].buttons, MsgButtons::YesNoDefaultNo);
  QCOMPARE(int(records().size()), recordsAfter);
  QCOMPARE(int(server_->cards.size()), cardsAfter);
}

void TestSyncQuestions::aCertificateIsAskedOnceForProvaAndSync() {
  certificate_ = QStringLiteral("AB:CD");
  auto f = open();
  fill(*f);
  // One answer is queued for two commands: the sync further down has to rely on the acceptance
  // given here.
  platform_->answers = {MsgAnswer::Yes};
  press(*f, "ProvaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(1));
  QVERIFY(platform_->messages[0].text.contains(certificate_));
  QCOMPARE(platform_->messages[0].buttons, MsgButtons::YesNoDefaultNo);
  QCOMPARE(result(*f), QStringLiteral("Rubriche trovate: 1."));
  press(*f, "SincronizzaCmd");
  QCOMPARE(platform_->messages.size(), std::size_t(1));  // remembered
  QCOMPARE(result(*f), QStringLiteral("3 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
}

void TestSyncQuestions::everyDestructiveQuestionDefaultsToNo_data() {
  QTest::addColumn<QString>("question");
  // Compared with startsWith, so numbers and file names later in the text are left out of the
  // check.
  QTest::addColumn<QString>("begins");
  QTest::newRow("erase the archive") << "erase"
                                     << "Attenzione";
  QTest::newRow("replace an exported file") << "export"
                                            << "Il file";
  QTest::newRow("replace a PDF") << "pdf"
                                 << "Il file";
  QTest::newRow("sync deletes more than half") << "half"
                                               << "Questa sincronizzazione eliminerebbe";
  QTest::newRow("sync empties this archive too") << "mirror"
                                                 << "Eliminare 3 contatti anche in questo archivio";
  QTest::newRow("trust an unverified certificate") << "certificate"
                                                   << "Il certificato del server";
}
void TestSyncQuestions::everyDestructiveQuestionDefaultsToNo() {
  QFETCH(QString, question);
  QFETCH(QString, begins);
  MessageCall asked{};
  if (question == QLatin1String("erase") || question == QLatin1String("export") || question == QLatin1String("pdf")) {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(numbered(3)));
    const QString target =
        QString::fromStdString(m.folder.file(question == QLatin1String("pdf") ? "vecchio.pdf" : "vecchio.vcf"));
    // The old file must exist before the export, since the question is about replacing it. The
    // erase row writes it too but doesn't use it.
    writeBytes(target.toStdString(), "old");
    m.fake.saveNames.push_back(target);
    m.fake.answers.push_back(MsgAnswer::No);
    if (question == QLatin1String("pdf"))
      m.fake.modalScripts.push_back([](QDialog& d) {
        // The script is queued ahead of trigger() because the PDF dialog is modal and has to be
        // driven while it is open.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
      });
    m.action(question == QLatin1String("erase") ? QStringLiteral("mnuEraseRub")
             : question == QLatin1String("pdf") ? QStringLiteral("mnuEsportaPdf")
                                                : QStringLiteral("mnuEsporta"))
        ->trigger();
    QVERIFY(!m.fake.messages.empty());
    asked = m.fake.messages.front();
  } else {
    if (question == QLatin1String("certificate")) certificate_ = QStringLiteral("AB:CD");
    auto f = open();
    fill(*f);
    if (question != QLatin1String("certificate")) {
      press(*f, "ProvaCmd");
      press(*f, "SincronizzaCmd");
      // From 3 records to 1: two of three contacts would go, which is more than half.
      if (question == QLatin1String("half")) writeBytes(archive(), recordsBytes(numbered(1)));
      if (question == QLatin1String("mirror")) server_->cards.clear();
      platform_->messages.clear();
      // The mirror row uses both refusals, first to sending again and then to deleting here.
      platform_->answers = {MsgAnswer::No, MsgAnswer::No};
    }
    press(*f, question == QLatin1String("certificate") ? "ProvaCmd" : "SincronizzaCmd");
    QVERIFY(!platform_->messages.empty());
    // The last message, not the first: in the mirror row the question that deletes comes second.
    asked = platform_->messages.back();
  }
  QVERIFY2(asked.text.startsWith(begins), qPrintable(asked.text));
  QCOMPARE(asked.buttons, MsgButtons::YesNoDefaultNo);
}

QTEST_MAIN(TestSyncQuestions)
#include "test_syncquestions.moc"
