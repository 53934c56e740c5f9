#pragma once
// The operating system's files behind the model's FileSystem.
#include "model/FileSystem.h"

class OsFileSystem : public FileSystem {
 public:
  std::optional<Error> openRead(const std::string& path, std::uint64_t from, std::uint64_t max, std::string& data,
                                std::uint64_t& length) override;
  std::optional<Error> openReadInto(const std::string& path, const ReadTarget& target) override;
  std::optional<Error> readAll(const std::string& path, std::string& data) override;
  std::optional<Error> replace(const std::string& path, const std::string& data) override;
  bool exists(const std::string& path) override;
  std::optional<Error> remove(const std::string& path) override;
};
