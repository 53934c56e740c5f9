// "Cerca" with one hit and "Elenco" filling the drop-down list, each beside
// the load of the same archive, through the real main window (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include "FakePlatform.h"
#include "TestSupport.h"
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

void BM_ElencoFill(benchmark::State& st) {
  Window w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    w.frm->RubricaCmd_Click(7);  // opens and fills the list
    st.PauseTiming();
    const int shown = w.frm->findChild<QComboBox*>(QStringLiteral("RubricaCmb"))->count();
    w.frm->RubricaCmd_Click(7);  // closes it again
    st.ResumeTiming();
    benchmark::DoNotOptimize(shown);
  }
}

}  // namespace

BENCHMARK(BM_Load)->Arg(9999)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CercaOneHit)->Arg(9999)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElencoFill)->Arg(9999)->Arg(32767)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
