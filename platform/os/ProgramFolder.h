#pragma once
#include <string>

// The folder part of a program file's path, ending in the separator; a
// folder that already ends in one (the root of a drive) stays unchanged.
std::string folderForProgram(const std::string& programPath);

// The running program's folder; when that folder cannot be written (an
// installed program) the per-user data folder of the program, created.
std::string programFolder();
