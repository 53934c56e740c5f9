// "Salva" of a full archive (32,767 records) as the user waits for it: with
// the check that the file is still the one loaded and the lock file, beside
// the same save without them, in the same run. Prints both and the ratio.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "model/GuardedWrite.h"

namespace {

constexpr int kRecords = 32767;

struct FullArchive {
  QTemporaryDir dir;
  ProgramState state;
  FakePlatform fake;
  FullArchive() {
    state.FileRubrica = dir.path().toStdString() + "/Rubrica.dat";
    state.NomeRubrica = "Rubrica";
    RecordTable t;
    t.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(state.FileRubrica, recordsBytes(t));
    CaricaRubrica(state, fake, nullptr);
  }
};

// The save as it was: the table over the file, in one replace.
bool plainSave(FullArchive& a) { return !archive::save(a.fake.files(), a.state.FileRubrica, a.state.Archivio); }

// SalvaRubrica: lock, check the file is the one loaded, replace, stamp a later time, unlock.
bool guardedSave(FullArchive& a) { return SalvaRubrica(a.state, a.fake) && a.fake.messages.empty(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<double> plainTimes, guardedTimes;

// The two saves take turns on the same file, so that the disk's moods
// (the flush to disk dominates both) fall on both alike.
void BM_SaveGuardedBesidePlain(benchmark::State& st) {
  FullArchive a;
  using Clock = std::chrono::steady_clock;
  plainTimes.clear();  // the figures of the final, longest run only
  guardedTimes.clear();
  for (auto _ : st) {
    const bool guardedFirst = (plainTimes.size() % 2) == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool guarded = (turn == 0) == guardedFirst;
      const auto t0 = Clock::now();
      if (!(guarded ? guardedSave(a) : plainSave(a))) st.SkipWithError("not saved");
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      (guarded ? guardedTimes : plainTimes).push_back(ms);
      // The file the plain save wrote is the one this instance knows now.
      if (!guarded) a.state.archiveOnDisk = shared::currentFingerprint(a.fake.files(), a.state.FileRubrica);
    }
  }
  st.counters["guarded_ms"] = median(guardedTimes);
  st.counters["plain_ms"] = median(plainTimes);
  st.counters["ratio"] = median(guardedTimes) / median(plainTimes);
}

}  // namespace

BENCHMARK(BM_SaveGuardedBesidePlain)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double plain = median(plainTimes), guarded = median(guardedTimes);
  if (plain > 0)
    std::printf(
        "save of %d records (median of %zu each): guarded %.2f ms, without check and lock %.2f ms, "
        "ratio %.3f (target 1.1)\n",
        kRecords, plainTimes.size(), guarded, plain, guarded / plain);
  return 0;
}
