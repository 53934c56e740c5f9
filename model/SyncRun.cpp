#include "model/SyncRun.h"

#include <algorithm>
#include <chrono>

#include "model/Archive.h"
#include "model/ArchiveSession.h"
#include "model/CardText.h"

namespace syncrun {
namespace {

// A card changed meanwhile (412) is decided again with what the server has
// now; after this many rounds the rest waits for the next sync.
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

syncplan::Listing fullListing(const SyncState& state, const contactstore::Listing& got) {
  if (got.complete) return got.cards;
  syncplan::Listing l;
  for (const SyncEntry& e : state.entries) l[e.href] = e.etag;
  for (const auto& [href, etag] : got.cards) l[href] = etag;
  for (const std::string& href : got.removed) l.erase(href);
  return l;
}

struct Round {
  ContactStore& server;
  FileSystem& fs;
  const Options& opt;
  Report& rep;
  shared::FileLock& lock;  // the sync's, held for the whole run
  bool retry = false;
  int changed = 0;  // writes the server refused with 412 in this round

  ArchiveSession archive;        // the archive as this round read it
  shared::Fingerprint loaded;
  shared::Fingerprint stateRead;  // the state file as this round read it

  Result<SyncState> loadState();
  std::optional<Error> saveState(const SyncState& s);
  void noteRefused(const std::vector<std::string>& hrefs);
  std::optional<Error> writeArchive(const RecordTable& next);
  bool run();
  bool keepsEmptySide(SyncState& st, const RecordTable& table, contactstore::Listing& got, syncplan::Listing& listing,
                      bool& mirror);
  bool confirmed(const syncplan::Plan& plan, const RecordTable& table);
  bool write(const syncplan::Plan& plan, const SyncState& st, const RecordTable& table, syncplan::Outcome& out,
             std::optional<Error>& error);
};

// The state as the answers so far leave it, written again once the time
// since the last write is many times what that write took: an interrupted
// run leaves at most a few answers unrecorded, and a large state is not
// rewritten after every card.
struct Keeper {
  Round& round;
  const SyncState& st;
  const RecordTable& table;
  const syncplan::Plan& plan;
  const syncplan::Outcome& out;
  std::optional<Error> error;
  Clock::time_point last = Clock::now();
  Clock::duration took{};

