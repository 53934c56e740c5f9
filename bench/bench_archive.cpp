// Loading and saving whole archives, each beside the raw file operation on
// the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/RubricaMdl.h"

namespace {

// Each benchmark builds its own archive before its timed loop, so generating the records is never
// measured. The constructor puts the same table in a file in a temporary folder and in memory: the
// two read benchmarks start from the file, the two save benchmarks from the table. The folder goes
// away with the object.
struct Archive {
  QTemporaryDir dir;
  ProgramState state;
  FakePlatform fake;
  explicit Archive(int records) {
    state.FileRubrica = dir.path().toStdString() + "/Rubrica.dat";
    RecordTable t;
    t.reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(state.FileRubrica, recordsBytes(t));
    state.Archivio = t;
  }
};

void BM_RawRead(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  std::string data;
  for (auto _ : st) {
    const int fd = ::open(a.state.FileRubrica.c_str(), O_RDONLY);
    // Seeking to the end gives the size and leaves the offset there; pread takes its own offset,
    // 0, so no seek back is needed.
    data.resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    if (::pread(fd, data.data(), data.size(), 0) != static_cast<ssize_t>(data.size())) st.SkipWithError("short read");
    ::close(fd);
    benchmark::DoNotOptimize(data.data());
  }
}

void BM_CaricaRubrica(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    CaricaRubrica(a.state, a.fake, nullptr);
    benchmark::DoNotOptimize(a.state.Archivio.data());
  }
}

void BM_RawWriteFlushRename(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  // Serialised once, outside the loop, so the raw figure holds file work only.
  const std::string bytes = recordsBytes(a.state.Archivio);
  // In the archive's own folder, so the rename stays on one file system and can replace the
  // archive.
  const std::string tmp = a.state.FileRubrica + ".raw";
  for (auto _ : st) {
    // The rename takes this name away, so each pass creates the file anew.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), a.state.FileRubrica.c_str());
  }
}

void BM_SalvaRubrica(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  for (auto _ : st) SalvaRubrica(a.state, a.fake);
}

}  // namespace

BENCHMARK(BM_RawRead)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaricaRubrica)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawWriteFlushRename)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalvaRubrica)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
