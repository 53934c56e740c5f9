// Syncs against a real CardDAV server started here; what it stores is read
// back by an independent vCard parser.
#include <QJsonObject>
#include <QtTest>

#include "RadicaleServer.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "platform/SyncService.h"

namespace {

// The mobile number goes into the Fax field, the one the tests then find on the card as CELL and
// fill from a CELL number coming down.
RecordRubrica full(const std::string& name, const std::string& phone, const std::string& mobile = "",
                   const std::string& city = "") {
  RecordRubrica r = makeRecord(name, "VIA ROMA 1", phone);
  r.set(RecordRubrica::Fax, mobile);
  r.set(RecordRubrica::Citta, city);
  return r;
}

// Each entry of tel is a pair, the types and the number. The first entry whose types contain the
// given word wins, and an empty string means that none did.
QString phoneOf(const QJsonObject& card, const QString& type) {
  for (const auto& t : card.value("tel").toArray())
    if (t.toArray().at(0).toString().contains(type)) return t.toArray().at(1).toString();
  return QString();
}

// The name must match exactly, upper and lower case included. With no such card the result is an
// empty object, which callers can test with isEmpty.
QJsonObject cardNamed(const QJsonArray& cards, const QString& name) {
  for (const auto& c : cards)
    if (c.toObject().value("fn").toString() == name) return c.toObject();
  return QJsonObject();
}

// Passes the first `allowed` writes through and then drops every connection
// and stops listening, as a network that fails halfway through a sync.
class DroppingProxy : public QObject {
 public:
  DroppingProxy(int upstream, int allowed) : upstream_(upstream), allowed_(allowed) {
    // Port 0 lets the system pick a free one; port() then tells which it was.
    server_.listen(QHostAddress::LocalHost, 0);
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left.
    connect(&server_, &QTcpServer::newConnection, this, [this]() {
      while (QTcpSocket* in = server_.nextPendingConnection()) pair(in);
    });
  }
  int port() const { return server_.serverPort(); }

 private:
  void pair(QTcpSocket* in) {
    // As a child of in, the upstream socket is deleted together with it when the client
    // disconnects.
    auto* out = new QTcpSocket(in);
    out->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(upstream_));
    out->waitForConnected(2000);
    connect(in, &QTcpSocket::readyRead, this, [this, in, out]() {
      const QByteArray data = in->readAll();
      // Counts requests and not chunks: two writes that arrive in one read add 2. The total runs
      // over all connections of the proxy.
      writes_ += data.count("PUT /") + data.count("DELETE /");
      // With 3 allowed, the fourth write makes 4 > 3: its data is not passed on, the closed
      // listener refuses a new connection, and abort drops this one at once.
      if (writes_ > allowed_) {
        server_.close();
        in->abort();
        return;
      }
      out->write(data);
    });
    connect(out, &QTcpSocket::readyRead, this, [in, out]() { in->write(out->readAll()); });
    connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
  }
  QTcpServer server_;
  int upstream_, allowed_, writes_ = 0;
};

}  // namespace

// Each test gets a new server and a new folder. Syncs go by one of two ways: sync() calls the
// service in this process on Rubrica.dat, while runProgram() and startProgram() run the real
// binary on archive 2, Rubrica2.dat. Results are checked from outside the sync code, through
// server_->cards() and the archive read back from disk.
class TestSyncServer : public QObject {
  Q_OBJECT
  RadicaleServer* server_ = nullptr;
  TestFolder* dir_ = nullptr;
  OsFileSystem fs_;
  std::string archive_;

