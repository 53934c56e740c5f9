// Start-up until the first window is on the display: starts a program, and
// times from the start until the X server reports drawing into a top-level
// window of it that is mapped (the DAMAGE extension), then ends it. Two
// programs are started in turn, so both meet the same machine; the medians
// and their ratio are printed.
//   startup_probe RUNS PROGRAM BASELINE
// DISPLAY names the X server (Xvfb, with no window manager).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  std::uint8_t damageEvent = 0;
};

bool connect(Display& d) {
  d.c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(d.c)) return false;
  d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(d.c, &xcb_damage_id);
  if (!ext || !ext->present) return false;
  d.damageEvent = ext->first_event;
  std::free(xcb_damage_query_version_reply(d.c, xcb_damage_query_version(d.c, 1, 1), nullptr));
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(d.c, d.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(d.c);
  return true;
}

// Milliseconds from the start of `program` to the first drawing into one of
// its mapped top-level windows; negative when none came within 20 s.
double once(Display& d, const char* program) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::set<xcb_window_t> mapped;
  double result = -1;
  pollfd p{xcb_get_file_descriptor(d.c), POLLIN, 0};
  while (result < 0 && Clock::now() - start < std::chrono::seconds(20)) {
    xcb_generic_event_t* e = xcb_poll_for_event(d.c);
    if (!e) {
      poll(&p, 1, 100);
      continue;
    }
    const std::uint8_t type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      // Watched from its creation, so no drawing is missed.
      const auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(e);
      xcb_damage_create(d.c, xcb_generate_id(d.c), cn->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(d.c);
    } else if (type == XCB_MAP_NOTIFY) {
      mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
    } else if (type == d.damageEvent + XCB_DAMAGE_NOTIFY) {
      const auto* dn = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      if (mapped.count(dn->drawable)) result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::free(e);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Let the server forget the windows before the next start.
  std::free(xcb_get_input_focus_reply(d.c, xcb_get_input_focus(d.c), nullptr));
  while (xcb_generic_event_t* e = xcb_poll_for_event(d.c)) std::free(e);
  return result;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM BASELINE\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  Display d;
  if (!connect(d)) {
    std::fprintf(stderr, "startup_probe: no X display with the DAMAGE extension\n");
    return 1;
  }
  std::vector<double> program, baseline;
  // One start of each first, not counted: the files come into the cache.
  once(d, argv[2]);
  once(d, argv[3]);
  for (int i = 0; i < runs; ++i) {
    const double b = once(d, argv[3]);
    const double a = once(d, argv[2]);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "startup_probe: a window never appeared\n");
      return 1;
    }
    program.push_back(a);
    baseline.push_back(b);
  }
  const double a = median(program), b = median(baseline);
  std::printf("start-up to the first window painted, median of %d runs each, in turn:\n", runs);
  std::printf("  program  %8.2f ms  (%s)\n  baseline %8.2f ms  (%s)\n  ratio    %8.3f\n", a, argv[2], b, argv[3],
              a / b);
  return 0;
}
