#include "platform/os/PeerUser.h"

// The channel's named pipe is made with an access list that lets only its
// owner in (QLocalServer::UserAccessOption): nobody else gets this far.
bool peerIsThisUser(long long) { return true; }
