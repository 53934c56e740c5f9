/*
 * Runs an archive read on another thread and polls it with a timer, so that done is called from
 * the owner's event loop.
 */
#include "forms/BackgroundRead.h"

#include <QTimer>
#include <chrono>
#include <system_error>

void readInBackground(QObject* owner, ArchiveRead& reading, std::function<Result<archive::LoadResult>()> read,
                      std::function<bool()> waiting, std::function<void()> done) {
  try {
    reading = std::async(std::launch::async, read);
  } catch (const std::system_error&) {
    reading = std::async(std::launch::deferred, read);
  }
  auto* look = new QTimer(owner);
  look->setInterval(1);
  QObject::connect(look, &QTimer::timeout, owner, [look, &reading, waiting, done] {
    // waiting() comes first because a future already taken must not be waited on. A deferred read
    // reports deferred, not timeout, so done follows at the first tick.
    if (waiting() && reading.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
    look->stop();
    look->deleteLater();
    done();
  });
  look->start();
}
