#pragma once
// The conversion window over a test folder of its own, with the fake
// platform, and a record of what it shows each time its bar moves.
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <set>

#include "MainWindowFixture.h"
#include "forms/ConverFrm.h"
#include "model/Listing.h"

// "Nome 0001,Via Roma 1,Lecce,0832-1" and so on, CR LF after each.
inline std::string listingOf(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += QStringLiteral("Nome %1,Via Roma %2,Lecce,0832-%2\r\n").arg(i, 4, 10, QLatin1Char('0')).arg(i).toStdString();
  return s;
}

inline QString shownName(int i) {
  return QStringLiteral("Nome %1").arg(i, 4, 10, QLatin1Char('0')).leftJustified(80, QLatin1Char(' '));
}

// The archive bytes of entries 1 to n with this postal code.
inline std::string convertedBytes(int n, const std::string& cap = "73100") {
  ListingTable t;
  listing::parse(listingOf(n), t);
  RecordTable out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    listing::convertEntry(t[static_cast<std::size_t>(i)], cap, out[static_cast<std::size_t>(i)]);
  return recordsBytes(out);
}

inline bool opened(const FakePlatform& fake) {
  return std::find(fake.modals.begin(), fake.modals.end(), QStringLiteral("ConverFrm")) != fake.modals.end();
}

inline std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(folder)) s.insert(e.path().filename().string());
  return s;
}

// What the window shows each time its bar moves.
struct Passo {
  int entries;  // records converted so far
  int value;
  int maximum;
  QString percent;
  QString label2;
  QRect geometry;
  bool busy;
};

// What was last painted, and how often "Record corrente" was.
struct Dipinto {
  int label2Paints = 0;
  QString label2, percent;
  int bar = -1;
};

struct ConverFixture : QObject {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::unique_ptr<ConverFrm> frm;
  std::vector<Passo> passi;
  std::function<void(const Passo&)> onStep;
  int bars = 0;
  Dipinto dipinto;

  ConverFixture() {
    fake.folder = folder.path;
    folder.fillState(state);
    frm = std::make_unique<ConverFrm>(state, fake);
    frm->installEventFilter(this);
    frm->Label2->installEventFilter(this);
    frm->lblPercent->installEventFilter(this);
    frm->show();
    QCoreApplication::processEvents();
  }

  // The bar is made at run time: follow it from the moment it is shown.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      if (o == frm->Label2) {
        ++dipinto.label2Paints;
        dipinto.label2 = frm->Label2->text();
      } else if (o == frm->lblPercent) {
        dipinto.percent = frm->lblPercent->text();
      } else if (auto* b = qobject_cast<QProgressBar*>(o)) {
        dipinto.bar = b->value();
      }
      return false;
    }
    if (e->type() != QEvent::ChildPolished) return false;
    auto* bar = qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(e)->child());
    if (!bar) return false;
    ++bars;
    bar->installEventFilter(this);
    connect(bar, &QProgressBar::valueChanged, this, [this, bar](int v) {
      if (v == 0) return;
      passi.push_back({static_cast<int>(state.Archivio.size()), v, bar->maximum(), frm->lblPercent->text(),
                       frm->Label2->text(), bar->geometry(), frm->cursor().shape() == Qt::WaitCursor});
      if (onStep) onStep(passi.back());
    });
    return false;
  }

  void names(const QString& in, const QString& out, const QString& cap = QStringLiteral("73100")) {
    QTest::keyClicks(frm->FileInTxt, in);
    QTest::keyClicks(frm->FileOutTxt, out);
    QTest::keyClicks(frm->CapTxt, cap);
  }
  void listing(int n, const std::string& name = "elenco.txt") { writeBytes(folder.file(name), listingOf(n)); }
  void all() { QTest::mouseClick(frm->RecOpt[0], Qt::LeftButton); }
  void go() { QTest::mouseClick(frm->VaiCmd, Qt::LeftButton); }
  // Run once the loop next yields.
  static void duringRun(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }
  std::string out(const std::string& name = "out.dat") const { return readBytes(folder.file(name)); }
  QString errorText(int n) const { return QString::fromStdString(::errorText(makeError(n))); }
};
