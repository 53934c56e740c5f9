// The name list window opened from the menu on the largest archive until the
// whole list is laid out, painted and scrollable to its last line, beside the
// same window on a one-record archive (what opening and drawing any window
// costs), the two timed in turn; and the load of the same archive alone. On
// the platform QT_QPA_PLATFORM names (offscreen when unset).
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <chrono>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "WindowBenchMain.h"
#include "WindowWait.h"
#include "forms/RubricaFrm.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"

namespace {

struct Archive {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  explicit Archive(int records) {
    fake.folder = folder.path;
    folder.fillState(state);
    RecordTable t;
    t.reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i)
      t.push_back(makeRecord("NOMINATIVO " + std::to_string(i), "VIA GARIBALDI " + std::to_string(i), "0832123456"));
    writeBytes(state.FileRubrica, recordsBytes(t));
  }
};

void BM_CaricaRubrica(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    CaricaRubrica(a.state, a.fake, nullptr);
    benchmark::DoNotOptimize(a.state.Archivio.data());
  }
  st.counters["records"] = static_cast<double>(a.state.Archivio.size());
}

// Menu "Elenco" to the filled list on screen: the window built, the archive
// loaded, the list filled, shown, drawn, laid out to its last line (the
// scroll bar reaches it) and on the display. Closing the window and the main
// window's activation afterwards are not counted.
struct ListWindow {
  Archive archive;
  RubricaFrm frm;
  int lines = 0;
  explicit ListWindow(int records) : archive(records), frm(archive.state, archive.fake) {
    frm.show();
    QCoreApplication::processEvents();
  }
  double open() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, ready;
    PaintCounter* seen = nullptr;
    archive.fake.modalScripts.push_back([&](QDialog& d) {
      const PaintCounter& painted = *seen;
      auto* list = d.findChild<QAbstractItemView*>(QStringLiteral("RubricaLst"));
      const int rows = list->model()->rowCount();
      // Scroll per line: the bar's last value shows the last line at the bottom.
      auto scrollable = [&] {
        const int shown = list->viewport()->height() / std::max(1, list->sizeHintForRow(0));
        return list->verticalScrollBar()->maximum() + shown >= rows;
      };
      if (!runUntil([&] { return list->isVisible() && painted.paints > 0 && scrollable(); })) lines = -1;
      displayRoundTrip();
      ready = Clock::now();
      if (lines >= 0) lines = rows;
      // Not timed: the window stays open until its last line is filled in,
      // as the user looks at it, so that no read still under way is waited
      // for in the closing and then weighs on the next window timed.
      const QModelIndex last = list->model()->index(rows - 1, 0);
      if (!runUntil([&] { return !last.data().toString().trimmed().isEmpty(); })) lines = -1;
    });
    PaintCounter painted(QStringLiteral("RubricaLst"));
    seen = &painted;
    start = Clock::now();
    frm.mnuElenco_Click();
    return std::chrono::duration<double>(ready - start).count();
  }
};

void BM_mnuElenco(benchmark::State& st) {
  const int records = static_cast<int>(st.range(0));
  ListWindow big(records), one(1);
  double bigTime = 0, oneTime = 0;
  for (auto _ : st) {
    oneTime += one.open();
    const double t = big.open();
    bigTime += t;
    st.SetIterationTime(t);
  }
  if (big.lines != records || one.lines != 1) st.SkipWithError("the list is not full or never scrollable");
  const double it = static_cast<double>(std::max<benchmark::IterationCount>(st.iterations(), 1));
  st.counters["lines"] = big.lines;
  st.counters["one_record_ms"] = oneTime / it * 1e3;
  st.counters["ratio"] = bigTime / oneTime;
  st.SetLabel(platformName());
}

// The first opening after start-up: the main window shown, then "Elenco"
// once, in a process of its own (run_window_benchmarks.sh runs it in turn
// with one record and with the largest archive, each in a fresh process).
void BM_mnuElencoFirst(benchmark::State& st) {
  const int records = static_cast<int>(st.range(0));
  ListWindow w(records);
  for (auto _ : st) st.SetIterationTime(w.open());
  if (w.lines != records) st.SkipWithError("the list is not full or never scrollable");
  st.counters["lines"] = w.lines;
  st.SetLabel(platformName());
}

}  // namespace

BENCHMARK(BM_CaricaRubrica)->Arg(archive::MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mnuElenco)->Arg(archive::MaxRecords)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mnuElencoFirst)
    ->Arg(1)
    ->Arg(archive::MaxRecords)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return windowBenchmarkMain(argc, argv); }
