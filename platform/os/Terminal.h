#pragma once
// The command line's streams.

// Whether a person sits at the standard input, able to answer a question.
bool inputIsTerminal();

// Connects the standard streams to the console the program was started
// from, when they lead nowhere (a windowed program on Windows); elsewhere
// nothing to do.
void useParentConsole();
