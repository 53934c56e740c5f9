#pragma once
// Shared by the exchange tests: records from UTF-8 texts, contacts as one line.
#include <QString>
#include <string>
#include <vector>

#include "model/Ansi.h"
#include "model/Contact.h"
#include "model/Record.h"

// The nine texts (UTF-8, stored as 1252) in the main window's order, then the two codes.
inline RecordRubrica fullRecord(const std::vector<std::string>& texts, char chiamata = 'T', char tipo = 'C') {
  RecordRubrica r;
  for (std::size_t i = 0; i < RecordRubrica::TextFields.size(); ++i)
    r.set(RecordRubrica::TextFields[i], i < texts.size() ? ansi::encode(texts[i]).value_or("?") : std::string());
  r.set(RecordRubrica::Chiamata, std::string(1, chiamata));
  r.set(RecordRubrica::Tipo, std::string(1, tipo));
  return r;
}

// "name|street|cap|city|region|phone|mobile|email|web|T or F|F or C"
inline QString describe(const Contact& c) {
  const std::string s = c.name + "|" + c.street + "|" + c.postalCode + "|" + c.city + "|" + c.region + "|" + c.phone +
                        "|" + c.mobile + "|" + c.email + "|" + c.web + "|" + (c.dialMobile ? "F" : "T") + "|" +
                        (c.supplier ? "F" : "C");
  return QString::fromStdString(s);
}
