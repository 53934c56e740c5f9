// Export and import of the largest archive, vCard and CSV, each beside a
// plain read plus write of the same bytes; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <iostream>
#include <map>

#include "ExchangeSupport.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/Exchange.h"

namespace {

constexpr int kRecords = archive::MaxRecords;

// Inputs and expected results for the four benchmarks, made once. The members after folder build
// their paths from it, so folder must stay declared first.
struct Files {
  TestFolder folder;
  OsFileSystem fs;
  std::string archivePath = folder.file("Rubrica.dat"), emptyPath = folder.file("Rubrica2.dat");
  std::string archiveBytes;
  std::map<exchange::Format, std::string> exported, paths;
  Files() {
    RecordTable t;
    for (int i = 0; i < kRecords; ++i) {
      const std::string n = std::to_string(i);
      // The two flags vary independently: records 0 to 3 get F/F, T/C, F/C and T/F, so each pair
      // occurs in the data.
      t.push_back(fullRecord({"ROSSI MARIO " + n, "VIA ROMA, " + n, "73100", "CITTÀ", "LE", "0832 " + n, "+39 333 " + n,
                              "mario." + n + "@example.org", "www.example.org/" + n},
                             i % 2 ? 'T' : 'F', i % 3 ? 'C' : 'F'));
    }
    // Kept in memory for two uses: the plain import writes these bytes, and the real import must
    // reproduce them.
    archiveBytes = archive::serialize(t);
    writeBytes(archivePath, archiveBytes);
    for (auto f : {exchange::Format::VCard, exchange::Format::Csv}) {
      exported[f] = exchange::exportText(t, f);
      paths[f] = folder.file(f == exchange::Format::VCard ? "contatti.vcf" : "contatti.csv");
      writeBytes(paths[f], exported[f]);
    }
  }
};

// Built on the first call. Each benchmark calls it before its loop, so making the records is not
// timed.
Files& files() {
  static Files f;
  return f;
}

exchange::Format formatOf(const benchmark::State& st) {
  return st.range(0) == 0 ? exchange::Format::VCard : exchange::Format::Csv;
}

// Moves the same bytes as BM_Export, archive in and finished text out, but parses and formats
// nothing; the difference is the program's own work.
void BM_PlainExport(benchmark::State& st) {
  Files& f = files();
  const std::string out = f.folder.file("plain.out"), &bytes = f.exported[formatOf(st)];
  for (auto _ : st) {
    std::string data;
    f.fs.readAll(f.archivePath, data);
    benchmark::DoNotOptimize(data.data());
    f.fs.replace(out, bytes);
  }
}

void BM_Export(benchmark::State& st) {
  Files& f = files();
  const exchange::Format format = formatOf(st);
  const std::string out = f.folder.file("export.out");
  for (auto _ : st) {
    RecordTable t;
    std::int16_t n = 0;
    archive::load(f.fs, f.archivePath, t, n);
    if (f.fs.replace(out, exchange::exportText(t, format))) st.SkipWithError("not written");
  }
  // Compared after the loop, so untimed, and only for the last iteration's file. A failed load
  // would show here too, since its result is not looked at above.
  if (readBytes(out) != f.exported[format]) st.SkipWithError("the export differs");
}

void BM_PlainImport(benchmark::State& st) {
  Files& f = files();
  const std::string& in = f.paths[formatOf(st)];
  for (auto _ : st) {
    std::string data;
    f.fs.readAll(in, data);
    benchmark::DoNotOptimize(data.data());
    f.fs.replace(f.emptyPath, f.archiveBytes);
  }
}

void BM_Import(benchmark::State& st) {
  Files& f = files();
  const std::string& in = f.paths[formatOf(st)];
  for (auto _ : st) {
    st.PauseTiming();
    // Emptied before each iteration, with the clock stopped; otherwise the second one would start
    // from the records the first had appended.
    f.fs.replace(f.emptyPath, std::string());
    st.ResumeTiming();
    std::string data;
    f.fs.readAll(in, data);
    RecordTable t;
    std::int16_t n = 0;
    archive::load(f.fs, f.emptyPath, t, n);
    contact::ImportPlan plan;
    exchange::planFromFile(t, data, exchange::formatToRead(in, data), plan);
    shared::Fingerprint known;
    if (exchange::appendAndSave(f.fs, f.emptyPath, known, t, plan).kind != shared::WriteOutcome::Kind::Done)
      st.SkipWithError("not written");
  }
  // A full round trip: order, fields and flags must survive export and import byte for byte.
  if (readBytes(f.emptyPath) != f.archiveBytes) st.SkipWithError("the import differs from the archive");
}

// Keeps each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    // The figure is in the unit the benchmark was registered with, so the name ms holds only while
    // every registration below says kMillisecond. A later run of the same name replaces the
    // earlier one.
    for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_PlainExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n32767 records: program, plain read plus write of the same bytes, ratio (target: 3x)\n";
  for (const char* what : {"Export", "Import"}) {
    for (const char* arg : {"0", "1"}) {
      // Rebuilds the registered names, such as BM_Export/0 beside BM_PlainExport/0. Registering
      // with Iterations or UseManualTime adds a suffix to the name, and the row would then
      // silently drop out.
      const std::string program = std::string("BM_") + what + "/" + arg;
      const std::string plain = std::string("BM_Plain") + what + "/" + arg;
      // A --benchmark_filter may leave out either side; skipping also keeps operator[] from
      // inserting a zero to divide by.
      if (!reporter.ms.count(program) || !reporter.ms.count(plain)) continue;
      std::printf("  %s %-5s %9.2f ms %9.2f ms %6.2fx\n", what, arg[0] == '0' ? "vCard" : "CSV", reporter.ms[program],
                  reporter.ms[plain], reporter.ms[program] / reporter.ms[plain]);
    }
  }
  benchmark::Shutdown();
  return 0;
}
