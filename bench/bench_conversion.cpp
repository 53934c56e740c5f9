// The conversion of the largest listing: the reading and converting alone,
// beside a plain read of the listing and write of the archive's bytes; the
// whole run in the window, beside the conversion without it; and the peak
// memory of reading a very large listing, beside the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QRadioButton>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <map>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/CampoTesto.h"
#include "forms/ConverFrm.h"
#include "forms/FormHelpers.h"
#include "model/Listing.h"

namespace {

constexpr int kEntries = listing::MaxEntries;

// The listing every figure is taken on; RUBRICA_BENCH_LISTING names a file
// to use instead, so that a peer measured beside this one reads the same bytes.
std::string largeListing() {
  const QByteArray given = qgetenv("RUBRICA_BENCH_LISTING");
  if (!given.isEmpty()) return readBytes(given.toStdString());
  std::string s;
  for (int i = 1; i <= kEntries; ++i) {
    const std::string n = std::to_string(i);
    s += (i % 3 == 0 ? "\"Rossi, Mario " + n + "\"" : "Bianchi Luca " + n + " v.Roma " + n) + ",Piazza Dante " + n +
         ",Lecce,0832-" + n + "\r\n";
  }
  return s;
}

struct LargeListing {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::string listingPath, outPath;
  LargeListing() {
    fake.folder = folder.path;
    folder.fillState(state);
    listingPath = folder.file("elenco.txt");
    outPath = folder.file("Rubrica3.dat");
    writeBytes(listingPath, largeListing());
  }
};

void BM_PlainReadAndWrite(benchmark::State& st) {
  LargeListing l;
  OsFileSystem fs;
  const std::string archivio(static_cast<std::size_t>(kEntries) * RecordRubrica::Size, 'x');
  for (auto _ : st) {
    std::string dati;
    fs.readAll(l.listingPath, dati);
    benchmark::DoNotOptimize(dati.data());
    fs.replace(l.outPath, archivio);
  }
}

// What "Avvia conversione" does without the window, on tables of its own
// each time, as on the first run after start-up.
void BM_ReadAndConvert(benchmark::State& st) {
  LargeListing l;
  OsFileSystem fs;
  for (auto _ : st) {
    ListingTable righe;
    if (listing::read(fs, l.listingPath, righe)) st.SkipWithError("the listing did not read");
    RecordTable t;
    t.reserve(righe.size());
    for (const RecordElenco& e : righe) {
      t.emplace_back();
      listing::convertEntry(e, "73100", t.back());
    }
    if (listing::save(fs, l.outPath, t)) st.SkipWithError("the archive was not written");
  }
  if (readBytes(l.outPath).size() != static_cast<std::size_t>(kEntries) * RecordRubrica::Size)
    st.SkipWithError("the archive is incomplete");
}

// "Avvia conversione" with "Tutti Records": read, convert entry by entry with
// the bar, the percentage and the entry's name, and write.
void BM_WindowRun(benchmark::State& st) {
  LargeListing l;
  ConverFrm frm(l.state, l.fake);
  frm.show();
  QCoreApplication::processEvents();
  frm.FileInTxt->setText(QStringLiteral("elenco.txt"));
  frm.FileOutTxt->setText(QStringLiteral("Rubrica3.dat"));
  frm.CapTxt->setText(QStringLiteral("73100"));
  frm.RecOpt[0]->setChecked(true);
  frm.VaiCmd->setFocus();  // where a click on it leaves the focus
  for (auto _ : st) frm.VaiCmd_Click();
  if (l.state.Archivio.size() != static_cast<std::size_t>(kEntries) || !l.fake.messages.empty())
    st.SkipWithError("the run did not convert every entry");
  const QByteArray copy = qgetenv("RUBRICA_BENCH_OUTPUT");  // for a peer to compare with
  if (!copy.isEmpty()) writeBytes(copy.toStdString(), readBytes(l.outPath));
}

// What the run's rule alone costs: the window shown, one yield to the event
// loop per entry and nothing else. No run in the window can be faster than
// this plus the conversion itself.
void BM_YieldsAlone(benchmark::State& st) {
  LargeListing l;
  ConverFrm frm(l.state, l.fake);
  frm.show();
  QCoreApplication::processEvents();
  for (auto _ : st)
    for (int i = 0; i < kEntries; ++i) QCoreApplication::processEvents();
}

// The console table, then each figure beside its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        ms_[r.benchmark_name()] = r.real_accumulated_time * 1000.0 / static_cast<double>(r.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("conversion without the window", "BM_ReadAndConvert", "plain read and write", "BM_PlainReadAndWrite");
    ratio("whole run in the window", "BM_WindowRun", "conversion without the window", "BM_ReadAndConvert");
    ratio("one yield per entry alone", "BM_YieldsAlone", "conversion without the window", "BM_ReadAndConvert");
  }

 private:
  void ratio(const char* what, const char* program, const char* against, const char* baseline) {
    if (!ms_.count(program) || !ms_.count(baseline)) return;
    std::printf("%-32s %9.2f ms   %-30s %9.2f ms   ratio %.2f\n", what, ms_[program], against, ms_[baseline],
                ms_[program] / ms_[baseline]);
  }
  std::map<std::string, double> ms_;
};

long maxRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Reads a one-line listing of `mb` megabytes (one entry whose name is nearly
// all of it) in a fresh process and prints how far its memory rose, beside
// the file's size. `piece` is what the name is made of.
void peakMemory(int mb, const std::string& piece, const char* what) {
  TestFolder folder;
  const std::string path = folder.file("grande.txt");
  std::uint64_t size = 0;
  {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += piece;
    for (int i = 0; i < mb; ++i) out << chunk;
    out << ",Via Roma 1,Lecce,0832-1\r\n";
    size = static_cast<std::uint64_t>(out.tellp());
  }
  int tubo[2];
  if (::pipe(tubo) != 0) return;
  const pid_t figlio = ::fork();
  if (figlio == 0) {
    const long prima = maxRssKb();
    OsFileSystem fs;
    ListingTable righe;
    const bool letto = !listing::read(fs, path, righe) && righe.size() == 1;
    const long dati[2] = {letto ? maxRssKb() - prima : -1, 0};
    if (::write(tubo[1], dati, sizeof dati) != static_cast<ssize_t>(sizeof dati)) _exit(1);
    _exit(0);
  }
  long dati[2] = {-1, 0};
  if (::read(tubo[0], dati, sizeof dati) != static_cast<ssize_t>(sizeof dati)) dati[0] = -1;
  ::waitpid(figlio, nullptr, 0);
  ::close(tubo[0]);
  ::close(tubo[1]);
  const double fileMb = static_cast<double>(size) / (1 << 20);
  const double peakMb = static_cast<double>(dati[0]) / 1024;
  if (dati[0] < 0)
    std::printf("peak memory, %s: the listing did not read\n", what);
  else
    std::printf("peak memory reading a %.0f MB one-line listing, %s: %.1f MB (file %.1f MB, ratio %.2f)\n", fileMb,
                what, peakMb, fileMb, peakMb / fileMb);
}

}  // namespace

BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YieldsAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(fontSans(8.25));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Last: writing the large files would slow the file figures above.
  const int mb =
      qEnvironmentVariableIsSet("RUBRICA_BENCH_PEAK_MB") ? qEnvironmentVariableIntValue("RUBRICA_BENCH_PEAK_MB") : 200;
  if (mb > 0) {
    peakMemory(mb, "N", "Windows-1252");
    peakMemory(mb, "\xc3\xa8", "UTF-8");
  }
  benchmark::Shutdown();
  return 0;
}
