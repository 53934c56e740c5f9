#pragma once
// Reads the system's font configuration on a thread of its own, so that the
// program's start-up goes on meanwhile and the first font the windows ask for
// finds it read. The thread yields to every other one: it uses a core only
// while nothing else wants it. Without such a configuration (Windows) it does
// nothing.
#include <atomic>
#include <thread>

class FontWarmUp {
 public:
  FontWarmUp();
  // Waits for the thread to end.
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Returns with the configuration read. Call it before the first font is
  // made: a font asked for while the read is under way reads it all again.
  void ready();

 private:
  std::thread reader_;
  std::atomic<bool> read_{false};
};
