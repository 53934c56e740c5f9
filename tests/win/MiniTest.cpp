/*
 * Keeps the list of registered test cases, runs them and counts their failures. Registrars fill
 * the list before main() starts; main() calls each wanted case and compares failedChecks before
 * and after it to tell whether it passed. Live Row objects form a stack of labels, which fail()
 * prints with the message.
 */
#include "MiniTest.h"

#include <cstdio>
#include <cstring>

namespace minitest {

namespace {

struct Case {
  const char* name;
  CaseFn fn;
};

// A static inside a function is built at its first use, so registrars in other source files can
// run before this file's own globals exist.
std::vector<Case>& cases() {
  static std::vector<Case> all;
  return all;
}

std::vector<std::string>& rows() {
  static std::vector<std::string> open;
  return open;
}

int failedChecks = 0;

}  // namespace

Registrar::Registrar(const char* name, CaseFn fn) { cases().push_back({name, fn}); }

Row::Row(std::string label) { rows().push_back(std::move(label)); }
Row::~Row() { rows().pop_back(); }

void fail(const char* file, int line, const std::string& what) {
  ++failedChecks;
  std::string where;
  for (const std::string& r : rows()) where += " [" + r + "]";
  std::printf("  FAIL %s:%d%s\n      %s\n", file, line, where.c_str(), what.c_str());
  std::fflush(stdout);
}

void note(const std::string& text) {
  std::printf("  note: %s\n", text.c_str());
  std::fflush(stdout);
}

std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  // Taken as unsigned, so that bytes from 80 up compare as 128 to 255 and print as two hex digits.
  for (unsigned char c : bytes) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  if (out.size() > 200) out = out.substr(0, 160) + "...(" + std::to_string(bytes.size()) + " bytes)";
  return out + "\"";
}

}  // namespace minitest

// Runs every case, or those named on the command line.
int main(int argc, char** argv) {
  using namespace minitest;
  int passed = 0;
  int failed = 0;
  for (const Case& c : cases()) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc && !wanted; ++i) wanted = std::strcmp(argv[i], c.name) == 0;
    if (!wanted) continue;
    const int before = failedChecks;
    std::printf("%s\n", c.name);
    std::fflush(stdout);
    c.fn();
    if (failedChecks == before) {
      ++passed;
    } else {
      ++failed;
      std::printf("  -> FAILED\n");
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // A run in which nothing passed fails too, as when the name on the command line matches no case.
  return failed == 0 && passed > 0 ? 0 : 1;
}
