#pragma once
// Reads the system's font configuration on a thread of its own, so that the
// program's start-up goes on meanwhile and the first font the windows ask for
// finds it read. The thread runs only on a core nothing else wants, and is
// never waited for. Without such a configuration (Windows) it does nothing.
class FontWarmUp {
 public:
  FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Returns with the configuration read. Call it before the first font is
  // made: a font asked for while the read is under way reads it all again.
  void ready();

 private:
  bool started_ = false;
};
