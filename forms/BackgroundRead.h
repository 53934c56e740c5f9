#pragma once
// A whole archive read on a thread of its own while a list is on screen, and
// handed back on the window's thread as soon as it is done.
#include <QObject>
#include <functional>
#include <future>

#include "model/Archive.h"
#include "model/Error.h"

using ArchiveRead = std::future<Result<archive::LoadResult>>;

// Starts `read` into `reading` (with no thread to be had, it runs when taken),
// then looks every millisecond, from `owner`'s thread: once it is done, or once
// `waiting` says it was taken in meanwhile, `done` is called, once.
void readInBackground(QObject* owner, ArchiveRead& reading, std::function<Result<archive::LoadResult>()> read,
                      std::function<bool()> waiting, std::function<void()> done);
