#pragma once
// "--backups" and "--restore": the dated copies of an archive listed and
// put back without a window.
#include <functional>
#include <iosfwd>
#include <string>

#include "model/FileSystem.h"

struct BackupTarget {
  std::string programFolder;  // ends in the separator
  std::string archivePath, archiveName;
};

// The copies, newest first, one a line; 0, or 1 when they cannot be read.
int listBackups(FileSystem& fs, const BackupTarget& t, std::ostream& out, std::ostream& err);

// Copy `name` put back after the question, which `confirmed` answers.
int restoreBackup(FileSystem& fs, const BackupTarget& t, const std::string& name,
                  const std::function<bool(const std::string& question)>& confirmed, std::ostream& out,
                  std::ostream& err);
