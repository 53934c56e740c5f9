#pragma once
// Whether a person sits at the standard input, able to answer a question.
bool inputIsTerminal();
