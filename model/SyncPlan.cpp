/*
 * Compares the archive, the entries of the last sync and the server's cards, and plans the
 * uploads, downloads, deletions and conflicts that follow; neither side is changed here. toFetch
 * first names the cards to get, then decide takes them with the same matches and listing. Inside
 * decide the linked entries go first, because they settle deletions and room; cards without a
 * record follow and may link to unclaimed records or be appended. Records left over are uploaded
 * last.
 */
#include "model/SyncPlan.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

#include "model/Archive.h"
#include "model/CardText.h"

namespace syncplan {
namespace {

// The collection is known by its full address (so a state never carries
// over to another server); card hrefs are paths on that server.
std::string fileFor(const std::string& collection, const std::string& uid) {
  // Nine is the length of the prefix. Replacing other characters keeps the uid within one path
  // segment: "a/b.1" becomes "a_b_1".
  std::string name = uid.rfind("urn:uuid:", 0) == 0 ? uid.substr(9) : uid;
  std::string safe;
  for (const char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
  std::string base = collection;
  const std::size_t scheme = base.find("://");
  if (scheme != std::string::npos) {
    // Skipping the three characters of "://" makes this the first slash after the host; an address
    // without one yields "/".
    const std::size_t path = base.find('/', scheme + 3);
    base = path == std::string::npos ? std::string("/") : base.substr(path);
  }
  if (base.empty() || base.back() != '/') base += '/';
  return base + safe + ".vcf";
}

// Works on references to decide's arguments, so it must not outlive that call. matches[e] belongs
// to state.entries[e], with -1 for no record. The plan and `appends` grow as entries are handled,
// and room() reads both.
struct Decider {
  const RecordTable& table;
  const SyncState& state;
  const std::vector<int>& matches;
  const Listing& listing;
  const Fetched& fetched;
  const Choices& choices;
  const NewUid& newUid;
  Plan plan;
  int appends = 0;

  const ServerCard* card(const std::string& href) const {
    const auto f = fetched.find(href);
    return f == fetched.end() ? nullptr : &f->second;
  }
  std::optional<Choice> choice(const std::string& href) const {
    const auto c = choices.find(href);
    return c == choices.end() ? std::nullopt : std::optional<Choice>(c->second);
  }
  // Measures the archive as the plan would leave it so far: deletions already planned free places
  // and appended cards take them. The answer therefore depends on the order in which entries are
  // handled. Downloads that replace a record take no room.
  bool room() const {
    return table.size() - plan.localDeletes.size() + static_cast<std::size_t>(appends) <
           static_cast<std::size_t>(archive::MaxRecords);
  }
  // Entry -1 ties the upload to no earlier link. A record whose card was deleted on the server
  // also comes here and gets a new uid and address.
  void uploadNew(int record) {
    const std::string uid = newUid();
    const RecordRubrica& r = table[static_cast<std::size_t>(record)];
    plan.uploads.push_back({record, -1, fileFor(state.collection, uid), "", cardtext::fromRecord(r, uid), uid});
  }
  // Reads c.record without a check, so callers must have made sure the card could be read.
  void append(int entry, const std::string& href, const ServerCard& c) {
    ++appends;
    plan.downloads.push_back({-1, entry, href, c.etag, cardtext::uidOf(c.text), *c.record});
  }
  // An absent local record means it was deleted here, a null card that it was deleted there.
  // Keeping the old entry makes the disagreement come up again until a choice settles it.
  void conflict(std::size_t e, ConflictKind kind, const ServerCard* c) {
    const SyncEntry& en = state.entries[e];
    const int m = matches[e];
    const auto local = m >= 0 ? std::optional<RecordRubrica>(table[static_cast<std::size_t>(m)]) : std::nullopt;
    plan.conflicts.push_back({en.href, kind, local, c ? c->record : std::nullopt});
    plan.unchangedEntries.push_back(static_cast<int>(e));
  }
  void entry(std::size_t e);
  void bothChanged(std::size_t e, const ServerCard& c);
  void incoming(const std::string& href, int entry, std::unordered_map<std::string, std::vector<int>>& free);
};

// Needs a matched record and a readable card. Equal edits on both sides need only a new link, and
// a choice is looked up only when the mapped contents really differ. Uploads carry the etag of the
// fetched card, since its text is what the edit is merged into.
void Decider::bothChanged(std::size_t e, const ServerCard& c) {
  const SyncEntry& en = state.entries[e];
  const int m = matches[e];
  const RecordRubrica& local = table[static_cast<std::size_t>(m)];
  const RecordRubrica& server = *c.record;
  const int ie = static_cast<int>(e);
  if (cardtext::sameContent(local, server)) {
    plan.keeps.push_back({m, ie, en.href, c.etag, en.uid});
  } else if (cardtext::sameContent(server, en.record)) {
    // Only what the record does not map changed there: the edit goes onto the new card.
    plan.uploads.push_back({m, ie, en.href, c.etag, cardtext::merge(c.text, local, en.record), en.uid});
  } else if (const auto ch = choice(en.href); ch == Choice::KeepLocal) {
    plan.uploads.push_back({m, ie, en.href, c.etag, cardtext::merge(c.text, local, server), en.uid});
  } else if (ch == Choice::KeepServer) {
    plan.downloads.push_back({m, ie, en.href, c.etag, en.uid, server});
  } else {
    conflict(e, ConflictKind::BothChanged, &c);
  }
}

void Decider::entry(std::size_t e) {
  const SyncEntry& en = state.entries[e];
  const int m = matches[e];
  const int ie = static_cast<int>(e);
  const auto listed = listing.find(en.href);
  const ServerCard* c = card(en.href);
  // A card listed with a new etag but not fetched counts as deleted too, so a changed card has a
  // non-null c from here on.
  const bool serverDeleted = listed == listing.end() || (listed->second != en.etag && !c);
  // The last test catches a card that changed between the listing and the fetch.
  const bool serverChanged = !serverDeleted && (listed->second != en.etag || (c && c->etag != en.etag));
  if (serverChanged && !c->record) {  // a card this program cannot read is left alone
    plan.unchangedEntries.push_back(ie);
    return;
  }
  const bool localDeleted = m < 0;
  const bool localChanged = !localDeleted && !cardtext::sameContent(table[static_cast<std::size_t>(m)], en.record);
  // Gone on both sides: with nothing planned, nextState drops the entry.
  if (localDeleted && serverDeleted) return;
  if (localDeleted && !serverChanged) {
    plan.serverDeletes.push_back({ie, en.href, en.etag});
  } else if (localDeleted) {
    // The deletion goes ahead when the server's change left the mapped fields alone. Choosing the
    // server's card needs room for one more record; without it the conflict stays open.
    const auto ch = choice(en.href);
    if (cardtext::sameContent(*c->record, en.record) || ch == Choice::KeepLocal)
      plan.serverDeletes.push_back({ie, en.href, c->etag});
    else if (ch == Choice::KeepServer && room())
      append(ie, en.href, *c);
    else
      conflict(e, ConflictKind::DeletedHere, c);
  } else if (serverDeleted) {
    // An unedited record follows the server's deletion without asking; an edited one needs a
    // choice.
    const auto ch = choice(en.href);
    if (!localChanged || ch == Choice::KeepServer)
      plan.localDeletes.push_back({m, ie});
    else if (ch == Choice::KeepLocal)
      uploadNew(m);
    else
      conflict(e, ConflictKind::DeletedThere, nullptr);
  } else if (!serverChanged && !localChanged) {
    plan.keeps.push_back({m, ie, en.href, en.etag, en.uid});
  } else if (!serverChanged && !c) {  // the card to lay the edit on did not come: next time
    plan.unchangedEntries.push_back(ie);
  } else if (!serverChanged) {
    const RecordRubrica& local = table[static_cast<std::size_t>(m)];
    plan.uploads.push_back({m, ie, en.href, en.etag, cardtext::merge(c->text, local, en.record), en.uid});
  } else if (!localChanged) {
    // A new etag over the same mapped content renews the link without rewriting the record.
    if (cardtext::sameContent(*c->record, en.record))
      plan.keeps.push_back({m, ie, en.href, c->etag, en.uid});
    else
      plan.downloads.push_back({m, ie, en.href, c->etag, en.uid, *c->record});
  } else {
    bothChanged(e, *c);
  }
}

// Handles a card with no linked record; `entry` is -1 when the state does not know it. `free` maps
// content keys to unclaimed records.
void Decider::incoming(const std::string& href, int entry, std::unordered_map<std::string, std::vector<int>>& free) {
  const ServerCard* c = card(href);
  if (!c || !c->record) {
    // Reached for an unreadable card or one toFetch left out. If it is no longer listed, nothing
    // is planned and its entry goes.
    if (listing.count(href)) {
      ++plan.leftOnServer;
      // Without usable card text, the uid can only come from the old entry.
      const std::string uid = entry >= 0 ? state.entries[static_cast<std::size_t>(entry)].uid : std::string();
      plan.keeps.push_back({-1, entry, href, listing.at(href), uid});
    }
    return;
  }
  auto f = free.find(contentKeyOf(*c->record));
  // An equal record is linked instead of adding a copy, even when the archive is full. Taking it
  // out of the list keeps two cards from sharing it.
  if (f != free.end() && !f->second.empty()) {
    plan.keeps.push_back({f->second.front(), entry, href, c->etag, cardtext::uidOf(c->text)});
    f->second.erase(f->second.begin());
    return;
  }
  if (room()) {
    append(entry, href, *c);
  } else {
    ++plan.leftOnServer;
    plan.keeps.push_back({-1, entry, href, c->etag, cardtext::uidOf(c->text)});
  }
}

}  // namespace

namespace {

// Whether a card left on the server could come down, or be linked to a
// record, this time: the archive has room, or may have once the server's
// deletions are applied, or holds a record no card claims yet.
bool leftCardsMayMove(const RecordTable& table, const SyncState& state, const std::vector<int>& matches,
                      const Listing& listing) {
  if (table.size() < static_cast<std::size_t>(archive::MaxRecords)) return true;
  // From here the archive is full, so only a card missing from the listing or a record without an
  // entry can help.
  std::size_t claimed = 0;
  for (std::size_t e = 0; e < state.entries.size(); ++e) {
    if (!state.entries[e].local) continue;
    if (!listing.count(state.entries[e].href)) return true;
    if (matches[e] >= 0) ++claimed;
  }
  return claimed < table.size();
}

}  // namespace

std::vector<std::string> toFetch(const RecordTable& table, const SyncState& state, const std::vector<int>& matches,
                                 const Listing& listing) {
  std::vector<std::string> out;
  std::set<std::string> known;
  const bool leftMayMove = leftCardsMayMove(table, state, matches, listing);
  for (std::size_t e = 0; e < state.entries.size(); ++e) {
    const SyncEntry& en = state.entries[e];
    known.insert(en.href);
    const auto listed = listing.find(en.href);
    if (listed == listing.end()) continue;
    const int m = matches[e];
    // An edited record needs its card although the etag is unchanged, because decide merges the
    // edit into the card's text.
    const bool localChanged =
        m >= 0 && en.local && !cardtext::sameContent(table[static_cast<std::size_t>(m)], en.record);
    // A card the full archive has no room for is fetched again only when it changed.
    const bool wanted = en.local ? listed->second != en.etag || localChanged : listed->second != en.etag || leftMayMove;
    if (wanted) out.push_back(en.href);
  }
  for (const auto& [href, etag] : listing)
    if (!known.count(href)) out.push_back(href);
  return out;
}

Plan decide(const RecordTable& table, const SyncState& state, const std::vector<int>& matches, const Listing& listing,
            const Fetched& fetched, const Choices& choices, const NewUid& newUid) {
  Decider d{table, state, matches, listing, fetched, choices, newUid, Plan{}};
  d.plan.serverCount = listing.size();
  // Taken from the matches alone, so a record whose entry ends in a conflict or a deletion is not
  // offered to another card.
  std::vector<bool> claimed(table.size(), false);
  for (const int m : matches)
    if (m >= 0) claimed[static_cast<std::size_t>(m)] = true;
  for (std::size_t e = 0; e < state.entries.size(); ++e)
    if (state.entries[e].local) d.entry(e);
  std::unordered_map<std::string, std::vector<int>> free;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!claimed[i]) free[contentKeyOf(table[i])].push_back(static_cast<int>(i));
  std::set<std::string> known;
  for (std::size_t e = 0; e < state.entries.size(); ++e) {
    known.insert(state.entries[e].href);
    if (!state.entries[e].local) d.incoming(state.entries[e].href, static_cast<int>(e), free);
  }
  for (const auto& [href, etag] : listing)
    if (!known.count(href)) d.incoming(href, -1, free);
  // The map has no fixed order; sorting uploads the new records in archive order.
  std::vector<int> fresh;
  for (const auto& [key, records] : free) fresh.insert(fresh.end(), records.begin(), records.end());
  std::sort(fresh.begin(), fresh.end());
  for (const int r : fresh) d.uploadNew(r);
  // A member is not moved by a plain return, so the plan would be copied without std::move.
  return std::move(d.plan);
}

// Doubling avoids fractions: 5 of 10 is not most, 6 of 10 is. No deletions never count as most,
// even with nothing there. The server side is measured against the listing's size that decide
// stored.
bool deletesMostOf(const Plan& plan, std::size_t records) {
  return plan.localDeletes.size() * 2 > records || plan.serverDeletes.size() * 2 > plan.serverCount;
}

}  // namespace syncplan
