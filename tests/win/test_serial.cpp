// The serial back-end on the real ports. scripts/test-windows.sh makes Wine's
// COM1 and COM2 pseudo-terminals whose other end it copies into files
// (named by RUBRICA_COM1_CAPTURE and RUBRICA_COM2_CAPTURE), COM3 a
// pseudo-terminal that nobody reads, and COM4 a device that is not there.
//
// Where Wine differs: its COM ports are Unix terminals, and a terminal in its
// usual mode turns LF into CR LF on output, which a Windows port never does.
// The script's terminals are raw, so the line sees the bytes as Windows
// sends them.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "MiniTest.h"
#include "WinSupport.h"
#include "model/Modem.h"
#include "platform/os/SerialPort.h"

namespace {

bool preparedByScript() {
  if (winsupport::env("RUBRICA_WINE_SETUP") == "1") return true;
  minitest::fail(__FILE__, __LINE__, "the COM ports are not set up: run this through scripts/test-windows.sh");
  return false;
}

// Sends what the call dialog sends for this configuration and number: the
// dial command, then the hang-up.
void call(const std::string& config, const std::string& numero, std::string& expected) {
  modem::Settings s;
  modem::readConfig(config, s);
  const std::string dial = modem::dialCommand(s, numero);
  const std::string hangUp = modem::hangUpCommand(s);
  const auto e1 = writeSerial(s.Porta, dial);
  CHECK(!e1) || CHECK_EQ(e1->number, 0);
  const auto e2 = writeSerial(s.Porta, hangUp);
  CHECK(!e2) || CHECK_EQ(e2->number, 0);
  expected = dial + hangUp;
}

}  // namespace

TEST_CASE(portNamesAreTheDevices) {
  struct {
    const char* name;
    const char* device;
  } rows[] = {{"COM1:", "\\\\.\\COM1"},
              {"COM4:", "\\\\.\\COM4"},
              {"COM5:", ""},
              {"COM0:", ""},
              {"com1:", ""},
              {"COM1", ""},
              {"COM1: ", ""},
              {"", ""}};
  for (const auto& r : rows) {
    ROW(r.name);
    CHECK_EQ(serialDevicePath(r.name), std::string(r.device));
  }
}

TEST_CASE(dialAndHangUpReachTheLineExactly) {
  if (!preparedByScript()) return;
  std::string expected;
  call("TCOM1:    ", "0123", expected);
  CHECK_EQ(expected, std::string("ATDT0123;\r\r\nATH0\r\r\n"));
  const std::string capture = winsupport::env("RUBRICA_COM1_CAPTURE");
  CHECK_EQ(winsupport::waitForBytes(capture, expected.size(), 10), expected);
}

TEST_CASE(extraCommandsOnTheSecondPort) {
  if (!preparedByScript()) return;
  std::string expected;
  call("TCOM2:  M0", "0832 123456", expected);
  CHECK_EQ(expected, std::string("ATM0DT0832 123456;\r\r\nATM0H0\r\r\n"));
  const std::string capture = winsupport::env("RUBRICA_COM2_CAPTURE");
  CHECK_EQ(winsupport::waitForBytes(capture, expected.size(), 10), expected);
}

// Where Wine differs: Windows does not open a port whose device is not
// there; Wine opens a port it was told about even when the device is
// missing, and the port then takes no settings. Either way the write is
// refused as a device that is not available.
TEST_CASE(missingPortAndBadNames) {
  if (!preparedByScript()) return;
  struct {
    const char* name;
    int error;
  } rows[] = {{"COM4:", 68}, {"COM5:", 52}, {"", 52}};
  for (const auto& r : rows) {
    ROW(r.name);
    const auto e = writeSerial(r.name, "ATH0\r\r\n");
    CHECK(e.has_value()) && CHECK_EQ(e->number, r.error);
  }
}

// A port name made to lead to a disk file (a DOS device defined over it) is
// no port: reported as not available, and the file keeps its bytes.
TEST_CASE(portLeadingToAFileIsRefused) {
  if (!preparedByScript()) return;
  winsupport::TempFolder dir;
  const std::string file = dir.file("porta.txt");
  REQUIRE(winsupport::writeBytes(file, "NON TOCCARE"));
  // COM4 is the missing device: its name is taken over for this test.
  DefineDosDeviceA(DDD_REMOVE_DEFINITION, "COM4", nullptr);
  if (!DefineDosDeviceA(0, "COM4", file.c_str())) {
    minitest::note("no DOS device can be defined over a file here (error " + std::to_string(GetLastError()) +
                   "): the port is not tried");
    return;
  }
  const auto e = writeSerial("COM4:", "ATH0\r\r\n");
  DefineDosDeviceA(DDD_REMOVE_DEFINITION, "COM4", file.c_str());
  CHECK(e.has_value()) && CHECK_EQ(e->number, 68);
  std::string now;
  CHECK(winsupport::readBytes(file, now)) && CHECK_EQ(now, std::string("NON TOCCARE"));
}

TEST_CASE(stalledLineGivesUpInsteadOfHanging) {
  if (!preparedByScript()) return;
  // Far more than a terminal buffers: the write stops when nobody reads.
  const std::string flood(1 << 20, 'A');
  const ULONGLONG start = GetTickCount64();
  const auto e = writeSerial("COM3:", flood);
  const ULONGLONG ms = GetTickCount64() - start;
  CHECK(e.has_value()) && CHECK_EQ(e->number, 57);
  minitest::note("the stalled write ended after " + std::to_string(ms) + " ms");
  // A short command on the same port still fails the same way, promptly:
  // the line stays full.
  const auto again = writeSerial("COM3:", "ATH0\r\r\n");
  CHECK(again.has_value()) && CHECK_EQ(again->number, 57);
}
