// Finding each card's record again; the rule is written in SyncPlan.h.
#include <unordered_map>

#include "model/SyncPlan.h"

namespace syncplan {
namespace {

// The zero byte after each field keeps "AB" + "C" apart from "A" + "BC". The two flags make the
// key non-empty even for a record without text.
std::string contentKey(const RecordRubrica& r) {
  std::string k;
  for (const Field f : RecordRubrica::TextFields) {
    k += r.textView(f);
    k += '\0';
  }
  k += r.dialsTelephone() ? 'T' : 'F';
  k += r.isSupplier() ? 'F' : 'C';
  return k;
}

using Index = std::unordered_map<std::string, std::vector<int>>;

// Record numbers in each list ascend, which is why ties go to the first. Empty keys are left out,
// or records without a name or phone would match one another.
Index indexBy(const RecordTable& t, const std::function<std::string(const RecordRubrica&)>& key) {
  Index ix;
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::string k = key(t[i]);
    if (!k.empty()) ix[k].push_back(static_cast<int>(i));
  }
  return ix;
}

// One pass: each unmatched entry takes an unclaimed record with its key;
// `better` ranks candidates (higher wins), ties go to the first.
void pass(const RecordTable& table, const std::vector<SyncEntry>& entries, std::vector<int>& matches,
          std::vector<bool>& claimed, const std::function<std::string(const RecordRubrica&)>& key,
          const std::function<int(const SyncEntry&, int)>& better) {
  const Index ix = indexBy(table, key);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (matches[e] >= 0 || !entries[e].local) continue;
    const std::string k = key(entries[e].record);
    const auto found = k.empty() ? ix.end() : ix.find(k);
    if (found == ix.end()) continue;
    // Starting at -1 lets a candidate of rank 0 win when there is no better one.
    int best = -1, bestRank = -1;
    for (const int r : found->second) {
      if (claimed[static_cast<std::size_t>(r)]) continue;
      const int rank = better(entries[e], r);
      if (rank > bestRank) {
        best = r;
        bestRank = rank;
      }
    }
    if (best >= 0) {
      matches[e] = best;
      claimed[static_cast<std::size_t>(best)] = true;
    }
  }
}

}  // namespace

// The passes run from the strongest evidence to the weakest: whole content, then name, then phone,
// which still finds a renamed record. A record claimed by an earlier pass is closed to later ones,
// so changing the order changes the links.
std::vector<int> match(const RecordTable& table, const std::vector<SyncEntry>& entries) {
  std::vector<int> matches(entries.size(), -1);
  std::vector<bool> claimed(table.size(), false);
  auto samePlace = [](const SyncEntry& e, int r) { return e.position == r + 1 ? 1 : 0; };
  auto name = [](const RecordRubrica& r) { return std::string(r.textView(RecordRubrica::Nominativo)); };
  auto phone = [](const RecordRubrica& r) { return std::string(r.textView(RecordRubrica::Telefono)); };
  pass(table, entries, matches, claimed, contentKey, samePlace);
  pass(table, entries, matches, claimed, name, [&](const SyncEntry& e, int r) {
    const bool samePhone = table[static_cast<std::size_t>(r)].textView(RecordRubrica::Telefono) ==
                           e.record.textView(RecordRubrica::Telefono);
    // The same phone outweighs the same place: a namesake with that phone elsewhere ranks 2, one
    // at the old position with another phone 1.
    return (samePhone ? 2 : 0) + samePlace(e, r);
  });
  pass(table, entries, matches, claimed, phone, samePlace);
  return matches;
}

// decide uses this key to link unclaimed records to cards of equal content.
std::string contentKeyOf(const RecordRubrica& r) { return contentKey(r); }

}  // namespace syncplan
