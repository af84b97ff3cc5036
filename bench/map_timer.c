/* Starts a program and reports how long it takes until its first top-level window is mapped
 * (shown) on the X server, in microseconds; then ends the program. Used to compare start-up
 * times of two programs in one run. */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long NowMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: map-timer PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "map-timer: no display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);

  const long long start = NowMicroseconds();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  long long shown = -1;
  const long long deadline = start + 30 * 1000000LL;
  while (shown < 0 && NowMicroseconds() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) {
        shown = NowMicroseconds();
        break;
      }
    }
    if (shown < 0) usleep(200);
  }
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  if (shown < 0) {
    fprintf(stderr, "map-timer: no window was shown\n");
    return 1;
  }
  printf("%lld\n", shown - start);
  return 0;
}
