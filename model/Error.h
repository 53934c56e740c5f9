#pragma once
// A run-time error as the reports show it: "Errore N.ro " + number + description.
#include <optional>
#include <string>

struct Error {
  int number = 0;
  std::string description;  // UTF-8, Italian
};

namespace errs {
constexpr int InvalidArgument = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIo = 57;
constexpr int FileExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
}  // namespace errs

// The error with its standard Italian description.
Error makeError(int number);

// "Errore N.ro " followed by the number, a blank and the description.
std::string errorText(const Error& e);

using WriteResult = std::optional<Error>;  // nothing: success
