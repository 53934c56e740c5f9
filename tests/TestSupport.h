#pragma once
// Small helpers shared by the tests: a program folder of their own, records
// made from field texts, files read and written byte for byte, a file
// system that fails on purpose.
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "model/FileSystem.h"
#include "model/ProgramState.h"
#include "model/Record.h"
#include "platform/os/OsFileSystem.h"

std::string readBytes(const std::string& path);
// The program copied to `destination` with, beside it, the module it loads
// for its options, the printing and the sync (from the build tree).
bool copyProgram(const QString& program, const QString& destination);
void writeBytes(const std::string& path, const std::string& bytes);

// A record with these field texts (1252 bytes) and codes, as the main window saves it.
RecordRubrica makeRecord(const std::string& nome, const std::string& indirizzo = "", const std::string& telefono = "",
                         char chiamata = 'T', char tipo = 'F');
std::string recordsBytes(const RecordTable& t);

// A temporary program folder and a state pointing into it.
struct TestFolder {
  QTemporaryDir dir;
  std::string path;  // ends in '/'
  TestFolder();
  std::string file(const std::string& name) const { return path + name; }
  void fillState(ProgramState& s) const;  // program folder and first archive
};

// Fails the chosen operation with the given error and leaves the file as it
// was, as a full disk or a refused write does.
class FailingFileSystem : public OsFileSystem {
 public:
  std::optional<Error> failOpenRead, failReadAll, failReplace, failRemove;
  // When set, only paths that begin with it fail (a copies folder, say).
  std::string failOnlyUnder;
  std::optional<Error> openRead(const std::string& path, std::uint64_t from, std::uint64_t max, std::string& data,
                                std::uint64_t& length) override;
  std::optional<Error> openReadInto(const std::string& path, const ReadTarget& target) override;
  std::optional<Error> readAll(const std::string& path, std::string& data) override;
  std::optional<Error> replace(const std::string& path, std::string_view data) override;
  std::optional<Error> remove(const std::string& path) override;

 private:
  bool failsAt(const std::string& path) const;
};
