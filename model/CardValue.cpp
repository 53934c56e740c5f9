/*
 * Forms single property values without touching a card. decoded rebuilds a content line for the
 * vcard parser and gives the value back unchanged when nothing is encoded or a step fails.
 * revision works in integer arithmetic alone, so no time zone setting affects it, and revisionNow
 * feeds it the system clock.
 */
#include "model/CardValue.h"

#include <chrono>
#include <cstdio>
#include <deque>

#include "model/VCardSyntax.h"

namespace cardvalue {

std::string decoded(const std::vector<std::string>& params, const std::string& value) {
  vcard::syntax::Property p;
  std::string line = "X";
  for (const std::string& param : params) line += ";" + param;
  line += ":" + value;
  std::string_view raw;
  if (!vcard::syntax::parseLine({line, 1}, p, raw) || (!p.quotedPrintable && p.charset.empty())) return value;
  std::deque<std::string> owned;
  return vcard::syntax::decodeValue(p, raw, owned) ? std::string(p.value) : value;
}

std::string telUri(const std::string& number) {
  std::string out = "tel:";
  // A run of blanks gives one "-": "02  123" becomes "tel:02-123".
  for (const char c : number)
    if (c != ' ' || out.back() != '-') out += c == ' ' ? '-' : c;
  return out;
}

std::string revision(std::int64_t t) {
  // The civil date of a day count (days from 1970-01-01), proleptic Gregorian.
  std::int64_t days = t / 86400, secs = t % 86400;
  // Division truncates toward zero, so a moment before 1970 leaves negative seconds: t = -1
  // becomes day -1, second 86399.
  if (secs < 0) secs += 86400, --days;
  // Days now count from 1 March of year 0, which puts the leap day last in its year; for t = 0,
  // era 4, yoe 369 and doy 306 give 1 January 1970.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char s[96];
  std::snprintf(s, sizeof s, "%04lld%02lld%02lldT%02lld%02lld%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return s;
}

std::string revisionNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return revision(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace cardvalue