  syncservice::Result sync(const QString& password = RadicaleServer::Password, const QString& url = QString(),
                           const syncplan::Choices& choices = {}) {
    syncservice::Request r;
    // The url parameter lets a test put something between the client and the server, as the
    // DroppingProxy does; left empty it means the server itself.
    r.account =
        SyncAccount{(url.isEmpty() ? server_->url() : url).toStdString(), RadicaleServer::User, true, "", {}, ""};
    r.password = password;
    r.archivePath = archive_;
    r.options.choices = choices;
    r.timeoutMs = 10000;
    return syncservice::run(fs_, r);
  }
  // Reads the file again at each call. The table is a copy, so an edit made to it counts only
  // after it has been written back with writeBytes.
  RecordTable records() {
    RecordTable t;
    std::int16_t n = 0;
    archive::load(fs_, archive_, t, n);
    return t;
  }
  // One string for either outcome, so a failed comparison prints the error of the sync instead of
  // just a wrong count.
  QString line(const syncservice::Result& r) {
    return r.report.error ? QString::fromStdString(r.report.error->description)
                          : QString::fromStdString(syncrun::resultLine(r.report));
  }
  // The program alone in the test folder, archive 2 set to sync with the server.
  void prepareProgram() {
    // The program is copied next to the settings and archives of the test, so a run works on this
    // folder.
    copyProgram(QStringLiteral(RUBRICA_BINARY), QString::fromStdString(dir_->file("rubrica")));
    QFile::setPermissions(QString::fromStdString(dir_->file("rubrica")), QFile::ReadOwner | QFile::ExeOwner);
    syncsettings::Accounts a;
    // The accounts count from 0, so entry 1 belongs to what the command line calls archive 2.
    a[1] = SyncAccount{server_->url().toStdString(), RadicaleServer::User, true, "/user/rubrica/", {}, ""};
    writeBytes(dir_->file("Sincronizza.ini"), syncsettings::serialize(a));
  }
  // Exit code and standard output of "rubrica --sync --archive 2" plus `extra`.
  std::pair<int, QString> runProgram(const QStringList& extra, const QString& password = RadicaleServer::Password) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment and so doesn't appear among the arguments of the
    // process.
    env.insert("RUBRICA_PASSWORD", password);
    // Without DISPLAY the run shows that the command line mode needs no graphical session.
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(dir_->file("rubrica")), QStringList{"--sync", "--archive", "2"} + extra);
    // -1 marks a program that didn't finish within 60 seconds; the tests expect 0, 1 or 3, so it
    // can't pass for a result.
    if (!p.waitForFinished(60000)) return {-1, QString()};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
  }
  // Returns while the program is still running, so that two can be started side by side. The
  // caller waits for it; the test object owns it.
  QProcess* startProgram() {
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RUBRICA_PASSWORD", RadicaleServer::Password);
    env.remove("DISPLAY");
    p->setProcessEnvironment(env);
    p->start(QString::fromStdString(dir_->file("rubrica")), QStringList{"--sync", "--archive", "2"});
    return p;
  }
  void put(const QString& file, const QByteArray& card) {
    // Integer division accepts any 2xx answer, so a card created (201) and one replaced (204) both
    // pass.
    QVERIFY(server_->send("PUT", "/user/rubrica/" + file, card).status / 100 == 2);
  }

 private slots:
  void init() {
    server_ = new RadicaleServer;
    if (!server_->start()) QFAIL(qPrintable("radicale did not start: " + server_->log()));
    dir_ = new TestFolder;
    archive_ = dir_->file("Rubrica.dat");
  }
  void cleanup() {
    delete server_;
    delete dir_;
  }

  void firstSyncUpPutsEveryRecordOnTheServer() {
    // \xC8 is È in the single byte encoding of the archive; it must reach the server as UTF-8,
    // which the CAFFÈ NERO check below confirms.
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123", "3331234567", "ROMA"),
                                       full("CAFF\xC8 NERO", "02999"), full("VERDI LUCA", "")}));
    const auto r = sync();
    QCOMPARE(line(r), QStringLiteral("3 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QJsonArray cards = server_->cards();
    QCOMPARE(cards.size(), 3);
    const QJsonObject rossi = cardNamed(cards, "ROSSI MARIO");
    QCOMPARE(phoneOf(rossi, "CELL"), QStringLiteral("3331234567"));
    QCOMPARE(rossi.value("city").toString(), QStringLiteral("ROMA"));
    QVERIFY(!cardNamed(cards, QStringLiteral("CAFFÈ NERO")).isEmpty());
    // A sync with nothing changed must find nothing to do; this catches a field that comes back
    // from the server different from how it was sent.
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void twoEqualRecordsAreTwoCards() {
    // Equal content must not be taken for the same contact: each record gets its own card, and the
    // second sync still pairs them two to two.
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123"), full("ROSSI MARIO", "06123")}));
    QCOMPARE(line(sync()), QStringLiteral("2 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
    QCOMPARE(server_->cards().size(), 2);
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void firstSyncDownFillsTheFields() {
    // One card in vCard 4.0 and one in 3.0, so both ways of writing are read. In this one the
    // preferred number is the mobile, PREF=1.
    put("a.vcf",
        "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nFN:Neri Paola\r\nN:Neri;Paola;;;\r\nTEL;TYPE=work:011 555\r\n"
        "TEL;TYPE=cell;PREF=1:347 1112223\r\nEMAIL:paola@neri.it\r\nADR;TYPE=work:;;Corso Francia "
        "5;Torino;TO;10138;\r\n"
        "CATEGORIES:Fornitore\r\nEND:VCARD\r\n");
    put("b.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b\r\nN:Gialli;Ugo;;;\r\nFN:Gialli Ugo\r\nEND:VCARD\r\n");
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 2 ricevuti, 0 eliminati, 0 conflitti"));
    const RecordTable t = records();
    QCOMPARE(t.size(), std::size_t(2));
    // The order in which the two cards come down isn't fixed, so the record is looked for by name,
    // already in the capitals of the archive.
    const RecordRubrica& neri = t[0].text(RecordRubrica::Nominativo) == "NERI PAOLA" ? t[0] : t[1];
    QCOMPARE(neri.text(RecordRubrica::Nominativo), std::string("NERI PAOLA"));
    QCOMPARE(neri.text(RecordRubrica::Telefono), std::string("011 555"));
    QCOMPARE(neri.text(RecordRubrica::Fax), std::string("347 1112223"));
    QCOMPARE(neri.text(RecordRubrica::Citta), std::string("TORINO"));
    QCOMPARE(neri.text(RecordRubrica::EMail), std::string("paola@neri.it"));
    // The preference for the mobile number has come along: the record doesn't dial the Telefono
    // field.
    QVERIFY(!neri.dialsTelephone());
    QVERIFY(neri.isSupplier());
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void editsTravelBothWays() {
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123"), full("BIANCHI ANNA", "02123")}));
    sync();
    RecordTable t = records();
    // The two edits touch different contacts, ROSSI here and BIANCHI on the server, so both can
    // travel without a conflict.
    t[0].set(RecordRubrica::Telefono, "06999");
    writeBytes(archive_, recordsBytes(t));
    const QString bianchi = server_->fileOf("BIANCHI ANNA");
    const HttpResponse got = server_->send("GET", "/user/rubrica/" + bianchi);
    // The number is replaced in the raw text, so everything else in the card, its UID included,
    // stays as the sync wrote it.
    put(bianchi, QByteArray(got.body).replace("02123", "02777"));
    QCOMPARE(line(sync()), QStringLiteral("1 inviato, 1 ricevuto, 0 eliminati, 0 conflitti"));
    QCOMPARE(phoneOf(cardNamed(server_->cards(), "ROSSI MARIO"), "VOICE"), QStringLiteral("06999"));
    QCOMPARE(records()[1].text(RecordRubrica::Telefono), std::string("02777"));
  }

  void deletionsTravelBothWays() {
    writeBytes(archive_, recordsBytes({full("A", "1"), full("B", "2"), full("C", "3"), full("D", "4")}));
    sync();
    RecordTable t = records();
    // Position 1 is the first record, A. From A B C D the table becomes D B C, so the sync meets a
    // deletion and a moved record together.
    QVERIFY(archive::removeRecord(t, 1));  // "Cancella": D moves into the hole
    writeBytes(archive_, recordsBytes(t));
    // B goes on the server, a different contact from the one removed here, so one deletion has to
    // travel each way.
    QCOMPARE(server_->send("DELETE", "/user/rubrica/" + server_->fileOf("B")).status / 100, 2);
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 2 eliminati, 0 conflitti"));
    QStringList names;
    for (const auto& c : server_->cards()) names << c.toObject().value("fn").toString();
    // Sorted because the order in which the server lists its cards doesn't matter here.
    names.sort();
    QCOMPARE(names, (QStringList{"C", "D"}));
    t = records();
    QCOMPARE(t.size(), std::size_t(2));
    // D, B, C loses B and becomes D, C: the order left by the local deletion is kept.
    QCOMPARE(t[0].text(RecordRubrica::Nominativo), std::string("D"));
    QCOMPARE(t[1].text(RecordRubrica::Nominativo), std::string("C"));
  }

  void aConflictChangesNothingUntilChosen() {
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123")}));
    sync();
    const QString file = server_->fileOf("ROSSI MARIO");
    // From the common 06123 the server goes to 06555, and the archive below to 06444.
    put(file, server_->send("GET", "/user/rubrica/" + file).body.replace("06123", "06555"));
    RecordTable t = records();
    t[0].set(RecordRubrica::Telefono, "06444");
    writeBytes(archive_, recordsBytes(t));
    const QByteArray serverBefore = server_->send("GET", "/user/rubrica/" + file).body;
    const auto r = sync();
    QCOMPARE(line(r), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 1 conflitto"));
    QCOMPARE(readBytes(archive_), recordsBytes(t));
    QCOMPARE(server_->send("GET", "/user/rubrica/" + file).body, serverBefore);
    // Running again without a choice reports the same conflict: seeing it once doesn't settle it.
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 1 conflitto"));
    // The href comes from the report of the earlier run; it still names the card because nothing
    // has changed in between.
    const auto chosen =
        sync(RadicaleServer::Password, QString(), {{r.report.conflicts.at(0).href, syncplan::Choice::KeepLocal}});
    QCOMPARE(line(chosen), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    QCOMPARE(phoneOf(cardNamed(server_->cards(), "ROSSI MARIO"), "VOICE"), QStringLiteral("06444"));
  }

  void aPhotoAndExtraNumbersSurviveALocalEdit() {
    // The card holds more than a record does: four numbers, a note, a home address and a photo.
    // The archive edits a part of it, and the rest has to come through the upload.
    put("p.vcf",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p\r\nFN:ROSSI MARIO\r\nN:Rossi;Mario;;;\r\nTEL;TYPE=WORK:06123\r\n"
        "TEL;TYPE=HOME:06777\r\nTEL;TYPE=CELL:3331234567\r\nTEL;TYPE=CELL:3409876543\r\nNOTE:cliente dal 1998\r\n"
        "ADR;TYPE=HOME:;;Via Casa 2;Roma;RM;00100;Italia\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAA=\r\nEND:VCARD\r\n");
    sync();
    RecordTable t = records();
    QCOMPARE(t.size(), std::size_t(1));
    t[0].set(RecordRubrica::Telefono, "06000");
    // The card had no EMAIL line, so this edit has to add one, while the phone edit replaces a
    // number that is there.
    t[0].set(RecordRubrica::EMail, "mario@rossi.it");
    writeBytes(archive_, recordsBytes(t));
    QCOMPARE(line(sync()), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
    const QJsonObject card = cardNamed(server_->cards(), "ROSSI MARIO");
    QVERIFY(card.value("photo").toBool());
    QCOMPARE(card.value("note").toString(), QStringLiteral("cliente dal 1998"));
    QCOMPARE(phoneOf(card, "WORK"), QStringLiteral("06000"));
    QCOMPARE(phoneOf(card, "HOME"), QStringLiteral("06777"));
    // Still four: 06000 took the place of 06123 instead of joining it, and the second mobile is
    // there although the archive has no field for it.
    QCOMPARE(card.value("tel").toArray().size(), 4);
    QCOMPARE(card.value("email").toArray().at(0).toString(), QStringLiteral("mario@rossi.it"));
    QCOMPARE(card.value("uid").toString(), QStringLiteral("p"));
  }

  void anInterruptedSyncResumesWithoutDuplicates() {
    RecordTable t;
    for (int i = 0; i < 6; ++i) t.push_back(full("NOME " + std::to_string(i), std::to_string(100 + i)));
    writeBytes(archive_, recordsBytes(t));
    // Three of the six cards may pass before the proxy cuts the line.
    DroppingProxy proxy(server_->port(), 3);
    const auto broken = sync(RadicaleServer::Password, QStringLiteral("http://127.0.0.1:%1/").arg(proxy.port()));
    QVERIFY(broken.report.error);
    QCOMPARE(readBytes(archive_), recordsBytes(t));
    const int halfway = static_cast<int>(server_->cards().size());
    // A range, since the connection drops while requests may be under way and the server need not
    // have stored all that was passed on.
    QVERIFY2(halfway >= 1 && halfway < 6, qPrintable(QString::number(halfway)));
    // What is left is worked out from the cards really there: with 3 on the server, the next sync
    // sends 6 - 3 = 3.
    QCOMPARE(line(sync()), QStringLiteral("%1 inviati, 0 ricevuti, 0 eliminati, 0 conflitti").arg(6 - halfway));
    QCOMPARE(server_->cards().size(), 6);
    QCOMPARE(readBytes(archive_), recordsBytes(t));
    QCOMPARE(line(sync()), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void aWrongPasswordChangesNothing() {
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123")}));
    const auto r = sync(QStringLiteral("sbagliata"));
    QVERIFY(r.report.error);
    QVERIFY2(line(r).contains("401"), qPrintable(line(r)));
    QCOMPARE(readBytes(archive_), recordsBytes({full("ROSSI MARIO", "06123")}));
    // A refused login must not leave a state behind, or the next sync would not be a first one.
    QVERIFY(!fs_.exists(dir_->file("Rubrica.sync")));
    QCOMPARE(server_->cards().size(), 0);
  }

  void aServerDownChangesNothing() {
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123")}));
    sync();
    const std::string state = readBytes(dir_->file("Rubrica.sync"));
    // Stopped after a good sync and before the local edit, so there is both a state to preserve
    // and a change waiting to be sent.
    server_->stop();
    RecordTable t = records();
    t[0].set(RecordRubrica::Telefono, "06999");
    writeBytes(archive_, recordsBytes(t));
    const auto r = sync();
    QVERIFY(r.report.error);
    QVERIFY2(line(r).contains("non risponde"), qPrintable(line(r)));
    QCOMPARE(readBytes(archive_), recordsBytes(t));
    // The state still describes the last good sync, so the edit to 06999 remains visible as a
    // change to send later.
    QCOMPARE(readBytes(dir_->file("Rubrica.sync")), state);
  }

  void aSilentServerTimesOut() {
    QTcpServer silent;  // takes the connection and never answers
    // The system completes the connection for a listening socket even if nobody accepts it, so the
    // client connects, sends its request and waits: the time limit is what ends the run.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123")}));
    syncservice::Request r;
    r.account = SyncAccount{QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()).toStdString(),
                            RadicaleServer::User,
                            true,
                            "/user/rubrica/",
                            {},
                            ""};
    r.password = RadicaleServer::Password;
    r.archivePath = archive_;
    // One second instead of the 10 used by sync(), since this test has to wait for the limit to
    // pass.
    r.timeoutMs = 1000;
    const auto result = syncservice::run(fs_, r);
    QVERIFY(result.report.error);
    QVERIFY2(line(result).contains("non ha risposto entro"), qPrintable(line(result)));
    QCOMPARE(readBytes(archive_), recordsBytes({full("ROSSI MARIO", "06123")}));
  }

  void anUnverifiedCertificateIsRefusedUntilAccepted() {
    // A server of its own with https, beside the plain one from init, which this test leaves
    // unused.
    RadicaleServer tls;
    if (!tls.start(true)) QFAIL("radicale with https did not start");
    writeBytes(archive_, recordsBytes({full("ROSSI MARIO", "06123")}));
    syncservice::Request r;
    r.account = SyncAccount{tls.url().toStdString(), RadicaleServer::User, true, "/user/rubrica/", {}, ""};
    r.password = RadicaleServer::Password;
    r.archivePath = archive_;
    const auto refused = syncservice::run(fs_, r);
    QVERIFY(refused.report.error);
    // The refused run hands back the fingerprint it met, so the caller can show it and, if
    // accepted, store it in the account.
    QCOMPARE(refused.untrustedFingerprint, tls.fingerprint());
    QVERIFY(!fs_.exists(dir_->file("Rubrica.sync")));
    // The request is otherwise the same, so the listed fingerprint alone makes the difference.
    r.account.fingerprints = {tls.fingerprint().toStdString()};
    QCOMPARE(line(syncservice::run(fs_, r)), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti"));
  }

  void anEmptiedArchiveDeletesOnTheServerOnlyWhenConfirmed() {
    prepareProgram();
    writeBytes(dir_->file("Rubrica2.dat"), recordsBytes({full("A", "1"), full("B", "2")}));
    QCOMPARE(runProgram({}).first, 0);
    writeBytes(dir_->file("Rubrica2.dat"), std::string());  // "Cancella Archivio"
    // Exit code 3 tells a sync held back for want of confirmation from a failed one, which gives
    // 1.
    QCOMPARE(runProgram({}).first, 3);
    QCOMPARE(server_->cards().size(), 2);
    // The option allows the deletions for this run, and the 2 cards go.
    const auto confirmed = runProgram({"--conferma"});
    QCOMPARE(confirmed.first, 0);
    QCOMPARE(confirmed.second, QStringLiteral("0 inviati, 0 ricevuti, 2 eliminati, 0 conflitti\n"));
    QCOMPARE(server_->cards().size(), 0);
  }

  // Two syncs of one archive started together (a scheduled one beside the
  // window, two computers): the second waits for the first or gives up, and
  // no record reaches the server twice.
  void twoSyncsAtOnceNeverDuplicate() {
    prepareProgram();
    RecordTable t;
    // Enough records to keep the first program busy while the second one starts.
    for (int i = 0; i < 200; ++i) t.push_back(full("NOME " + std::to_string(i), std::to_string(1000 + i)));
    writeBytes(dir_->file("Rubrica2.dat"), recordsBytes(t));
    QProcess* a = startProgram();
    QProcess* b = startProgram();
    QVERIFY(a->waitForFinished(120000) && b->waitForFinished(120000));
    int busy = 0;
    for (QProcess* p : {a, b}) {
      const QString err = QString::fromUtf8(p->readAllStandardError());
      // Giving up because of the lock is accepted only with its own message; any other exit code
      // than 0 fails and shows the error output.
      if (p->exitCode() == 1 && err.contains(QStringLiteral("Sincronizzazione già in corso da")))
        ++busy;
      else
        QVERIFY2(p->exitCode() == 0, qPrintable(err));
    }
    // Both may succeed, one after the other, but both giving up would mean that no sync was done.
    QVERIFY(busy <= 1);
    // 200 and not more: a run that started without seeing the other's cards would have sent some
    // of them twice.
    QCOMPARE(server_->cards().size(), 200);
    const auto again = runProgram({});
    QCOMPARE(again.first, 0);
    QCOMPARE(again.second, QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti\n"));
    QCOMPARE(readBytes(dir_->file("Rubrica2.dat")), recordsBytes(t));
  }

  // A server reset: the command line neither mirrors it nor refills it on its own.
  void anEmptiedServerEmptiesTheArchiveOnlyWhenConfirmed() {
    prepareProgram();
    const std::string bytes = recordsBytes({full("A", "1"), full("B", "2")});
    writeBytes(dir_->file("Rubrica2.dat"), bytes);
    QCOMPARE(runProgram({}).first, 0);
    // The cards are deleted one by one, so the address book itself remains and is found empty.
    for (const char* name : {"A", "B"})
      QCOMPARE(server_->send("DELETE", "/user/rubrica/" + server_->fileOf(QString::fromLatin1(name))).status / 100, 2);
    QCOMPARE(runProgram({}).first, 3);
    QCOMPARE(readBytes(dir_->file("Rubrica2.dat")), bytes);
    QCOMPARE(server_->cards().size(), 0);
    // Confirming means deleting here too: the archive loses its 2 records, and nothing is sent to
    // fill the server again.
    const auto confirmed = runProgram({QStringLiteral("--conferma")});
    QCOMPARE(confirmed.first, 0);
    QCOMPARE(confirmed.second, QStringLiteral("0 inviati, 0 ricevuti, 2 eliminati, 0 conflitti\n"));
  }

  void theCommandLineSyncs_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("good") << RadicaleServer::Password << 0 << "2 inviati, 0 ricevuti, 0 eliminati, 0 conflitti\n";
    // Nothing is expected on standard output when the login fails, so a script that reads it gets
    // no result line.
    QTest::newRow("wrong password") << "sbagliata" << 1 << "";
  }
  void theCommandLineSyncs() {
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    prepareProgram();
    writeBytes(dir_->file("Rubrica2.dat"), recordsBytes({full("A", "1"), full("B", "2")}));
    const auto run = runProgram({}, password);
    QCOMPARE(run.first, exitCode);
    QCOMPARE(run.second, out);
    // The server is looked at as well: the 2 cards must be there after exit code 0, and none after
    // the refused login.
    QCOMPARE(server_->cards().size(), exitCode == 0 ? 2 : 0);
  }
};

QTEST_GUILESS_MAIN(TestSyncServer)
#include "test_syncserver.moc"
