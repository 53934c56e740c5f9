/*
 * Gives the model file access, folder listing and the process facts that a lock file needs. The
 * class adds no data members, so no open file is carried from one call to the next. An empty
 * optional means no error, yet readInput can still have turned the file down through refusal.
 */
#pragma once
// The operating system's files behind the model's FileSystem.
#include "model/FileSystem.h"

class OsFileSystem : public FileSystem {
 public:
  std::optional<Error> openRead(const std::string& path, std::uint64_t from, std::uint64_t max, std::string& data,
                                std::uint64_t& length) override;
  std::optional<Error> openReadInto(const std::string& path, const ReadTarget& target) override;
  std::optional<Error> readAll(const std::string& path, std::string& data) override;
  std::optional<Error> readInput(const std::string& path, std::uint64_t limit, std::string& data,
                                 Refusal& refusal) override;
  std::optional<Error> replace(const std::string& path, std::string_view data) override;
  bool exists(const std::string& path) override;
  std::optional<Error> remove(const std::string& path) override;

  // On POSIX a missing file is no error; st then comes back in its default state.
  std::optional<Error> stat(const std::string& path, FileStat& st) override;
  std::optional<Error> createExclusive(const std::string& path, const std::string& data) override;
  std::optional<Error> renameNoReplace(const std::string& from, const std::string& to) override;
  std::string hostName() override;
  std::int64_t processId() override;
  bool processAlive(std::int64_t pid) override;
  // On POSIX, milliseconds since 1970, or 0 when the start cannot be told.
  std::int64_t processStartTime(std::int64_t pid) override;
  std::optional<Error> setModifiedTime(const std::string& path, std::int64_t mtimeNs) override;
  std::optional<Error> listFolder(const std::string& folder, std::vector<std::string>& names) override;
  std::optional<Error> makeFolder(const std::string& folder) override;
};
