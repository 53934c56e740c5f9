// "Cerca" with one hit and "Elenco" opening the drop-down list until it is
// complete, each beside the load of the same archive, through the real main
// window, on the platform QT_QPA_PLATFORM names (offscreen when unset).
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <chrono>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "WindowBenchMain.h"
#include "WindowWait.h"
#include "forms/CampoTesto.h"
#include "forms/RubricaFrm.h"
#include "forms/RubricaMdl.h"

namespace {

struct Window {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::unique_ptr<RubricaFrm> frm;
  explicit Window(int records) {
    fake.folder = folder.path;
    RecordTable t;
    for (int i = 1; i <= records; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(folder.file("Rubrica.dat"), recordsBytes(t));
    frm = std::make_unique<RubricaFrm>(state, fake);
    frm->show();
  }
};

void BM_Load(benchmark::State& st) {
  Window w(static_cast<int>(st.range(0)));
  for (auto _ : st) CaricaRubrica(w.state, w.fake, w.frm.get());
}

void BM_CercaOneHit(benchmark::State& st) {
  Window w(static_cast<int>(st.range(0)));
  // One hit that four digits can show; the scan still runs to the end.
  const QString wanted = QStringLiteral("NOME 9998");
  for (auto _ : st) {
    w.fake.inputs.push_back(wanted);
    w.frm->RubricaCmd_Click(3);
  }
  if (w.frm->findChild<CampoTesto*>(QStringLiteral("RubricaTxt_0"))->text() != wanted)
    st.SkipWithError("record not shown");
}

// "Elenco" to the drop-down list on screen: the archive loaded, the list
// filled, the popup shown, painted, laid out to its last line and on the
// display (with how many paints that took). Beside it, in turn,
// the load of the same archive (the baseline), the same popup with one
// line (what showing any popup costs on this display) and with eleven
// lines, the fewest that give it a scroll bar (what showing a popup with a
// scroll bar costs); closing the list is not counted.
struct Popup {
  Window w;
  QComboBox* combo;
  QWidget* popup;
  PaintCounter painted;
  explicit Popup(int records)
      : w(records),
        combo(w.frm->findChild<QComboBox*>(QStringLiteral("RubricaCmb"))),
        popup(combo->view()->window()),
        painted(combo->view()->viewport()) {
    QCoreApplication::processEvents();
  }
  int lines = 0;   // in the list when it was last painted
  int paints = 0;  // of the list, from the click until it was complete
  bool bar = false;  // whether the list had its scroll bar then
  double load() {
    const auto l0 = std::chrono::steady_clock::now();
    CaricaRubrica(w.state, w.fake, w.frm.get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
  }
  // Seconds until painted, or a negative figure if it never was.
  double open() {
    painted.paints = 0;
    const auto t0 = std::chrono::steady_clock::now();
    w.frm->RubricaCmd_Click(7);  // opens and fills the list
    // Complete: painted, and laid out to its last line (the scroll bar reaches it).
    auto* list = combo->view();
    auto whole = [&] {
      const int shown = list->viewport()->height() / std::max(1, list->sizeHintForRow(0));
      return list->verticalScrollBar()->maximum() + shown >= combo->count();
    };
    const bool ok = runUntil([&] { return popup->isVisible() && painted.paints > 0 && whole(); });
    displayRoundTrip();
    const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    paints = painted.paints;
    lines = combo->count();
    bar = list->verticalScrollBar()->isVisible();
    w.frm->RubricaCmd_Click(7);  // closes it again
    runUntil([&] { return !popup->isVisible(); });
    QCoreApplication::processEvents();
    return ok ? dt : -1;
  }
};

// One line more than the popup shows at once (the box's ten).
constexpr int kFewestWithBar = 11;

void BM_ElencoPainted(benchmark::State& st) {
  Popup big(static_cast<int>(st.range(0))), one(1), barred(kFewestWithBar);
  double shown = 0, loaded = 0, oneLine = 0, withBar = 0;
  for (auto _ : st) {
    loaded += big.load();
    one.load();
    barred.load();
    const double o = one.open();
    const double b = barred.open();
    const double dt = big.open();
    if (o < 0 || b < 0 || dt < 0) st.SkipWithError("never painted");
    oneLine += o;
    withBar += b;
    shown += dt;
    st.SetIterationTime(dt);
  }
  if (big.lines != st.range(0) || one.lines != 1 || barred.lines != kFewestWithBar)
    st.SkipWithError("the list is not full");
  if (one.bar || !barred.bar || !big.bar) st.SkipWithError("the baselines' scroll bars are not as meant");
  const double it = static_cast<double>(std::max<benchmark::IterationCount>(st.iterations(), 1));
  st.counters["load_ms"] = loaded / it * 1e3;
  st.counters["ratio"] = shown / loaded;
  st.counters["one_line_ms"] = oneLine / it * 1e3;
  st.counters["vs_one_line"] = shown / oneLine;
  st.counters["bar_lines_ms"] = withBar / it * 1e3;
  st.counters["vs_bar_lines"] = shown / withBar;
  st.counters["paints"] = big.paints;
  st.SetLabel(platformName());
}

}  // namespace

BENCHMARK(BM_Load)->Arg(9999)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CercaOneHit)->Arg(9999)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElencoPainted)->Arg(9999)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return windowBenchmarkMain(argc, argv); }
