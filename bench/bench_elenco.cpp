// The name list window opened from the menu on the largest archive, beside
// the load of the same archive alone. The same window on a one-record
// archive shows what opening and drawing any window costs.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <chrono>

#include "FakePlatform.h"
#include "TestSupport.h"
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
// loaded, the list filled, shown and drawn. Closing the window and the main
// window's activation afterwards are not counted.
void BM_mnuElenco(benchmark::State& st) {
  using Clock = std::chrono::steady_clock;
  const int records = static_cast<int>(st.range(0));
  Archive a(records);
  RubricaFrm frm(a.state, a.fake);
  frm.show();
  QCoreApplication::processEvents();
  int lines = 0;
  for (auto _ : st) {
    Clock::time_point start, filled;
    a.fake.modalScripts.push_back([&](QDialog& d) {
      filled = Clock::now();
      lines = d.findChild<QAbstractItemView*>(QStringLiteral("RubricaLst"))->model()->rowCount();
    });
    start = Clock::now();
    frm.mnuElenco_Click();
    st.SetIterationTime(std::chrono::duration<double>(filled - start).count());
  }
  if (lines != records) st.SkipWithError("the list is not full");
  st.counters["lines"] = lines;
}

}  // namespace

BENCHMARK(BM_CaricaRubrica)->Arg(archive::MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mnuElenco)->Arg(archive::MaxRecords)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