  void answered() {
    if (error || Clock::now() - last < took * 20) return;
    const Clock::time_point begin = Clock::now();
    error = round.saveState(syncplan::nextState(st, table, plan, out));
    last = Clock::now();
    took = last - begin;
  }
};

bool Round::write(const syncplan::Plan& plan, const SyncState& st, const RecordTable& table, syncplan::Outcome& out,
                  std::optional<Error>& error) {
  const std::size_t uploads = plan.uploads.size(), total = uploads + plan.serverDeletes.size();
  std::size_t done = 0;
  out.uploaded.assign(uploads, std::nullopt);
  out.deleted.assign(plan.serverDeletes.size(), false);
  Keeper keeper{*this, st, table, plan, out, std::nullopt};
  const auto at = [&](std::size_t i) {
    if (i < uploads) return contactstore::Write{plan.uploads[i].href, plan.uploads[i].card, plan.uploads[i].ifMatch};
    const syncplan::ServerDelete& d = plan.serverDeletes[i - uploads];
    return contactstore::Write{d.href, std::nullopt, d.etag};
  };
  // Each answer is recorded as it comes, also those still coming after a failure.
  const auto answered = [&](std::size_t i, const Result<contactstore::WriteResult>& r) {
    if (!r) {
      if (!error) error = r.error();
    } else if (r->outcome == contactstore::Written::Changed) {
      retry = true, ++changed;
    } else if (i < uploads) {
      out.uploaded[i] = r->etag, ++rep.sent;
    } else {
      out.deleted[i - uploads] = true, ++rep.deleted;
    }
    if (opt.progress) opt.progress(++done, total);
    if (r) keeper.answered();
    return !error && !keeper.error;
  };
  if (auto e = server.writeAll(total, at, answered)) error = *e;
  if (!error && keeper.error) error = keeper.error;
  return !error;
}

// The state with its fingerprint, to be written over only while unchanged.
Result<SyncState> Round::loadState() {
  Result<SyncState> state = SyncState{};
  stateRead = shared::fingerprintOfReading(fs, opt.statePath, [&]() {
    state = syncstate::load(fs, opt.statePath);
    return state.ok();
  });
  return state;
}

void Round::noteRefused(const std::vector<std::string>& hrefs) {
  for (const std::string& href : hrefs)
    if (std::find(rep.refused.begin(), rep.refused.end(), href) == rep.refused.end()) rep.refused.push_back(href);
}

// Under the sync's lock, and only over the state this round read: a sync
// that lost its lock (taken over as stale) writes nothing.
Error lostLock() {
  return Error{0,
               "Un'altra sincronizzazione ha preso il posto di questa, ferma da troppo tempo: "
               "nulla è cambiato in questo archivio, riprovare"};
}

std::optional<Error> Round::saveState(const SyncState& s) {
  if (!lock.stillOurs()) return lostLock();
  if (shared::changedSince(fs, stateRead))
    return Error{0,
                 "Lo stato della sincronizzazione è stato cambiato da un'altra sincronizzazione: "
                 "questa non lo sovrascrive, riprovare"};
  if (auto e = syncstate::save(fs, opt.statePath, s)) return e;
  stateRead = shared::currentFingerprint(fs, opt.statePath);
  return std::nullopt;
}

// Only over the archive as this round read it, under its lock: an edit saved
// by another instance meanwhile is never overwritten.
std::optional<Error> Round::writeArchive(const RecordTable& next) {
  if (!lock.stillOurs()) return lostLock();
  ArchiveWrite w = archive.replace(fs, loaded, next);
  if (w.kind == shared::WriteOutcome::Kind::Changed)
    w.error->description += " Durante la sincronizzazione nulla è cambiato in questo archivio: riprovare.";
  return w.error;
}

// An emptied side (a server reset, a new account, an archive erased) is
// never mirrored without the user's word: false stops the sync unchanged.
bool Round::keepsEmptySide(SyncState& st, const RecordTable& table, contactstore::Listing& got,
                           syncplan::Listing& listing, bool& mirror) {
  std::size_t localBefore = 0;
  for (const SyncEntry& e : st.entries) localBefore += e.local ? 1 : 0;
  synctext::EmptySide side;
  if (listing.empty() && !st.entries.empty() && !table.empty())
    side = {true, st.entries.size(), table.size()};
  else if (table.empty() && localBefore > 0 && !listing.empty())
    side = {false, localBefore, listing.size()};
  else
    return true;
  const EmptyAnswer answer = opt.emptySide ? opt.emptySide(side) : EmptyAnswer::Stop;
  if (answer == EmptyAnswer::Stop) return rep.declined = true, false;
  if (answer == EmptyAnswer::Mirror) return mirror = true, true;
  // Restored as at a first sync: every record (or card) of the other side is new.
  st = SyncState{opt.collection, "", {}};
  if (!got.complete) {
    const auto full = server.list("");
    if (!full) return rep.error = full.error(), false;
    got = *full;
  }
  listing = fullListing(st, got);
  return true;
}

bool Round::confirmed(const syncplan::Plan& plan, const RecordTable& table) {
  if (!syncplan::deletesMostOf(plan, table.size())) return true;
  const std::size_t here = plan.localDeletes.size(), there = plan.serverDeletes.size();
  if (opt.askDeletes) return opt.askDeletes(synctext::deletesQuestion(here, table.size(), there, plan.serverCount));
  return opt.confirmDeletes && opt.confirmDeletes(here, there);
}

bool Round::run() {
  archive.FileRubrica = opt.archivePath;
  auto read = archive.read(fs);
  if (!read) return rep.error = read.error(), false;
  RecordTable table = std::move(read.value().table);
  loaded = read.value().fingerprint;
  auto state = loadState();
  if (!state) return rep.error = state.error(), false;
  SyncState& st = state.value();
  if (st.collection != opt.collection) st = SyncState{opt.collection, "", {}};  // another address book
  const auto listed = server.list(st.token);
  if (!listed) return rep.error = listed.error(), false;
  noteRefused(listed->refused);
  contactstore::Listing got = *listed;
  syncplan::Listing listing = fullListing(st, got);
  bool mirror = false;
  if (!keepsEmptySide(st, table, got, listing, mirror)) return false;
  const std::vector<int> matches = syncplan::match(table, st.entries);
  const auto fetched = server.fetch(syncplan::toFetch(table, st, matches, listing));
  if (!fetched) return rep.error = fetched.error(), false;
  syncplan::Fetched cards;
  for (const contactstore::Card& c : *fetched) cards[c.href] = {c.etag, c.text, cardtext::toRecord(c.text)};
  const syncplan::NewUid uid = opt.newUid ? opt.newUid : syncplan::NewUid(cardtext::newUid);
  const syncplan::Plan plan = syncplan::decide(table, st, matches, listing, cards, opt.choices, uid);
  if (!mirror && !confirmed(plan, table)) return rep.declined = true, false;
  if ((!plan.downloads.empty() || !plan.localDeletes.empty()) && opt.beforeLocalChange)
    if (auto e = opt.beforeLocalChange()) return rep.error = *e, false;

  syncplan::Outcome out;
  std::optional<Error> error;
  if (!write(plan, st, table, out, error)) {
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
  if (!retry && plan.conflicts.empty() && plan.unchangedEntries.empty()) next.token = got.token;
  if (auto e = saveState(next)) return rep.error = *e, false;
  rep.received += static_cast<int>(plan.downloads.size());
  for (const syncplan::Download& d : plan.downloads)
    for (std::string& n : cardtext::cutNumbers(cards.at(d.href).text)) rep.cutNumbers.push_back(std::move(n));
  rep.deleted += static_cast<int>(plan.localDeletes.size());
  rep.conflicts = plan.conflicts;
  rep.leftOnServer = plan.leftOnServer;
  return true;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

Report run(ContactStore& server, FileSystem& fs, const Options& options) {
  Report rep;
  shared::LockOptions wait;
  wait.retryMs = options.lockWaitMs;
  shared::FileLock lock(fs, options.statePath, wait);
  if (lock.result() == shared::FileLock::Result::Busy) {
    rep.error = Error{0, "Sincronizzazione già in corso da " +
                             (lock.holder().empty() ? std::string("un altro utente") : lock.holder())};
    return rep;
  }
  if (lock.result() != shared::FileLock::Result::Taken) {
    rep.error = lock.error() ? *lock.error() : Error{0, "Impossibile bloccare la sincronizzazione"};
    return rep;
  }
  for (int i = 0; i < kRounds; ++i) {
    Round round{server, fs, options, rep, lock, false, 0, {}, {}, {}};
    const bool done = round.run();
    // After the last round what the server still refused waits for the next sync.
    rep.notSent = done && round.retry ? round.changed : 0;
    if (!done || !round.retry) break;
  }
  return rep;
}

std::string resultLine(const Report& r) {
  std::string line = plural(r.sent, "inviato", "inviati") + ", " + plural(r.received, "ricevuto", "ricevuti") + ", " +
                     plural(r.deleted, "eliminato", "eliminati") + ", " +
                     plural(static_cast<int>(r.conflicts.size()), "conflitto", "conflitti");
  if (r.notSent > 0)
    line += "; " + plural(r.notSent, "modifica non inviata", "modifiche non inviate") +
            " per cambi continui sul server: riprovare";
  if (r.leftOnServer > 0)
    line += "; " + plural(r.leftOnServer, "contatto resta", "contatti restano") + " sul server: l'archivio è pieno";
  if (!r.refused.empty())
    line += "; " +
            plural(static_cast<int>(r.refused.size()), "indirizzo fuori dalla rubrica rifiutato",
                   "indirizzi fuori dalla rubrica rifiutati") +
            " (" + r.refused.front() + (r.refused.size() > 1 ? ", ...)" : ")");
  if (!r.cutNumbers.empty()) {
    line += "; numeri troppo lunghi, tagliati:";
    for (std::size_t i = 0; i < r.cutNumbers.size(); ++i) line += (i ? ", " : " ") + r.cutNumbers[i];
  }
  return line;
}

}  // namespace syncrun
