#pragma once
// Fixtures of the Windows tests: a throwaway folder, files read and written
// byte for byte, records, and waiting for what another process writes.
#include <string>

#include "model/Record.h"

namespace winsupport {

// A new empty folder under the user's temporary folder, removed with
// everything in it when the object goes. path() ends in a backslash.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name = "rubrica");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void removeTree(const std::string& folder);

// Nothing when the file cannot be read.
bool readBytes(const std::string& path, std::string& data);
bool writeBytes(const std::string& path, const std::string& data);
bool fileExists(const std::string& path);

// The files of a folder, by name, sorted.
std::string listFolder(const std::string& folder);

// A record with every text field written, and the two codes.
RecordRubrica makeRecord(const std::string& nominativo, const std::string& indirizzo = "VIA ROMA 1",
                         char chiamata = 'T', char tipo = 'F');

// Waits until the file holds at least `bytes` bytes (another process is
// writing it) or `seconds` have passed; gives what it read.
std::string waitForBytes(const std::string& path, std::size_t bytes, int seconds);

// The folder of this test program, ending in a backslash.
std::string thisProgramFolder();

// A value of the environment; empty when not set.
std::string env(const char* name);

}  // namespace winsupport
