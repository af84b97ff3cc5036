/* Starts a program and reports how long it takes until its own top-level window, known by its
 * title, is mapped (shown) on the X server, in microseconds; then ends the program. Used to
 * compare start-up times of two programs in one run. A run that shows any other window first (a
 * fatal-error box comes sooner than the wizard), or whose program ends before its window shows,
 * is no start-up: it fails.
 *   map-timer TITLE PROGRAM [ARGUMENT...] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long NowMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/* The window's title, UTF-8 (_NET_WM_NAME) where it has one, else WM_NAME; "" for none. The
 * caller frees it. */
static char* TitleOf(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &value) == Success &&
      value != NULL && count > 0) {
    char* title = strndup((const char*)value, count);
    XFree(value);
    return title;
  }
  if (value != NULL) XFree(value);
  char* name = NULL;
  if (XFetchName(display, window, &name) && name != NULL) {
    char* title = strdup(name);
    XFree(name);
    return title;
  }
  return strdup("");
}

static int Fail(pid_t child, const char* why, const char* title) {
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  fprintf(stderr, "map-timer: %s%s%s%s\n", why, title ? " \"" : "", title ? title : "",
          title ? "\"" : "");
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: map-timer TITLE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const char* wanted = argv[1];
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
    execv(argv[2], argv + 2);
    _exit(127);
  }
  /* A window mapped before its title is set is watched until it has one, each with the time it
   * was mapped. Windows that bypass the window manager count too: under Wine without one (the
   * benchmark's prefix), every top-level window does. */
  enum { kWatchedMax = 64 };
  Window untitled[kWatchedMax];
  long long untitled_shown[kWatchedMax];
  int watched = 0;
  long long shown = -1;
  const long long deadline = start + 30 * 1000000LL;
  while (shown < 0 && NowMicroseconds() < deadline) {
    while (shown < 0 && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Window window = None;
      long long when = NowMicroseconds();
      if (event.type == MapNotify) {
        window = event.xmap.window;
      } else if (event.type == PropertyNotify) {
        for (int i = 0; i < watched; ++i) {
          if (untitled[i] == event.xproperty.window) {
            window = untitled[i];
            when = untitled_shown[i];
          }
        }
      }
      if (window == None) continue;
      char* title = TitleOf(display, window);
      if (title[0] == '\0') {
        int known = 0;
        for (int i = 0; i < watched; ++i) known |= untitled[i] == window;
        if (!known && watched < kWatchedMax) {
          untitled[watched] = window;
          untitled_shown[watched++] = when;
          XSelectInput(display, window, PropertyChangeMask);
        }
        free(title);
        continue;
      }
      if (strcmp(title, wanted) != 0) {
        const int failed = Fail(child, "another window was shown first:", title);
        free(title);
        XCloseDisplay(display);
        return failed;
      }
      free(title);
      shown = when;
    }
    if (shown >= 0) break;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      XCloseDisplay(display);
      fprintf(stderr, "map-timer: the program ended before its window was shown\n");
      return 1;
    }
    usleep(200);
  }
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  if (shown < 0) {
    fprintf(stderr, "map-timer: no window \"%s\" was shown\n", wanted);
    return 1;
  }
  printf("%lld\n", shown - start);
  return 0;
}
