#pragma once
// What the tests of the dated copies share: moments, archives of n records,
// a folder's names, a plan into the test folder's "Copie".
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/Backups.h"

namespace backupsupport {

using backups::Cause;
using backups::LocalTime;

inline LocalTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return LocalTime{y, mo, d, h, mi, s}; }

inline std::string records(int n, const std::string& tail = std::string()) {
  RecordTable t;
  for (int i = 0; i < n; ++i) t.push_back(makeRecord("NOME " + std::to_string(i)));
  return recordsBytes(t) + tail;
}

inline std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (!std::filesystem::exists(folder)) return out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline backups::Plan planAt(const TestFolder& f, Cause cause, const LocalTime& now) {
  backups::Plan p;
  p.enabled = true;
  p.folder = f.file("Copie/");
  p.now = now;
  p.cause = cause;
  return p;
}

}  // namespace backupsupport
