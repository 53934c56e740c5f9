#pragma once
#include <string>

// Starts the program file at this path directly (never through a shell),
// with no arguments, in a normal window. False when it cannot be started.
bool startProgram(const std::string& path);
