#pragma once
// Whether the program at the other end of a local socket runs as the same
// user as this one: the caller channel takes numbers from nobody else.
bool peerIsThisUser(long long descriptor);
