/* wm-close TITLE: asks the top-level window named TITLE to close, the way a window manager's close
 * control does (a WM_DELETE_WINDOW client message). Exits 0 when the request was sent, 1 when no
 * such window exists, 2 when the display cannot be opened. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static Window find_window(Display *display, Window parent, const char *title) {
  Window root, up, *children = NULL, found = 0;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char *name = NULL;
    if (XFetchName(display, children[i], &name) && name) {
      if (strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
    if (!found) found = find_window(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wm-close TITLE\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) return 2;
  Window window = find_window(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    XCloseDisplay(display);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
