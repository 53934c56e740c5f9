// Prints the folder where this program would keep its files; the
// program-folder tests run copies of it from chosen folders.
#include <cstdio>

#include "platform/os/ProgramFolder.h"

int main() {
  std::puts(programFolder().c_str());
  return 0;
}
