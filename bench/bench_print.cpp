// The printed list of a full archive (32767 records): the PDF export beside
// writing the same text to a file, and the print preview's first page on
// screen from the click on "Anteprima" beside the same preview of one record.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "WindowBenchMain.h"
#include "forms/RubricaFrm.h"
#include "model/Archive.h"
#include "render/PageRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Archive {
  QTemporaryDir dir;
  ProgramState state;
  FakePlatform fake;
  settings::Lines lines;
  explicit Archive(int records) {
    fake.folder = dir.path().toStdString() + "/";
    state.FileRubrica = fake.folder + "Rubrica.dat";
    for (int i = 0; i < records; ++i)
      state.Archivio.push_back(makeRecord("NOME " + std::to_string((i * 7919) % records),
                                          "VIA ROMA " + std::to_string(i), "0832123456", 'T', i % 3 ? 'C' : 'F'));
    writeBytes(state.FileRubrica, recordsBytes(state.Archivio));
    lines = {
        "DITTA ESEMPIO SRL", "Ingrosso", "Via Garibaldi 12", "73100", "Lecce", "LE", "0832 1", "0832 2", "1", "0", "0"};
    std::string intest;
    for (const auto& l : lines) intest += l + "\r\n";
    writeBytes(fake.folder + "Intest.Dat", intest);
  }
};

double gBaseline = 0;  // seconds a run of the baseline took
double gPreviewOne = 0;  // seconds the preview of one record took

// The same text as the PDF holds, one line a record, written and flushed.
void BM_TextFileBaseline(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  const std::string path = a.fake.folder + "elenco.txt";
  for (auto _ : st) {
    const auto start = Clock::now();
    const PrintJob job = makePrintJob(a.state.Archivio, printlayout::Filter::All, a.lines, QStringLiteral("Rubrica"));
    std::string text;
    for (const std::size_t row : job.rows) {
      for (const std::string& cell : printlayout::cells(job.records[row])) text += cell + '\t';
      text += '\n';
    }
    benchmark::DoNotOptimize(a.fake.files().replace(path, text));
    gBaseline = std::chrono::duration<double>(Clock::now() - start).count();
  }
}

void BM_ExportPdf(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  const std::string path = a.fake.folder + "elenco.pdf";
  std::size_t size = 0;
  double seconds = 0;
  for (auto _ : st) {
    const auto start = Clock::now();
    const PrintJob job = makePrintJob(a.state.Archivio, printlayout::Filter::All, a.lines, QStringLiteral("Rubrica"));
    QByteArray bytes;
    if (pdfBytes(job, bytes) || a.fake.files().replace(path, bytes.toStdString())) st.SkipWithError("no PDF");
    size = static_cast<std::size_t>(bytes.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  st.counters["MB"] = static_cast<double>(size) / 1e6;
  {  // the pages, for a peer that draws the same table
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter writer(&nowhere);
    prepareDevice(writer);
    st.counters["pages"] = static_cast<double>(pageCount(
        writer, makePrintJob(a.state.Archivio, printlayout::Filter::All, a.lines, QStringLiteral("Rubrica"))));
  }
  if (gBaseline > 0) st.counters["x_text_file"] = seconds / gBaseline;
}

// From the click on "Anteprima" to the first page drawn in the preview; the
// run over one record is the baseline of the others.
void BM_PreviewFirstPage(benchmark::State& st) {
  Archive a(static_cast<int>(st.range(0)));
  a.state.Archivio.clear();
  RubricaFrm frm(a.state, a.fake);
  frm.show();
  QCoreApplication::processEvents();
  int pages = 0;
  double seconds = 0;
  for (auto _ : st) {
    Clock::time_point start, shown;
    a.fake.modalScripts.push_back([&](QDialog& d) {
      start = Clock::now();
      d.findChild<QPushButton*>(QStringLiteral("previewButton"))->click();
    });
    a.fake.modalScripts.push_back([&](QDialog& d) {
      auto* w = d.findChild<QPrintPreviewWidget*>();
      benchmark::DoNotOptimize(w->grab());
      shown = Clock::now();
      pages = w->pageCount();
    });
    frm.findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
    seconds = std::chrono::duration<double>(shown - start).count();
    st.SetIterationTime(seconds);
  }
  st.counters["pages"] = pages;
  if (st.range(0) == 1)
    gPreviewOne = seconds;
  else if (gPreviewOne > 0)
    st.counters["x_one_record"] = seconds / gPreviewOne;
}

}  // namespace

BENCHMARK(BM_TextFileBaseline)->Arg(archive::MaxRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->Arg(archive::MaxRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPage)->Arg(1)->Arg(archive::MaxRecords)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return windowBenchmarkMain(argc, argv); }
