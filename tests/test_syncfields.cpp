// What a sync writes inside a card, against a real CardDAV server started
// here: only the part of a property that changed, the server's own number
// forms kept, a 4.0 card still valid 4.0 as an independent parser reads it.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "RadicaleServer.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/Exchange.h"
#include "platform/SyncService.h"

// Runs whole syncs between an archive in a test folder and a running server, then looks at both
// ends. A test puts a card on the server or a record in the archive, calls sync and compares the
// one-line result; some then edit the first record and sync again. The outcome is read from the
// archive through records, as raw bytes through stored, or as an outside parser sees it through
// readBack. A fresh server and folder are made for each test, so nothing passes between them,
// while inside a test the order of puts, edits and syncs matters.
class TestSyncFields : public QObject {
  Q_OBJECT
  RadicaleServer* server_ = nullptr;
  TestFolder* dir_ = nullptr;
  OsFileSystem fs_;
  // A path inside dir_, set again by init. Sync, records and edit all work on this one file, so an
  // edit is what the next sync finds.
  std::string archive_;

  // A failed run gives the error's description in place of the result line, so the QCOMPARE
  // against the expected sentence shows the reason.
  QString sync() {
    syncservice::Request r;
    r.account = SyncAccount{server_->url().toStdString(), RadicaleServer::User, true, "", {}, {}};
    r.password = QString::fromLatin1(RadicaleServer::Password);
    r.archivePath = archive_;
    r.timeoutMs = 10000;
    const syncservice::Result res = syncservice::run(fs_, r);
    return res.report.error ? QString::fromStdString(res.report.error->description)
                            : QString::fromStdString(syncrun::resultLine(res.report));
  }
  // Reads the file afresh at each call, so it shows what the last sync left there.
  RecordTable records() {
    RecordTable t;
    std::int16_t n = 0;
    archive::load(fs_, archive_, t, n);
    return t;
  }
  // The first record edited, as the window would save it.
  void edit(Field f, const std::string& value) {
    RecordTable t = records();
    // Guards t[0], which an empty table does not have.
    QVERIFY(!t.empty());
    t[0].set(f, value);
    writeBytes(archive_, recordsBytes(t));
  }
  // The card's bytes as the server sends them, for checks where the parameters' order and the line
  // ends count.
  QByteArray stored(const QString& file) { return server_->send("GET", QStringLiteral("/user/rubrica/") + file).body; }
  // Takes the file from the server's own folder, not over HTTP. Output that is not JSON becomes an
  // empty object, so the comparisons on it fail.
  QJsonObject readBack(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SYNC_SCRIPTS "/check_card.py"), server_->collectionFolder() + QStringLiteral("/") + file});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  }
  void put(const QString& file, const QByteArray& card) {
    // Integer division takes any 2xx answer: 201 and 204 both give 2.
    QVERIFY(server_->send("PUT", QStringLiteral("/user/rubrica/") + file, card).status / 100 == 2);
  }

 private slots:
  void init() {
    server_ = new RadicaleServer;
    if (!server_->start()) QFAIL(qPrintable(QStringLiteral("radicale did not start: ") + server_->log()));
    dir_ = new TestFolder;
    archive_ = dir_->file("Rubrica.dat");
  }
  void cleanup() {
    delete server_;
    delete dir_;
  }

  void aLongAddressWithOnlyItsPostalCodeChanged() {
    put(QStringLiteral("adr.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:adr\r\nN:Rossi;Mario;;;\r\nFN:Mario Rossi\r\n"
        "ADR:;;Via Lungomare Cristoforo Colombo 1234/B scala C;Castrignano dei Greci;LE;73020;Italia\r\n"
        "END:VCARD\r\n");
    QCOMPARE(sync(), QStringLiteral("0 inviati, 1 ricevuto, 0 eliminati, 0 conflitti"));
    // The archive holds the city shortened and in capitals. Were the whole address written from
    // the record, "Greci" would be lost on the server.
    QCOMPARE(records()[0].text(RecordRubrica::Citta), std::string("CASTRIGNANO DEI"));
    edit(RecordRubrica::Cap, "73021");
    QCOMPARE(sync(), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QJsonObject card = readBack(QStringLiteral("adr.vcf"));
    // Only the postal code differs from the card put above: street and city come back in full, in
    // their own capitals. The list starts at the street, without the two empty parts that open
    // ADR.
    QCOMPARE(card.value(QStringLiteral("adr")).toArray(),
             QJsonArray({QStringLiteral("Via Lungomare Cristoforo Colombo 1234/B scala C"),
                         QStringLiteral("Castrignano dei Greci"), QStringLiteral("LE"), QStringLiteral("73021"),
                         QStringLiteral("Italia")}));
    // The card was put without a REV, so a value here was added since.
    QVERIFY(!card.value(QStringLiteral("rev")).toString().isEmpty());
    QVERIFY(stored(QStringLiteral("adr.vcf")).contains("FN:Mario Rossi\r\n"));
    // The upload changed the card on the server; that change must not come back as one received.
    QCOMPARE(sync(), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    // Exported, the synced record keeps the card's own UID.
    const std::string exported = exchange::exportText(fs_, archive_, records(), exchange::Format::VCard);
    // The line breaks on both sides make this match a whole line, not the tail of another property
    // or a longer UID.
    QVERIFY2(exported.find("\r\nUID:adr\r\n") != std::string::npos, exported.c_str());
  }

  void aNumberCutIsNamedInTheResult() {
    put(QStringLiteral("ch.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ch\r\nN:Studio;Ginevra;;;\r\nFN:Ginevra Studio\r\nTEL;TYPE=WORK:+41 22 123 "
        "45 67 89\r\n"
        "END:VCARD\r\n");
    QCOMPARE(sync(), QStringLiteral("0 inviati, 1 ricevuto, 0 eliminati, 0 conflitti; numeri troppo lunghi, tagliati: "
                                    "STUDIO GINEVRA (+41 22 123 45 67 89)"));
    // The plus becomes 00 and the blanks go, which gives 004122123456789; the first 12 characters
    // stay and 789 is cut.
    QCOMPARE(records()[0].text(RecordRubrica::Telefono), std::string("004122123456"));
    // The cut number read back again is the stored one: nothing changes, nothing is sent.
    QCOMPARE(sync(), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void newCardsSayWhenTheyWereMade() {
    writeBytes(archive_, recordsBytes({makeRecord("NERI GINO", "VIA DANTE 3", "06 1234")}));
    QCOMPARE(sync(), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QJsonArray cards = server_->cards();
    QCOMPARE(cards.size(), 1);
    // The sync chose the file's name, so it is taken from the server's list of cards.
    QVERIFY(!readBack(cards[0].toObject().value(QStringLiteral("file")).toString())
                 .value(QStringLiteral("rev"))
                 .toString()
                 .isEmpty());
  }

  void anInternationalNumberUntouchedByAnotherEdit() {
    put(QStringLiteral("tel.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:tel\r\nN:Bianchi;Luca;;;\r\nFN:Luca Bianchi\r\n"
        "TEL;TYPE=WORK,VOICE:+39 0832 404040\r\nEMAIL:l@b.it\r\nEND:VCARD\r\n");
    QCOMPARE(sync(), QStringLiteral("0 inviati, 1 ricevuto, 0 eliminati, 0 conflitti"));
    // Here +39 is dropped and the blank after the prefix stays, unlike the Swiss number, which
    // keeps its country code as 0041.
    QCOMPARE(records()[0].text(RecordRubrica::Telefono), std::string("0832 404040"));
    QCOMPARE(records()[0].text(RecordRubrica::Nominativo), std::string("BIANCHI LUCA"));
    // The number read back equals the stored one: nothing to send.
    QCOMPARE(sync(), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    edit(RecordRubrica::EMail, "luca@b.it");
    QCOMPARE(sync(), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QByteArray card = stored(QStringLiteral("tel.vcf"));
    // Compared byte for byte: rebuilt from the record, the line would have lost +39, and perhaps
    // the order of its types.
    QVERIFY2(card.contains("TEL;TYPE=WORK,VOICE:+39 0832 404040\r\n"), card.constData());
    QVERIFY(card.contains("EMAIL:luca@b.it\r\n"));
    QCOMPARE(sync(), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void aNumberEditedInA40Card() {
    put(QStringLiteral("v4.vcf"),
        "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:v4\r\nFN:Verdi Anna\r\nN:Verdi;Anna;;;\r\n"
        "TEL;TYPE=work;VALUE=uri:tel:+39-0832-404040\r\nTEL;TYPE=cell;VALUE=uri:tel:+39-347-1234567\r\n"
        "END:VCARD\r\n");
    QCOMPARE(sync(), QStringLiteral("0 inviati, 1 ricevuto, 0 eliminati, 0 conflitti"));
    QCOMPARE(records()[0].text(RecordRubrica::Telefono), std::string("0832 404040"));
    edit(RecordRubrica::Telefono, "0832 404041");
    QCOMPARE(sync(), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QJsonObject card = readBack(QStringLiteral("v4.vcf"));
    QCOMPARE(card.value(QStringLiteral("version")).toString(), QStringLiteral("4.0"));
    const QJsonArray tels = card.value(QStringLiteral("tel")).toArray();
    QCOMPARE(tels.size(), 2);
    for (const auto& t : tels)
      QVERIFY2(t.toObject().value(QStringLiteral("valid")).toBool(),
               qPrintable(t.toObject().value(QStringLiteral("value")).toString()));
    // The typed number goes out without a country code, its blank turned into a hyphen because a
    // tel: URI takes no blanks. The mobile, not edited, keeps its +39.
    QCOMPARE(tels[0].toObject().value(QStringLiteral("value")).toString(), QStringLiteral("tel:0832-404041"));
    QCOMPARE(tels[1].toObject().value(QStringLiteral("value")).toString(), QStringLiteral("tel:+39-347-1234567"));
    // Read back, the number is the one typed: the next sync has nothing to do.
    QCOMPARE(sync(), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    QCOMPARE(records()[0].text(RecordRubrica::Telefono), std::string("0832 404041"));
  }
};

QTEST_GUILESS_MAIN(TestSyncFields)
#include "test_syncfields.moc"
