// The "Sincronizzazione" dialog driven through its controls against a real
// CardDAV server; message boxes answered by the fake platform.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "FakePlatform.h"
#include "RadicaleServer.h"
#include "TestSupport.h"
#include "forms/RubricaFrm.h"
#include "forms/SincronizzaFrm.h"
#include "platform/SecretStore.h"

namespace {

// An in-memory password store. With storeRuns false it acts as a system without a secret store:
// read gives nothing, write returns false and kept stays as it was. The tests declare it before
// the dialog, so it is destroyed after it.
class FakePasswords : public PasswordKeeper {
 public:
  bool storeRuns = true;
  std::map<QString, QString> kept;
  std::optional<QString> read(const QString& key) override {
    // The key is looked up with count first, because kept[key] would insert an empty password for
    // an unknown key and upset the test that counts the entries.
    if (!storeRuns || !kept.count(key)) return std::nullopt;
    return kept[key];
  }
  bool write(const QString& key, const QString& password) override {
    if (!storeRuns) return false;
    kept[key] = password;
    return true;
  }
};

// Searches the whole widget tree for an object with this name and type, and gives null if there is
// none. Callers use the result unchecked, so the names must match the dialog's.
template <class W>
W* find(QWidget& w, const char* name) {
  return w.findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

class TestSincronizzaFrm : public QObject {
  Q_OBJECT
  RadicaleServer* server_ = nullptr;
  TestFolder* dir_ = nullptr;
  FakePlatform* platform_ = nullptr;
  // Held by value and shared by the tests of this object, so init resets it before filling it
  // again.
  ProgramState state_;

  void fill(SincronizzaFrm& f, const QString& password) {
    find<QLineEdit>(f, "ServerTxt")->setText(server_->url());
    find<QLineEdit>(f, "UtenteTxt")->setText(RadicaleServer::User);
    find<QLineEdit>(f, "PasswordTxt")->setText(password);
  }
  QString result(SincronizzaFrm& f) { return find<QLabel>(f, "RisultatoLbl")->text(); }
  // The search and the sync run on a worker: the click returns at once.
  void press(SincronizzaFrm& f, const char* button) {
    // The spy counts from before the click, but wait() returns true only for a signal emitted
    // while it runs the event loop. The job must therefore end after the click has returned.
    QSignalSpy ended(&f, &SincronizzaFrm::jobEnded);
    QTest::mouseClick(find<QPushButton>(f, button), Qt::LeftButton);
    // A failure here returns from press only; the calling test is marked failed but goes on with
    // its next line.
    QVERIFY(ended.wait(60000));
  }

 private slots:
  void init() {
    server_ = new RadicaleServer;
    if (!server_->start()) QFAIL("radicale did not start");
    dir_ = new TestFolder;
    platform_ = new FakePlatform;
    platform_->folder = dir_->path;
    state_ = ProgramState{};
    dir_->fillState(state_);
    // This single record is what the first sync of a test sends, hence "1 inviato" in the results
    // below.
    writeBytes(dir_->file("Rubrica.dat"), recordsBytes({makeRecord("ROSSI MARIO", "VIA ROMA 1", "06123")}));
  }
  // Runs after each test, when the dialog, a local of the test, no longer refers to the platform.
  void cleanup() {
    delete platform_;
    delete server_;
    delete dir_;
  }

  void theMenuItemIsThere() {
    RubricaFrm main(state_, *platform_);
    QAction* item = main.findChild<QAction*>(QStringLiteral("mnuSincronizza"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&Sincronizza..."));
    // findChild would find the action anywhere under the window; this checks that it really sits
    // in that menu.
    QVERIFY(main.findChild<QMenu*>(QStringLiteral("mnuContatti"))->actions().contains(item));
  }

  void provaListsTheAddressBooksAndSyncSendsTheArchive() {
    FakePasswords passwords;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, RadicaleServer::Password);
    press(f, "ProvaCmd");
    auto* books = find<QListWidget>(f, "RubricheLst");
    QCOMPARE(books->count(), 1);
    // The test selects nothing: the search itself must leave the found book current, with its path
    // in the item's user data.
    QCOMPARE(books->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("/user/rubrica/"));
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti."));
    QCOMPARE(server_->cards().size(), 1);
    const std::string ini = readBytes(dir_->file("Sincronizza.ini"));
    QVERIFY(ini.find("Rubrica=/user/rubrica/") != std::string::npos);
    // The password must reach the keeper, under one key, and not the settings file.
    QVERIFY(ini.find(RadicaleServer::Password) == std::string::npos);
    QCOMPARE(passwords.kept.size(), std::size_t(1));
  }

  void withoutASecretStoreThePasswordStaysInMemory() {
    FakePasswords passwords;
    passwords.storeRuns = false;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, RadicaleServer::Password);
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti."));
    // With the field empty and the store giving nothing, the second sync can log in only with the
    // password the dialog still holds. Nothing has changed since the first, so it sends 0.
    find<QLineEdit>(f, "PasswordTxt")->clear();
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
    QVERIFY(readBytes(dir_->file("Sincronizza.ini")).find(RadicaleServer::Password) == std::string::npos);
  }

  void aWrongPasswordIsReported() {
    FakePasswords passwords;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, QStringLiteral("sbagliata"));
    press(f, "SincronizzaCmd");
    QVERIFY(result(f).contains("401"));
    QCOMPARE(platform_->messages.size(), std::size_t(1));
    QCOMPARE(platform_->messages[0].icon, MsgIcon::Exclamation);
    // A refused login must leave the server without cards.
    QCOMPARE(server_->cards().size(), 0);
  }

  void aCertificateAcceptedOnceIsRemembered() {
    RadicaleServer tls;
    if (!tls.start(true)) QFAIL("radicale with https did not start");
    FakePasswords passwords;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, RadicaleServer::Password);
    // Replaces the address fill() typed, which is that of the plain server started by init.
    find<QLineEdit>(f, "ServerTxt")->setText(tls.url());
    platform_->answers = {MsgAnswer::Yes};
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("1 inviato, 0 ricevuti, 0 eliminati, 0 conflitti."));
    QVERIFY(platform_->messages.at(0).text.contains(tls.fingerprint()));
    QVERIFY(readBytes(dir_->file("Sincronizza.ini")).find("Certificati=" + tls.fingerprint().toStdString()) !=
            std::string::npos);
    // Remembered: the next sync asks nothing.
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("0 inviati, 0 ricevuti, 0 eliminati, 0 conflitti."));
    // Still the one question from the first sync.
    QCOMPARE(platform_->messages.size(), std::size_t(1));
  }

  void aRefusedCertificateChangesNothing() {
    RadicaleServer tls;
    if (!tls.start(true)) QFAIL("radicale with https did not start");
    FakePasswords passwords;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, RadicaleServer::Password);
    find<QLineEdit>(f, "ServerTxt")->setText(tls.url());
    platform_->answers = {MsgAnswer::No};
    press(f, "SincronizzaCmd");
    QVERIFY(result(f).startsWith("Sincronizzazione non riuscita"));
    // The line end is part of the search: "Certificati=" alone would also match a line holding an
    // accepted fingerprint.
    QVERIFY(readBytes(dir_->file("Sincronizza.ini")).find("Certificati=\r\n") != std::string::npos);
    QVERIFY(!QFile::exists(QString::fromStdString(dir_->file("Rubrica.sync"))));
  }

  void aConflictIsSettledCardByCard() {
    FakePasswords passwords;
    SincronizzaFrm f(state_, *platform_, passwords);
    fill(f, RadicaleServer::Password);
    press(f, "SincronizzaCmd");
    const QString file = server_->fileOf("ROSSI MARIO");
    // Changes the number on the server from 06123 to 06555 behind the dialog's back, leaving the
    // rest of the card as it was. Dividing by 100 accepts any 2xx status, such as 201 or 204.
    QVERIFY(server_->send("PUT", "/user/rubrica/" + file,
                          server_->send("GET", "/user/rubrica/" + file).body.replace("06123", "06555"))
                    .status /
                100 ==
            2);
    // The same record now differs on both sides from the last sync: 06444 here, 06555 there. The
    // next sync must list it rather than choose.
    writeBytes(dir_->file("Rubrica.dat"), recordsBytes({makeRecord("ROSSI MARIO", "VIA ROMA 1", "06444")}));
    press(f, "SincronizzaCmd");
    auto* conflicts = find<QListWidget>(f, "ConflittiLst");
    QCOMPARE(conflicts->count(), 1);
    QCOMPARE(conflicts->item(0)->text(), QStringLiteral("ROSSI MARIO: modificato qui e sul server"));
    // The button only marks the row; the choice is carried out by the sync that follows.
    QTest::mouseClick(find<QPushButton>(f, "TieniServerCmd"), Qt::LeftButton);
    QVERIFY(conflicts->item(0)->text().endsWith("si tiene il server"));
    press(f, "SincronizzaCmd");
    QCOMPARE(result(f), QStringLiteral("0 inviati, 1 ricevuto, 0 eliminati, 0 conflitti."));
    QCOMPARE(conflicts->count(), 0);
    // The server's 06555 has replaced the local 06444 in the archive.
    QVERIFY(readBytes(dir_->file("Rubrica.dat")).find("06555") != std::string::npos);
  }
};

QTEST_MAIN(TestSincronizzaFrm)
#include "test_sincronizzafrm.moc"
