/*
 * Gives the tests raw access to files and records, and a file system that can refuse. The byte
 * helpers go through plain streams, so what a test writes or checks does not depend on the archive
 * routines; each FailingFileSystem override returns its chosen error or passes the call to
 * OsFileSystem.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <iterator>

std::string readBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RecordRubrica makeRecord(const std::string& nome, const std::string& indirizzo, const std::string& telefono,
                         char chiamata, char tipo) {
  RecordRubrica r;
  // Setting the text fields to "" first fills them with blanks; a field left out would keep the
  // zero bytes of a new record.
  for (const Field& f : RecordRubrica::TextFields) r.set(f, "");
  r.set(RecordRubrica::Nominativo, nome);
  r.set(RecordRubrica::Indirizzo, indirizzo);
  r.set(RecordRubrica::Telefono, telefono);
  r.set(RecordRubrica::Chiamata, std::string(1, chiamata));
  r.set(RecordRubrica::Tipo, std::string(1, tipo));
  return r;
}

std::string recordsBytes(const RecordTable& t) {
  std::string out;
  for (const auto& r : t) out.append(r.bytes.data(), r.bytes.size());
  return out;
}

TestFolder::TestFolder() : path(dir.path().toStdString() + "/") {}

void TestFolder::fillState(ProgramState& s) const {
  s.PercorsoProgramma = path;
  s.FileRubrica = path + "Rubrica.dat";
}

bool FailingFileSystem::failsAt(const std::string& path) const {
  // A plain text prefix: with "/t/copie" both "/t/copie/a" and "/t/copie2/a" fail, so a folder
  // should end in '/'.
  return failOnlyUnder.empty() || path.compare(0, failOnlyUnder.size(), failOnlyUnder) == 0;
}

std::optional<Error> FailingFileSystem::openRead(const std::string& path, std::uint64_t from, std::uint64_t max,
                                                 std::string& data, std::uint64_t& length) {
  // The error is returned before the real call, so data and length stay as the caller had them.
  if (failOpenRead && failsAt(path)) return failOpenRead;
  return OsFileSystem::openRead(path, from, max, data, length);
}

std::optional<Error> FailingFileSystem::openReadInto(const std::string& path, const ReadTarget& target) {
  if (failOpenRead && failsAt(path)) return failOpenRead;
  return OsFileSystem::openReadInto(path, target);
}

std::optional<Error> FailingFileSystem::readAll(const std::string& path, std::string& data) {
  if (failReadAll && failsAt(path)) return failReadAll;
  return OsFileSystem::readAll(path, data);
}

std::optional<Error> FailingFileSystem::replace(const std::string& path, std::string_view data) {
  if (failReplace && failsAt(path)) return failReplace;
  return OsFileSystem::replace(path, data);
}

std::optional<Error> FailingFileSystem::remove(const std::string& path) {
  if (failRemove && failsAt(path)) return failRemove;
  return OsFileSystem::remove(path);
}

bool copyProgram(const QString& program, const QString& destination) {
  // QFile::copy never overwrites, so a destination already there gives false.
  if (!QFile::copy(program, destination)) return false;
  const QDir modules(QFileInfo(program).dir().filePath(QStringLiteral(RUBRICA_MODULE_DIR)));
  for (const QString& name : modules.entryList(QDir::Files))
    if (!QFile::copy(modules.filePath(name), QFileInfo(destination).dir().filePath(name))) return false;
  return true;
}
