#pragma once
// The computer's own clock, as the names of the copies write it.
#include <ctime>

#include "model/Backups.h"

inline backups::LocalTime localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
#ifdef _WIN32
  localtime_s(&t, &now);
#else
  localtime_r(&now, &t);
#endif
  backups::LocalTime l;
  l.year = t.tm_year + 1900;
  l.month = t.tm_mon + 1;
  l.day = t.tm_mday;
  l.hour = t.tm_hour;
  l.minute = t.tm_min;
  l.second = t.tm_sec;
  return l;
}
