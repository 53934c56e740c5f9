#pragma once
// "rubrica --sync [--archive 1|2|3] [--conferma]": one sync with the stored
// settings, no window. Exit status 0 when done, 1 on failure, 2 when
// conflicts wait for the user's choice, 3 when deletions wait for --conferma.

// Whether the arguments ask for a sync.
bool isSyncCommand(int argc, char** argv);
int runSyncCommand(int argc, char** argv);
