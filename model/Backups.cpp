// The pure rules of the copies: names, the keeping rule, the check of a copy.
#include "model/Backups.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "model/Archive.h"
#include "model/Record.h"

namespace backups {

namespace {

// parseCopyName compares this exactly, while baseName accepts it in any letter case.
constexpr const char* Extension = ".dat";

struct CauseName {
  Cause cause;
  const char* word;
};
// These words are part of the names on disk: after a change to one, parseCopyName no longer knows
// the copies that carry the old word. Giorno has no row, which is why its word is empty.
constexpr CauseName Causes[] = {{Cause::Importazione, "importazione"},
                                {Cause::Sincronizzazione, "sincronizzazione"},
                                {Cause::Conversione, "conversione"},
                                {Cause::Cancellazione, "cancellazione"},
                                {Cause::Ripristino, "ripristino"}};

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can have, hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string dateText(const LocalTime& t) {
  char buf[32];
  // The padding with zeros gives each part a fixed place, which readDate relies on.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

// Exactly `count` digits from `at` on, as a number; -1 otherwise.
int digits(const std::string& s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Looks at the first ten characters only; what follows is the caller's to check. A part that is
// not all digits comes back as -1 and fails the range test. The day is not checked against the
// month, so 2026-02-31 passes.
bool readDate(const std::string& s, LocalTime& t) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  t.year = digits(s, 0, 4);
  t.month = digits(s, 5, 2);
  t.day = digits(s, 8, 2);
  return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31;
}

bool readTime(const std::string& s, LocalTime& t) {
  t.hour = digits(s, 0, 2);
  t.minute = digits(s, 2, 2);
  t.second = digits(s, 4, 2);
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

}  // namespace

const char* causeWord(Cause cause) {
  for (const CauseName& c : Causes)
    if (c.cause == cause) return c.word;
  return "";
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The test on the length leaves a file called just ".dat" with its name, so the base does not
  // become empty.
  if (name.size() > 4 && lower(name.substr(name.size() - 4)) == Extension) name.resize(name.size() - 4);
  return name;
}

std::string dayCopyName(const std::string& base, const LocalTime& when) {
  return base + "-" + dateText(when) + Extension;
}

std::string bulkCopyName(const std::string& base, const LocalTime& when, Cause cause) {
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d", when.hour, when.minute, when.second);
  return base + "-" + dateText(when) + "-" + hms + "-" + causeWord(cause) + Extension;
}

std::optional<CopyName> parseCopyName(const std::string& name, const std::string& base) {
  const std::string head = base + "-";
  const std::size_t ext = std::char_traits<char>::length(Extension);
  // The shortest match is a day's copy: for "Rubrica" that is 8 + 10 + 4 = 22 characters.
  if (name.size() < head.size() + 10 + ext || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - ext, ext, Extension) != 0)
    return std::nullopt;
  // For "Rubrica-casa-2026-12-24.dat" and the base "Rubrica" this is "casa-2026-12-24", which is
  // no date, so one archive never claims the copies of another with a longer name.
  const std::string middle = name.substr(head.size(), name.size() - head.size() - ext);
  CopyName c;
  if (!readDate(middle, c.when)) return std::nullopt;
  if (middle.size() == 10) return c;
  // In "2026-12-24-093005-importazione" the dashes stand at 10 and 17, the time at 11 to 16 and
  // the word from 18 on; 19 leaves room for at least one letter.
  if (middle.size() < 19 || middle[10] != '-' || middle[17] != '-' || !readTime(middle.substr(11, 6), c.when))
    return std::nullopt;
  const std::string word = middle.substr(18);
  for (const CauseName& k : Causes)
    if (word == k.word) {
      c.bulk = true;
      c.cause = k.cause;
      return c;
    }
  return std::nullopt;
}

std::vector<std::string> toRemove(const std::vector<std::string>& names, const std::string& base,
                                  const std::vector<std::string>& justMade, const LocalTime& now) {
  // `name` points into the caller's `names`, and `kept` below compares these addresses, not the
  // texts.
  struct Dated {
    long long key;
    const std::string* name;
  };
  std::vector<Dated> days, bulks;
  for (const std::string& n : names) {
    const auto c = parseCopyName(n, base);
    if (!c) continue;
    // Dated after now: the clock was set back. Such copies wait.
    if (c->bulk ? c->when.key() > now.key() : c->when.dayKey() > now.dayKey()) continue;
    (c->bulk ? bulks : days).push_back({c->bulk ? c->when.key() : c->when.dayKey(), &n});
  }
  const auto newestFirst = [](const Dated& a, const Dated& b) { return a.key > b.key; };
  std::sort(days.begin(), days.end(), newestFirst);
  std::sort(bulks.begin(), bulks.end(), newestFirst);
  std::set<const std::string*> kept;
  // Counts copies, not calendar days: after a month without a write the newest 14 still stay.
  for (std::size_t i = 0; i < days.size() && i < static_cast<std::size_t>(KeptDays); ++i) kept.insert(days[i].name);
  std::set<long long> months;
  for (const Dated& d : days) {
    // The day key 20261224 gives the month 202612.
    const long long month = d.key / 100;
    if (months.count(month)) continue;
    // The days run from newest to oldest, so any month not met yet is older than those already
    // counted. Months whose newest copy is kept as a recent day count towards the limit too.
    if (months.size() >= static_cast<std::size_t>(KeptMonths)) break;
    months.insert(month);
    kept.insert(d.name);  // the newest of its month
  }
  for (std::size_t i = 0; i < bulks.size() && i < static_cast<std::size_t>(KeptBulk); ++i) kept.insert(bulks[i].name);
  std::vector<std::string> out;
  // The strings in `justMade` are other objects than those in `names`, so they are compared by
  // text.
  for (const auto* list : {&days, &bulks})
    for (const Dated& d : *list)
      if (!kept.count(d.name) && std::find(justMade.begin(), justMade.end(), *d.name) == justMade.end())
        out.push_back(*d.name);
  return out;
}

bool damaged(std::uint64_t length) {
  const std::uint64_t records = archive::countRecords(length);
  // A tail long enough to count as a record makes the product exceed the length; a shorter tail is
  // not counted and passes.
  return records * RecordRubrica::Size > length || records > static_cast<std::uint64_t>(archive::MaxRecords);
}

std::string folderFor(const std::string& programFolder, const std::string& chosen) {
  std::string f = chosen.empty() ? programFolder + DefaultFolder : chosen;
  // `f` is never empty here, as an empty choice was replaced by the default folder, so back() is
  // valid.
  if (f.back() != '/' && f.back() != '\\') f += '/';
  return f;
}

std::string whenText(const CopyName& c) {
  char buf[40];
  // A day's copy has no time of day in its name, so none is shown rather than 00:00:00.
  if (c.bulk)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.when.day, c.when.month, c.when.year, c.when.hour,
                  c.when.minute, c.when.second);
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.when.day, c.when.month, c.when.year);
  return buf;
}

std::string causeText(const CopyName& c) { return c.bulk ? causeWord(c.cause) : "copia del giorno"; }

std::string restoreQuestion(const std::string& archiveName, std::uint64_t recordsNow, const Entry& copy) {
  return "Sostituire l'archivio '" + archiveName + "' (" + std::to_string(recordsNow) + " record) con la copia del " +
         whenText(copy.what) + " (" + std::to_string(copy.records) + " record)?";
}

}  // namespace backups
