/*
 * Lets a test drive the sync window through its real controls with no network and no stored
 * password. setUp() writes three records and builds the fakes; open() gives the window a factory
 * that wraps the one FakeContactStore in a new FakeConnection at each call; fill() and press()
 * type and click. A test can then compare records(), read from the file, with serverNames(), read
 * from the store. The factory reaches server_ through the fixture, so the window must be gone
 * before tearDown().
 */
#pragma once
// The "Sincronizzazione" window over a test folder, the fake platform and an
// address book in memory behind the sync's connection.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <set>

#include "FakeContactStore.h"
#include "FakePlatform.h"
#include "RecordSpecs.h"
#include "TestSupport.h"
#include "forms/SincronizzaFrm.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/ProgramState.h"
#include "model/SyncState.h"
#include "platform/SecretStore.h"

namespace syncwindow {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class MemoryPasswords : public PasswordKeeper {
 public:
  // No password is ever found or kept, so each window depends on what fill() types.
  std::optional<QString> read(const QString&) override { return std::nullopt; }
  bool write(const QString&, const QString&) override { return false; }  // no store runs
};

// The address book in memory behind the dialog's connection.
class FakeConnection : public syncservice::Connection {
 public:
  FakeConnection(FakeContactStore& s, QString refused) : server_(s), refused_(std::move(refused)) {}
  ::Result<std::vector<AddressBook>> discover(const QUrl&) override {
    // An unaccepted certificate stops the sync here, before any address book is listed; an empty
    // refused_ means there is nothing to refuse.
    if (!refused_.isEmpty()) return Error{0, "Certificato non verificato"};
    return std::vector<AddressBook>{{QStringLiteral("/ab/"), QStringLiteral("Ufficio")}};
  }
  ContactStore& book(const QUrl&) override { return server_; }
  QString refusedCertificate() const override { return refused_; }

 private:
  FakeContactStore& server_;
  QString refused_;
};

const QString kServer = QStringLiteral("http://127.0.0.1:9/");

template <class W>
inline W* find(QWidget& w, const char* name) {
  W* c = w.findChild<W*>(QString::fromLatin1(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

inline RecordTable numbered(int n) {
  RecordTable t;
  // numbered(3) ends with "NOME 2|0102|": the number is 100 + i behind a zero.
  for (int i = 0; i < n; ++i) t.push_back(rec("NOME " + std::to_string(i) + "|0" + std::to_string(100 + i) + "|"));
  return t;
}

// Each test's init() calls setUp(), its cleanup() tearDown().
class SyncWindowFixture : public QObject {
 protected:
  TestFolder* dir_ = nullptr;
  FakePlatform* platform_ = nullptr;
  FakeContactStore* server_ = nullptr;
  MemoryPasswords* passwords_ = nullptr;
  ProgramState state_;
  QString certificate_;  // refused until accepted, when set

  std::unique_ptr<SincronizzaFrm> open() {
    auto connect = [this](const SyncAccount& a, const QString&) -> std::unique_ptr<syncservice::Connection> {
      // Only the last fingerprint of the account counts, and it must be in lower case: "ab"
      // accepts the certificate "AB". With certificate_ empty both branches give an empty string,
      // so nothing is refused.
      const bool accepted = !certificate_.isEmpty() && !a.fingerprints.empty() &&
                            QString::fromStdString(a.fingerprints.back()) == certificate_.toLower();
      return std::make_unique<FakeConnection>(*server_, accepted ? QString() : certificate_);
    };
    auto f = std::make_unique<SincronizzaFrm>(state_, *platform_, *passwords_, nullptr, connect);
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
  }
  void fill(SincronizzaFrm& f, const QString& password = QStringLiteral("segreta")) {
    find<QLineEdit>(f, "ServerTxt")->setText(kServer);
    find<QLineEdit>(f, "UtenteTxt")->setText(QStringLiteral("mario"));
    find<QLineEdit>(f, "PasswordTxt")->setText(password);
  }
  void press(SincronizzaFrm& f, const char* button) {
    QSignalSpy ended(&f, &SincronizzaFrm::jobEnded);
    QTest::mouseClick(find<QPushButton>(f, button), Qt::LeftButton);
    // wait() sees only a signal emitted while it runs, so the job must end from the event loop and
    // not inside the click. A failed QVERIFY here leaves press() but not the calling test.
    QVERIFY(ended.wait(30000));
  }
  QString result(SincronizzaFrm& f) { return find<QLabel>(f, "RisultatoLbl")->text(); }
  std::string archive() const { return dir_->file("Rubrica.dat"); }
  RecordTable records() const {
    RecordTable t;
    std::int16_t n = 0;
    OsFileSystem fs;
    archive::load(fs, archive(), t, n);
    return t;
  }
  std::set<std::string> serverNames() const {
    std::set<std::string> names;
    for (const auto& [href, c] : server_->cards)
      names.insert(cardtext::toRecord(c.text)->text(RecordRubrica::Nominativo));
    return names;
  }

  void setUp() {
    // The folder comes first: the platform, the state and archive() all take their path from it.
    dir_ = new TestFolder;
    platform_ = new FakePlatform;
    platform_->folder = dir_->path;
    server_ = new FakeContactStore;
    passwords_ = new MemoryPasswords;
    certificate_.clear();
    state_ = ProgramState{};
    dir_->fillState(state_);
    writeBytes(archive(), recordsBytes(numbered(3)));
  }
  void tearDown() {
    delete passwords_;
    delete server_;
    delete platform_;
    delete dir_;
  }
};

}  // namespace syncwindow
