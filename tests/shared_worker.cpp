// Another instance of the program on the same folder, for the tests of
// shared archives: it works the archive routines over the real file system
// and prints one line per outcome on standard output.
//   add FILE NAME           load, add a record NAME, save
//   delete FILE INDEX       delete the record at INDEX
//   put FILE INDEX NAME     load, make the record at INDEX "NAME" (address
//                           "VIA NAME"), save
//   hold FILE MS            take the lock of FILE, print "held", keep it MS
//   stress FILE ID MS SEED  for MS milliseconds: load, add "W<ID>-<n>", save;
//                           prints "done NAME", "refused NAME", "busy NAME"
//                           or "unreported NAME" (false with no message)
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/GuardedWrite.h"

namespace {

void setUp(ProgramState& s, const std::string& file) {
  s.FileRubrica = file;
  s.NomeRubrica = "Rubrica";
  // The program folder is the archive's, as for the instance under test:
  // its copies go there, never into the folder the test runs in.
  const auto slash = file.find_last_of('/');
  if (slash != std::string::npos) s.PercorsoProgramma = file.substr(0, slash + 1);
}

void say(const std::string& what, const std::string& name) {
  std::printf("%s %s\n", what.c_str(), name.c_str());
  std::fflush(stdout);
}

// The outcome of one save, as the user was told it.
std::string outcome(bool saved, const FakePlatform& fake, const ProgramState& s) {
  if (saved) return fake.messages.empty() ? "done" : "unreported";
  if (fake.messages.empty()) return "unreported";
  const QString& text = fake.messages.front().text;
  if (text == changedText(s)) return "refused";
  return text.contains(QString::fromUtf8("è in uso da")) ? "busy" : "failed";
}

bool addOne(ProgramState& s, FakePlatform& fake, const std::string& name) {
  if (CaricaRubrica(s, fake, nullptr) == archive::LoadResult::Failed) return false;
  s.Archivio.push_back(makeRecord(name, "VIA " + name));
  return SalvaRubrica(s, fake);
}

int stress(const std::string& file, const std::string& id, int ms, unsigned seed) {
  std::mt19937 rnd(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
    ProgramState s;
    setUp(s, file);
    FakePlatform fake;
    const std::string name = "W" + id + "-" + std::to_string(n);
    if (CaricaRubrica(s, fake, nullptr) == archive::LoadResult::Failed) {
      say("failed", name);
      continue;
    }
    // The user types for a while between the load and the save.
    std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 3000));
    s.Archivio.push_back(makeRecord(name, "VIA " + name));
    const bool saved = SalvaRubrica(s, fake);
    say(outcome(saved, fake, s), name);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string cmd = argv[1];
  const std::string file = argv[2];
  ProgramState s;
  setUp(s, file);
  FakePlatform fake;
  if (cmd == "add") {
    say(outcome(addOne(s, fake, argv[3]), fake, s), argv[3]);
    return 0;
  }
  if (cmd == "delete") {
    CancellaRecord(s, fake, static_cast<std::int16_t>(std::stoi(argv[3])), nullptr);
    say(fake.messages.empty() ? "done" : "failed", argv[3]);
    return 0;
  }
  if (cmd == "put" && argc >= 5) {
    const auto at = static_cast<std::size_t>(std::stoi(argv[3]));
    const bool loaded = CaricaRubrica(s, fake, nullptr) == archive::LoadResult::Loaded;
    if (!loaded || at < 1 || at > s.Archivio.size()) return 3;
    s.Archivio[at - 1] = makeRecord(argv[4], std::string("VIA ") + argv[4]);
    say(outcome(SalvaRubrica(s, fake), fake, s), argv[4]);
    return 0;
  }
  if (cmd == "hold") {
    OsFileSystem fs;
    shared::FileLock lock(fs, file);
    if (lock.result() != shared::FileLock::Result::Taken) return 3;
    say("held", file);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[3])));
    return 0;
  }
  if (cmd == "stress" && argc >= 6)
    return stress(file, argv[3], std::stoi(argv[4]), static_cast<unsigned>(std::stoul(argv[5])));
  return 2;
}
