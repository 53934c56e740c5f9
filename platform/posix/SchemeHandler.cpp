/*
 * Asks the xdg-mime tool for the default handler of a URL scheme and takes a first line that is
 * not blank as a yes. A scheme with anything but letters, a command that cannot start and an empty
 * answer all give false.
 */
#include "platform/os/SchemeHandler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

extern char** environ;

namespace {

bool lettersOnly(const std::string& s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// The first line the command prints, or the empty text when it cannot run.
std::string firstLine(char* const argv[]) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on standard output loses the close-on-exec flag, so it outlives the exec while both
  // original pipe ends close in the child.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[256];
    ssize_t n = 0;
    // Reads to the end of the output though one line is kept: closing early could break the
    // child's later writes.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(fds[0]);
  const auto end = out.find_first_of("\r\n");
  return end == std::string::npos ? out : out.substr(0, end);
}

}  // namespace

bool schemeHandlerExists(const std::string& scheme) {
  if (!lettersOnly(scheme)) return false;
  // For example, "tel" asks about "x-scheme-handler/tel".
  std::string mime = "x-scheme-handler/" + scheme;
  char prog[] = "xdg-mime", query[] = "query", def[] = "default";
  char* argv[] = {prog, query, def, mime.data(), nullptr};
  const std::string handler = firstLine(argv);
  return handler.find_first_not_of(" \t") != std::string::npos;
}
