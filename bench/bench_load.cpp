// The archive load as the program does it (archive::load on the real file
// system) into a table allocated afresh each time, beside a raw read of the
// same bytes into an aligned buffer, the two timed in turn in each iteration.
// Large blocks come from an allocator of the benchmark's own that places them
// a chosen number of bytes past a page boundary (rounded up to the alignment
// asked for, as any allocator does), so the table is tried at many page
// offsets; in fresh memory each time (the first load) and in memory used
// before (a later load). The plain allocator the table had before is measured
// the same way, and the system's heap as it comes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "TestSupport.h"
#include "model/Archive.h"

namespace {

using Clock = std::chrono::steady_clock;

struct File {
  TestFolder folder;
  std::string path = folder.file("Rubrica.dat");
  File() {
    RecordTable t;
    for (int i = 0; i < archive::MaxRecords; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(path, recordsBytes(t));
  }
};

File& file() {
  static File f;
  return f;
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Where large blocks go: off (the system's heap), or `shift` bytes past a
// page boundary, rounded up to the block's alignment.
struct Placement {
  bool on = false;
  bool fresh = false;  // newly mapped pages each time, else the same pages again
  std::size_t shift = 0;
};
Placement placement;

constexpr std::size_t Large = 1 << 20;
constexpr std::size_t ArenaSize = 16 << 20;

struct Block {
  char* start = nullptr;  // what the caller got
  char* base = nullptr;
  std::size_t length = 0;
};
std::array<Block, 4> live;

char* arena(int i) {
  static std::array<char*, 2> a{};
  if (!a[static_cast<std::size_t>(i)]) {
    void* m = ::mmap(nullptr, ArenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memset(m, 1, ArenaSize);  // every page present
    a[static_cast<std::size_t>(i)] = static_cast<char*>(m);
  }
  return a[static_cast<std::size_t>(i)];
}

// The baseline's buffer and the table take separate pages, as two live
// blocks would.
void* placeBlock(std::size_t n, std::size_t align, std::size_t shift, int which) {
  const std::size_t off = (shift + align - 1) & ~(align - 1);
  const std::size_t length = n + off + 4096;
  char* base = nullptr;
  if (placement.fresh) {
    void* m = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    base = static_cast<char*>(m);
  } else {
    if (length > ArenaSize) throw std::bad_alloc();
    base = arena(which);
  }
  for (Block& b : live)
    if (!b.start) {
      b = {base + off, base, length};
      return b.start;
    }
  throw std::bad_alloc();
}

bool releaseBlock(void* p) {
  for (Block& b : live)
    if (p && b.start == p) {
      if (placement.fresh) ::munmap(b.base, b.length);
      b = {};
      return true;
    }
  return false;
}

void* allocate(std::size_t n, std::size_t align) {
  if (placement.on && n >= Large) return placeBlock(n, align, placement.shift, 0);
  void* p =
      align <= alignof(std::max_align_t) ? std::malloc(n) : std::aligned_alloc(align, (n + align - 1) & ~(align - 1));
  if (!p) throw std::bad_alloc();
  return p;
}

void release(void* p) {
  if (!releaseBlock(p)) std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

// The baseline: the same bytes read whole into a 64-byte aligned buffer at
// the start of a page, fresh or used before like the table.
double rawRead(const std::string& path) {
  const auto t0 = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size);
  void* buf = placement.on ? placeBlock(size, 64, 0, 1) : ::operator new(size, std::align_val_t(64));
  benchmark::DoNotOptimize(::pread(fd, buf, size, 0));
  ::close(fd);
  const double t = since(t0);
  ::operator delete(buf, std::align_val_t(64));
  return t;
}

struct Row {
  std::string name;
  double load = 0, raw = 0;
};
std::vector<Row>& rows() {
  static std::vector<Row> r;
  return r;
}

// The program's own load into its table.
void load(FileSystem& fs, const std::string& path, RecordTable& t, std::int16_t& n) {
  benchmark::DoNotOptimize(archive::load(fs, path, t, n));
}

// The same read into a table with the plain allocator the program had
// before, zeroed first as it was: the figure the aligned table replaces.
using PlainTable = std::vector<RecordRubrica>;
void load(FileSystem& fs, const std::string& path, PlainTable& t, std::int16_t& n) {
  fs.openReadInto(path, [&](std::uint64_t length, std::uint64_t& count) -> char* {
    t.resize(static_cast<std::size_t>(archive::countRecords(length)));
    count = std::min<std::uint64_t>(count, t.size() * RecordRubrica::Size);
    return reinterpret_cast<char*>(t.data());
  });
  n = static_cast<std::int16_t>(t.size());
}

void keep(const std::string& label, double loaded, double raw) {
  // Google Benchmark runs each case more than once; the last run counts.
  auto& r = rows();
  const auto old = std::find_if(r.begin(), r.end(), [&](const Row& x) { return x.name == label; });
  if (old != r.end()) r.erase(old);
  r.push_back({label, loaded, raw});
}

// range(0): 0 the system's heap, 1 fresh pages, 2 pages used before;
// range(1): the shift past a page boundary.
template <typename Table>
void loadAt(benchmark::State& st, const char* name) {
  const std::string& path = file().path;
  OsFileSystem fs;
  double loaded = 0, raw = 0;
  long offset = 0;
  placement = {st.range(0) != 0, st.range(0) == 1, static_cast<std::size_t>(st.range(1))};
  for (auto _ : st) {
    raw += rawRead(path);
    auto* t = new Table;
    std::int16_t n = 0;
    const auto t0 = Clock::now();
    load(fs, path, *t, n);
    const double dt = since(t0);
    loaded += dt;
    st.SetIterationTime(dt);
    offset = static_cast<long>(reinterpret_cast<std::uintptr_t>(t->data()) % 4096);
    if (n != archive::MaxRecords) st.SkipWithError("not all records loaded");
    delete t;
  }
  placement = {};
  const double it = static_cast<double>(std::max<benchmark::IterationCount>(st.iterations(), 1));
  st.counters["page_offset"] = static_cast<double>(offset);
  st.counters["raw_us"] = raw / it * 1e6;
  st.counters["ratio"] = loaded / raw;
  static const char* const modes[] = {"heap", "fresh", "used"};
  keep(std::string(name) + "/" + modes[st.range(0)] + "/" + std::to_string(st.range(1)), loaded / it, raw / it);
}

void BM_Load(benchmark::State& st) { loadAt<RecordTable>(st, "BM_Load"); }
void BM_PlainTable(benchmark::State& st) { loadAt<PlainTable>(st, "BM_PlainTable"); }

void placements(benchmark::internal::Benchmark* b) {
  b->Args({0, 0});
  for (int mode : {1, 2})
    for (int shift : {0, 8, 16, 24, 40, 56, 200, 1000, 2040, 4000, 4088}) b->Args({mode, shift});
  b->ArgNames({"mode", "shift"})->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

}  // namespace

BENCHMARK(BM_Load)->Apply(placements);
BENCHMARK(BM_PlainTable)->Apply(placements);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  file();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The worst placement of the program's own table against the raw read
  // measured beside it.
  const Row* worst = nullptr;
  for (const Row& r : rows())
    if (r.name.rfind("BM_Load/", 0) == 0 && (!worst || r.load / r.raw > worst->load / worst->raw)) worst = &r;
  if (worst)
    std::printf(
        "\nload of %d records, worst placement (%s): %.1f us; raw read into an aligned buffer: %.1f us; "
        "ratio %.2f (target 1.30)\n",
        archive::MaxRecords, worst->name.c_str(), worst->load * 1e6, worst->raw * 1e6, worst->load / worst->raw);
  return 0;
}
