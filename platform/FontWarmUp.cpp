#include "platform/FontWarmUp.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>

namespace {

// Set by the reader once the configuration is loaded. Nobody waits for the
// reader, which may still run when the program ends: it uses nothing of the
// object that started it.
std::atomic<bool> configurationRead{false};

void* readConfiguration(void* idle) {
  // Without the idle class, the lowest priority (on Linux this sets the
  // calling thread's own).
  if (!idle) setpriority(PRIO_PROCESS, 0, 19);
  // The same call the font database makes first: once this one is done, that
  // one finds the configuration loaded and returns at once.
  FcInit();
  configurationRead.store(true, std::memory_order_release);
  return nullptr;
}

bool startReader(bool idle) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
#ifdef SCHED_IDLE
  // Idle from its first instruction: the thread that builds the window never
  // waits for a core while this one has it.
  if (idle) {
    sched_param none{};
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_IDLE);
    pthread_attr_setschedparam(&attr, &none);
  }
#else
  idle = false;
#endif
  pthread_t reader;
  const int rc = pthread_create(&reader, &attr, readConfiguration, reinterpret_cast<void*>(std::intptr_t{idle}));
  pthread_attr_destroy(&attr);
  return rc == 0;
}

}  // namespace

FontWarmUp::FontWarmUp() { started_ = startReader(true) || startReader(false); }

void FontWarmUp::ready() {
  // A busy system may have left the reader no time: this thread then reads
  // too, and the first read to end is the one kept.
  if (started_ && !configurationRead.load(std::memory_order_acquire)) FcInit();
}

#else

FontWarmUp::FontWarmUp() = default;

void FontWarmUp::ready() {}

#endif
