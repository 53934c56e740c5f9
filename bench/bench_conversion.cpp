// The conversion of the largest listing: the reading and converting alone,
// beside a plain read of the listing and write of the archive's bytes; and the
// whole run in the window, beside a bare loop that shows a label's text and
// yields to the event loop once per entry.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/CampoTesto.h"
#include "forms/ConverFrm.h"
#include "forms/FormHelpers.h"
#include "model/Listing.h"

namespace {

constexpr int kEntries = listing::MaxEntries;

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
    std::string s;
    for (int i = 1; i <= kEntries; ++i) {
      const std::string n = std::to_string(i);
      s += (i % 3 == 0 ? "\"Rossi, Mario " + n + "\"" : "Bianchi Luca " + n + " v.Roma " + n) + ",Piazza Dante " + n +
           ",Lecce,0832-" + n + "\r\n";
    }
    writeBytes(listingPath, s);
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

void BM_ReadAndConvert(benchmark::State& st) {
  LargeListing l;
  OsFileSystem fs;
  for (auto _ : st) {
    ListingTable righe;
    if (listing::read(fs, l.listingPath, righe)) st.SkipWithError("the listing did not read");
    RecordTable t;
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
  for (auto _ : st) frm.VaiCmd_Click();
  if (l.state.Archivio.size() != static_cast<std::size_t>(kEntries) || !l.fake.messages.empty())
    st.SkipWithError("the run did not convert every entry");
}

// A plain window of the same size with one plain label where "Record
// corrente" shows the entry: its text set and the event loop given its turn
// once per entry.
void BM_LabelAndYield(benchmark::State& st) {
  QDialog w;
  w.setFixedSize(386, 218);
  auto* label = new QLabel(&w);
  label->setFont(fontSans(9.75));
  label->setAlignment(Qt::AlignCenter);
  place(label, 120, 1320, 3825, 300);
  w.show();
  QCoreApplication::processEvents();
  QStringList names;
  for (int i = 1; i <= kEntries; ++i)
    names << QStringLiteral("Bianchi Luca %1 v.Roma %1").arg(i).leftJustified(80, QLatin1Char(' '));
  for (auto _ : st) {
    for (const QString& n : names) {
      label->setText(n);
      QCoreApplication::processEvents();
    }
  }
}

}  // namespace

BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelAndYield)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(fontSans(8.25));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
