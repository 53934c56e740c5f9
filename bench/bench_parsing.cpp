// The readers a server or a file can feed very long input: vCard unfolding
// of a quoted-printable value, the card merge of a long folded note, the DAV
// reader on deep nesting. Each at 1, 2, 4 and 8 MB beside a plain scan of the
// same bytes; the time per MB printed at the end stays flat when the reader
// is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "ExchangeSupport.h"
#include "TestSupport.h"
#include "model/CardText.h"
#include "model/VCard.h"
#include "platform/DavXml.h"

namespace {

constexpr std::size_t kMB = 1 << 20;

// One 2.1 card whose address is `bytes` long, quoted-printable, a soft break every 74 octets.
std::string quotedPrintableCard(std::size_t bytes) {
  std::string out = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:ROSSI\r\nADR;ENCODING=QUOTED-PRINTABLE:;;";
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes; i += 3) {
    out += "=41";
    if ((line += 3) >= 72) out += "=\r\n", line = 0;
  }
  return out + "\r\nEND:VCARD\r\n";
}

// The same card whose head never closes its quote: read to the end, then refused.
std::string unclosedHead(std::size_t bytes) {
  std::string card = quotedPrintableCard(bytes);
  card.insert(card.find("ADR;") + 4, "X=\"a;");
  return card;
}

// A 2.1 card with a quoted-printable note of `bytes`, soft breaks as above, for the merge.
std::string cardWithNote(std::size_t bytes) {
  std::string card = quotedPrintableCard(bytes);
  const std::size_t at = card.find("ADR;");
  card.replace(at, 4, "NOTE;");
  return card;
}

std::string nesting(std::size_t bytes) {
  std::string out = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
  const std::size_t depth = bytes / 7;
  out.reserve(bytes + 64);
  for (std::size_t i = 0; i < depth; ++i) out += "<d:a>";
  for (std::size_t i = 0; i < depth && out.size() < 2 * bytes + 64; ++i) out += "</d:a>";
  return out + "</d:multistatus>";
}

const std::string& input(int kind, std::size_t mb) {
  static std::map<std::pair<int, std::size_t>, std::string> made;
  std::string& s = made[{kind, mb}];
  if (s.empty())
    s = kind == 0   ? quotedPrintableCard(mb * kMB)
        : kind == 1 ? cardWithNote(mb * kMB)
        : kind == 2 ? nesting(mb * kMB)
                    : unclosedHead(mb * kMB);
  return s;
}

// The baseline: a copy of the bytes and one pass over them.
void BM_Plain(benchmark::State& st) {
  const std::string& s = input(static_cast<int>(st.range(0)), static_cast<std::size_t>(st.range(1)));
  for (auto _ : st) {
    std::string copy = s;
    benchmark::DoNotOptimize(std::count(copy.begin(), copy.end(), '\n'));
  }
}

void BM_VCardUnfold(benchmark::State& st) {
  const std::string& s = input(0, static_cast<std::size_t>(st.range(1)));
  for (auto _ : st) {
    const vcard::ReadResult r = vcard::read(s);
    if (r.error || r.contacts.size() != 1) st.SkipWithError("not read");
  }
}

void BM_VCardRefused(benchmark::State& st) {
  const std::string& s = input(3, static_cast<std::size_t>(st.range(1)));
  for (auto _ : st)
    if (!vcard::read(s).error) st.SkipWithError("not refused");
}

void BM_CardMerge(benchmark::State& st) {
  const std::string& s = input(1, static_cast<std::size_t>(st.range(1)));
  const RecordRubrica before = fullRecord({"ROSSI"}), now = fullRecord({"ROSSI", "", "", "", "", "0832 1"});
  for (auto _ : st) benchmark::DoNotOptimize(cardtext::merge(s, now, before).size());
}

void BM_DavNesting(benchmark::State& st) {
  const QByteArray xml = QByteArray::fromStdString(input(2, static_cast<std::size_t>(st.range(1))));
  for (auto _ : st) benchmark::DoNotOptimize(davxml::parse(xml).responses.size());
}

class PerMegabyte : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void sizes(benchmark::internal::Benchmark* b, int kind) {
  for (int mb : {1, 2, 4, 8}) b->Args({kind, mb});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Plain)->Apply([](benchmark::internal::Benchmark* b) {
  for (int k : {0, 1, 2, 3}) sizes(b, k);
});
BENCHMARK(BM_VCardUnfold)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 0); });
BENCHMARK(BM_VCardRefused)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 3); });
BENCHMARK(BM_CardMerge)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 1); });
BENCHMARK(BM_DavNesting)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 2); });

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerMegabyte reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nms per MB (flat when linear), beside the plain copy and scan of the same bytes\n");
  const char* names[] = {"BM_VCardUnfold", "BM_CardMerge", "BM_DavNesting", "BM_VCardRefused"};
  for (int k = 0; k < 4; ++k) {
    std::printf("  %-15s", names[k] + 3);
    for (int mb : {1, 2, 4, 8}) {
      const std::string args = "/" + std::to_string(k) + "/" + std::to_string(mb);
      const std::string program = std::string(names[k]) + args, plain = "BM_Plain" + args;
      if (!reporter.ms.count(program) || !reporter.ms.count(plain)) continue;
      std::printf("  %d MB: %7.2f ms/MB (%5.1fx plain)", mb, reporter.ms[program] / mb,
                  reporter.ms[program] / reporter.ms[plain]);
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
