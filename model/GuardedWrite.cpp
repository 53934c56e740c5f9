#include "model/GuardedWrite.h"

#include <chrono>
#include <random>
#include <thread>

namespace shared {

namespace {

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// After a replace: the new file's time must be later than the old one's,
// or a version written within the same tick of the clock (or of a file
// system that keeps only seconds) could pass for the one before it.
void stampLater(FileSystem& fs, const std::string& path, const FileStat& old, FileStat& now) {
  for (int attempt = 0; old.exists && now.exists && now.mtimeNs <= old.mtimeNs && attempt < LaterTimeAttempts;
       ++attempt) {
    if (fs.setModifiedTime(path, laterTime(old.mtimeNs, attempt)) || fs.stat(path, now)) {
      now = FileStat{};  // unknown: the next check finds a change
      return;
    }
  }
}

}  // namespace

FileLock::FileLock(FileSystem& fs, const std::string& path, const LockOptions& options)
    : fs_(fs), lockPath_(lockPathFor(path)) {
  LockInfo me;
  me.host = fs_.hostName();
  me.pid = fs_.processId();
  me.time = nowSeconds();
  me.start = fs_.processStartTime(me.pid);
  text_ = lockText(me);
  // Instances that meet at the lock should not retry in step.
  std::minstd_rand jitter(static_cast<unsigned>(me.pid) ^
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.retryMs);
  for (;;) {
    if (tryCreate()) return;
    if (result_ == Result::Failed) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      result_ = Result::Busy;
      return;
    }
    const int pause = options.pollMs / 2 + static_cast<int>(jitter() % static_cast<unsigned>(options.pollMs + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
}

FileLock::~FileLock() { release(); }

// One attempt: true when the lock is ours. Otherwise result_ says Failed
// for a real error, and the holder is noted for the message.
bool FileLock::tryCreate() {
  result_ = Result::Busy;
  const auto e = fs_.createExclusive(lockPath_, text_);
  if (!e) {
    result_ = Result::Taken;
    return true;
  }
  if (e->number != errs::FileExists) {
    result_ = Result::Failed;
    error_ = e;
    return false;
  }
  std::string seen;
  if (auto e = fs_.readAll(lockPath_, seen)) {
    if (e->number == errs::FileNotFound) return false;  // gone in between: try again
    // Something that is no lock of ours (a pipe, a device, a folder) or
    // cannot be read: waiting would not make it go away.
    result_ = Result::Failed;
    error_ = Error{e->number, "Il file di blocco \"" + lockPath_ + "\" non si può leggere (" + e->description +
                                  "): va rimosso perché l'archivio si possa salvare."};
    return false;
  }
  const LockInfo info = parseLock(seen);
  holder_ = info.valid ? info.host : std::string();
  if (takeOverIfStale(seen)) {
    result_ = Result::Taken;
    return true;
  }
  return false;
}

// A lock left behind is taken over by one instance at a time, the one that
// creates the takeover file beside it; under that file the lock is checked
// again and moved aside only if it is still the very file judged stale, so
// a fresh lock that another instance made meanwhile is never moved. Then
// the new lock is made in its place.
bool FileLock::takeOverIfStale(const std::string& seen) {
  FileStat st;
  if (fs_.stat(lockPath_, st) || !st.exists) return false;
  const LockInfo info = parseLock(seen);
  const std::string self = fs_.hostName();
  const bool local = info.valid && sameHost(info.host, self);
  const bool alive = local && sameProcess(info, fs_.processAlive(info.pid), fs_.processStartTime(info.pid));
  if (judgeLock(info, st.mtimeNs / 1000000000, nowSeconds(), self, alive) != LockState::Stale) return false;
  const std::string breaker = lockPath_ + TakeoverSuffix;
  if (!takeBreaker(breaker)) return false;
  std::string again;
  FileStat now;
  const bool taken = !fs_.readAll(lockPath_, again) && again == seen && !fs_.stat(lockPath_, now) && now == st &&
                     moveAsideIfSame(lockPath_, seen, st) && !fs_.createExclusive(lockPath_, text_);
  std::string mine;
  if (!fs_.readAll(breaker, mine) && mine == text_) fs_.remove(breaker);
  return taken;
}

// The takeover file: made here, or found left behind by a takeover that was
// cut short (it lasts milliseconds), moved aside and made again.
bool FileLock::takeBreaker(const std::string& breaker) {
  if (!fs_.createExclusive(breaker, text_)) return true;
  std::string left;
  FileStat st;
  if (fs_.readAll(breaker, left) || fs_.stat(breaker, st) || !st.exists) return false;
  if (nowSeconds() - st.mtimeNs / 1000000000 <= TakeoverStaleSeconds) return false;
  return moveAsideIfSame(breaker, left, st) && !fs_.createExclusive(breaker, text_);
}

// Moves the file under a name of this instance's own, then checks that what
// was moved is what was judged (the same text, length and time); anything
// else came in between and is put back.
bool FileLock::moveAsideIfSame(const std::string& path, const std::string& judgedText, const FileStat& judged) {
  const std::string aside = path + "-" + fs_.hostName() + "-" + std::to_string(fs_.processId());
  fs_.remove(aside);  // left by an earlier takeover cut short
  if (fs_.renameNoReplace(path, aside)) return false;
  std::string moved;
  FileStat st;
  const bool same = !fs_.readAll(aside, moved) && moved == judgedText && !fs_.stat(aside, st) && st == judged;
  if (same) {
    fs_.remove(aside);
    return true;
  }
  // Put back. When a lock was made while the name was free, that one wins:
  // the moved one's owner finds its lock gone before it writes (stillOurs).
  if (fs_.renameNoReplace(aside, path)) fs_.remove(aside);
  return false;
}

bool FileLock::stillOurs() {
  if (result_ != Result::Taken) return false;
  std::string now;
  return !fs_.readAll(lockPath_, now) && now == text_;
}

void FileLock::release() {
  if (result_ != Result::Taken) return;
  result_ = Result::Failed;  // held no more
  // Only our own: a lock taken over by someone else is theirs now.
  std::string now;
  if (!fs_.readAll(lockPath_, now) && now == text_) fs_.remove(lockPath_);
}

WriteOutcome guardedWrite(FileSystem& fs, const std::string& path, Fingerprint& known, const Write& write,
                          const LockOptions& options, StillFine stillFine) {
  WriteOutcome out;
  FileLock lock(fs, path, options);
  if (lock.result() != FileLock::Result::Taken) {
    out.kind = lock.result() == FileLock::Result::Busy ? WriteOutcome::Kind::Busy : WriteOutcome::Kind::Failed;
    out.holder = lock.holder();
    out.error = lock.error();
    return out;
  }
  FileStat old;
  if ((out.error = fs.stat(path, old))) return out;
  if (known.path == path && !sameFile(known, old) && !(stillFine && stillFine(old))) {
    out.kind = WriteOutcome::Kind::Changed;
    return out;
  }
  // The copies first: a slow one (a share) is still followed by the check
  // that the lock is ours.
  if (options.beforeWrite && (out.error = options.beforeWrite(path, old))) return out;
  if (!lock.stillOurs()) {
    out.kind = WriteOutcome::Kind::Busy;
    return out;
  }
  if ((out.error = write())) return out;
  FileStat now;
  if (fs.stat(path, now)) now = FileStat{};
  stampLater(fs, path, old, now);
  known.path = path;
  known.stat = now;
  out.kind = WriteOutcome::Kind::Done;
  return out;
}

WriteOutcome guardedReplace(FileSystem& fs, const std::string& path, Fingerprint& known, const Compose& compose,
                            const LockOptions& options, StillFine stillFine) {
  const Write write = [&]() -> std::optional<Error> {
    std::string data;
    if (auto e = compose(data)) return e;
    return fs.replace(path, data);
  };
  return guardedWrite(fs, path, known, write, options, stillFine);
}

Fingerprint currentFingerprint(FileSystem& fs, const std::string& path) {
  Fingerprint f;
  if (fs.stat(path, f.stat)) return {};
  f.path = path;
  return f;
}

Fingerprint fingerprintOfReading(FileSystem& fs, const std::string& path, const std::function<bool()>& read) {
  FileStat before, after;
  if (fs.stat(path, before)) before = Unmatchable;
  const bool ok = read();
  if (!ok || fs.stat(path, after)) after = Unmatchable;
  Fingerprint f = fingerprintOfRead(path, before, after);
  if (!ok) f.stat = Unmatchable;
  return f;
}

bool changedSince(FileSystem& fs, const Fingerprint& was) {
  if (!was.known()) return false;
  FileStat st;
  return fs.stat(was.path, st) || !sameFile(was, st);
}

}  // namespace shared
