#include "model/SyncRun.h"

#include "model/ArchiveSession.h"
#include "model/CardText.h"

namespace syncrun {
namespace {

// A card changed meanwhile (412) is decided again with what the server has
// now; after this many rounds the rest waits for the next sync.
constexpr int kRounds = 3;

syncplan::Listing fullListing(const SyncState& state, const cardserver::Listing& got) {
  if (got.complete) return got.cards;
  syncplan::Listing l;
  for (const SyncEntry& e : state.entries) l[e.href] = e.etag;
  for (const auto& [href, etag] : got.cards) l[href] = etag;
  for (const std::string& href : got.removed) l.erase(href);
  return l;
}

struct Round {
  CardServer& server;
  FileSystem& fs;
  const Options& opt;
  Report& rep;
  bool retry = false;

  ArchiveSession archive;  // the archive as this round read it
  shared::Fingerprint loaded;

  std::optional<Error> saveState(const SyncState& s) { return syncstate::save(fs, opt.statePath, s); }
  std::optional<Error> writeArchive(const RecordTable& next);
  bool run();
  bool write(const syncplan::Plan& plan, syncplan::Outcome& out, std::optional<Error>& error);
};

bool Round::write(const syncplan::Plan& plan, syncplan::Outcome& out, std::optional<Error>& error) {
  const std::size_t total = plan.uploads.size() + plan.serverDeletes.size();
  std::size_t done = 0;
  out.uploaded.assign(plan.uploads.size(), std::nullopt);
  out.deleted.assign(plan.serverDeletes.size(), false);
  for (std::size_t i = 0; i < plan.uploads.size(); ++i) {
    const syncplan::Upload& u = plan.uploads[i];
    const auto r = server.put(u.href, u.card, u.ifMatch);
    if (!r) return error = r.error(), false;
    if (r->outcome == cardserver::Written::Changed)
      retry = true;
    else
      out.uploaded[i] = r->etag, ++rep.sent;
    if (opt.progress) opt.progress(++done, total);
  }
  for (std::size_t i = 0; i < plan.serverDeletes.size(); ++i) {
    const syncplan::ServerDelete& d = plan.serverDeletes[i];
    const auto r = server.remove(d.href, d.etag);
    if (!r) return error = r.error(), false;
    if (r->outcome == cardserver::Written::Changed)
      retry = true;
    else
      out.deleted[i] = true, ++rep.deleted;
    if (opt.progress) opt.progress(++done, total);
  }
  return true;
}

// Only over the archive as this round read it, under its lock: an edit saved
// by another instance meanwhile is never overwritten.
std::optional<Error> Round::writeArchive(const RecordTable& next) {
  ArchiveWrite w = archive.replace(fs, loaded, next);
  if (w.kind == shared::WriteOutcome::Kind::Changed)
    w.error->description += " Durante la sincronizzazione nulla è cambiato in questo archivio: riprovare.";
  return w.error;
}

bool Round::run() {
  archive.FileRubrica = opt.archivePath;
  auto read = archive.read(fs);
  if (!read) return rep.error = read.error(), false;
  RecordTable table = std::move(read.value().table);
  loaded = read.value().fingerprint;
  auto state = syncstate::load(fs, opt.statePath);
  if (!state) return rep.error = state.error(), false;
  SyncState& st = state.value();
  if (st.collection != opt.collection) st = SyncState{opt.collection, "", {}};  // another address book
  const auto listed = server.list(st.token);
  if (!listed) return rep.error = listed.error(), false;
  const syncplan::Listing listing = fullListing(st, *listed);
  const std::vector<int> matches = syncplan::match(table, st.entries);
  const auto fetched = server.fetch(syncplan::toFetch(table, st, matches, listing));
  if (!fetched) return rep.error = fetched.error(), false;
  syncplan::Fetched cards;
  for (const cardserver::Card& c : *fetched) cards[c.href] = {c.etag, c.text, cardtext::toRecord(c.text)};
  const syncplan::NewUid uid = opt.newUid ? opt.newUid : syncplan::NewUid(cardtext::newUid);
  const syncplan::Plan plan = syncplan::decide(table, st, matches, listing, cards, opt.choices, uid);
  if (syncplan::deletesMostOf(plan, table.size()) &&
      !(opt.confirmDeletes && opt.confirmDeletes(plan.localDeletes.size(), plan.serverDeletes.size())))
    return rep.declined = true, false;

  syncplan::Outcome out;
  std::optional<Error> error;
  if (!write(plan, out, error)) {
    // What the server took is remembered, so the next sync does not send it twice.
    if (auto e = saveState(syncplan::nextState(st, table, plan, out))) return rep.error = *e, false;
    return rep.error = error, false;
  }
  if (!plan.downloads.empty() || !plan.localDeletes.empty()) {
    std::vector<int> at;
    const RecordTable next = syncplan::applyLocal(table, plan, at);
    // Written whole: records the server deleted leave no tail behind.
    if (auto e = writeArchive(next)) {
      if (auto s = saveState(syncplan::nextState(st, table, plan, out))) return rep.error = *s, false;
      return rep.error = *e, false;
    }
    out.localApplied = true;
  } else {
    out.localApplied = true;
  }
  SyncState next = syncplan::nextState(st, table, plan, out);
  // A newer token would hide cards still waiting (conflicts, retries) from the next listing.
  if (!retry && plan.conflicts.empty() && plan.unchangedEntries.empty()) next.token = listed->token;
  if (auto e = saveState(next)) return rep.error = *e, false;
  rep.received += static_cast<int>(plan.downloads.size());
  rep.deleted += static_cast<int>(plan.localDeletes.size());
  rep.conflicts = plan.conflicts;
  rep.leftOnServer = plan.leftOnServer;
  return true;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

Report run(CardServer& server, FileSystem& fs, const Options& options) {
  Report rep;
  for (int i = 0; i < kRounds; ++i) {
    Round round{server, fs, options, rep, false, {}, {}};
    if (!round.run() || !round.retry) break;
  }
  return rep;
}

std::string resultLine(const Report& r) {
  std::string line = plural(r.sent, "inviato", "inviati") + ", " + plural(r.received, "ricevuto", "ricevuti") + ", " +
                     plural(r.deleted, "eliminato", "eliminati") + ", " +
                     plural(static_cast<int>(r.conflicts.size()), "conflitto", "conflitti");
  if (r.leftOnServer > 0)
    line += "; " + plural(r.leftOnServer, "contatto resta", "contatti restano") + " sul server: l'archivio è pieno";
  return line;
}

}  // namespace syncrun
