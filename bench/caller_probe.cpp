// "rubrica --caller NUMBER" handed to a running window, until the window has
// drawn the record on the display, beside a fresh start of the program until
// its first window is drawn, in turn, under the same X server (the DAMAGE
// extension tells when a window was drawn into). A hand-over counts until the
// window has drawn and the command has ended, whichever comes later. The
// medians and their ratio are printed.
//   caller_probe RUNS PROGRAM NUMBER1 NUMBER2
// DISPLAY names the X server (Xvfb, with no window manager); the program's
// folder holds the archive the numbers are in.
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
#include <map>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
  xcb_connection_t* c = nullptr;
  std::uint8_t damageEvent = 0;
  std::map<xcb_window_t, xcb_damage_damage_t> damage;  // every top-level window seen made
};

bool connect(Display& d) {
  d.c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(d.c)) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(d.c, &xcb_damage_id);
  if (!ext || !ext->present) return false;
  d.damageEvent = ext->first_event;
  std::free(xcb_damage_query_version_reply(d.c, xcb_damage_query_version(d.c, 1, 1), nullptr));
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(d.c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(d.c);
  return true;
}

pid_t start(const char* program, const char* option, const char* number) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    if (option)
      execl(program, program, option, number, static_cast<char*>(nullptr));
    else
      execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

double ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Runs the X events until `done` says so or 20 s have passed. `drawn` gets
// each window drawn into, with its time since `t0`.
template <class Done, class Drawn>
void watch(Display& d, std::set<xcb_window_t>& mapped, Clock::time_point t0, Done done, Drawn drawn) {
  pollfd p{xcb_get_file_descriptor(d.c), POLLIN, 0};
  while (!done() && ms(t0) < 20000) {
    xcb_generic_event_t* e = xcb_poll_for_event(d.c);
    if (!e) {
      poll(&p, 1, 5);
      continue;
    }
    const std::uint8_t type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(e);
      const xcb_damage_damage_t id = xcb_generate_id(d.c);
      xcb_damage_create(d.c, id, cn->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      d.damage[cn->window] = id;
      xcb_flush(d.c);
    } else if (type == XCB_MAP_NOTIFY) {
      mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
    } else if (type == d.damageEvent + XCB_DAMAGE_NOTIFY) {
      const auto* dn = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      // Emptied again, so the next drawing is reported too.
      xcb_damage_subtract(d.c, dn->damage, XCB_NONE, XCB_NONE);
      xcb_flush(d.c);
      drawn(dn->drawable, ms(t0));
    }
    std::free(e);
  }
}

// A fresh start until its first window is drawn; the program then ended.
double fresh(Display& d, const char* program) {
  const auto t0 = Clock::now();
  const pid_t pid = start(program, nullptr, nullptr);
  std::set<xcb_window_t> mapped;
  double result = -1;
  watch(
      d, mapped, t0, [&] { return result >= 0; },
      [&](xcb_window_t w, double t) {
        if (mapped.count(w)) result = t;
      });
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return result;
}

// The number handed to the resident window until it has drawn and the command has ended.
double handOver(Display& d, const char* program, const char* number, const std::set<xcb_window_t>& resident) {
  const auto t0 = Clock::now();
  const pid_t pid = start(program, "--caller", number);
  std::set<xcb_window_t> mapped;
  double drawnAt = -1, endedAt = -1;
  int status = 0;
  watch(
      d, mapped, t0,
      [&] {
        if (endedAt < 0 && waitpid(pid, &status, WNOHANG) == pid) endedAt = ms(t0);
        return endedAt >= 0 && (drawnAt >= 0 || ms(t0) > endedAt + 1000);
      },
      [&](xcb_window_t w, double t) {
        if (resident.count(w) && drawnAt < 0) drawnAt = t;
      });
  if (endedAt < 0 || drawnAt < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::max(drawnAt, endedAt);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM NUMBER1 NUMBER2\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const char* program = argv[2];
  Display d;
  if (!connect(d)) {
    std::fprintf(stderr, "caller_probe: no X display with the DAMAGE extension\n");
    return 1;
  }
  // The resident window: started once, its windows watched from their making.
  const auto t0 = Clock::now();
  const pid_t resident = start(program, nullptr, nullptr);
  std::set<xcb_window_t> residentWindows;
  bool shown = false;
  watch(
      d, residentWindows, t0, [&] { return shown && ms(t0) > 1500; },
      [&](xcb_window_t w, double) { shown = shown || residentWindows.count(w) > 0; });
  std::vector<double> handed, started;
  fresh(d, program);  // not counted: the files come into the cache
  for (int i = 0; i < runs; ++i) {
    const double s = fresh(d, program);
    const double h = handOver(d, program, argv[3 + i % 2], residentWindows);
    if (s < 0 || h < 0) {
      std::fprintf(stderr, "caller_probe: a window never drew or the hand-over failed\n");
      kill(resident, SIGKILL);
      return 1;
    }
    started.push_back(s);
    handed.push_back(h);
  }
  kill(resident, SIGTERM);
  waitpid(resident, nullptr, 0);
  const double h = median(handed), s = median(started);
  std::printf("--caller handed to a running window until the record is drawn, median of %d runs, in turn:\n", runs);
  std::printf("  hand-over   %8.2f ms\n  fresh start %8.2f ms (until its first window is drawn)\n  ratio       %8.3f\n",
              h, s, h / s);
  return 0;
}
