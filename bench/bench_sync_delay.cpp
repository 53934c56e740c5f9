// The first upload of an archive to a server 20 ms away (a relay on
// 127.0.0.1 that holds every byte for half that in each direction, in front
// of the system's radicale): the program's sync beside the same PUTs one at
// a time with the same HTTP client, and beside vdirsyncer uploading the same
// cards, each on a fresh server, in alternated rounds; medians are printed.
// The server is radicale without the work at every write that grows with
// the book (bench/indexed/radicale): as shipped, 5,000 cards take it many
// minutes whatever the client does.
// RUBRICA_BENCH_RECORDS sets the size (5000 by default), RUBRICA_BENCH_ROUNDS
// the rounds (3), RUBRICA_BENCH_DELAY_MS the round trip (20).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "RadicaleServer.h"
#include "TestSupport.h"
#include "model/CardText.h"
#include "platform/SyncService.h"

namespace {

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

int records() { return std::min(setting("RUBRICA_BENCH_RECORDS", 5000), 32767); }

std::map<std::string, std::vector<double>> seconds;

RecordTable archiveOf(int n) {
  RecordTable t;
  for (int i = 0; i < n; ++i) {
    RecordRubrica r = makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i % 200),
                                 "06" + std::to_string(100000 + i));
    r.set(RecordRubrica::Citta, "ROMA");
    t.push_back(r);
  }
  return t;
}

// The relay in front of `server`; stopped with it.
class Delayed {
 public:
  Delayed() {
    if (!server_.start()) return;
    relay_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(BENCH_DIR "/delay_proxy.py"), QString::number(server_.port()),
                  QString::number(setting("RUBRICA_BENCH_DELAY_MS", 20))});
    if (relay_.waitForReadyRead(10000)) port_ = relay_.readLine().trimmed().toInt();
  }
  ~Delayed() {
    relay_.kill();
    relay_.waitForFinished(5000);
  }
  bool ready() const { return port_ > 0; }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

 private:
  RadicaleServer server_;
  QProcess relay_;
  int port_ = 0;
};

bool programSync(const Delayed& d) {
  TestFolder dir;
  OsFileSystem fs;
  writeBytes(dir.file("Rubrica.dat"), recordsBytes(archiveOf(records())));
  syncservice::Request r;
  r.account = SyncAccount{d.url().toStdString(), RadicaleServer::User, true, "/user/rubrica/", {}, ""};
  r.password = RadicaleServer::Password;
  r.archivePath = dir.file("Rubrica.dat");
  QElapsedTimer t;
  t.start();
  const auto done = syncservice::run(fs, r);
  seconds["program's first sync"].push_back(t.elapsed() / 1000.0);
  return !done.report.error && done.report.sent == records();
}

std::vector<QByteArray> cards() {
  const RecordTable table = archiveOf(records());
  std::vector<QByteArray> out;
  for (std::size_t i = 0; i < table.size(); ++i)
    out.push_back(QByteArray::fromStdString(cardtext::fromRecord(table[i], "urn:uuid:b" + std::to_string(i))));
  return out;
}

bool onePutAtATime(const Delayed& d) {
  const std::vector<QByteArray> all = cards();
  QtHttpTransport http(RadicaleServer::User, RadicaleServer::Password, {});
  QElapsedTimer t;
  t.start();
  for (std::size_t i = 0; i < all.size(); ++i) {
    HttpRequest put{"PUT", QUrl(d.url() + "user/rubrica/b" + QString::number(i) + ".vcf"), {}, all[i]};
    put.setHeader("Content-Type", "text/vcard; charset=utf-8");
    put.setHeader("If-None-Match", "*");
    if (http.send(put).status != 201) return false;
  }
  seconds["PUTs one at a time"].push_back(t.elapsed() / 1000.0);
  return true;
}

bool run(QProcess& p, const QStringList& args, int timeoutMs) {
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("vdirsyncer"), args);
  p.write("y\ny\ny\n");
  p.closeWriteChannel();
  return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool vdirsyncer(const Delayed& d) {
  TestFolder dir;
  QDir().mkpath(QString::fromStdString(dir.file("cards")));
  const std::vector<QByteArray> all = cards();
  for (std::size_t i = 0; i < all.size(); ++i)
    writeBytes(dir.file("cards/b" + std::to_string(i) + ".vcf"), all[i].toStdString());
  const std::string config = "[general]\nstatus_path = \"" + dir.file("status/") +
                             "\"\n[pair p]\na = \"here\"\nb = \"there\"\ncollections = null\n"
                             "[storage here]\ntype = \"filesystem\"\npath = \"" +
                             dir.file("cards/") +
                             "\"\nfileext = \".vcf\"\n[storage there]\ntype = \"carddav\"\nurl = \"" +
                             d.url().toStdString() + "user/rubrica/\"\nusername = \"" + RadicaleServer::User +
                             "\"\npassword = \"" + RadicaleServer::Password + "\"\n";
  writeBytes(dir.file("config"), config);
  const QString c = QString::fromStdString(dir.file("config"));
  QProcess discover, sync;
  if (!run(discover, {QStringLiteral("-c"), c, QStringLiteral("discover")}, 60000)) {
    std::fprintf(stderr, "vdirsyncer discover: %s\n", discover.readAll().constData());
    return false;
  }
  QElapsedTimer t;
  t.start();
  if (!run(sync, {QStringLiteral("-c"), c, QStringLiteral("sync")}, 3600000)) {
    std::fprintf(stderr, "vdirsyncer sync: %s\n", sync.readAll().right(2000).constData());
    return false;
  }
  seconds["vdirsyncer"].push_back(t.elapsed() / 1000.0);
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_DelayedFirstUpload(benchmark::State& state) {
  const bool peer = QProcess::execute(QStringLiteral("sh"),
                                      {QStringLiteral("-c"), QStringLiteral("command -v vdirsyncer >/dev/null")}) == 0;
  for (auto _ : state) {
    for (int round = 0; round < setting("RUBRICA_BENCH_ROUNDS", 3); ++round) {
      // Alternated, each on a fresh server: the machine's load falls on all alike.
      for (int which = 0; which < 3; ++which) {
        const Delayed d;
        if (!d.ready()) return state.SkipWithError("radicale or the relay did not start");
        const int step = (which + round) % 3;
        const bool ok = step == 0 ? programSync(d) : step == 1 ? onePutAtATime(d) : !peer || vdirsyncer(d);
        if (!ok)
          return state.SkipWithError(step == 0 ? "the sync failed" : step == 1 ? "a PUT failed" : "vdirsyncer failed");
      }
    }
    state.SetIterationTime(median(seconds["program's first sync"]));
  }
}

BENCHMARK(BM_DelayedFirstUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The system's radicale without its write cost that grows with the book (bench/indexed/radicale).
  qputenv("PATH", QByteArray(BENCH_DIR "/indexed:") + qgetenv("PATH"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double program = median(seconds["program's first sync"]);
  std::printf("\nfirst upload of %d cards, %d ms round trip, medians of %zu rounds\n", records(),
              setting("RUBRICA_BENCH_DELAY_MS", 20), seconds["program's first sync"].size());
  std::printf("%-22s %8.2f s\n", "program's first sync", program);
  for (const char* base : {"PUTs one at a time", "vdirsyncer"}) {
    if (seconds[base].empty()) continue;
    const double b = median(seconds[base]);
    std::printf(
        "%-22s %8.2f s   %.2fx faster than this (target: 3x faster than one at a time, faster than vdirsyncer)\n", base,
        b, b / program);
  }
  return 0;
}
