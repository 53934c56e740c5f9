#pragma once
// Records written as short specs in the tables of the sync tests.
#include <QStringList>
#include <string>

#include "TestSupport.h"

// "NAME|TEL|ADDRESS"
inline RecordRubrica rec(const std::string& spec) {
  const auto a = spec.find('|'), b = spec.find('|', a + 1);
  return makeRecord(spec.substr(0, a), b == std::string::npos ? "" : spec.substr(b + 1),
                    spec.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
}

inline RecordTable table(const QStringList& specs) {
  RecordTable t;
  for (const QString& s : specs) t.push_back(rec(s.toStdString()));
  return t;
}
