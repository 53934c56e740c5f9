// "Cerca ovunque" on the largest archive: each keystroke in the text box
// until the list of matches is filtered, painted and on the display, beside
// one plain scan of the same table for the same text (each record's raw
// bytes searched once, exactly as typed), the two timed in turn. On the
// platform QT_QPA_PLATFORM names (offscreen when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string_view>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "WindowBenchMain.h"
#include "WindowWait.h"
#include "forms/CercaOvunqueFrm.h"
#include "forms/RubricaMdl.h"
#include "model/Archive.h"
#include "model/FindAll.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kCities[] = {"LECCE", "BARI", "FORLI", "ROMA", "MILANO", "TORINO", "NAPOLI", "GALLIPOLI"};

struct BigArchive {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  BigArchive() {
    fake.folder = folder.path;
    folder.fillState(state);
    RecordTable t;
    t.reserve(archive::MaxRecords);
    for (int i = 0; i < archive::MaxRecords; ++i) {
      RecordRubrica r = makeRecord("NOMINATIVO " + std::to_string(i), "VIA GARIBALDI " + std::to_string(i % 200),
                                   "0832." + std::to_string(100000 + i));
      r.set(RecordRubrica::Citta, kCities[i % 8]);
      r.set(RecordRubrica::EMail, "info" + std::to_string(i) + "@esempio.it");
      t.push_back(r);
    }
    writeBytes(state.FileRubrica, recordsBytes(t));
  }
};

void CaricaRubricaForBench(BigArchive& a) { CaricaRubrica(a.state, a.fake, nullptr); }

// The cheapest filter there is: the typed bytes looked for in each record's
// raw bytes, no folding, no words, no list.
std::size_t plainScan(const RecordTable& t, const std::string& typed) {
  std::size_t hits = 0;
  for (const RecordRubrica& r : t)
    if (std::string_view(r.bytes.data(), r.bytes.size()).find(typed) != std::string_view::npos) ++hits;
  return hits;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What a person types and takes back: a city, a name, a number.
const std::vector<std::pair<char, bool>>& keystrokes() {
  static const std::vector<std::pair<char, bool>> keys = [] {
    std::vector<std::pair<char, bool>> k;  // the key, or a backspace
    for (const char* word : {"lecce", "nominativo 12", "0832 1001"}) {
      const std::string w(word);
      for (const char c : w) k.emplace_back(c, false);
      for (std::size_t i = 0; i < w.size(); ++i) k.emplace_back('\b', true);
    }
    return k;
  }();
  return keys;
}

void BM_CercaOvunqueKeystroke(benchmark::State& st) {
  BigArchive a;
  CercaOvunqueFrm frm(a.state, a.fake);
  frm.show();
  if (!runUntil([&] { return frm.isVisible() && frm.RisultatiLst->model()->rowCount() == archive::MaxRecords; }))
    st.SkipWithError("the window never listed the archive");
  PaintCounter painted(frm.RisultatiLst->viewport());
  std::size_t k = 0, shown = 0;
  double windowTime = 0, scanTime = 0, typedTime = 0;
  std::vector<double> windowTimes, scanTimes;
  std::size_t scanned = 0;
  for (auto _ : st) {
    const auto& [key, back] = keystrokes()[k++ % keystrokes().size()];
    const int before = painted.paints;
    const Clock::time_point start = Clock::now();
    if (back)
      QTest::keyClick(frm.CercaTxt, Qt::Key_Backspace);
    else
      QTest::keyClick(frm.CercaTxt, key);
    typedTime += std::chrono::duration<double>(Clock::now() - start).count();
    if (!runUntil([&] { return painted.paints > before; })) st.SkipWithError("the list was never painted");
    displayRoundTrip();
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    windowTime += t;
    windowTimes.push_back(t);
    st.SetIterationTime(t);
    shown += static_cast<std::size_t>(frm.RisultatiLst->model()->rowCount());
    // The baseline on the same table, for the same text in upper case as stored.
    const std::string typed = frm.CercaTxt->text().toUpper().toStdString();
    const Clock::time_point s0 = Clock::now();
    scanned += plainScan(a.state.Archivio, typed);
    const double scan = std::chrono::duration<double>(Clock::now() - s0).count();
    scanTime += scan;
    scanTimes.push_back(scan);
  }
  benchmark::DoNotOptimize(scanned);
  const double it = static_cast<double>(std::max<benchmark::IterationCount>(st.iterations(), 1));
  st.counters["records"] = static_cast<double>(a.state.Archivio.size());
  st.counters["lines_shown"] = static_cast<double>(shown) / it;
  st.counters["plain_scan_ms"] = scanTime / it * 1e3;
  st.counters["ratio"] = windowTime / scanTime;
  // The same of the typical keystroke: on a busy machine a few slow ones
  // (another program given the processor) weigh on the totals.
  st.counters["median_ratio"] = median(windowTimes) / median(scanTimes);
  st.counters["filtered_ms"] = typedTime / it * 1e3;  // the key handled, the list model filled, not yet painted
  st.SetLabel(platformName());
}

// The filtering alone, no window: where the keystroke's time goes.
void BM_FilterOnly(benchmark::State& st) {
  BigArchive a;
  CaricaRubricaForBench(a);
  const findall::Index index(a.state.Archivio);
  findall::AsYouType typing(index);
  std::string text;
  std::size_t k = 0, shown = 0;
  for (auto _ : st) {
    const auto& [key, back] = keystrokes()[k++ % keystrokes().size()];
    if (back)
      text.pop_back();
    else
      text += key;
    shown += typing.find(text).size();
  }
  benchmark::DoNotOptimize(shown);
}

}  // namespace

BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMillisecond)->Iterations(270);
BENCHMARK(BM_CercaOvunqueKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(270);

int main(int argc, char** argv) { return windowBenchmarkMain(argc, argv); }
