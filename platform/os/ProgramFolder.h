#pragma once
#include <string>

// The folder part of a program file's path, ending in the separator; a
// folder that already ends in one (the root of a drive) stays unchanged.
std::string folderForProgram(const std::string& programPath);

// The folder of the running program's own file, ending in the separator
// (empty when the system does not say).
std::string runningProgramFolder();

// Whether the program file lives in a folder named "bin" (/usr/bin,
// /usr/local/bin, ~/.local/bin, /opt/NAME/bin): an installed program, whose
// folder is the system's or shared by many programs, so its files never go
// there, whoever runs it (root included).
bool installedProgram(const std::string& programPath);

// Where the per-user data folder of every program lives ($XDG_DATA_HOME,
// ~/.local/share, %APPDATA%); empty when the system names none.
std::string userDataBase();
#ifndef _WIN32
// The rule behind userDataBase(), given the environment's XDG_DATA_HOME and
// HOME (either may be null) and the home folder from the password database.
std::string userDataBaseFrom(const char* xdgDataHome, const char* home, const std::string& accountHome);
#endif

// The folder where the running program keeps its files, ending in the
// separator: beside the program file (a portable copy), or the program's own
// per-user data folder, created, when the program is installed or its folder
// cannot be written. Never a shared temporary folder: with no per-user
// folder at all, the program's own folder is the last resort, and the
// system's permissions then decide what can be written.
std::string programFolder();
