// What a sync leaves in the archive and in the state, given what the server
// accepted.
#include "model/SyncPlan.h"

namespace syncplan {
namespace {

std::vector<int> identity(std::size_t n) {
  std::vector<int> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<int>(i);
  return v;
}

}  // namespace

// Fills newIndex with the new place of each old record, -1 for a deleted one. Replacements use the
// old indices, so they come before the deletions close the gaps; new records go last, in plan
// order. Records A B C with record 1 deleted and a new D give A C D and newIndex 0, -1, 1.
RecordTable applyLocal(const RecordTable& table, const Plan& plan, std::vector<int>& newIndex) {
  RecordTable replaced = table;
  for (const Download& d : plan.downloads)
    if (d.record >= 0) replaced[static_cast<std::size_t>(d.record)] = d.content;
  std::vector<bool> gone(table.size(), false);
  for (const LocalDelete& d : plan.localDeletes) gone[static_cast<std::size_t>(d.record)] = true;
  RecordTable out;
  out.reserve(table.size() + plan.downloads.size());
  newIndex.assign(table.size(), -1);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (gone[i]) continue;
    newIndex[i] = static_cast<int>(out.size());
    out.push_back(replaced[i]);
  }
  for (const Download& d : plan.downloads)
    if (d.record < 0) out.push_back(d.content);
  return out;
}

// `before` must be the table the plan was made from, since the plan's record numbers index it.
// Steps that succeeded get a fresh link; those that did not keep their old entry, so the next sync
// sees the same difference again.
SyncState nextState(const SyncState& old, const RecordTable& before, const Plan& plan, const Outcome& outcome) {
  SyncState s;
  s.collection = old.collection;
  s.token = old.token;
  std::vector<int> at = identity(before.size());
  std::size_t appended = before.size();
  if (outcome.localApplied) {
    // Called only to fill `at`; the returned table is dropped.
    applyLocal(before, plan, at);
    // Index of the first new record: three records less one deletion put it at 2.
    appended = before.size() - plan.localDeletes.size();
  }
  // A new record has entry -1: when its upload fails nothing is stored, and it counts as new next
  // time.
  auto oldEntry = [&](int e) {
    if (e >= 0) s.entries.push_back(old.entries[static_cast<std::size_t>(e)]);
  };
  auto linked = [&](const std::string& href, const std::string& etag, const std::string& uid, int record,
                    const RecordRubrica& content, int entry) {
    SyncEntry n{href, etag, uid, record >= -1, content, 0};
    n.local = true;
    n.position = record + 1;
    if (n.uid.empty() && entry >= 0) n.uid = old.entries[static_cast<std::size_t>(entry)].uid;
    s.entries.push_back(std::move(n));
  };
  for (const Keep& k : plan.keeps) {
    // A card that stays only on the server has no content to remember.
    if (k.record < 0) {
      SyncEntry n;
      n.href = k.href;
      n.etag = k.etag;
      n.uid = k.uid;
      s.entries.push_back(std::move(n));
    } else {
      linked(k.href, k.etag, k.uid, at[static_cast<std::size_t>(k.record)], before[static_cast<std::size_t>(k.record)],
             k.entry);
    }
  }
  for (const int e : plan.unchangedEntries) oldEntry(e);
  for (std::size_t i = 0; i < plan.uploads.size(); ++i) {
    const Upload& u = plan.uploads[i];
    // A result list that ends early counts as not accepted.
    if (i < outcome.uploaded.size() && outcome.uploaded[i])
      linked(u.href, *outcome.uploaded[i], u.uid, at[static_cast<std::size_t>(u.record)],
             before[static_cast<std::size_t>(u.record)], u.entry);
    else
      oldEntry(u.entry);
  }
  for (std::size_t i = 0; i < plan.serverDeletes.size(); ++i)
    if (i >= outcome.deleted.size() || !outcome.deleted[i]) oldEntry(plan.serverDeletes[i].entry);
  for (const Download& d : plan.downloads) {
    if (!outcome.localApplied) {
      oldEntry(d.entry);
      continue;
    }
    // Counts up in the same order in which applyLocal appends, or the positions would point at
    // other records.
    const int record = d.record >= 0 ? at[static_cast<std::size_t>(d.record)] : static_cast<int>(appended++);
    linked(d.href, d.etag, d.uid, record, d.content, d.entry);
  }
  if (!outcome.localApplied)
    for (const LocalDelete& d : plan.localDeletes) oldEntry(d.entry);
  return s;
}

}  // namespace syncplan
