#pragma once
// A small test runner for the Windows build, where QtTest is not at hand:
// cases register themselves, checks report file, line and both values, and
// the run ends with "N passed, M failed" and a non-zero exit on failure.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace minitest {

using CaseFn = void (*)();

struct Registrar {
  Registrar(const char* name, CaseFn fn);
};

// The rows of a data table: a failure names the row it happened in.
class Row {
 public:
  explicit Row(std::string label);
  ~Row();
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
};

void fail(const char* file, int line, const std::string& what);
// Printed in the output: something a case could not check here, and why.
void note(const std::string& text);

// Bytes as C string literal text, so CR, LF and 1252 bytes show.
std::string quoted(const std::string& bytes);

inline std::string show(const std::string& s) { return quoted(s); }
inline std::string show(const char* s) { return quoted(s ? s : "(null)"); }
inline std::string show(bool b) { return b ? "true" : "false"; }
template <class T>
std::string show(const T& v) {
  std::ostringstream o;
  o << +v;
  return o.str();
}

template <class A, class B>
bool checkEqual(const A& a, const B& b, const char* ea, const char* eb, const char* file, int line) {
  if (a == b) return true;
  fail(file, line, std::string(ea) + " == " + eb + "\n      got:      " + show(a) + "\n      expected: " + show(b));
  return false;
}

}  // namespace minitest

#define MT_CAT2(a, b) a##b
#define MT_CAT(a, b) MT_CAT2(a, b)

#define TEST_CASE(name)                                                   \
  static void name();                                                     \
  static const minitest::Registrar MT_CAT(registrar_, name)(#name, name); \
  static void name()

#define CHECK(cond) ((cond) ? true : (minitest::fail(__FILE__, __LINE__, "CHECK(" #cond ")"), false))

#define CHECK_EQ(a, b) minitest::checkEqual((a), (b), #a, #b, __FILE__, __LINE__)

// Ends the case when the check fails: later checks would only repeat it.
#define REQUIRE(cond)         \
  do {                        \
    if (!CHECK(cond)) return; \
  } while (0)

#define ROW(label) const minitest::Row MT_CAT(row_, __LINE__)(label)
