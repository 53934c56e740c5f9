/*
 * Compares the effective user at the other end of a connected local socket with this process's
 * own; a failed query counts as a different user.
 */
#include "platform/os/PeerUser.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

bool peerIsThisUser(long long descriptor) {
  const int fd = static_cast<int>(descriptor);
#if defined(SO_PEERCRED) && defined(__linux__)
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (::getpeereid(fd, &uid, &gid) != 0) return false;
  return uid == ::geteuid();
#endif
}
