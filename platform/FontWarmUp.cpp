#include "platform/FontWarmUp.h"

#include <system_error>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#endif

FontWarmUp::FontWarmUp() {
#ifndef _WIN32
  try {
    reader_ = std::thread([this] {
      // On Linux this sets the calling thread's own priority: the lowest, so
      // the window being built never waits for this read.
      setpriority(PRIO_PROCESS, 0, 19);
      // The same call the font database makes first: once this one is done,
      // that one finds the configuration loaded and returns at once.
      FcInit();
      read_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the font database reads it itself, as before.
  }
#endif
}

FontWarmUp::~FontWarmUp() {
  if (reader_.joinable()) reader_.join();
}

void FontWarmUp::ready() {
#ifndef _WIN32
  // A busy system may have left the thread little time: this thread then
  // reads too, and the first read to end is the one kept.
  if (reader_.joinable() && !read_.load(std::memory_order_acquire)) FcInit();
#endif
}
