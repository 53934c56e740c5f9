#pragma once
// rubrica --pdf FILE [--archive 1|2|3] [--solo clienti|fornitori]: the
// printed list of an archive as a PDF file, without a window or a display.
#include <string>

// Whether the arguments ask for it ("--pdf" among them).
bool isPdfCommand(int argc, char** argv);

// Writes the file; the exit code: 0 written, 1 nothing to print, 2 wrong
// arguments, 3 the archive could not be read or the file written.
int runPdfCommand(int argc, char** argv);

// Its lines for --help, each ending in a line break (UTF-8).
std::string pdfCommandHelp();
