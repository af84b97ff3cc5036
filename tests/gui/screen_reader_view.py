#!/usr/bin/python3
"""Prints what a screen reader finds in a program's windows, read over AT-SPI.

    screen_reader_view.py TITLE

Finds the application that has a window titled TITLE (waiting up to 20 seconds for it to join the
accessibility bus) and prints every object of its windows that is showing, one a line, indented
by depth: its role, its name in quotes (a line end shown as ↵), then "value=N" for an object with a
value, "focused" and "disabled" where they apply.
"""
import sys
import time

import pyatspi


def describe(accessible):
    states = accessible.getState()
    words = ['%s "%s"' % (accessible.getRoleName(), accessible.name.replace("\n", "↵"))]
    try:
        words.append("value=%g" % accessible.queryValue().currentValue)
    except NotImplementedError:
        pass
    if states.contains(pyatspi.STATE_FOCUSED):
        words.append("focused")
    if not states.contains(pyatspi.STATE_ENABLED):
        words.append("disabled")
    return " ".join(words)


def print_showing(accessible, depth):
    if not accessible.getState().contains(pyatspi.STATE_SHOWING):
        return
    print("  " * depth + describe(accessible))
    for child in accessible:
        if child is not None:
            print_showing(child, depth + 1)


def application_with_window(title):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and any(w is not None and w.name == title for w in application):
            return application
    return None


def main():
    title = sys.argv[1]
    deadline = time.monotonic() + 20
    application = application_with_window(title)
    while application is None and time.monotonic() < deadline:
        time.sleep(0.2)
        application = application_with_window(title)
    if application is None:
        sys.exit("no application on the accessibility bus has a window titled %r" % title)
    for window in application:
        if window is not None:
            print_showing(window, 0)


if __name__ == "__main__":
    main()
