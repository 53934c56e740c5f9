// The program's options without a window, linked alone: what this links is
// what `rubrica --export/--import/--pdf/--sync` needs.
#include "app/Headless.h"

int main(int argc, char** argv) {
  const auto status = runHeadless(argc, argv);
  return status ? *status : 64;
}
