// What the user waits for in a sync with a real CardDAV server, each beside
// the bare transfer of the same cards with the same HTTP client: the first
// sync of a full archive against PUTs of its cards, and an incremental sync
// with one change against one PROPFIND of the whole address book.
// RUBRICA_BENCH_RECORDS sets the size (32767 by default).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "FakeContactStore.h"
#include "RadicaleServer.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/SyncState.h"
#include "platform/SyncService.h"

namespace {

std::map<std::string, double> seconds;

int records() {
  const char* n = std::getenv("RUBRICA_BENCH_RECORDS");
  return n && std::atoi(n) > 0 ? std::min(std::atoi(n), 32767) : 32767;
}

RecordTable archiveOf(int n) {
  RecordTable t;
  t.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    RecordRubrica r = makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i % 200),
                                 "06" + std::to_string(100000 + i));
    r.set(RecordRubrica::Citta, "ROMA");
    t.push_back(r);
  }
  return t;
}

syncservice::Result syncOnce(RadicaleServer& server, FileSystem& fs, const std::string& archive) {
  syncservice::Request r;
  r.account = SyncAccount{server.url().toStdString(), RadicaleServer::User, true, "/user/rubrica/", {}, ""};
  r.password = RadicaleServer::Password;
  r.archivePath = archive;
  return syncservice::run(fs, r);
}

void record(benchmark::State& state, const char* name, double s) {
  state.SetIterationTime(s);
  seconds[name] = s;
}

// One server for the program's syncs, another for the bare transfers, so
// both start from an empty address book.
void BM_FirstSync(benchmark::State& state) {
  for (auto _ : state) {
    RadicaleServer server;
    TestFolder dir;
    OsFileSystem fs;
    if (!server.start()) return state.SkipWithError("radicale did not start");
    writeBytes(dir.file("Rubrica.dat"), recordsBytes(archiveOf(records())));
    QElapsedTimer t;
    t.start();
    const auto r = syncOnce(server, fs, dir.file("Rubrica.dat"));
    record(state, "first sync", t.elapsed() / 1000.0);
    if (r.report.error || r.report.sent != records()) return state.SkipWithError("first sync failed");

    // One change, then the incremental sync and the bare PROPFIND beside it.
    RecordTable table = archiveOf(records());
    table[static_cast<std::size_t>(records() / 2)].set(RecordRubrica::Telefono, "06999999");
    writeBytes(dir.file("Rubrica.dat"), recordsBytes(table));
    t.restart();
    const auto inc = syncOnce(server, fs, dir.file("Rubrica.dat"));
    seconds["incremental sync"] = t.elapsed() / 1000.0;
    if (inc.report.error || inc.report.sent != 1) return state.SkipWithError("incremental sync failed");
    QtHttpTransport http(RadicaleServer::User, RadicaleServer::Password, {});
    HttpRequest propfind{
        "PROPFIND",
        QUrl(server.url() + "user/rubrica/"),
        {},
        "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:getetag/></D:prop></D:propfind>"};
    propfind.setHeader("Depth", "1");
    t.restart();
    const HttpResponse listed = http.send(propfind);
    seconds["bare PROPFIND"] = t.elapsed() / 1000.0;
    if (listed.status != 207) return state.SkipWithError("PROPFIND failed");
  }
}

void BM_BarePut(benchmark::State& state) {
  for (auto _ : state) {
    RadicaleServer server;
    if (!server.start()) return state.SkipWithError("radicale did not start");
    const RecordTable table = archiveOf(records());
    std::vector<QByteArray> cards;
    for (std::size_t i = 0; i < table.size(); ++i)
      cards.push_back(QByteArray::fromStdString(cardtext::fromRecord(table[i], "urn:uuid:b" + std::to_string(i))));
    QtHttpTransport http(RadicaleServer::User, RadicaleServer::Password, {});
    QElapsedTimer t;
    t.start();
    for (std::size_t i = 0; i < cards.size(); ++i) {
      HttpRequest put{"PUT", QUrl(server.url() + "user/rubrica/b" + QString::number(i) + ".vcf"), {}, cards[i]};
      put.setHeader("Content-Type", "text/vcard; charset=utf-8");
      put.setHeader("If-None-Match", "*");
      if (http.send(put).status != 201) return state.SkipWithError("PUT failed");
    }
    record(state, "bare PUTs", t.elapsed() / 1000.0);
  }
}

// The program's own share at the full size, with the server in memory: the
// first sync beside writing the same cards, an incremental sync beside
// reading the archive and the state it compares.
void BM_InMemory(benchmark::State& state) {
  for (auto _ : state) {
    TestFolder dir;
    OsFileSystem fs;
    FakeContactStore server;
    const RecordTable table = archiveOf(archive::MaxRecords);
    const std::string archive = dir.file("Rubrica.dat");
    writeBytes(archive, recordsBytes(table));
    syncrun::Options o{archive, syncstate::pathFor(archive), "/ab/", {}, nullptr, nullptr, nullptr, nullptr, nullptr};
    QElapsedTimer t;
    t.start();
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
      bytes += cardtext::fromRecord(table[i], "urn:uuid:b" + std::to_string(i)).size();
    seconds["32767 cards written"] = t.elapsed() / 1000.0;
    benchmark::DoNotOptimize(bytes);
    t.restart();
    if (syncrun::run(server, fs, o).sent != archive::MaxRecords) return state.SkipWithError("first sync failed");
    seconds["in-memory first"] = t.elapsed() / 1000.0;
    RecordTable changed = table;
    changed[100].set(RecordRubrica::Telefono, "06999999");
    writeBytes(archive, recordsBytes(changed));
    t.restart();
    std::string a, b;
    fs.readAll(archive, a);
    fs.readAll(o.statePath, b);
    seconds["archive+state read"] = t.elapsed() / 1000.0;
    t.restart();
    if (syncrun::run(server, fs, o).sent != 1) return state.SkipWithError("incremental sync failed");
    seconds["in-memory incremental"] = t.elapsed() / 1000.0;
    state.SetIterationTime(seconds["in-memory incremental"]);
  }
}

BENCHMARK(BM_InMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePut)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstSync)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void ratio(const char* what, const char* base) {
  if (!seconds.count(what) || !seconds.count(base)) return;
  std::printf("%-22s %8.3f s   %-20s %8.3f s   ratio %.2f\n", what, seconds[what], base, seconds[base],
              seconds[what] / seconds[base]);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%d records\n", records());
  ratio("first sync", "bare PUTs");
  ratio("incremental sync", "bare PROPFIND");
  std::printf("\nThe program's own work at 32767 records, server in memory:\n");
  ratio("in-memory first", "32767 cards written");
  ratio("in-memory incremental", "archive+state read");
  return 0;
}
