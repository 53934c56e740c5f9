#pragma once
// A run-time error as the reports show it: "Errore N.ro " + number + description.
#include <optional>
#include <string>
#include <utility>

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
// This program's own conditions, beyond those of the system; their texts
// come with them.
constexpr int FileChanged = 1001;  // another instance wrote the file since it was read
constexpr int FileBusy = 1002;     // its lock stayed taken
constexpr int DamagedData = 1003;  // a file of ours that cannot be read back
}  // namespace errs

// The error with its standard Italian description.
Error makeError(int number);

// A pipe or a device where a file was expected: it is never read
// (a pipe would wait for ever) nor replaced by a plain file.
Error notPlainFile();

// "Errore N.ro " followed by the number, a blank and the description.
std::string errorText(const Error& e);

// The model's one way of failing: an operation that gives nothing back
// returns std::optional<Error> (empty on success); one that gives a value
// returns Result<T>, the value or the Error.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit, as a return value
  Result(Error error) : error_(std::move(error)) {}  // NOLINT
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const Error& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};
