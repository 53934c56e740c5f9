// "Salva" of a full archive (32,767 records) with the dated copies, beside
// the same save with the copies turned off, in the same run: the save that
// makes the day's copy, every later save of the day, and a change of many
// records with its own copy. Prints the medians and the ratios.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/BackupCopies.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "platform/os/LocalClock.h"

namespace {

constexpr int kRecords = 32767;

struct FullArchive {
  QTemporaryDir dir;
  ProgramState state;
  FakePlatform fake;
  explicit FullArchive(bool copies) {
    state.PercorsoProgramma = dir.path().toStdString() + "/";
    state.FileRubrica = state.PercorsoProgramma + "Rubrica.dat";
    state.NomeRubrica = "Rubrica";
    fake.folder = state.PercorsoProgramma;
    writeBytes(state.PercorsoProgramma + "Opzioni.ini", copies ? "" : "CopieDiSicurezza=0\r\n");
    RecordTable t;
    t.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(state.FileRubrica, recordsBytes(t));
    CaricaRubrica(state, fake, nullptr);
  }
  std::string dayCopy() const {
    return state.PercorsoProgramma + "Copie/" + backups::dayCopyName("Rubrica", localNow());
  }
};

bool save(FullArchive& a) { return SalvaRubrica(a.state, a.fake) && a.fake.messages.empty(); }

// An import, say: its copy first, then the write.
bool bulkCopy(FullArchive& a) {
  return copyBeforeChange(a.state, a.fake, nullptr, backups::Cause::Importazione, QString());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

enum Kind { Plain, FirstOfDay, Later, Bulk, Kinds };
std::vector<double> times[Kinds], bulkCopies, afterCopy;
const char* const names[Kinds] = {"plain", "first of the day", "later", "bulk change"};

// The four take turns, in an order that moves round, so that the disk's
// moods (the flush to disk dominates them all) fall on each alike.
void BM_SaveWithCopiesBesidePlain(benchmark::State& st) {
  FullArchive off(false), on(true);
  using Clock = std::chrono::steady_clock;
  for (auto& t : times) t.clear();  // the figures of the final, longest run only
  bulkCopies.clear();
  int round = 0;
  for (auto _ : st) {
    for (int turn = 0; turn < Kinds; ++turn) {
      const Kind k = static_cast<Kind>((turn + round) % Kinds);
      // Before the first save of the day there is no day's copy yet; before
      // the others there is one.
      if (k == FirstOfDay) std::filesystem::remove(on.dayCopy());
      if (k == Later || k == Bulk)
        if (!std::filesystem::exists(on.dayCopy())) save(on);
      const auto t0 = Clock::now();
      bool ok = k != Bulk || bulkCopy(on);
      const auto t1 = Clock::now();
      ok = ok && save(k == Plain ? off : on);
      const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
      if (!ok) st.SkipWithError("not saved");
      times[k].push_back(ms(t0, Clock::now()));
      if (k == Bulk) bulkCopies.push_back(ms(t0, t1)), afterCopy.push_back(ms(t1, Clock::now()));
    }
    ++round;
  }
  const double plain = median(times[Plain]);
  st.counters["plain_ms"] = plain;
  st.counters["first_ratio"] = median(times[FirstOfDay]) / plain;
  st.counters["later_ratio"] = median(times[Later]) / plain;
  st.counters["bulk_copy_ratio"] = median(bulkCopies) / plain;
}

}  // namespace

BENCHMARK(BM_SaveWithCopiesBesidePlain)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double plain = median(times[Plain]);
  if (plain <= 0) return 0;
  std::printf("save of %d records (median of %zu each):\n", kRecords, times[Plain].size());
  for (int k = 0; k < Kinds; ++k) std::printf("  %-17s %8.2f ms\n", names[k], median(times[k]));
  std::printf("  %-17s %8.2f ms\n", "its copy alone", median(bulkCopies));
  std::printf("  %-17s %8.2f ms\n", "its save alone", median(afterCopy));
  std::printf(
      "first save of the day %.3f x plain (target 2), later saves %.3f x (target 1.05), "
      "a bulk change's copy %.3f plain saves (target 1)\n",
      median(times[FirstOfDay]) / plain, median(times[Later]) / plain, median(bulkCopies) / plain);
  return 0;
}
